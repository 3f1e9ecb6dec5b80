# Source files compiled together, one translation unit per group (tav_unity
# in cmake/TavoretTargets.cmake): the headers they share are read once per
# group. Files of one group keep their file-scope names distinct; a new file
# compiles on its own until it joins a group.
# The template families and their registry (the files that use eqtem).
tav_unity_group(1 qeqarrays.cpp qeqarrows.cpp qeqbigops.cpp qeqfences.cpp qeqfractions.cpp
                qeqscripts.cpp qeqtemplates.cpp)
# The editor: caret, clipboard and commands.
tav_unity_group(2 qeqattach.cpp qeqcaretpoint.cpp qeqclipboard.cpp qeqcommands.cpp qeqeditor.cpp)
# Fonts, layout, ink and drawing.
tav_unity_group(3 qeqfonts.cpp qeqink.cpp qeqlayout.cpp qeqobject.cpp qeqrender.cpp)
