# The values table of a large project: every result's spectra and readouts.
quorvel_add_bench(bench_summary SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_summary.cpp LIBS quorvel_dsp)
