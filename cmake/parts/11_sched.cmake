# CPU interface, interrupts and CPU lines, run loop and frame timing, timer pool and scheduler;
# the scripted test CPU and the scheduler tests.
target_sources(zovi_core PRIVATE
  ${CMAKE_SOURCE_DIR}/src/cpuintrf.cpp
  ${CMAKE_SOURCE_DIR}/src/cpuexec.cpp
  ${CMAKE_SOURCE_DIR}/src/timer.cpp)

# The scheduler tests build the CPU interface, the run loop, the timers and the save-state code
# from source, with the scripted test CPU, a flat fake memory and recording fakes of everything
# else (tests/core/sched_fakes.cpp, tests/fakes/).
set(SCHED_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/src/cpuintrf.cpp
  ${CMAKE_SOURCE_DIR}/src/cpuexec.cpp
  ${CMAKE_SOURCE_DIR}/src/timer.cpp
  ${CMAKE_SOURCE_DIR}/src/state.cpp
  ${CMAKE_SOURCE_DIR}/tests/core/testcpu.cpp
  ${CMAKE_SOURCE_DIR}/tests/core/sched_fakes.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fake_log.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/log_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/sound_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/input_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/machine_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fileio_fake.cpp)
foreach(t timer scheduler interrupts frame cpuintrf)
  zovi_test(sched_${t}_test SOURCES ${SCHED_TEST_SOURCES} ${CMAKE_SOURCE_DIR}/tests/core/sched_${t}_test.cpp)
endforeach()
