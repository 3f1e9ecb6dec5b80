# Test files compiled together, one translation unit per group (tav_tests in
# cmake/TavoretTargets.cmake). Files of one group keep their file-scope names
# distinct; a new file compiles on its own until it joins a group.
tav_unity_group(1 charattr_test.cpp date_test.cpp docinfo_test.cpp docsections_test.cpp
                libreoffice_rtf_test.cpp pagelist_test.cpp paratext_test.cpp
                queries_test.cpp)
tav_unity_group(2 queues_test.cpp setters_test.cpp stylefile_test.cpp tabarray_test.cpp
                tables_test.cpp writers_test.cpp)
