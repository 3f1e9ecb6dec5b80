// What the tests of program windows in their frame share: the QMdiArea
// frame of apps/tavoret (qProgramFrame) recording the commands that reach
// it, over a scratch settings file, and keys typed as a user types them.
#pragma once

#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/qtavinfo.h"
#include "program/panes/qprogramframe.h"
#include "progfixture.h"
#include "tests/common/tavtest.h"
#include "tests/common/uirequests.h"
#include "ui/qhelpfile.h"

// Records what is asked of the help file while it lives, in place of the
// frame's viewer: (command, topic id, keyword) in order.
struct HelpRecorder : qHelpService {
    struct Call {
        qHelpCommand command;
        int id;
        std::string keyword;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    qHelpService* previous = qSetHelpService(this);
    ~HelpRecorder() override { qSetHelpService(previous); }
    int help(const std::string&, qHelpCommand command, int id, const std::string& keyword) override {
        calls.push_back({command, id, keyword});
        return 1;
    }
};

struct RecordingFrame : qProgramFrame {
    using qProgramFrame::qProgramFrame;
    std::vector<std::pair<int, int>> commands;
    int onCommand(int id, int code) override {
        commands.emplace_back(id, code);
        return qProgramFrame::onCommand(id, code);
    }
};

struct FrameFixture {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    qTavInfo info{tavTestTmp() + "/", tavTmpPath("Tavoret.ini")};
    std::unique_ptr<RecordingFrame> frame;

    FrameFixture() {
        frame = std::make_unique<RecordingFrame>(info);
#ifdef TAV_HELP_DIR
        // The help the build installs beside the executables.
        frame->helpFile = qHelpFile::inFolder(TAV_HELP_DIR);
#endif
        frame->setClientSize(1000, 800);
        frame->show();
        tavSettle();
    }
    QMainWindow* mainWindow() const { return shownMainWindow(); }
    // The key as typed into the focused widget of the frame.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        if (!target) target = mainWindow();
        QTest::keyClick(target, k, mods);
        tavSettle();
    }
    // Message boxes shown so far, in order.
    std::vector<std::string> boxes() const { return tavBoxTexts(ui); }
};
