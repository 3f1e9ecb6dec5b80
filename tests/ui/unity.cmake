# Test files compiled together, one translation unit per group (tav_tests in
# cmake/TavoretTargets.cmake). Files of one group keep their file-scope names
# distinct; a new file compiles on its own until it joins a group.
tav_unity_group(1 bars_test.cpp blockdisp_test.cpp dialogs_test.cpp dlgtable_test.cpp
                finddlg_test.cpp frame_test.cpp pane_test.cpp scroller_test.cpp print_test.cpp)
tav_unity_group(2 helpfile_test.cpp helpviewer_test.cpp pastedlg_test.cpp)
