# The Motorola 6809 processor core, its tests and its benchmark.
target_sources(zovi_m6809 PRIVATE
  ${CMAKE_SOURCE_DIR}/src/cpu/m6809/m6809.cpp
  ${CMAKE_SOURCE_DIR}/src/cpu/m6809/m6809ops.cpp)

# The 6809 tests and benchmark build the machine-core pieces they run on from source (CPU
# interface, run loop, timers, save states, memory system), with the shared fakes for the rest.
set(M6809_MACHINE_SOURCES)
foreach(piece core/cpuintrf.cpp core/cpuexec.cpp ui/profiler.cpp core/timer.cpp core/state.cpp core/memory.cpp
    core/memory_access.cpp)
  list(APPEND M6809_MACHINE_SOURCES ${CMAKE_SOURCE_DIR}/src/${piece})
endforeach()

set(M6809_TEST_SUPPORT
  ${M6809_MACHINE_SOURCES}
  ${CMAKE_SOURCE_DIR}/tests/m6809/neighbours.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fake_log.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/log_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/machine_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/input_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/sound_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fileio_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/ui_fake.cpp)

if(ZOVI_TESTS)
  zovi_assemble(M6809_TEST_HEX
    ${CMAKE_SOURCE_DIR}/tests/m6809/m6809_program.a09)
  add_custom_target(m6809_test_programs DEPENDS ${M6809_TEST_HEX})
  zovi_test(m6809_tests
    SOURCES
      ${CMAKE_SOURCE_DIR}/tests/m6809/m6809_core_test.cpp
      ${CMAKE_SOURCE_DIR}/tests/m6809/m6809_interrupt_test.cpp
      ${CMAKE_SOURCE_DIR}/tests/m6809/m6809_program_test.cpp
      ${M6809_TEST_SUPPORT}
    LIBS zovi_m6809
    DEPENDS m6809_test_programs)
endif()

if(ZOVI_BENCH)
  zovi_assemble(M6809_BENCH_HEX ${CMAKE_SOURCE_DIR}/bench/m6809_mix.a09)
  add_custom_target(m6809_bench_programs DEPENDS ${M6809_BENCH_HEX})
  zovi_bench(m6809_bench
    SOURCES ${CMAKE_SOURCE_DIR}/bench/m6809_bench.cpp ${M6809_TEST_SUPPORT}
    LIBS zovi_m6809
    DEPENDS m6809_bench_programs)
endif()

# Table-driven 6809 instruction tests: every opcode, exhaustive 8-bit arithmetic, every indexed
# postbyte and every EXG/TFR postbyte. Built on the 6809 test support above.
if(ZOVI_TESTS)
  zovi_test(m6809_table_tests
    SOURCES
      ${CMAKE_SOURCE_DIR}/tests/m6809/opcode_table.cpp
      ${CMAKE_SOURCE_DIR}/tests/m6809/alu_exhaustive.cpp
      ${CMAKE_SOURCE_DIR}/tests/m6809/indexed_postbytes.cpp
      ${CMAKE_SOURCE_DIR}/tests/m6809/exg_tfr.cpp
      ${M6809_TEST_SUPPORT}
    LIBS zovi_m6809)
endif()
