# zovi_platform: our own platform layer (time, console keys, crash report, file system).
target_sources(zovi_platform PRIVATE
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/ostime.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/console.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/crash.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/fs.cpp)

# Audio output: the looping-buffer interface, its SDL2 device backend and the headless backend.
target_sources(zovi_platform PRIVATE
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/audio.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/audio_sdl.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/audio_headless.cpp)
target_link_libraries(zovi_platform PUBLIC SDL2::SDL2)

# Input devices (keyboard, mice, joysticks) over SDL2 or a scripted headless backend, and the
# one event pump that feeds them and the window.
target_sources(zovi_platform PRIVATE
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/events.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/input_devices.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/input_devices_sdl.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/input_devices_headless.cpp)

# The game window: its SDL2 backend (a window with one streaming texture) and the headless one
# (an in-memory canvas).
target_sources(zovi_platform PRIVATE
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/host_window.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/host_window_sdl.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/host_window_headless.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/display_modes.cpp)

# Display surfaces for the surface output: memory surfaces, palettes, gamma ramps and clippers,
# over an SDL2 device (display modes, real full screen, the game window's texture) or a
# headless one with scripted results.
target_sources(zovi_platform PRIVATE
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/display_surface.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/display_surface_sdl.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/display_surface_headless.cpp)
