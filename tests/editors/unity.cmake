# Test files compiled together, one translation unit per group (tav_tests in
# cmake/TavoretTargets.cmake). Files of one group keep their file-scope names
# distinct; a new file compiles on its own until it joins a group.
tav_unity_group(1 blockediting_test.cpp breaklist_test.cpp foldlist_test.cpp
                keywordrecogniser_test.cpp progtext_test.cpp compacttext_test.cpp)
