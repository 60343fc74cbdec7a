# zovi_ui: the built-in user interface and the profiler, as one list of sources that the library
# and the test programs building them from source compile alike.
set(ZOVI_UI_SOURCES
  ${CMAKE_SOURCE_DIR}/src/ui/usrintrf.cpp
  ${CMAKE_SOURCE_DIR}/src/ui/strings.cpp
  ${CMAKE_SOURCE_DIR}/src/ui/font.cpp
  ${CMAKE_SOURCE_DIR}/src/ui/sliders.cpp
  ${CMAKE_SOURCE_DIR}/src/ui/menu.cpp
  ${CMAKE_SOURCE_DIR}/src/ui/settings.cpp
  ${CMAKE_SOURCE_DIR}/src/ui/gfxview.cpp
  ${CMAKE_SOURCE_DIR}/src/ui/profiler_view.cpp
  ${CMAKE_SOURCE_DIR}/src/ui/profiler.cpp)
target_sources(zovi_ui PRIVATE ${ZOVI_UI_SOURCES})

# What the UI and cheat test programs add to the UI: the vector display and the input system's test
# support.
set(ZOVI_UI_TEST_SUPPORT
  ${CMAKE_SOURCE_DIR}/src/video/vector.cpp
  ${ZOVI_INPUT_TEST_SUPPORT})

# The user interface from source over the real input system and headless devices, with the
# harness of tests/ui standing in for the drawing library, the machine core and the display.
zovi_test(ui_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/ui/ui_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/ui/ui_settings_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/ui/ui_tools_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/ui/ui_draw_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/ui/ui_harness.cpp
          ${ZOVI_UI_SOURCES}
          ${ZOVI_UI_TEST_SUPPORT}
  LIBS zovi_input zovi_oslayer zovi_platform zovi_romset)
