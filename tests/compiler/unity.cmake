# Test files compiled together, one translation unit per group (tav_tests in
# cmake/TavoretTargets.cmake). Files of one group keep their file-scope names
# distinct; a new file compiles on its own until it joins a group.
tav_unity_group(1 codeshape_test.cpp compile_messages_test.cpp driver_test.cpp
                engine_run_test.cpp lexer_test.cpp limits_test.cpp messages_test.cpp
                module_test.cpp)
tav_unity_group(2 opcode_table_test.cpp semantics_test.cpp symbols_test.cpp
                tables_test.cpp program_run_test.cpp)
tav_unity_group(3 body_plan_run_test.cpp engine_results_test.cpp folding_test.cpp
                passes_test.cpp)
