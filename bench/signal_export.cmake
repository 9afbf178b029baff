quorvel_add_bench(bench_signal_export SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_signal_export.cpp
                  LIBS quorvel_store)
target_compile_definitions(bench_signal_export PRIVATE QUORVEL_CLI_PATH="$<TARGET_FILE:quorvel-cli>")
add_dependencies(bench_signal_export quorvel-cli)
