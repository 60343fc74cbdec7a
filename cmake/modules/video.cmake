# zovi_video: palette manager, palette-RAM handlers, PNG files, generic video, tilemaps, sprites, artwork and vectors.
target_sources(zovi_video PRIVATE
  ${CMAKE_SOURCE_DIR}/src/palette.cpp
  ${CMAKE_SOURCE_DIR}/src/paletteram.cpp
  ${CMAKE_SOURCE_DIR}/src/png.cpp
  ${CMAKE_SOURCE_DIR}/src/artwork.cpp
  ${CMAKE_SOURCE_DIR}/src/overlay.cpp
  ${CMAKE_SOURCE_DIR}/src/chips/generic.cpp)

# The video tests build the palette manager, the PNG reader and writer and generic video from
# source over the OS layer's real pens and bitmaps and the real save-state registry, with the
# shared log, UI, file and machine fakes and tests/video/video_fakes.cpp for the rest.
set(ZOVI_VIDEO_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/src/palette.cpp
  ${CMAKE_SOURCE_DIR}/src/chips/generic.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/screen.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/bitmap.cpp
  ${CMAKE_SOURCE_DIR}/src/state.cpp
  ${CMAKE_SOURCE_DIR}/tests/video/video_fakes.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fake_log.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/log_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/ui_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fileio_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/machine_fake.cpp)
zovi_test(video_tests SOURCES
  ${CMAKE_SOURCE_DIR}/tests/video/palette_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/video/generic_test.cpp
  ${ZOVI_VIDEO_TEST_SOURCES})
# The palette-RAM handlers over a recording palette_change_color.
zovi_test(paletteram_tests SOURCES
  ${CMAKE_SOURCE_DIR}/tests/video/paletteram_test.cpp
  ${CMAKE_SOURCE_DIR}/src/paletteram.cpp)
# PNG files, checked by an independent decoder and encoder: libpng, linked by this test only.
if(ZOVI_TESTS)
  find_package(PNG REQUIRED)
  zovi_test(png_tests SOURCES
    ${CMAKE_SOURCE_DIR}/tests/video/png_test.cpp
    ${CMAKE_SOURCE_DIR}/src/png.cpp
    ${ZOVI_VIDEO_TEST_SOURCES})
  target_link_libraries(png_tests PRIVATE PNG::PNG)
endif()

# The hot paths: dirty marking, the shared 8-bit palette update, the 16-bit pen lookups and a
# Dozerod-sized snapshot written and read.
zovi_bench(video_bench SOURCES
  ${CMAKE_SOURCE_DIR}/bench/video_bench.cpp
  ${CMAKE_SOURCE_DIR}/src/png.cpp
  ${ZOVI_VIDEO_TEST_SOURCES})
