# zovi_chips: board support chips (src/chips/) that drivers wire into their maps, their tests and
# their benchmark.
target_sources(zovi_chips PRIVATE
  ${CMAKE_SOURCE_DIR}/src/chips/z80ctc.cpp
  ${CMAKE_SOURCE_DIR}/src/chips/z80pio.cpp
  ${CMAKE_SOURCE_DIR}/src/chips/pia6821.cpp
  ${CMAKE_SOURCE_DIR}/src/chips/ppi8255.cpp
  ${CMAKE_SOURCE_DIR}/src/chips/ttl7474.cpp
  ${CMAKE_SOURCE_DIR}/src/chips/via6522.cpp
  ${CMAKE_SOURCE_DIR}/src/chips/eeprom.cpp
  ${CMAKE_SOURCE_DIR}/src/chips/ticket.cpp
  ${CMAKE_SOURCE_DIR}/src/chips/volume.cpp
  ${CMAKE_SOURCE_DIR}/src/chips/mathbox.cpp)

# The chip tests run each chip in a small machine (tests/chips/chip_machine.h): the scripted test
# CPU (tests/core/testcpu.cpp) under the real CPU interface, run loop, timers, save states and
# memory system built from source, with the chips' maps resolved by memory_init; the shared fakes
# stand in for the rest.
set(CHIPS_MACHINE_SOURCES)
foreach(source core/cpuintrf.cpp core/cpuexec.cpp ui/profiler.cpp core/timer.cpp core/state.cpp core/memory.cpp
    core/memory_access.cpp)
  list(APPEND CHIPS_MACHINE_SOURCES ${CMAKE_SOURCE_DIR}/src/${source})
endforeach()
set(CHIPS_MACHINE_SUPPORT
  ${CHIPS_MACHINE_SOURCES}
  ${CMAKE_SOURCE_DIR}/tests/core/testcpu.cpp
  ${CMAKE_SOURCE_DIR}/tests/chips/chip_neighbours.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fake_log.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/machine_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/input_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/sound_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fileio_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/ui_fake.cpp)

zovi_test(chips_tests
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/chips/ctc_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/chips/pio_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/chips/pia_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/chips/ppi_flipflop_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/chips/via_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/chips/eeprom_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/chips/ticket_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/chips/volume_mathbox_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/chips/chip_machine.cpp
    ${CMAKE_SOURCE_DIR}/tests/fakes/log_fake.cpp
    ${CHIPS_MACHINE_SUPPORT}
  LIBS zovi_chips zovi_m6809)

# Register accesses as a CPU makes them, the math box's longest commands and an EEPROM cell read;
# the log is off, as in a normal run (bench/chips_bench.cpp).
zovi_bench(chips_bench
  SOURCES
    ${CMAKE_SOURCE_DIR}/bench/chips_bench.cpp
    ${CHIPS_MACHINE_SUPPORT}
  LIBS zovi_chips zovi_m6809)
