# Test files compiled together, one translation unit per group (tav_tests in
# cmake/TavoretTargets.cmake). Files of one group keep their file-scope names
# distinct; a new file compiles on its own until it joins a group.
# Objects in a document: pictures, graphs, images and live views.
tav_unity_group(1 clippictures_test.cpp graphs_test.cpp liveimage_refresh_test.cpp
                liveimage_test.cpp liveviews_test.cpp objectsize_test.cpp pictures_test.cpp)
# Editing commands of the pane.
tav_unity_group(2 clipboard_test.cpp docpane_commands_test.cpp find_test.cpp
                formatcommands_test.cpp tables_test.cpp)
# Dialogs, queries and runs.
tav_unity_group(3 charmap_test.cpp documentquery_test.cpp numbering_session_test.cpp
                optiondialogs_test.cpp realrun_test.cpp viewcolour_test.cpp)
