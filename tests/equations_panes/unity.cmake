# Test files compiled together, one translation unit per group (tav_tests in
# cmake/TavoretTargets.cmake). Files of one group keep their file-scope names
# distinct; a new file compiles on its own until it joins a group.
tav_unity_group(1 eqdialog_test.cpp eqpanerepaint_test.cpp)
tav_unity_group(2 eqdocsession_test.cpp palette_test.cpp)
