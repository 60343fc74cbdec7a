# zovi_ui: the built-in user interface (the cheat engine keeps its stand-in until it is built).
target_sources(zovi_ui PRIVATE
  ${CMAKE_SOURCE_DIR}/src/usrintrf.cpp
  ${CMAKE_SOURCE_DIR}/src/ui_text.cpp
  ${CMAKE_SOURCE_DIR}/src/ui_font.cpp
  ${CMAKE_SOURCE_DIR}/src/ui_sliders.cpp
  ${CMAKE_SOURCE_DIR}/src/ui_menu.cpp)

# The user interface from source over the real input system and headless devices, with the
# harness of tests/ui standing in for the drawing library, the machine core and the display.
zovi_test(ui_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/ui/ui_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/ui/ui_harness.cpp
          ${CMAKE_SOURCE_DIR}/src/usrintrf.cpp
          ${CMAKE_SOURCE_DIR}/src/ui_text.cpp
          ${CMAKE_SOURCE_DIR}/src/ui_font.cpp
          ${CMAKE_SOURCE_DIR}/src/ui_sliders.cpp
          ${CMAKE_SOURCE_DIR}/src/ui_menu.cpp
          ${ZOVI_INPUT_TEST_SUPPORT}
  LIBS zovi_input zovi_oslayer zovi_platform zovi_romset)
