# Row selection in the real main window, offscreen, over a generated project.
if(TARGET quorvel_ui AND TARGET quorvel_device AND TARGET quorvel_meter_sim
   AND TARGET quorvel_meter_sim_generator)
  find_package(benchmark REQUIRED)
  add_executable(bench_selection ${CMAKE_CURRENT_SOURCE_DIR}/bench_selection.cpp)
  target_link_libraries(bench_selection PRIVATE quorvel_ui quorvel_device
                        quorvel_meter_sim_generator benchmark::benchmark)
  target_compile_definitions(bench_selection PRIVATE
    QUORVEL_METER_SIM_LIBRARY="$<TARGET_FILE:quorvel_meter_sim>")
  add_dependencies(bench_selection quorvel_meter_sim)
endif()
