# Averaged spectra, coherence and the spectrogram of a long registration.
if(TARGET quorvel_report)
  quorvel_add_bench(bench_welch
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_welch.cpp
    LIBS quorvel_report quorvel_dsp)
endif()
