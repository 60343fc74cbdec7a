# zovi_platform: our own platform layer (time, console keys, crash report, file system).
target_sources(zovi_platform PRIVATE
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/ostime.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/console.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/crash.cpp
  ${CMAKE_SOURCE_DIR}/src/oslayer/platform/fs.cpp)
