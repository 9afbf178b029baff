# The modes of a long four-channel registration.
if(TARGET quorvel_meter_sim_generator)
  quorvel_add_bench(bench_modes
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_modes.cpp
    LIBS quorvel_dsp quorvel_meter_sim_generator)
endif()
