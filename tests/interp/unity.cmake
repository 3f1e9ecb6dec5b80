# Test files compiled together, one translation unit per group (tav_tests in
# cmake/TavoretTargets.cmake). Files of one group keep their file-scope names
# distinct; a new file compiles on its own until it joins a group.
tav_unity_group(1 build_test.cpp builtins_frame_test.cpp executor_test.cpp files_test.cpp
                linker_dll_test.cpp linker_routing_test.cpp loop_operators_test.cpp
                loop_test.cpp)
tav_unity_group(2 module_test.cpp numeric_builtins_test.cpp operators_test.cpp
                oplist_test.cpp progtext_input_test.cpp quick_path_test.cpp
                record_test.cpp runstep_test.cpp)
tav_unity_group(3 stack_test.cpp statements_test.cpp string_append_test.cpp
                subarray_test.cpp text_system_builtins_test.cpp
                linestops_test.cpp result_into_test.cpp varops_test.cpp)
tav_unity_group(4 body_plan_test.cpp leaf_call_test.cpp quick_element_test.cpp)
