# Element blitter family: the 8-, 15/16- and 32-bit members that the element drawers call.
target_sources(zovi_draw PRIVATE
  ${CMAKE_SOURCE_DIR}/src/gfxblit8.cpp
  ${CMAKE_SOURCE_DIR}/src/gfxblit16.cpp
  ${CMAKE_SOURCE_DIR}/src/gfxblit32.cpp)

zovi_test(blit_equivalence
  SOURCES ${CMAKE_SOURCE_DIR}/tests/draw/blit_equivalence.cpp
  LIBS zovi_draw)

zovi_bench(blit_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/blit_bench.cpp
  LIBS zovi_draw)
