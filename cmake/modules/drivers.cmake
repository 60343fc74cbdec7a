# zovi_drivers: the driver list and the game drivers.
target_sources(zovi_drivers PRIVATE
  ${CMAKE_SOURCE_DIR}/src/driver.cpp)
