# zovi_cheat: the cheat engine (cheat files and list, per-frame application, menus, editor,
# memory search, watches), as one list of sources that the library and the cheat test program
# compile alike.
set(ZOVI_CHEAT_SOURCES
  ${CMAKE_SOURCE_DIR}/src/cheat/cheat.cpp
  ${CMAKE_SOURCE_DIR}/src/cheat/menu.cpp
  ${CMAKE_SOURCE_DIR}/src/cheat/search.cpp
  ${CMAKE_SOURCE_DIR}/src/cheat/watch.cpp
  ${CMAKE_SOURCE_DIR}/src/cheat/editor.cpp)
target_sources(zovi_cheat PRIVATE ${ZOVI_CHEAT_SOURCES})

# The cheat engine from source over the UI harness and a small machine: the scripted test CPU of
# tests/core with its memory built by the real memory system (tests/cheat/cheat_machine.*).
zovi_test(cheat_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/cheat/cheat_file_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/cheat/cheat_apply_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/cheat/cheat_menu_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/cheat/cheat_search_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/cheat/cheat_watch_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/cheat/cheat_editor_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/cheat/cheat_machine.cpp
          ${CMAKE_SOURCE_DIR}/tests/ui/ui_harness.cpp
          ${CMAKE_SOURCE_DIR}/tests/core/testcpu.cpp
          ${CMAKE_SOURCE_DIR}/src/core/memory.cpp
          ${CMAKE_SOURCE_DIR}/src/core/memory_access.cpp
          ${CMAKE_SOURCE_DIR}/src/core/state.cpp
          ${ZOVI_CHEAT_SOURCES}
          ${ZOVI_UI_SOURCES}
          ${ZOVI_UI_TEST_SUPPORT}
  LIBS zovi_input zovi_oslayer zovi_platform zovi_romset)
if(TARGET cheat_tests)
  target_compile_definitions(cheat_tests PRIVATE UI_HARNESS_WITH_CHEATS)
endif()

# The memory search over the Dozerod driver's own write map, with the real libraries.
zovi_test(cheat_search_dozerod_test
  SOURCES ${CMAKE_SOURCE_DIR}/tests/cheat/cheat_search_dozerod_test.cpp
  LIBS ${ZOVI_LIBS})

# A search step over Dozerod's RAM and the watch texts of one frame (bench/cheat_search_bench.cpp).
zovi_bench(cheat_search_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/cheat_search_bench.cpp
  LIBS ${ZOVI_LIBS})

# The per-frame work of 200 active cheats on Dozerod's RAM (bench/cheat_bench.cpp).
zovi_bench(cheat_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/cheat_bench.cpp
  LIBS ${ZOVI_LIBS})
