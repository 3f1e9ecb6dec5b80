// A module's text typed into its pane of a program window, as a user types
// it: the pane emptied, then every character and a line end between lines,
// so that the window sees the text as edited.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/panes/qeditor.h"
#include "program/panes/qprogram.h"

inline void tavTypeModuleText(qProgram& p, qModuleEditor* editor, const std::vector<std::string>& lines) {
    qEditor* pane = p.editorPane(editor);
    ASSERT_NE(pane, nullptr);
    pane->clearAll();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) pane->onChar('\r');
        for (char c : lines[i]) pane->onChar(static_cast<unsigned char>(c));
    }
}
