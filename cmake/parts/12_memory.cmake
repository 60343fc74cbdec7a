# The memory system: lookup tables, access entry points, handler installation, save ranges.
target_sources(zovi_core PRIVATE
  ${CMAKE_SOURCE_DIR}/src/memory.cpp
  ${CMAKE_SOURCE_DIR}/src/memory_access.cpp)

# The memory tests build the memory system and the save-state registry from source, with a
# small CPU-interface and region fake (tests/core/memory_fakes.cpp) and the shared log fakes.
set(MEMORY_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/src/memory.cpp
  ${CMAKE_SOURCE_DIR}/src/memory_access.cpp
  ${CMAKE_SOURCE_DIR}/src/state.cpp
  ${CMAKE_SOURCE_DIR}/tests/core/memory_fakes.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fake_log.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/log_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/ui_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fileio_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/machine_fake.cpp)
zovi_test(memory_tests SOURCES ${MEMORY_TEST_SOURCES}
  ${CMAKE_SOURCE_DIR}/tests/core/memory_maps_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/core/memory_access_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/core/memory_install_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/core/memory_state_test.cpp)

# The benchmark carries its own minimal CPU-interface and region services; the save-state
# registry and the log come from the shared fakes.
zovi_bench(memory_bench SOURCES
  ${CMAKE_SOURCE_DIR}/src/memory.cpp
  ${CMAKE_SOURCE_DIR}/src/memory_access.cpp
  ${CMAKE_SOURCE_DIR}/src/state.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fake_log.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/log_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/ui_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fileio_fake.cpp
  ${CMAKE_SOURCE_DIR}/bench/memory_bench.cpp)
