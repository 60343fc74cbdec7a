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

# The display blitter benchmark holds every routine to a plain loop doing its work, so both must
# be compiled as the program is: with the Release flags (scripts/run.sh builds zovi Release). In
# a folder of another build type the benchmark's own source and its own copy of the routines get
# the Release flags appended, and the last -O given wins; -g does not change the code that GCC
# makes, so the code measured is the program's. The flags are printed with the results. (Under
# ZOVI_SANITIZE everything is instrumented, and the benchmark says so before its figures.)
if(ZOVI_BENCH)
  separate_arguments(ZOVI_BLIT_BENCH_FLAGS UNIX_COMMAND "${CMAKE_CXX_FLAGS_RELEASE}")
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    set(ZOVI_BLIT_BENCH_LIB zovi_blitters)
  else()
    set(ZOVI_BLIT_BENCH_LIB zovi_blitters_release)
    add_library(zovi_blitters_release STATIC EXCLUDE_FROM_ALL
      ${CMAKE_SOURCE_DIR}/src/oslayer/blitters/blit.cpp ${ZOVI_BLITTER_FAMILIES})
    target_include_directories(zovi_blitters_release PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(zovi_blitters_release PRIVATE ${ZOVI_BLIT_BENCH_FLAGS})
  endif()
  zovi_bench(blit_display_bench
    SOURCES ${CMAKE_SOURCE_DIR}/bench/blit_display_bench.cpp
    LIBS ${ZOVI_BLIT_BENCH_LIB})
  target_compile_options(blit_display_bench PRIVATE ${ZOVI_BLIT_BENCH_FLAGS})
  target_compile_definitions(blit_display_bench PRIVATE
    ZOVI_BLIT_BENCH_FLAGS="${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_RELEASE}")
endif()
