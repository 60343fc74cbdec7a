# zovi_blitters: display blitters (src/oslayer/blitters/): the blit globals, blit_table and the
# ten families of 72 routines, one source per family.
set(ZOVI_BLITTER_FAMILIES
  ${CMAKE_SOURCE_DIR}/src/oslayer/blitters/blit8to8.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/blitters/blit8to16.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/blitters/blit8to24.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/blitters/blit8to32.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/blitters/blit16to16.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/blitters/blit16to24.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/blitters/blit16to32.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/blitters/blit32to16.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/blitters/blit32to24.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/blitters/blit32to32.cpp)
target_sources(zovi_blitters PRIVATE
  ${CMAKE_SOURCE_DIR}/src/oslayer/blitters/blit.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/blitters/blit_select.cpp ${ZOVI_BLITTER_FAMILIES})
if(ZOVI_SANITIZE)
  # The routines' unrolled blocks hold thousands of short-lived locals; poisoning each one's
  # scope multiplies their compile time tenfold and guards nothing that they do (they keep no
  # pointer to a local). Out-of-bounds reads and writes are still caught.
  set_source_files_properties(${ZOVI_BLITTER_FAMILIES} PROPERTIES
                              COMPILE_OPTIONS -fno-sanitize-address-use-after-scope)
endif()

zovi_test(blit_display_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/blitters/blit_display_test.cpp
  LIBS zovi_blitters)

zovi_bench(blit_display_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/blit_display_bench.cpp
  LIBS zovi_blitters)
