# Karatsuba cores and entry. The sanitizer build runs the same program on smaller sizes.
quadrel_test(test_zel_karatsuba SOURCES ${CMAKE_CURRENT_LIST_DIR}/karatsuba_test.cpp LIBS zel
             LABELS zel)
