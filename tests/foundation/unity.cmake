# Test files compiled together, one translation unit per group (tav_tests in
# cmake/TavoretTargets.cmake). Files of one group keep their file-scope names
# distinct; a new file compiles on its own until it joins a group.
tav_unity_group(1 filename_test.cpp linestore_editstr_test.cpp linestore_index_test.cpp
                linestore_ring_test.cpp memory_test.cpp message_test.cpp numtext_test.cpp
                settings_test.cpp)
tav_unity_group(2 linestore_textstream_test.cpp stream_test.cpp linestore_undo_test.cpp)
