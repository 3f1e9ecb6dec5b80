# Source files compiled together, one translation unit per group (tav_unity
# in cmake/TavoretTargets.cmake): the headers they share are read once per
# group. Files of one group keep their file-scope names distinct; a new file
# compiles on its own until it joins a group.
tav_unity_group(1 qdocattrcodes.cpp qdoccaret.cpp qdoccaretplace.cpp qdocdelete.cpp qdoceditor.cpp
                qdocformat.cpp qdocformatsync.cpp qdocnavigate.cpp)
tav_unity_group(2 qdocidle.cpp qdoclayout.cpp qdocpaint.cpp qdocparastore.cpp qdocprint.cpp
                qdocselection.cpp qdocstatus.cpp)
tav_unity_group(3 qdocformatcmds.cpp qdocinput.cpp qdocrelayout.cpp qdocruler.cpp qdoctyping.cpp
                qdocundo.cpp qdocviewgeometry.cpp)
tav_unity_group(4 qdocformatdialogs.cpp qdocinsertdate.cpp qdocopdlg.cpp qformatchardlg.cpp
                qformatpagedlg.cpp qformatparadlg.cpp qstyledlgs.cpp)
tav_unity_group(5 qdocobjects.cpp qdocobjectsize.cpp qdocrulerformat.cpp qdocrulermouse.cpp
                qdocrulerpaint.cpp qdocviewcmds.cpp qpicturemakers.cpp)
tav_unity_group(6 qdocclipboard.cpp qdocfile.cpp qdocfind.cpp qdocnumbering.cpp qdocoptions.cpp
                qdocoutput.cpp qdocrtf.cpp qdocservices.cpp qdocspelling.cpp)
