# The front-end commands' tests: the commands (src/oslayer/fronthlp.cpp) with the ROM-set audits,
# game listings and history/info files (src/romset/) and samples (src/sound/) they run.

# The front-end tests share a driver list of test games (tests/frontend/frontend_drivers.cpp):
# a copy of Dozerod's records and fixture games whose sets lie in tests/fixtures/frontend.
set(FRONTEND_TEST_DRIVERS
  ${CMAKE_SOURCE_DIR}/tests/frontend/frontend_drivers.cpp
  ${CMAKE_SOURCE_DIR}/tests/frontend/dozerod_records.cpp)

# Audit, listing, data files and samples in-process, over the real file access and zip reader,
# with fakes of the machine record, the log and the CPU and sound-chip names.
zovi_test(frontend_unit_test
  SOURCES ${CMAKE_SOURCE_DIR}/tests/frontend/audit_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/frontend/listing_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/frontend/datafile_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/frontend/samples_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/frontend/unit_fakes.cpp
          ${FRONTEND_TEST_DRIVERS}
  LIBS zovi_oslayer zovi_romset zovi_sound zovi_platform)

# The program over the test games: the commands run from the command line (frontend_cli_test).
set(FRONTEND_PROGRAM_LIBS ${ZOVI_LIBS})
list(REMOVE_ITEM FRONTEND_PROGRAM_LIBS zovi_drivers)
if(ZOVI_TESTS)
  add_executable(zovi_frontgames ${CMAKE_SOURCE_DIR}/src/oslayer/main.cpp ${FRONTEND_TEST_DRIVERS})
  target_include_directories(zovi_frontgames PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  zovi_link(zovi_frontgames ${FRONTEND_PROGRAM_LIBS})
  target_link_libraries(zovi_frontgames PRIVATE ${CMAKE_DL_LIBS})
endif()
zovi_test(frontend_cli_test
  SOURCES ${CMAKE_SOURCE_DIR}/tests/frontend/cli_test.cpp
  DEPENDS zovi_frontgames)
if(TARGET frontend_cli_test)
  target_compile_definitions(frontend_cli_test PRIVATE ZOVI_FRONTGAMES_EXE="$<TARGET_FILE:zovi_frontgames>")
endif()

# The real driver list's Dozerod against the same listing block (skipped while it has none).
zovi_test(frontend_real_driver_test
  SOURCES ${CMAKE_SOURCE_DIR}/tests/frontend/real_driver_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/frontend/dozerod_records.cpp
  LIBS ${ZOVI_LIBS})

# The data-file reader on a history file of real size.
zovi_bench(frontend_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/frontend_bench.cpp
          ${CMAKE_SOURCE_DIR}/tests/frontend/unit_fakes.cpp
          ${FRONTEND_TEST_DRIVERS}
  LIBS zovi_oslayer zovi_romset zovi_sound zovi_platform)
if(TARGET frontend_bench)
  target_compile_definitions(frontend_bench PRIVATE ZOVI_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
endif()
