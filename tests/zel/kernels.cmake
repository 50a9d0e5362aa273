# The kernels (zel/kernels/) under the limb passes, on every processor path, and their table of entry
# points.
quadrel_test(test_zel_kernels
             SOURCES ${CMAKE_CURRENT_LIST_DIR}/limb_passes_test.cpp ${CMAKE_CURRENT_LIST_DIR}/kernels_test.cpp
             LIBS zel LABELS zel)
