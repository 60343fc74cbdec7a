# zovi_sound: sound streams, mixer, sound system and latches.
target_sources(zovi_sound PRIVATE
  ${CMAKE_SOURCE_DIR}/src/sound/sndintrf.cpp
  ${CMAKE_SOURCE_DIR}/src/sound/streams.cpp
  ${CMAKE_SOURCE_DIR}/src/sound/mixer.cpp
  ${CMAKE_SOURCE_DIR}/src/sound/filter.cpp
  ${CMAKE_SOURCE_DIR}/src/sound/votrax.cpp
  ${CMAKE_SOURCE_DIR}/src/sound/samples.cpp)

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

# Speech over the mixer with the real sample reader, from sets of WAVs written by Python's wave
# module in the build folder (tests only: python3 is a test dependency).
if(ZOVI_TESTS)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(ZOVI_SPEECH_WAVS ${CMAKE_BINARY_DIR}/speech_wavs)
  add_custom_command(OUTPUT ${ZOVI_SPEECH_WAVS}/16/votrax/STOP.wav
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/sound/make_speech_wavs.py ${ZOVI_SPEECH_WAVS}
    DEPENDS ${CMAKE_SOURCE_DIR}/tests/sound/make_speech_wavs.py)
  add_custom_target(speech_wavs DEPENDS ${ZOVI_SPEECH_WAVS}/16/votrax/STOP.wav)
  zovi_test(speech_tests
    SOURCES ${CMAKE_SOURCE_DIR}/tests/sound/speech_test.cpp
            ${CMAKE_SOURCE_DIR}/src/sound/samples.cpp
            ${CMAKE_SOURCE_DIR}/tests/sound/os_stream_fake.cpp
            ${SOUND_TEST_FAKES}
    LIBS zovi_sound
    DEPENDS speech_wavs)
  if(TARGET speech_tests)
    target_compile_definitions(speech_tests PRIVATE ZOVI_SPEECH_WAVS="${ZOVI_SPEECH_WAVS}")
  endif()
endif()

zovi_bench(sound_bench
  SOURCES ${CMAKE_SOURCE_DIR}/bench/sound_bench.cpp
          ${SOUND_TEST_FAKES}
  LIBS zovi_sound)
