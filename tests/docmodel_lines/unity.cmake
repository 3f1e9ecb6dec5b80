# Test files compiled together, one translation unit per group (tav_tests in
# cmake/TavoretTargets.cmake). Files of one group keep their file-scope names
# distinct; a new file compiles on its own until it joins a group.
tav_unity_group(1 draw_test.cpp layout_test.cpp measure_test.cpp objects_test.cpp
                positions_test.cpp reallines_test.cpp selection_test.cpp)
