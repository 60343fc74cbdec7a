# Table-driven 6809 instruction tests: every opcode, exhaustive 8-bit arithmetic, every indexed
# postbyte and every EXG/TFR postbyte. Built on the 6809 test support of 50_m6809.cmake.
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
