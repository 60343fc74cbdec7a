# zovi_romset: ROM loader, memory regions, machine helpers, zip reader, high scores, the ROM-set
# audit, the game-information listing and the history/info data files. Their tests
# (with file access and the file-system helper).
target_sources(zovi_romset PRIVATE
  ${CMAKE_SOURCE_DIR}/src/romset/romload.cpp
  ${CMAKE_SOURCE_DIR}/src/romset/unzip.cpp
  ${CMAKE_SOURCE_DIR}/src/romset/hiscore.cpp
  ${CMAKE_SOURCE_DIR}/src/romset/audit.cpp
  ${CMAKE_SOURCE_DIR}/src/romset/listinfo.cpp
  ${CMAKE_SOURCE_DIR}/src/romset/datafile.cpp)

# The tests fake the machine core, the console, PNG writing and the log (tests/romset/fakes.cpp).
set(ROMSET_TEST_LIBS zovi_romset zovi_oslayer zovi_platform)
zovi_test(romset_files_test
  SOURCES ${CMAKE_SOURCE_DIR}/tests/romset/fakes.cpp
          ${CMAKE_SOURCE_DIR}/tests/romset/fs_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/romset/unzip_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/romset/fileio_test.cpp
  LIBS ${ROMSET_TEST_LIBS})
zovi_test(romset_loader_test
  SOURCES ${CMAKE_SOURCE_DIR}/tests/romset/fakes.cpp
          ${CMAKE_SOURCE_DIR}/tests/romset/romload_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/romset/common_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/romset/hiscore_test.cpp
  LIBS ${ROMSET_TEST_LIBS})
