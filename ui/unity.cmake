# Source files compiled together, one translation unit per group (tav_unity
# in cmake/TavoretTargets.cmake): the headers they share are read once per
# group. Files of one group keep their file-scope names distinct; a new file
# compiles on its own until it joins a group.
tav_unity_group(1 qappmenu.cpp qbitmapbutton.cpp qcontbutton.cpp qdocbar.cpp qmdiframe.cpp
                qprogbar.cpp qstatusbar.cpp qtoolbar.cpp)
tav_unity_group(2 qcolorbox.cpp qdlgtable.cpp qdoublecombobox.cpp qfinddlg.cpp qfontdlg.cpp
                qfontsizes.cpp qformdialog.cpp qgotodlg.cpp qpastedlg.cpp qrepmsgdlg.cpp)
tav_unity_group(3 qblockdisp.cpp qpane.cpp qpanescroller.cpp qprintdlg.cpp qprinterdisplay.cpp
                qprintmanager.cpp qprintstatusdlg.cpp)
