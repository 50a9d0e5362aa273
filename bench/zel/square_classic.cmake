quadrel_bench(bench_zel_classic SOURCES ${CMAKE_CURRENT_LIST_DIR}/square_classic_bench.cpp LIBS zel)
