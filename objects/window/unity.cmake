# Source files compiled together, one translation unit per group (tav_unity
# in cmake/TavoretTargets.cmake): the headers they share are read once per
# group. Files of one group keep their file-scope names distinct; a new file
# compiles on its own until it joins a group.
# Pictures.
tav_unity_group(1 qpicture.cpp qpicturedib.cpp qpicturedlg.cpp qpictureinsert.cpp
                qpicturekinds.cpp qpicturestore.cpp)
# Tables and text views.
tav_unity_group(2 qtable.cpp qtabledlg.cpp qtabledraw.cpp qtablestore.cpp qtextdlg.cpp
                qtextview.cpp)
# Labels, number fields, fonts and the kinds' registry.
tav_unity_group(3 qlabeldraw.cpp qnumberdraw.cpp qobjectfonts.cpp qobjectkinds_register.cpp)
