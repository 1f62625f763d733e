add_executable(bench_sim_journal ${CMAKE_CURRENT_LIST_DIR}/sim_journal_bench.cc)
target_link_libraries(bench_sim_journal PRIVATE tq780_device benchmark::benchmark)
