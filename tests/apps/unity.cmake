# Test files compiled together, one translation unit per group (tav_tests in
# cmake/TavoretTargets.cmake). Files of one group keep their file-scope names
# distinct; a new file compiles on its own until it joins a group.
tav_unity_group(1 builtins_test.cpp programfile_run_test.cpp tavrun_test.cpp
                text_system_builtins_test.cpp
                numeric_builtins_test.cpp)
tav_unity_group(2 compiled_bytes_test.cpp draftflush_test.cpp engine_faults_test.cpp
                module_marks_test.cpp tavrun_text_test.cpp)
tav_unity_group(3 help_test.cpp readme_test.cpp tavoret_process_test.cpp)
