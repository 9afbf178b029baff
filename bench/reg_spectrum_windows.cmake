# Memory a further registration spectrum window costs on one registration.
if(QUORVEL_BUILD_GUI)
  quorvel_add_bench(bench_reg_spectrum_windows
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_reg_spectrum_windows.cpp
    LIBS quorvel_ui)
endif()
