# Source files compiled together, one translation unit per group (tav_unity
# in cmake/TavoretTargets.cmake): the headers they share are read once per
# group. Files of one group keep their file-scope names distinct; a new file
# compiles on its own until it joins a group.
tav_unity_group(1 qbreaklist.cpp qcompacttext.cpp qeditorrecord.cpp qfoldlist.cpp
                qkeywordrecogniser.cpp qprogtext.cpp)
