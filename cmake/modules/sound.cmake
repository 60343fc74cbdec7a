# zovi_sound: sound streams, mixer, sound system and latches.
target_sources(zovi_sound PRIVATE
  ${CMAKE_SOURCE_DIR}/src/sndintrf.cpp
  ${CMAKE_SOURCE_DIR}/src/streams.cpp
  ${CMAKE_SOURCE_DIR}/src/mixer.cpp
  ${CMAKE_SOURCE_DIR}/src/filter.cpp
  ${CMAKE_SOURCE_DIR}/src/votrax.cpp)

# The tests build on the sound library with fakes of the timer pool and the sample-set release
# (tests/sound/sound_support.cpp), the log, the machine record and the file layer. The mixer,
# stream and interface tests use a recording OS stream; the OS-side tests run the real OS
# stream over the headless audio backend and the SDL2 backend under SDL's disk and dummy drivers.
set(SOUND_TEST_FAKES
  ${CMAKE_SOURCE_DIR}/tests/sound/sound_support.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fake_log.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/log_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/machine_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/core_options_fake.cpp
  ${CMAKE_SOURCE_DIR}/tests/fakes/fileio_fake.cpp)

zovi_test(sound_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/sound/filter_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/sound/mixer_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/sound/streams_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/sound/sndintrf_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/sound/os_stream_fake.cpp
          ${SOUND_TEST_FAKES}
  LIBS zovi_sound)

zovi_test(sound_os_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/sound/os_stream_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/sound/sound_path_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/sound/audio_sdl_test.cpp
          ${CMAKE_SOURCE_DIR}/src/oslayer/sound.cpp
          ${SOUND_TEST_FAKES}
  LIBS zovi_sound zovi_platform)

zovi_bench(sound_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/sound_bench.cpp
          ${SOUND_TEST_FAKES}
  LIBS zovi_sound)
