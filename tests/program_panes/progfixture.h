// What the program-window tests share: an MDI frame with the program tool
// bar, status bar and Window menu, a program window in it with its client
// area sized, and module editors on real text-editor panes.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QWidget>
#include <memory>

#include "editors/panes/qeditor.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zmenu.h"
#include "platform/qui.h"
#include "program/panes/qdocstandin.h"
#include "program/panes/qprogram.h"
#include "program/panes/qseparator.h"
#include "program/panes/qtabctrl.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "tests/common/settle.h"
#include "ui/qmdiframe.h"
#include "ui/qstatusbar.h"
#include "ui/qtoolbar.h"

// The window's documents are stand-ins here (no document editor installed).
inline qDocStandIn* standIn(qDocumentPane* d) { return static_cast<qDocStandIn*>(d); }

// The main window shown (the frame), or null.
inline QMainWindow* shownMainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMainWindow*>(w); m && m->isVisible()) return m;
    return nullptr;
}

// Types a character into a module's pane, which marks it modified.
inline void typeInto(qProgram& p, qModuleEditor* e) {
    qEditor* pane = p.editorPane(e);
    ASSERT_NE(pane, nullptr);
    pane->onChar('x');
}

struct ProgFixture {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    std::unique_ptr<qMDIAppFrame> frame;
    std::unique_ptr<qToolBar> toolBar;
    std::unique_ptr<qProgStatusBar> statusBar;
    zMenu windowMenu{"&Window"};
    zMenu editMenu{"&Edit"};
    std::unique_ptr<qProgram> program;

    ProgFixture() {
        frame = std::make_unique<qMDIAppFrame>("Tavoret");
        toolBar = std::make_unique<qToolBar>(frame.get(), 28, 30);
        statusBar = std::make_unique<qProgStatusBar>(frame.get());
        windowMenu.appendItem(qCM_MAIN, "&Main");
        frame->setClientSize(1000, 800);
        frame->show();
    }
    ~ProgFixture() {
        program.reset();
    }
    // The frame's bars as a program window takes them.
    qProgramBars barsOf() { return {toolBar.get(), statusBar.get(), &windowMenu, {&editMenu}}; }

    qProgram& open(int splitFirst, int splitSecond, bool sideBySide, int w = 800, int h = 600,
                   const std::string& path = "/proj/demo.tav", int untitled = 0) {
        qProgFileHeader header;
        header.setDefaults(0);
        header.splitFirst = static_cast<int16_t>(splitFirst);
        header.splitSecond = static_cast<int16_t>(splitSecond);
        if (sideBySide) header.flags |= FH_ARRANGEMENT;
        else header.flags &= ~FH_ARRANGEMENT;
        program = std::make_unique<qProgram>(frame.get(), barsOf(), &header, untitled, path);
        program->show();
        program->setClientSize(w, h);
        tavSettle();
        program->onClientSize(w, h);  // the size the test asked, whatever the frame's margins
        return *program;
    }
};
