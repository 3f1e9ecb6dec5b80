# Test files compiled together, one translation unit per group (tav_tests in
# cmake/TavoretTargets.cmake). Files of one group keep their file-scope names
# distinct; a new file compiles on its own until it joins a group.
tav_unity_group(1 record_test.cpp runlen_test.cpp seeds_test.cpp template_test.cpp tree_test.cpp)
tav_unity_group(2 writer_test.cpp primitives_test.cpp session_test.cpp)
