# 100 decrement protocols, each computed from its stored signals, to PDF.
if(TARGET quorvel_report)
  add_executable(bench_protocol ${CMAKE_CURRENT_SOURCE_DIR}/bench_protocol.cpp)
  find_package(benchmark REQUIRED)
  target_include_directories(bench_protocol PRIVATE ${PROJECT_SOURCE_DIR}/tests/dsp)
  target_link_libraries(bench_protocol PRIVATE quorvel_report quorvel_dsp quorvel_store
                                               benchmark::benchmark)
endif()
