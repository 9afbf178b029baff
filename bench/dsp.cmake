# The spectrum transform against FFTW's single-precision complex transform.
pkg_check_modules(FFTW3F IMPORTED_TARGET fftw3f)
if(FFTW3F_FOUND)
  quorvel_add_bench(bench_fft
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_fft.cpp
    LIBS quorvel_dsp PkgConfig::FFTW3F)
else()
  message(STATUS "fftw3f not found: bench_fft is not built")
endif()
