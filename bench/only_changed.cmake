# A change of three keys sent with --only-changed against the full download of the layout:
# the bytes on the wire and their wire time.
add_executable(bench_only_changed ${CMAKE_CURRENT_LIST_DIR}/only_changed_bench.cc)
target_link_libraries(bench_only_changed PRIVATE benchmark::benchmark)
target_compile_definitions(bench_only_changed PRIVATE TQ780_CLI="$<TARGET_FILE:tq780>")
add_dependencies(bench_only_changed tq780)
