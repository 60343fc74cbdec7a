# zovi_video: palette manager, palette-RAM handlers, PNG files, generic video, tilemaps, sprites, artwork and vectors.
target_sources(zovi_video PRIVATE
  ${CMAKE_SOURCE_DIR}/src/video/palette.cpp
  ${CMAKE_SOURCE_DIR}/src/video/paletteram.cpp
  ${CMAKE_SOURCE_DIR}/src/video/png.cpp
  ${CMAKE_SOURCE_DIR}/src/video/artwork.cpp
  ${CMAKE_SOURCE_DIR}/src/video/overlay.cpp
  ${CMAKE_SOURCE_DIR}/src/video/tilemap.cpp
  ${CMAKE_SOURCE_DIR}/src/video/tilemap_draw.cpp
  ${CMAKE_SOURCE_DIR}/src/video/sprite.cpp
  ${CMAKE_SOURCE_DIR}/src/video/generic.cpp
  ${CMAKE_SOURCE_DIR}/src/video/vector.cpp
  ${CMAKE_SOURCE_DIR}/src/video/avgdvg.cpp)

# The video tests build the palette manager, the PNG reader and writer and generic video from
# source over the OS layer's real pens and bitmaps and the real save-state registry, with the
# shared log, UI, file and machine fakes and tests/video/video_fakes.cpp for the rest.
set(ZOVI_VIDEO_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/src/video/palette.cpp
  ${CMAKE_SOURCE_DIR}/src/video/generic.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/screen.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/bitmap.cpp
  ${CMAKE_SOURCE_DIR}/src/core/state.cpp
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
# The tilemap manager and its drawing routines over real bitmaps, with the palette usage, the
# save-state registry and the alpha rows recorded in the test itself.
zovi_test(tilemap_tests SOURCES
  ${CMAKE_SOURCE_DIR}/tests/video/tilemap_test.cpp
  ${CMAKE_SOURCE_DIR}/src/video/tilemap.cpp
  ${CMAKE_SOURCE_DIR}/src/video/tilemap_draw.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/bitmap.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fake_log.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/log_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/machine_fake.cpp)
# The sprite manager over a real 8-bit screen, with the palette flags kept in the test.
zovi_test(sprite_tests SOURCES
  ${CMAKE_SOURCE_DIR}/tests/video/sprite_test.cpp
  ${CMAKE_SOURCE_DIR}/src/video/sprite.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/bitmap.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fake_log.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/log_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/machine_fake.cpp)
# The palette-RAM handlers over a recording palette_change_color.
zovi_test(paletteram_tests SOURCES
  ${CMAKE_SOURCE_DIR}/tests/video/paletteram_test.cpp
  ${CMAKE_SOURCE_DIR}/src/video/paletteram.cpp)
# PNG files, checked by an independent decoder and encoder: libpng, linked by this test only.
if(ZOVI_TESTS)
  find_package(PNG REQUIRED)
  zovi_test(png_tests SOURCES
    ${CMAKE_SOURCE_DIR}/tests/video/png_test.cpp
    ${CMAKE_SOURCE_DIR}/src/video/png.cpp
    ${ZOVI_VIDEO_TEST_SOURCES})
  target_link_libraries(png_tests PRIVATE PNG::PNG)
endif()

# The hot paths: dirty marking, the shared 8-bit palette update, the 16-bit pen lookups and a
# Dozerod-sized snapshot written and read.
zovi_bench(video_bench SOURCES
  ${CMAKE_SOURCE_DIR}/bench/video_bench.cpp
  ${CMAKE_SOURCE_DIR}/src/video/png.cpp
  ${ZOVI_VIDEO_TEST_SOURCES})

# Artwork and overlays over the real file access, PNG reader, pens, bitmaps and error log: the
# libraries of the program (a test driver list stands in for the real one).
set(ZOVI_ARTWORK_TEST_LIBS ${ZOVI_LIBS})
list(REMOVE_ITEM ZOVI_ARTWORK_TEST_LIBS zovi_drivers)
zovi_test(artwork_tests SOURCES
  ${CMAKE_SOURCE_DIR}/tests/video/artwork_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/program/test_drivers.cpp
  LIBS ${ZOVI_ARTWORK_TEST_LIBS})

# The vector display and the vector generators over the real pens and bitmaps, with a recording
# timer (tests/video/vector_fakes.cpp) and the video tests' fakes.
zovi_test(vector_tests SOURCES
  ${CMAKE_SOURCE_DIR}/tests/video/vector_display_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/video/avgdvg_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/video/vector_fakes.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/core_options_fake.cpp
  ${CMAKE_SOURCE_DIR}/src/video/vector.cpp
  ${CMAKE_SOURCE_DIR}/src/video/avgdvg.cpp
  ${ZOVI_VIDEO_TEST_SOURCES})
zovi_bench(artwork_bench SOURCES
  ${CMAKE_SOURCE_DIR}/bench/artwork_bench.cpp
  ${CMAKE_SOURCE_DIR}/tests/program/test_drivers.cpp
  LIBS ${ZOVI_ARTWORK_TEST_LIBS})

# The vector machine: the chip tests' machine (the scripted test CPU under the real memory
# system, scheduler and timers, tests/chips/chip_machine.h) with vector RAM and the go register.
zovi_test(vector_machine_tests SOURCES
  ${CMAKE_SOURCE_DIR}/tests/video/vector_machine_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/video/vector_machine_fakes.cpp
  ${CMAKE_SOURCE_DIR}/tests/chips/chip_machine.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/log_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/core_options_fake.cpp
  ${CMAKE_SOURCE_DIR}/src/video/vector.cpp
  ${CMAKE_SOURCE_DIR}/src/video/avgdvg.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/screen.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/bitmap.cpp
  ${CMAKE_SOURCE_DIR}/src/core/cpuintrf.cpp
  ${CMAKE_SOURCE_DIR}/src/core/cpuexec.cpp
  ${CMAKE_SOURCE_DIR}/src/ui/profiler.cpp
  ${CMAKE_SOURCE_DIR}/src/core/timer.cpp
  ${CMAKE_SOURCE_DIR}/src/core/state.cpp
  ${CMAKE_SOURCE_DIR}/src/core/memory.cpp
  ${CMAKE_SOURCE_DIR}/src/core/memory_access.cpp
  ${CMAKE_SOURCE_DIR}/tests/core/testcpu.cpp
  ${CMAKE_SOURCE_DIR}/tests/chips/chip_neighbours.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fake_log.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/machine_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/input_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/sound_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fileio_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/ui_fake.cpp
  LIBS zovi_m6809)

# The vector display's screen update (plain and antialiased) and a DVG list run.
zovi_bench(vector_bench SOURCES
  ${CMAKE_SOURCE_DIR}/bench/vector_bench.cpp
  ${CMAKE_SOURCE_DIR}/tests/video/vector_fakes.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/core_options_fake.cpp
  ${CMAKE_SOURCE_DIR}/src/video/vector.cpp
  ${CMAKE_SOURCE_DIR}/src/video/avgdvg.cpp
  ${ZOVI_VIDEO_TEST_SOURCES})
# Tilemap painting and sprite lists.
zovi_bench(tilemap_bench SOURCES
  ${CMAKE_SOURCE_DIR}/bench/tilemap_bench.cpp
  ${CMAKE_SOURCE_DIR}/src/video/tilemap.cpp
  ${CMAKE_SOURCE_DIR}/src/video/tilemap_draw.cpp
  ${CMAKE_SOURCE_DIR}/src/video/sprite.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/bitmap.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fake_log.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/log_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/machine_fake.cpp)
