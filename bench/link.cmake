add_executable(bench_link ${CMAKE_CURRENT_LIST_DIR}/link_bench.cc)
target_link_libraries(bench_link PRIVATE tq780_protocol tq780_device benchmark::benchmark)
