# zovi_input: input codes, input ports, analog controls and their configuration files.
target_sources(zovi_input PRIVATE
  ${CMAKE_SOURCE_DIR}/src/input/input.cpp
  ${CMAKE_SOURCE_DIR}/src/input/inptport.cpp
  ${CMAKE_SOURCE_DIR}/src/input/inptanalog.cpp
  ${CMAKE_SOURCE_DIR}/src/input/inptcfg.cpp
  ${CMAKE_SOURCE_DIR}/src/input/inprec.cpp)

# The input system with the OS layer's input devices over the scripted headless devices, the real
# file access (configuration files) and small fakes of the machine core, counters and mixer.
set(ZOVI_INPUT_TEST_SUPPORT
  ${CMAKE_SOURCE_DIR}/tests/input/input_support.cpp
  ${CMAKE_SOURCE_DIR}/tests/frontend/dozerod_records.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/driver_list_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/input/input_fakes.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fake_log.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/log_fake.cpp)
zovi_test(input_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/input/codes_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/input/ports_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/input/analog_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/input/config_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/input/devices_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/input/inprec_test.cpp
          ${ZOVI_INPUT_TEST_SUPPORT}
  LIBS zovi_input zovi_oslayer zovi_platform zovi_romset)

# The SDL2 backend itself, under SDL's offscreen video driver.
zovi_test(input_sdl_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/input/sdl_input_test.cpp
          ${ZOVI_INPUT_TEST_SUPPORT}
  LIBS zovi_input zovi_oslayer zovi_platform zovi_romset)

zovi_bench(input_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/input_bench.cpp
          ${CMAKE_SOURCE_DIR}/tests/frontend/dozerod_records.cpp
          ${CMAKE_SOURCE_DIR}/tests/fakes/driver_list_fake.cpp
          ${CMAKE_SOURCE_DIR}/tests/input/input_fakes.cpp
          ${CMAKE_SOURCE_DIR}/tests/fakes/fake_log.cpp
          ${CMAKE_SOURCE_DIR}/tests/fakes/log_fake.cpp
  LIBS zovi_input zovi_oslayer zovi_platform zovi_romset)

# The program itself on the test ROM set (cmake/modules/drivers.cmake makes it in
# ${CMAKE_BINARY_DIR}/roms), run as a plain user with its configuration files out of reach.
zovi_program_test(config_program_test ${CMAKE_SOURCE_DIR}/tests/input/config_program_test.cpp)
