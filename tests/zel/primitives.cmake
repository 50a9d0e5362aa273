quadrel_test(test_zel_primitives SOURCES ${CMAKE_CURRENT_LIST_DIR}/primitives_test.cpp LIBS zel LABELS zel)
quadrel_test(test_zel_mul_mod SOURCES ${CMAKE_CURRENT_LIST_DIR}/mul_mod_test.cpp LIBS zel LABELS zel)
