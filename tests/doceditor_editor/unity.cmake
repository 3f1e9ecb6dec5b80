# Test files compiled together, one translation unit per group (tav_tests in
# cmake/TavoretTargets.cmake). Files of one group keep their file-scope names
# distinct; a new file compiles on its own until it joins a group.
tav_unity_group(1 construction_test.cpp geometry_test.cpp idle_test.cpp layout_test.cpp
                parastore_test.cpp relayout_test.cpp)
tav_unity_group(2 attrcodes_test.cpp caret_test.cpp delete_test.cpp format_test.cpp
                formatcmds_test.cpp navigate_test.cpp paint_test.cpp print_test.cpp)
tav_unity_group(3 selection_test.cpp selectionpaint_test.cpp status_test.cpp typing_test.cpp
                typingpane_test.cpp undo_test.cpp undosession_test.cpp)
# qtevents.cpp stays on its own: it includes Qt's headers, whose qRgb hides
# the document model's colour record.
tav_unity_group(4 docfile_test.cpp docrtf_test.cpp docsave_test.cpp insertobjects_test.cpp
                output_test.cpp services_test.cpp viewcmds_test.cpp)
tav_unity_group(5 layoutdiff_test.cpp ruler_test.cpp scrollthumb_test.cpp tabsfonts_test.cpp)
