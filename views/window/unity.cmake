# Source files compiled together, one translation unit per group (tav_unity
# in cmake/TavoretTargets.cmake): the headers they share are read once per
# group. Files of one group keep their file-scope names distinct; a new file
# compiles on its own until it joins a group.
# The graph: its records, layout, editing and files.
tav_unity_group(1 qgraph.cpp qgraphedit.cpp qgraphlayout.cpp qgraphrtf.cpp qgraphstore.cpp
                qgraphzoom.cpp qviewkinds.cpp)
# The graph drawn.
tav_unity_group(2 qgraphaxes.cpp qgraphlegendlayout.cpp qgraphpaint.cpp qgraphtitles.cpp
                qgraphtraces.cpp)
# The graph's dialogs.
tav_unity_group(3 qgraphaxesdlg.cpp qgraphdlgutil.cpp qgrapheditdlg.cpp qgraphlabelsdlg.cpp
                qgraphscalesdlg.cpp qgraphtitlesdlg.cpp qgraphtracedlg.cpp)
# The image, its dialogs included.
tav_unity_group(4 qimage.cpp qimagedecor.cpp qimageedit.cpp qimageeditdlg.cpp qimagelayout.cpp
                qimagepaint.cpp qimagescalesdlg.cpp qimagestore.cpp qimagetrace.cpp)
