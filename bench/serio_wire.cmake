add_executable(bench_serio_wire ${CMAKE_CURRENT_LIST_DIR}/serio_wire_bench.cc)
target_link_libraries(bench_serio_wire PRIVATE tq780_protocol tq780_device benchmark::benchmark)
