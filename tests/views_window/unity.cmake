# Test files compiled together, one translation unit per group (tav_tests in
# cmake/TavoretTargets.cmake). Files of one group keep their file-scope names
# distinct; a new file compiles on its own until it joins a group.
# The dialogs, driven as a user does.
tav_unity_group(1 graph_attribute_dialog_test.cpp graph_axes_dialogs_test.cpp graph_dialog_test.cpp
                image_dialog_test.cpp)
# Layout and drawing.
tav_unity_group(2 graph_layout_test.cpp graph_paint_test.cpp graph_picture_test.cpp
                image_paint_test.cpp legend_layout_test.cpp)
# Records, objects and their files.
tav_unity_group(3 graph_object_test.cpp graph_rtf_test.cpp graph_store_test.cpp
                image_object_test.cpp image_store_test.cpp)
