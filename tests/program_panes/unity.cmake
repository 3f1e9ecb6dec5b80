# Test files compiled together, one translation unit per group (tav_tests in
# cmake/TavoretTargets.cmake). Files of one group keep their file-scope names
# distinct; a new file compiles on its own until it joins a group.
tav_unity_group(1 inspdlg_test.cpp moduledlg_test.cpp proglayout_test.cpp
                progfiles_test.cpp progreports_test.cpp
                progtabs_test.cpp)
tav_unity_group(2 progmake_test.cpp progrun_test.cpp)
tav_unity_group(3 frameservice_test.cpp progclose_test.cpp progcommands_test.cpp
                progsession_test.cpp progstep_test.cpp progwindow_test.cpp)
tav_unity_group(4 framekeys_test.cpp helpwindow_test.cpp msgeditor_test.cpp)
