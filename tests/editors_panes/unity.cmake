# Test files compiled together, one translation unit per group (tav_tests in
# cmake/TavoretTargets.cmake). Files of one group keep their file-scope names
# distinct; a new file compiles on its own until it joins a group.
tav_unity_group(1 progeditor_clip_test.cpp progeditor_paint_test.cpp progeditor_test.cpp
                progpane_test.cpp texteditor_core_test.cpp texteditor_edit_test.cpp
                texteditor_paint_test.cpp texteditor_print_test.cpp texteditor_record_test.cpp)
tav_unity_group(2 progeditor_fold_edit_test.cpp progeditor_session_test.cpp)
