# Machine records, game run sequence and save states; the driver list; stand-ins for the
# subsystems the program does not have yet.
target_sources(zovi_core PRIVATE
  ${CMAKE_SOURCE_DIR}/src/zovi.cpp
  ${CMAKE_SOURCE_DIR}/src/state.cpp)
target_sources(zovi_drivers PRIVATE
  ${CMAKE_SOURCE_DIR}/src/driver.cpp)

# The call recorder, the log and the pop-up texts: what the save-state tests need besides the
# file layer and the running-machine record.
set(ZOVI_STATE_FAKES
  ${CMAKE_SOURCE_DIR}/tests/fakes/fake_log.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/log_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/ui_fake.cpp)

# Recording fakes of every service the run sequence and the save states call (tests only).
set(ZOVI_RECORDS_FAKES
  ${ZOVI_STATE_FAKES}
  ${CMAKE_SOURCE_DIR}/tests/fakes/video_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/input_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/sound_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/osd_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/core_fakes.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fileio_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/core_options_fake.cpp)

# The run sequence and the save states over those fakes.
set(ZOVI_RECORDS_UNDER_TEST
  ${CMAKE_SOURCE_DIR}/src/zovi.cpp
  ${CMAKE_SOURCE_DIR}/src/state.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/bitmap.cpp
  ${ZOVI_RECORDS_FAKES})

zovi_test(records_run_tests SOURCES
  ${CMAKE_SOURCE_DIR}/tests/core/records_run.cpp
  ${ZOVI_RECORDS_UNDER_TEST})

zovi_test(records_tables_tests SOURCES
  ${CMAKE_SOURCE_DIR}/tests/core/records_tables.cpp
  ${CMAKE_SOURCE_DIR}/src/driver.cpp
  ${ZOVI_RECORDS_UNDER_TEST})

zovi_test(state_tests SOURCES
  ${CMAKE_SOURCE_DIR}/tests/core/state_registry.cpp
  ${CMAKE_SOURCE_DIR}/tests/core/state_file.cpp
  ${CMAKE_SOURCE_DIR}/src/state.cpp
  ${ZOVI_STATE_FAKES}
  ${CMAKE_SOURCE_DIR}/tests/fakes/fileio_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/machine_fake.cpp)
zovi_test(state_disk_tests SOURCES
  ${CMAKE_SOURCE_DIR}/tests/core/state_disk.cpp
  ${CMAKE_SOURCE_DIR}/src/state.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/fileio.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/fs.cpp
  ${CMAKE_SOURCE_DIR}/src/unzip.cpp
  ${ZOVI_STATE_FAKES}
  ${CMAKE_SOURCE_DIR}/tests/fakes/machine_fake.cpp)


# Stand-ins for the program: each file is replaced when its subsystem is built. (Each stands
# alone, so a library listed before zovi_standins that defines the real services wins.)
target_sources(zovi_standins PRIVATE
  ${CMAKE_SOURCE_DIR}/src/standins/video_standin.cpp
  ${CMAKE_SOURCE_DIR}/src/standins/input_standin.cpp
  ${CMAKE_SOURCE_DIR}/src/standins/sound_standin.cpp
  ${CMAKE_SOURCE_DIR}/src/standins/ui_standin.cpp
  ${CMAKE_SOURCE_DIR}/src/standins/osd_display_standin.cpp
  ${CMAKE_SOURCE_DIR}/src/standins/draw_standin.cpp)
