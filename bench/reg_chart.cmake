if(TARGET quorvel_ui)
  quorvel_add_bench(bench_reg_chart
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_reg_chart.cpp
    LIBS quorvel_ui)
endif()
