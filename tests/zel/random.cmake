quadrel_test(test_zel_random SOURCES ${CMAKE_CURRENT_LIST_DIR}/random_test.cpp LIBS zel LABELS zel)
