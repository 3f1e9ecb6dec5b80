# Test files compiled together, one translation unit per group (tav_tests in
# cmake/TavoretTargets.cmake). Files of one group keep their file-scope names
# distinct; a new file compiles on its own until it joins a group.
tav_unity_group(1 boolstr_array_test.cpp complexarray_test.cpp dataarray_test.cpp
                datafile_test.cpp hfdi_test.cpp matherror_test.cpp
                numlib_calculus_test.cpp readpoll_test.cpp)
tav_unity_group(2 elementfn_test.cpp numlib_fft_test.cpp numlib_interp_test.cpp
                numlib_transcend_test.cpp runtime_error_test.cpp scan_test.cpp
                strnum_test.cpp textsource_test.cpp)
tav_unity_group(3 numlib_linalg_test.cpp realarray_test.cpp scalar_test.cpp)
tav_unity_group(4 ddexplog_test.cpp elementfn_digest_test.cpp extmath_test.cpp nantext_test.cpp
                trig_test.cpp)
tav_unity_group(5 blockloops_test.cpp cpu_independence_test.cpp isa_cap_test.cpp
                threaded_kernels_test.cpp)
