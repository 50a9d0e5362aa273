quadrel_bench(bench_zel_kernels SOURCES ${CMAKE_CURRENT_LIST_DIR}/kernels_bench.cpp LIBS zel)
