add_executable(bench_console_startup ${CMAKE_CURRENT_LIST_DIR}/console_startup_bench.cc)
target_link_libraries(bench_console_startup PRIVATE tq780_console tq780_terminal benchmark::benchmark util)
target_compile_definitions(bench_console_startup PRIVATE TQ780_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
