quorvel_add_bench(bench_store SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_store.cpp LIBS quorvel_store)
