# Test files compiled together, one translation unit per group (tav_tests in
# cmake/TavoretTargets.cmake). Files of one group keep their file-scope names
# distinct; a new file compiles on its own until it joins a group.
# Equations drawn: composing, fonts, ink, layout, rendering.
tav_unity_group(1 compose_test.cpp fonts_test.cpp ink_test.cpp layout_test.cpp render_test.cpp
                service_test.cpp)
# Templates and equation objects.
tav_unity_group(2 eqobject_test.cpp template_fixtures_test.cpp template_pictures_test.cpp
                templates_test.cpp)
# Editing sessions, and equations in a document.
tav_unity_group(3 caret_test.cpp clipboard_test.cpp commands_test.cpp edit_session_test.cpp
                eqdocument_test.cpp eqpaginate_test.cpp)
