# End-to-end tests: the real machine core, 6809 core, ROM loader, zip reader and file access
# linked together, with recording fakes only for the subsystems that are not built yet (video,
# input, sound, UI, OS display). The test game's driver list is in the test sources.
if(ZOVI_TESTS)
  zovi_assemble(INTEG_HEX ${CMAKE_SOURCE_DIR}/tests/integration/integ_game.a09)
  add_custom_target(integ_programs DEPENDS ${INTEG_HEX})

  zovi_test(integration_tests
    SOURCES
      ${CMAKE_SOURCE_DIR}/tests/integration/integ_game.cpp
      ${CMAKE_SOURCE_DIR}/tests/integration/integ_run_test.cpp
      ${CMAKE_SOURCE_DIR}/tests/integration/integ_fakes.cpp
      ${CMAKE_SOURCE_DIR}/tests/fakes/fake_log.cpp
      ${CMAKE_SOURCE_DIR}/tests/fakes/log_fake.cpp
      ${CMAKE_SOURCE_DIR}/tests/fakes/video_fake.cpp
      ${CMAKE_SOURCE_DIR}/tests/fakes/input_fake.cpp
      ${CMAKE_SOURCE_DIR}/tests/fakes/sound_fake.cpp
      ${CMAKE_SOURCE_DIR}/tests/fakes/ui_fake.cpp
      ${CMAKE_SOURCE_DIR}/tests/fakes/osd_fake.cpp
      ${CMAKE_SOURCE_DIR}/tests/fakes/core_options_fake.cpp
      ${CMAKE_SOURCE_DIR}/src/ui/profiler.cpp
    LIBS zovi_core zovi_m6809 zovi_romset zovi_draw zovi_oslayer zovi_platform
    DEPENDS integ_programs)
endif()
