# Drawing library: graphics decoding, the element, bitmap copy, rotate-and-zoom and scanline
# cores of every depth, the public drawing calls, the zoomed element drawers, the row movers
# and the pixel functions.
target_sources(zovi_draw PRIVATE
  ${CMAKE_SOURCE_DIR}/src/draw/gfxdecode.cpp
  ${CMAKE_SOURCE_DIR}/src/draw/drawgfx.cpp
  ${CMAKE_SOURCE_DIR}/src/draw/copy.cpp
  ${CMAKE_SOURCE_DIR}/src/draw/roz.cpp
  ${CMAKE_SOURCE_DIR}/src/draw/scanline.cpp
  ${CMAKE_SOURCE_DIR}/src/draw/calls.cpp
  ${CMAKE_SOURCE_DIR}/src/draw/zoom.cpp
  ${CMAKE_SOURCE_DIR}/src/draw/rowmove.cpp
  ${CMAKE_SOURCE_DIR}/src/draw/pixelfn.cpp)

set(ZOVI_DRAW_TEST_SUPPORT ${CMAKE_SOURCE_DIR}/tests/draw/decode_fakes.cpp)
zovi_test(decode_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/draw/decode_test.cpp ${ZOVI_DRAW_TEST_SUPPORT}
  LIBS zovi_draw zovi_oslayer)
zovi_test(scanline_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/draw/scanline_test.cpp ${ZOVI_DRAW_TEST_SUPPORT}
  LIBS zovi_draw zovi_oslayer)
zovi_test(copy_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/draw/copy_test.cpp ${ZOVI_DRAW_TEST_SUPPORT}
  LIBS zovi_draw zovi_oslayer)
zovi_test(roz_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/draw/roz_test.cpp ${ZOVI_DRAW_TEST_SUPPORT}
  LIBS zovi_draw zovi_oslayer)
zovi_test(decode_drawgfx_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/draw/decode_drawgfx_test.cpp ${ZOVI_DRAW_TEST_SUPPORT}
  LIBS zovi_draw zovi_oslayer)

zovi_test(drawcalls_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/draw/drawcalls_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/draw/orientation_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/draw/pixelfn_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/draw/zoom_test.cpp
          ${ZOVI_DRAW_TEST_SUPPORT}
  LIBS zovi_draw zovi_oslayer)

zovi_bench(draw_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/draw_bench.cpp
  LIBS zovi_draw zovi_oslayer)

# Element blitter family: the 8-, 15/16- and 32-bit members and their out-of-line copies.
target_sources(zovi_draw PRIVATE
  ${CMAKE_SOURCE_DIR}/src/draw/gfxblit8.cpp
  ${CMAKE_SOURCE_DIR}/src/draw/gfxblit16.cpp
  ${CMAKE_SOURCE_DIR}/src/draw/gfxblit32.cpp)

zovi_test(blit_equivalence
  SOURCES ${CMAKE_SOURCE_DIR}/tests/draw/blit_equivalence.cpp
  LIBS zovi_draw)

zovi_bench(blit_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/blit_bench.cpp
  LIBS zovi_draw)
