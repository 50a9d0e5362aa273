quadrel_test(test_zel_square_classic SOURCES ${CMAKE_CURRENT_LIST_DIR}/square_classic_test.cpp LIBS zel
             LABELS zel)
# The benchmark's sizes and their odd neighbours, in the ordinary test build only.
quadrel_test(test_zel_square_classic_large SOURCES ${CMAKE_CURRENT_LIST_DIR}/square_classic_large_test.cpp LIBS zel NO_SANITIZE
             LABELS zel)
