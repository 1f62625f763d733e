add_executable(bench_serio_giveup ${CMAKE_CURRENT_LIST_DIR}/serio_giveup_bench.cc)
target_link_libraries(bench_serio_giveup PRIVATE tq780_console tq780x_core benchmark::benchmark)
# The command line runs as the process it is, the one an operator waits for.
target_compile_definitions(bench_serio_giveup PRIVATE TQ780_CLI="$<TARGET_FILE:tq780>")
add_dependencies(bench_serio_giveup tq780)
