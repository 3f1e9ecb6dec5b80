// What the tests of the main frame share: a scratch settings folder
// (XDG_CONFIG_HOME, and HOME for the PDF printer) for each test, the frame
// started on it with document editors as the program windows' documents.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "docpane/qdocpane.h"
#include "foundation/qtavinfo.h"
#include "platform/qui.h"
#include "program/panes/qprogcommands.h"
#include "program/panes/qprogram.h"
#include "shell/qmain.h"
#include "tests/common/settle.h"
#include "tests/common/tavtest.h"
#include "tests/common/uirequests.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A scratch XDG_CONFIG_HOME (and HOME for the PDF printer) for a test.
struct MainHome {
    std::string savedConfig, savedHome;
    bool hadConfig = false, hadHome = false;
    std::string folder = tavTmpPath("mainhome");
    MainHome() {
        if (const char* v = std::getenv("XDG_CONFIG_HOME")) hadConfig = true, savedConfig = v;
        if (const char* v = std::getenv("HOME")) hadHome = true, savedHome = v;
        fs::remove_all(folder);
        fs::create_directories(folder + "/Tavoret");
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    ~MainHome() {
        if (hadConfig) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        if (hadHome) setenv("HOME", savedHome.c_str(), 1);
    }
    std::string ini() const { return folder + "/Tavoret/Tavoret.ini"; }
    void write(const std::string& text) const {
        std::ofstream out(ini(), std::ios::binary);
        out << text;
    }
};

// The documents of the program windows are document editors; the message
// boxes go to a script.
struct MainFixture {
    MainHome home;
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    int64_t now = 0;
    std::unique_ptr<qTavInfo> info;
    std::unique_ptr<qMain> frame;

    MainFixture() { installDocumentEditorPanes(); }
    ~MainFixture() {
        frame.reset();
        uninstallDocumentEditorPanes();
        // Exit and a failed start-up tell the loop to quit: the tests after
        // this one get a loop that runs again.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    // A clock that passes the splash's second at once.
    qStartup startup(std::vector<std::string> paths = {}) {
        qStartup s;
        s.paths = std::move(paths);
        s.clock = [this] { return now += 1000; };
        s.pdfPrinterPath = tavTmpPath("mainhome/print.pdf");
        return s;
    }
    qMain& start(qStartup s) {
        info = std::make_unique<qTavInfo>(tavTestTmp() + "/", home.ini());
        frame = std::make_unique<qMain>(*info, std::move(s));
        tavSettle();
        return *frame;
    }
    void exitAndDestroy() {
        frame->onCommand(qCM_EXIT, 0);
        tavSettle();
        frame.reset();
    }
    std::vector<std::string> boxes() const { return tavBoxTexts(ui); }
};

}  // namespace
