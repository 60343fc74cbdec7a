# zovi_drivers: the driver list and the game drivers.
target_sources(zovi_drivers PRIVATE
  ${CMAKE_SOURCE_DIR}/src/drivers/driverlist.cpp
  ${CMAKE_SOURCE_DIR}/src/drivers/dozerod.cpp
  ${CMAKE_SOURCE_DIR}/src/drivers/dozerod_video.cpp)

# The Dozerod test ROM set: our own test program for the board (tests/dozerod/dozerod_test.a09),
# split into the 13 files of the ROM list by dozerod_romset, as a folder and a zip file in
# ${CMAKE_BINARY_DIR}/roms. Its CRCs are not the real game's. `cmake --build . --target
# dozerod_test_roms` writes it for a user to try.
if(ASM80)
  zovi_assemble(DOZEROD_TEST_HEX ${CMAKE_SOURCE_DIR}/tests/dozerod/dozerod_test.a09)
  add_executable(dozerod_romset ${CMAKE_SOURCE_DIR}/tests/dozerod/make_romset.cpp)
  target_include_directories(dozerod_romset PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(dozerod_romset PRIVATE ZLIB::ZLIB)
  set(ZOVI_TEST_ROMS ${CMAKE_BINARY_DIR}/roms)
  add_custom_command(OUTPUT ${ZOVI_TEST_ROMS}/dozerod.zip
    COMMAND dozerod_romset ${DOZEROD_TEST_HEX} ${ZOVI_TEST_ROMS}
    DEPENDS dozerod_romset ${DOZEROD_TEST_HEX}
    COMMENT "Dozerod test ROM set")
  add_custom_target(dozerod_test_roms ALL DEPENDS ${ZOVI_TEST_ROMS}/dozerod.zip)
endif()

# The driver's routines on their own, over the real libraries.
zovi_test(dozerod_board_test
  SOURCES ${CMAKE_SOURCE_DIR}/tests/dozerod/dozerod_board_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/dozerod/dozerod_records_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/frontend/dozerod_records.cpp
  LIBS ${ZOVI_LIBS})

# The test ROM set run end to end in-process, headless: the run itself, and an input recording
# played back.
if(TARGET dozerod_test_roms)
  foreach(run_test dozerod_run_test dozerod_record_test)
    zovi_test(${run_test}
      SOURCES ${CMAKE_SOURCE_DIR}/tests/dozerod/${run_test}.cpp
              ${CMAKE_SOURCE_DIR}/tests/dozerod/dozerod_run_harness.cpp
      LIBS ${ZOVI_LIBS}
      DEPENDS dozerod_test_roms)
    if(TARGET ${run_test})
      target_compile_definitions(${run_test} PRIVATE ZOVI_TEST_ROMS="${ZOVI_TEST_ROMS}")
    endif()
  endforeach()
endif()

# The scanline interrupts over whole runs: the driver's interrupt-line calls are seen through the
# linker's --wrap (which takes the C++ function's mangled name).
if(TARGET dozerod_test_roms)
  zovi_test(dozerod_timeline_test
    SOURCES ${CMAKE_SOURCE_DIR}/tests/dozerod/dozerod_timeline_test.cpp
            ${CMAKE_SOURCE_DIR}/tests/dozerod/dozerod_run_harness.cpp
    LIBS ${ZOVI_LIBS}
    DEPENDS dozerod_test_roms)
  if(TARGET dozerod_timeline_test)
    target_compile_definitions(dozerod_timeline_test PRIVATE ZOVI_TEST_ROMS="${ZOVI_TEST_ROMS}")
    target_link_options(dozerod_timeline_test PRIVATE -Wl,--wrap=_Z18cpu_drive_irq_lineiii)
  endif()
endif()

# Whole runs of the test ROM set, in emulated frames per second.
if(TARGET dozerod_test_roms)
  zovi_bench(dozerod_bench
    SOURCES ${CMAKE_SOURCE_DIR}/bench/dozerod_bench.cpp
    LIBS ${ZOVI_LIBS}
    DEPENDS dozerod_test_roms)
  if(TARGET dozerod_bench)
    target_compile_definitions(dozerod_bench PRIVATE ZOVI_TEST_ROMS="${ZOVI_TEST_ROMS}")
  endif()
  # The processor time of a throttled run beside an unthrottled one, in SDL's offscreen window.
  zovi_bench(throttle_bench
    SOURCES ${CMAKE_SOURCE_DIR}/bench/throttle_bench.cpp
    LIBS ${ZOVI_LIBS}
    DEPENDS dozerod_test_roms)
  if(TARGET throttle_bench)
    target_compile_definitions(throttle_bench PRIVATE ZOVI_TEST_ROMS="${ZOVI_TEST_ROMS}")
  endif()
endif()

# The program in a real X window on the test set: the test starts Xvfb, sends X key events with
# xdotool (the window tests skip when either is missing) and asks the window to close through
# Xlib; and the program in SDL's offscreen window with its keys at the console.
find_package(X11)
if(TARGET dozerod_test_roms AND X11_FOUND)
  zovi_program_test(dozerod_window_test ${CMAKE_SOURCE_DIR}/tests/dozerod/dozerod_window_test.cpp X11)
endif()

# The program's presentation in a real 1024 x 768 window on the test set, side by side with a bare
# SDL2 loop on the same Xvfb server (skipped when Xvfb is missing).
if(TARGET dozerod_test_roms)
  zovi_bench(window_present_bench
    SOURCES ${CMAKE_SOURCE_DIR}/bench/window_present_bench.cpp
    DEPENDS zovi dozerod_test_roms)
  if(TARGET window_present_bench)
    target_link_libraries(window_present_bench PRIVATE SDL2::SDL2)
    target_compile_definitions(window_present_bench PRIVATE ZOVI_TEST_ROMS="${ZOVI_TEST_ROMS}"
                               ZOVI_PROGRAM="$<TARGET_FILE:zovi>")
  endif()
endif()
