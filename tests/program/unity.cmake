# Test files compiled together, one translation unit per group (tav_tests in
# cmake/TavoretTargets.cmake). Files of one group keep their file-scope names
# distinct; a new file compiles on its own until it joins a group.
tav_unity_group(1 messagelines_test.cpp modulefile_test.cpp moduletree_test.cpp
                saveas_test.cpp)
tav_unity_group(2 programfile_test.cpp programsave_test.cpp progfileheader_test.cpp)
