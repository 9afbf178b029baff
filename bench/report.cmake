# The results report laid out and written as PDF.
if(TARGET quorvel_report)
  add_executable(bench_report ${CMAKE_CURRENT_SOURCE_DIR}/bench_report.cpp)
  find_package(benchmark REQUIRED)
  target_link_libraries(bench_report PRIVATE quorvel_report benchmark::benchmark)
endif()
