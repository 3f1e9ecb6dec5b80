# Test files compiled together, one translation unit per group (tav_tests in
# cmake/TavoretTargets.cmake). Files of one group keep their file-scope names
# distinct; a new file compiles on its own until it joins a group.
tav_unity_group(1 graphlinestyle_test.cpp graphrecords_test.cpp graphticks_test.cpp graphtrace_test.cpp
                locale_test.cpp)
