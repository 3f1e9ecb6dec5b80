# Test files compiled together, one translation unit per group (tav_tests in
# cmake/TavoretTargets.cmake). Files of one group keep their file-scope names
# distinct; a new file compiles on its own until it joins a group.
# Files that include the document's headers before Qt's (whose qRgb function
# hides the document model's colour record of the same name) ...
tav_unity_group(1 main_test.cpp mainfiles_test.cpp optionlines_test.cpp spellcheck_test.cpp)
# ... and files that see Qt's alone.
tav_unity_group(2 aboutdlg_test.cpp dictdlg_test.cpp optionlines_palette.cpp speller_test.cpp)
