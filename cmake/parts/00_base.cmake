# Pieces shared by everyone: the OS layer's bitmaps.
target_sources(zovi_oslayer PRIVATE ${CMAKE_SOURCE_DIR}/src/oslayer/bitmap.cpp)
