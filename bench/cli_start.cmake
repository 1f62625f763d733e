# Start-up of the command line beside the console's: tq780 must not pay for the legends
# renderer's libraries on commands that do not print.
add_executable(bench_cli_start ${CMAKE_CURRENT_LIST_DIR}/cli_start_bench.cc)
target_link_libraries(bench_cli_start PRIVATE benchmark::benchmark)
target_compile_definitions(bench_cli_start PRIVATE
  TQ780_CLI="$<TARGET_FILE:tq780>" TQ780_CONSOLE="$<TARGET_FILE:tq780-02>"
  TQ780_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
add_dependencies(bench_cli_start tq780 tq780-02)
