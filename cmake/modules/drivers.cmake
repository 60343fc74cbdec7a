# zovi_drivers: the driver list and the game drivers.
target_sources(zovi_drivers PRIVATE
  ${CMAKE_SOURCE_DIR}/src/driver.cpp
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
  LIBS ${ZOVI_LIBS})

# The test ROM set run end to end in-process, headless.
if(TARGET dozerod_test_roms)
  zovi_test(dozerod_run_test
    SOURCES ${CMAKE_SOURCE_DIR}/tests/dozerod/dozerod_run_test.cpp
    LIBS ${ZOVI_LIBS}
    DEPENDS dozerod_test_roms)
  if(TARGET dozerod_run_test)
    target_compile_definitions(dozerod_run_test PRIVATE ZOVI_TEST_ROMS="${ZOVI_TEST_ROMS}")
  endif()
endif()
