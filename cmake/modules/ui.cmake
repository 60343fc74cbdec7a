# zovi_ui: the built-in user interface and the cheat engine, as two lists of sources that the
# library and the test programs building them from source compile alike.
set(ZOVI_UI_SOURCES
  ${CMAKE_SOURCE_DIR}/src/usrintrf.cpp
  ${CMAKE_SOURCE_DIR}/src/ui_text.cpp
  ${CMAKE_SOURCE_DIR}/src/ui_font.cpp
  ${CMAKE_SOURCE_DIR}/src/ui_sliders.cpp
  ${CMAKE_SOURCE_DIR}/src/ui_menu.cpp
  ${CMAKE_SOURCE_DIR}/src/ui_settings.cpp
  ${CMAKE_SOURCE_DIR}/src/ui_gfxview.cpp
  ${CMAKE_SOURCE_DIR}/src/ui_profiler.cpp)
set(ZOVI_CHEAT_SOURCES
  ${CMAKE_SOURCE_DIR}/src/cheat.cpp
  ${CMAKE_SOURCE_DIR}/src/cheat_menu.cpp
  ${CMAKE_SOURCE_DIR}/src/cheat_search.cpp
  ${CMAKE_SOURCE_DIR}/src/cheat_watch.cpp
  ${CMAKE_SOURCE_DIR}/src/cheat_editor.cpp)
target_sources(zovi_ui PRIVATE ${ZOVI_UI_SOURCES} ${ZOVI_CHEAT_SOURCES})

# What both UI test programs add to the UI: the profiler, the vector chip and the input system's
# test support.
set(ZOVI_UI_TEST_SUPPORT
  ${CMAKE_SOURCE_DIR}/src/profiler.cpp
  ${CMAKE_SOURCE_DIR}/src/chips/vector.cpp
  ${ZOVI_INPUT_TEST_SUPPORT})

# The user interface from source over the real input system and headless devices, with the
# harness of tests/ui standing in for the drawing library, the machine core and the display.
zovi_test(ui_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/ui/ui_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/ui/ui_settings_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/ui/ui_tools_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/ui/ui_harness.cpp
          ${ZOVI_UI_SOURCES}
          ${ZOVI_UI_TEST_SUPPORT}
  LIBS zovi_input zovi_oslayer zovi_platform zovi_romset)

# The cheat engine from source over the UI harness and a small machine: the scripted test CPU of
# tests/core with its memory built by the real memory system (tests/ui/cheat_machine.*).
zovi_test(cheat_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/ui/cheat_file_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/ui/cheat_apply_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/ui/cheat_menu_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/ui/cheat_search_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/ui/cheat_watch_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/ui/cheat_editor_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/ui/cheat_machine.cpp
          ${CMAKE_SOURCE_DIR}/tests/ui/ui_harness.cpp
          ${CMAKE_SOURCE_DIR}/tests/core/testcpu.cpp
          ${CMAKE_SOURCE_DIR}/src/memory.cpp
          ${CMAKE_SOURCE_DIR}/src/memory_access.cpp
          ${CMAKE_SOURCE_DIR}/src/state.cpp
          ${ZOVI_CHEAT_SOURCES}
          ${ZOVI_UI_SOURCES}
          ${ZOVI_UI_TEST_SUPPORT}
  LIBS zovi_input zovi_oslayer zovi_platform zovi_romset)
if(TARGET cheat_tests)
  target_compile_definitions(cheat_tests PRIVATE UI_HARNESS_WITH_CHEATS)
endif()

# The memory search over the Dozerod driver's own write map, with the real libraries.
zovi_test(cheat_search_dozerod_test
  SOURCES ${CMAKE_SOURCE_DIR}/tests/ui/cheat_search_dozerod_test.cpp
  LIBS ${ZOVI_LIBS})

# A search step over Dozerod's RAM and the watch texts of one frame (bench/cheat_search_bench.cpp).
zovi_bench(cheat_search_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/cheat_search_bench.cpp
  LIBS ${ZOVI_LIBS})

# The per-frame work of 200 active cheats on Dozerod's RAM (bench/cheat_bench.cpp).
zovi_bench(cheat_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/cheat_bench.cpp
  LIBS ${ZOVI_LIBS})
