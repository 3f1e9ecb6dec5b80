# Test files compiled together, one translation unit per group (tav_tests in
# cmake/TavoretTargets.cmake). Files of one group keep their file-scope names
# distinct; a new file compiles on its own until it joins a group.
tav_unity_group(1 display_test.cpp font_test.cpp layering_test.cpp printjob_test.cpp
                qtui_test.cpp region_test.cpp)
tav_unity_group(2 dialogcontrols_test.cpp hatch_test.cpp layerorder_test.cpp tablecells_test.cpp)
