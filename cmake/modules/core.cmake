# zovi_core: machine records, run sequence and save states; CPU interface, run loop, timers and
# scheduler; the memory system. Their tests.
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
  ${CMAKE_SOURCE_DIR}/src/core/run.cpp
  ${CMAKE_SOURCE_DIR}/src/ui/profiler.cpp
  ${CMAKE_SOURCE_DIR}/src/core/state.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/bitmap.cpp
  ${ZOVI_RECORDS_FAKES})

zovi_test(records_run_tests SOURCES
  ${CMAKE_SOURCE_DIR}/tests/core/records_run.cpp
  ${ZOVI_RECORDS_UNDER_TEST})

zovi_test(records_tables_tests SOURCES
  ${CMAKE_SOURCE_DIR}/tests/core/records_tables.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/driver_list_fake.cpp
  ${ZOVI_RECORDS_UNDER_TEST})

zovi_test(state_tests SOURCES
  ${CMAKE_SOURCE_DIR}/tests/core/state_registry.cpp
  ${CMAKE_SOURCE_DIR}/tests/core/state_file.cpp
  ${CMAKE_SOURCE_DIR}/src/core/state.cpp
  ${ZOVI_STATE_FAKES}
  ${CMAKE_SOURCE_DIR}/tests/fakes/fileio_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/machine_fake.cpp)
zovi_test(state_disk_tests SOURCES
  ${CMAKE_SOURCE_DIR}/tests/core/state_disk.cpp
  ${CMAKE_SOURCE_DIR}/src/core/state.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/fileio.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/fs.cpp
  ${CMAKE_SOURCE_DIR}/src/romset/unzip.cpp
  ${ZOVI_STATE_FAKES}
  ${CMAKE_SOURCE_DIR}/tests/fakes/machine_fake.cpp)


target_sources(zovi_core PRIVATE
  ${CMAKE_SOURCE_DIR}/src/core/run.cpp
  ${CMAKE_SOURCE_DIR}/src/core/state.cpp)

# CPU interface, interrupts and CPU lines, run loop and frame timing, timer pool and scheduler;
# the scripted test CPU and the scheduler tests.
target_sources(zovi_core PRIVATE
  ${CMAKE_SOURCE_DIR}/src/core/cpuintrf.cpp
  ${CMAKE_SOURCE_DIR}/src/core/cpuexec.cpp
  ${CMAKE_SOURCE_DIR}/src/core/timer.cpp)

# The scheduler tests build the CPU interface, the run loop, the timers and the save-state code
# from source, with the scripted test CPU, a flat fake memory and recording fakes of everything
# else (tests/core/sched_fakes.cpp, tests/fakes/).
set(SCHED_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/src/core/cpuintrf.cpp
  ${CMAKE_SOURCE_DIR}/src/core/cpuexec.cpp
  ${CMAKE_SOURCE_DIR}/src/ui/profiler.cpp
  ${CMAKE_SOURCE_DIR}/src/core/timer.cpp
  ${CMAKE_SOURCE_DIR}/src/core/state.cpp
  ${CMAKE_SOURCE_DIR}/tests/core/testcpu.cpp
  ${CMAKE_SOURCE_DIR}/tests/core/sched_fakes.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fake_log.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/log_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/sound_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/input_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/machine_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fileio_fake.cpp)
foreach(t timer scheduler interrupts frame cpuintrf profiler)
  zovi_test(sched_${t}_test SOURCES ${SCHED_TEST_SOURCES} ${CMAKE_SOURCE_DIR}/tests/core/sched_${t}_test.cpp)
endforeach()

# The memory system: lookup tables, access entry points, handler installation, save ranges.
target_sources(zovi_core PRIVATE
  ${CMAKE_SOURCE_DIR}/src/core/memory.cpp
  ${CMAKE_SOURCE_DIR}/src/core/memory_access.cpp)

# The memory tests build the memory system and the save-state registry from source, with a
# small CPU-interface and region fake (tests/core/memory_fakes.cpp) and the shared log fakes.
set(MEMORY_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/src/core/memory.cpp
  ${CMAKE_SOURCE_DIR}/src/core/memory_access.cpp
  ${CMAKE_SOURCE_DIR}/src/core/state.cpp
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
  ${CMAKE_SOURCE_DIR}/src/core/memory.cpp
  ${CMAKE_SOURCE_DIR}/src/core/memory_access.cpp
  ${CMAKE_SOURCE_DIR}/src/core/state.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fake_log.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/log_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/ui_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fileio_fake.cpp
  ${CMAKE_SOURCE_DIR}/bench/memory_bench.cpp)

# The profiler's section marks (the run loop's CPU slice, the video and sound updates).
zovi_bench(profiler_bench SOURCES
  ${CMAKE_SOURCE_DIR}/src/ui/profiler.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fake_log.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/log_fake.cpp
  ${CMAKE_SOURCE_DIR}/bench/profiler_bench.cpp)
