# A registration spectrum window's recalculation of one stretch.
quorvel_add_bench(bench_reg_spectrum
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_reg_spectrum.cpp
  LIBS quorvel_dsp)
