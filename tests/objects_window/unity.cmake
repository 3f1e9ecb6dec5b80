# Test files compiled together, one translation unit per group (tav_tests in
# cmake/TavoretTargets.cmake). Files of one group keep their file-scope names
# distinct; a new file compiles on its own until it joins a group.
tav_unity_group(1 picture_dialog_test.cpp table_dialog_test.cpp variable_dialog_test.cpp)
tav_unity_group(2 numberlabel_draw_test.cpp picture_test.cpp table_test.cpp variable_view_test.cpp)
