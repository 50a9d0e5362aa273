quadrel_bench(bench_zel_random SOURCES ${CMAKE_CURRENT_LIST_DIR}/random_bench.cpp LIBS zel)
