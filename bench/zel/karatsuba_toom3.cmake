quadrel_bench(bench_zel_karatsuba_toom3 SOURCES ${CMAKE_CURRENT_LIST_DIR}/karatsuba_toom3_bench.cpp LIBS zel)
