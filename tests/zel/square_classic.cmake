quadrel_test(test_zel_square_classic SOURCES ${CMAKE_CURRENT_LIST_DIR}/square_classic_test.cpp LIBS zel SANITIZE
             LABELS zel)
