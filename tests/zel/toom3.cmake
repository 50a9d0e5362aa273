# Toom-3 core and entry. The sanitizer build runs the same program on smaller sizes.
quadrel_test(test_zel_toom3 SOURCES ${CMAKE_CURRENT_LIST_DIR}/toom3_test.cpp LIBS zel LABELS zel)
