# Source files compiled together, one translation unit per group (tav_unity
# in cmake/TavoretTargets.cmake): the headers they share are read once per
# group. Files of one group keep their file-scope names distinct; a new file
# compiles on its own until it joins a group.
tav_unity_group(1 qdatapane.cpp qdocstandin.cpp qeditormodule.cpp qinspdlg.cpp qmoduledlg.cpp
                qmodulepane.cpp qmsgeditor.cpp qprogreports.cpp qseparator.cpp qtabctrl.cpp)
tav_unity_group(2 qproglayout.cpp qprogram.cpp qprogram_files.cpp qprogram_make.cpp
                qprogram_run.cpp qprogtabs.cpp)
tav_unity_group(3 qprogram_activate.cpp qprogram_close.cpp qprogram_commands.cpp qprogram_frame.cpp
                qprogram_menus.cpp)
tav_unity_group(4 qcharmapwindow.cpp qdocumentpane.cpp qprogcommands.cpp qprogramframe.cpp
                qprogramframe_charmap.cpp)
