# Legends of layouts with long labels: what a key table cannot hold is cut before the labels
# are fitted, so the time grows with the bytes read, not with the fitting of them.
add_executable(bench_legends ${CMAKE_CURRENT_LIST_DIR}/legends_bench.cc)
target_link_libraries(bench_legends PRIVATE tq780_legends benchmark::benchmark)
