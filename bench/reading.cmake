if(TARGET quorvel_device AND TARGET quorvel_meter_sim AND TARGET quorvel_meter_sim_generator)
  quorvel_add_bench(bench_reading
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_reading.cpp
    LIBS quorvel_device quorvel_meter_sim_generator)
  target_compile_definitions(bench_reading PRIVATE
    QUORVEL_METER_SIM_LIBRARY="$<TARGET_FILE:quorvel_meter_sim>")
  add_dependencies(bench_reading quorvel_meter_sim)
endif()
