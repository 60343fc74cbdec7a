# zovi_oslayer: the OS layer's bitmaps, pens, colour state and dirty grid, option library and
# option tables, error log, cycle counter, bounded formatter and file access; the program itself
# and its tests.
target_sources(zovi_oslayer PRIVATE
  ${CMAKE_SOURCE_DIR}/src/oslayer/bitmap.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/screen.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/config.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/rc.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/snprintf.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/ticker.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/errorlog.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/fileio.cpp)

# The front-end commands (-list..., -verifyroms, -romident and the others).
target_sources(zovi_oslayer PRIVATE ${CMAKE_SOURCE_DIR}/src/oslayer/fronthlp.cpp)

# The OS audio stream over the platform layer's audio output.
target_sources(zovi_oslayer PRIVATE ${CMAKE_SOURCE_DIR}/src/oslayer/sound.cpp)

# The input devices over the platform layer's keyboard, mice and joysticks.
target_sources(zovi_oslayer PRIVATE ${CMAKE_SOURCE_DIR}/src/oslayer/input.cpp)

# Frame presentation, the game window and its plain drawing path, and the display surfaces;
# osd_start_system and osd_stop_system.
target_sources(zovi_oslayer PRIVATE
  ${CMAKE_SOURCE_DIR}/src/oslayer/video.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/window.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/surface_output.cpp)

# The test-games program brings its own driver list, so it links every library but the drivers.
set(ZOVI_PROGRAM_LIBS ${ZOVI_LIBS})
list(REMOVE_ITEM ZOVI_PROGRAM_LIBS zovi_drivers)

# The emulator. Its link map zovi.map is written beside it for the crash report.
add_executable(zovi ${CMAKE_SOURCE_DIR}/src/oslayer/main.cpp)
zovi_link(zovi ${ZOVI_LIBS})
target_link_options(zovi PRIVATE ${ZOVI_MAP_LINK_FLAGS})
target_link_libraries(zovi PRIVATE ${CMAKE_DL_LIBS})

if(ZOVI_TESTS)
  # The program with a list of test games in place of the real driver list.
  add_executable(zovi_testgames ${CMAKE_SOURCE_DIR}/src/oslayer/main.cpp
                 ${CMAKE_SOURCE_DIR}/tests/program/test_drivers.cpp)
  target_include_directories(zovi_testgames PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  zovi_link(zovi_testgames ${ZOVI_PROGRAM_LIBS})
  target_link_libraries(zovi_testgames PRIVATE ${CMAKE_DL_LIBS})

  # A program that crashes on request, with its own link map.
  add_executable(zovi_crash_child ${CMAKE_SOURCE_DIR}/tests/program/crash_child.cpp)
  zovi_link(zovi_crash_child zovi_platform)
  target_link_options(zovi_crash_child PRIVATE "-Wl,-Map=$<TARGET_FILE_DIR:zovi_crash_child>/zovi_crash_child.map")
  target_link_libraries(zovi_crash_child PRIVATE ${CMAKE_DL_LIBS})
  # Its faults are the point: the sanitizers must not catch them first.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/program/crash_child.cpp
                              PROPERTIES COMPILE_OPTIONS "-fno-sanitize=all")
endif()

# The option library, the formatter, the option tables and hooks, the cycle counter and the
# platform pieces, in-process (file access and the front-end commands are stubbed).
zovi_test(program_lib_test
  SOURCES ${CMAKE_SOURCE_DIR}/tests/program/rc_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/program/snprintf_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/program/config_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/program/ticker_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/program/platform_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/program/program_stubs.cpp
          ${CMAKE_SOURCE_DIR}/tests/program/test_drivers.cpp
  LIBS zovi_oslayer zovi_platform)

# The built programs run from the command line in temporary folders.
zovi_test(program_cli_test
  SOURCES ${CMAKE_SOURCE_DIR}/tests/program/cli_test.cpp
  DEPENDS zovi zovi_testgames zovi_crash_child)
if(TARGET program_cli_test)
  target_compile_definitions(program_cli_test PRIVATE
    ZOVI_EXE="$<TARGET_FILE:zovi>"
    ZOVI_TESTGAMES_EXE="$<TARGET_FILE:zovi_testgames>"
    ZOVI_CRASH_CHILD_EXE="$<TARGET_FILE:zovi_crash_child>")
endif()

# The OS layer's bitmaps, pens, colour state, dirty grid and visible area, over the shared log,
# UI and machine fakes (tests/video/video_fakes.cpp gives the screen options).
zovi_test(screen_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/video/screen_test.cpp
          ${CMAKE_SOURCE_DIR}/src/oslayer/screen.cpp
          ${CMAKE_SOURCE_DIR}/src/oslayer/bitmap.cpp
          ${CMAKE_SOURCE_DIR}/tests/video/video_fakes.cpp
          ${CMAKE_SOURCE_DIR}/tests/fakes/fake_log.cpp
          ${CMAKE_SOURCE_DIR}/tests/fakes/log_fake.cpp
          ${CMAKE_SOURCE_DIR}/tests/fakes/ui_fake.cpp
          ${CMAKE_SOURCE_DIR}/tests/fakes/machine_fake.cpp)

# What every display test and benchmark program compiles besides its own file: the display
# fakes, the program's stubs and the test drivers.
set(ZOVI_DISPLAY_TEST_SUPPORT
  ${CMAKE_SOURCE_DIR}/tests/display/display_fakes.cpp
  ${CMAKE_SOURCE_DIR}/tests/program/program_stubs.cpp
  ${CMAKE_SOURCE_DIR}/tests/program/test_drivers.cpp)

# Frame presentation, the game window and the blitter selection over the headless window and
# the virtual clock.
zovi_test(display_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/display/blit_select_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/display/presentation_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/display/throttle_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/display/window_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/display/surface_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/display/surface_output_test.cpp
          ${ZOVI_DISPLAY_TEST_SUPPORT}
  LIBS zovi_oslayer zovi_platform zovi_blitters)

# The pause and the mouse over the program's own system start, on the headless window and input
# devices.
zovi_test(pause_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/input/pause_test.cpp
          ${ZOVI_DISPLAY_TEST_SUPPORT}
  LIBS zovi_oslayer zovi_platform zovi_blitters)

# The surface output over SDL2's own display device, with SDL's offscreen driver.
zovi_test(display_sdl_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/display/surface_sdl_test.cpp
          ${ZOVI_DISPLAY_TEST_SUPPORT}
  LIBS zovi_oslayer zovi_platform zovi_blitters)

# The game window on a real X server: the test starts Xvfb itself and skips when it is absent.
find_package(X11)
if(X11_FOUND)
  zovi_test(display_x11_tests
    SOURCES ${CMAKE_SOURCE_DIR}/tests/display/x11_window_test.cpp
            ${ZOVI_DISPLAY_TEST_SUPPORT}
    LIBS zovi_oslayer zovi_platform zovi_blitters)
  if(TARGET display_x11_tests)
    target_link_libraries(display_x11_tests PRIVATE X11::X11)
  endif()
endif()

zovi_bench(surface_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/surface_bench.cpp
          ${ZOVI_DISPLAY_TEST_SUPPORT}
  LIBS zovi_oslayer zovi_platform zovi_blitters)

zovi_bench(present_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/present_bench.cpp
          ${ZOVI_DISPLAY_TEST_SUPPORT}
  LIBS zovi_oslayer zovi_platform zovi_blitters)
