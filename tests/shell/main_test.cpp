// The main frame's life on real widgets offscreen, its settings file under
// a scratch XDG_CONFIG_HOME: the first start and Exit, the stored placement,
// the failed start-up that writes nothing, reopening with a command line,
// the cascade, Exit refused by one program, the menu reset, both menu forms,
// the memory guard, the help keys and the date check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "doceditor/editor/qdocoptions.h"
#include "docpane/qdocpane.h"
#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qfacelist.h"
#include "editors/panes/qeditor.h"
#include "program/panes/qdocumentpane.h"
#include "program/panes/qmsgeditor.h"
#include "ui/qprintmanager.h"
#include "ui/qprinterdisplay.h"
#include "foundation/qmemory.h"
#include "foundation/qtavinfo.h"
#include "foundation/qversion.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zframestate.h"
#include "platform/qkeycodes.h"
#include "platform/qui.h"
#include "program/panes/qprogcommands.h"
#include "program/panes/qprogram.h"
#include "program/panes/qtabctrl.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "shell/qaboutdlg.h"
#include "shell/qmain.h"
#include "tests/common/settle.h"
#include "tests/common/tavtest.h"
#include "tests/common/uirequests.h"
#include "ui/qhelpfile.h"
#include "ui/qprogbar.h"
#include "ui/qstatusbar.h"
#include "tests/shell/mainfixture.h"

// Qt last: its qRgb would hide the documents' colour type.
#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>

namespace {

// A program file saved from a new program window of a frame.
void makeProgramFile(MainFixture& f, const std::string& path) {
    qProgram* p = f.frame->programWindows().empty() ? nullptr : f.frame->programWindows().back();
    ASSERT_NE(p, nullptr);
    f.ui.answerSaveFile(path);
    p->onCommand(qCM_SAVE_AS, 0);
    tavSettle();
    ASSERT_TRUE(fs::exists(path)) << path;
}

// The texts of the items a menu shows, separators as "-".
std::vector<std::string> shownItems(zMenu& menu) {
    std::vector<std::string> out;
    for (const auto& [id, text] : menu.items()) {
        if (id == 0) continue;
        if (!menu.isItemShown(id)) continue;
        const std::size_t tab = text.find('\t');
        std::string t = text.substr(0, tab);
        t.erase(std::remove(t.begin(), t.end(), '&'), t.end());
        out.push_back(t);
    }
    return out;
}

std::vector<std::string> barTitles(qMain& frame) {
    std::vector<std::string> out;
    for (int i = 0; i < qMenuCount; ++i) {
        zMenu& m = frame.menu(static_cast<qMenuId>(i));
        if (!frame.isMenuShown(&m)) continue;
        std::string t = m.title();
        t.erase(std::remove(t.begin(), t.end(), '&'), t.end());
        out.push_back(t);
    }
    return out;
}

// Counts the paints of the whole of a document pane's widgets (a caret's
// blink paints a part).
struct PaintCounter : QObject {
    int paints = 0;
    QWidget* root = nullptr;
    explicit PaintCounter(qDocumentPane* pane) {
        root = pane ? dynamic_cast<zWindow*>(pane)->widget() : nullptr;
        qApp->installEventFilter(this);
    }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* widget = qobject_cast<QWidget*>(o);
        if (e->type() == QEvent::Paint && root && widget &&
            static_cast<QPaintEvent*>(e)->rect() == widget->rect() && widget->width() > 50)
            for (QWidget* w = widget; w; w = w->parentWidget())
                if (w == root) {
                    ++paints;
                    break;
                }
        return false;
    }
};

}  // namespace

TEST(MainFrame, FirstStartAndExitWriteTheSectionsInOrder) {
    MainFixture f;
    qMain& frame = f.start(f.startup());
    ASSERT_EQ(frame.startupCode(), 0);
    // A first start: one new program, the frame maximised on the default place.
    ASSERT_EQ(frame.programCount(), 1);
    EXPECT_EQ(frame.programWindows()[0]->untitledNumber, 1);
    EXPECT_TRUE(zIsMaximized(frame));
    EXPECT_TRUE(frame.toolBar().stripBuilt());
    EXPECT_TRUE(frame.statusBar().lineBuilt());
    f.exitAndDestroy();
    const std::vector<std::string> lines = linesOf(tavFileBytes(f.home.ini()));
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[0], "[lastfiles]");
    EXPECT_EQ(lines[1], "[programs]");
    EXPECT_EQ(lines[2], "[desktop]");
    EXPECT_TRUE(std::regex_match(lines[3], std::regex("1 1 1 1 1 -?[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ 0"))) << lines[3];
    EXPECT_EQ(lines[4], "[editor]");
    EXPECT_EQ(lines[6], "[document]");
    EXPECT_EQ(lines[8], "[dictionary]");
    EXPECT_EQ(lines[10], "[eqeditor]");
}

// A first start shows the frame maximised; restored, the frame, title bar
// and border included, lies inside the screen's work area, at its top-left
// corner (640 by 480, or the area when that is smaller): its title bar can
// be reached to move it or to maximise it again.
TEST(MainFrame, TheFirstStartsRestoredFrameLiesInsideTheWorkArea) {
    struct Case {
        zRect area;  // empty: the screen's own
    };
    const Case cases[] = {{zRect{}}, {zRect{100, 40, 900, 640}}, {zRect{0, 30, 500, 400}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.area.left) + "," + std::to_string(c.area.top));
        zApp::instance().setWorkArea(c.area);
        MainFixture f;
        qMain& frame = f.start(f.startup());
        ASSERT_EQ(frame.startupCode(), 0);
        EXPECT_TRUE(zIsMaximized(frame));
        const zRect area = zApp::instance().workArea();
        ASSERT_FALSE(area.isEmpty());
        zShowNormal(frame);
        EXPECT_TRUE(tavWaitFor([&] { return !zIsMaximized(frame); }));
        tavSettle();
        const QRect outer = frame.widget()->frameGeometry();
        EXPECT_EQ(outer.left(), area.left);
        EXPECT_EQ(outer.top(), area.top);
        EXPECT_LE(outer.right() + 1, area.right);
        EXPECT_LE(outer.bottom() + 1, area.bottom);
        EXPECT_LE(outer.width(), 640);
        EXPECT_LE(outer.height(), 480);
        // Not a sliver: most of the default size, or of the area.
        EXPECT_GE(outer.width(), std::min(640, area.width()) * 9 / 10);
        EXPECT_GE(outer.height(), std::min(480, area.height()) * 8 / 10);
        f.frame.reset();
    }
    zApp::instance().setWorkArea(zRect{});
}

TEST(MainFrame, TheStoredPlacementIsTakenAndWrittenBack) {
    MainFixture f;
    f.home.write("[lastfiles]\n[programs]\n[desktop]\n1 1 1 1 0 10 10 620 460 0\n");
    qMain& frame = f.start(f.startup());
    ASSERT_EQ(frame.startupCode(), 0);
    EXPECT_FALSE(zIsMaximized(frame));
    const zRect r = zNormalGeometry(frame);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right - r.left, 620);
    EXPECT_EQ(r.bottom - r.top, 460);
    f.exitAndDestroy();
    const std::vector<std::string> lines = linesOf(tavFileBytes(f.home.ini()));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[3], "1 1 1 1 0 10 10 620 460 0");
}

TEST(MainFrame, ARectangleOffTheScreenGivesTheDefaultMaximised) {
    const std::vector<std::string> stored = {"1 1 1 1 0 5000 10 620 460 0", "1 1 1 1 0 10 5000 620 460 0",
                                             "1 1 1 1 0 -900 10 620 460 0"};
    for (const std::string& line : stored) {
        MainFixture f;
        f.home.write("[desktop]\n" + line + "\n");
        qMain& frame = f.start(f.startup());
        EXPECT_TRUE(zIsMaximized(frame)) << line;
        f.frame.reset();
    }
}

TEST(MainFrame, AMissingSpellerAndBarsStopTheStartUpAndNothingIsWritten) {
    MainFixture f;
    const std::string stored = "[lastfiles]\n[programs]\n[desktop]\n1 1 1 1 0 10 10 620 460 1\n[editor]\nx\n";
    f.home.write(stored);
    qStartup s = f.startup();
    s.failing = qSTARTUP_SPELLER | qSTARTUP_BARS;
    qMain& frame = f.start(std::move(s));
    EXPECT_EQ(frame.startupCode(), 0x288);
    EXPECT_EQ(frame.programCount(), 0);
    ASSERT_EQ(f.boxes().size(), 1u);
    EXPECT_EQ(f.boxes()[0], "Error while initializing Tavoret: Quitting!\n[ 288]   ");
    f.frame.reset();
    EXPECT_EQ(tavFileBytes(f.home.ini()), stored);
}

TEST(MainFrame, FailureCodesPrintAsFourHexDigitsAtLeast) {
    EXPECT_EQ(qMain::failureText(0x288), "Error while initializing Tavoret: Quitting!\n[ 288]   ");
    EXPECT_EQ(qMain::failureText(0x3ff), "Error while initializing Tavoret: Quitting!\n[ 3ff]   ");
    EXPECT_EQ(qMain::failureText(0x1200), "Error while initializing Tavoret: Quitting!\n[1200]   ");
}

TEST(MainFrame, TheSplashLastsASecondOnTheClock) {
    MainFixture f;
    qStartup s = f.startup();
    std::vector<int64_t> seen;
    s.clock = [&] {
        f.now += 250;
        seen.push_back(f.now);
        return f.now;
    };
    f.start(std::move(s));
    ASSERT_GE(seen.size(), 2u);
    EXPECT_GE(seen.back() - seen.front(), qMain::kSplashMs);
}

TEST(MainFrame, ReopensTheStoredProgramsAndTheCommandLineSkippingMissingOnes) {
    const std::string a = tavTmpPath("mainhome-a.tav"), b = tavTmpPath("mainhome-b.tav"),
                      c = tavTmpPath("MainHome-C.tav");
    {
        MainFixture f;
        f.start(f.startup());
        for (const std::string& path : {a, b, c}) {
            fs::remove(path);
            f.frame->onCommand(qCM_NEW, 0);
            tavSettle();
            makeProgramFile(f, path);
        }
        f.frame.reset();
    }
    MainFixture f;
    // Stored: the active program first; a missing one says nothing.
    f.home.write("[lastfiles]\n[programs]\n" + b + "\n" + tavTmpPath("mainhome-gone.tav") + "\n" + a + "\n");
    qMain& frame = f.start(f.startup({c}));
    ASSERT_EQ(frame.programCount(), 3);
    EXPECT_TRUE(f.boxes().empty()) << (f.boxes().empty() ? "" : f.boxes()[0]);
    // The stored ones minimised, the named one normal and active.
    std::vector<qProgram*> windows = frame.programWindows();
    EXPECT_TRUE(windows[0]->isMinimized());
    EXPECT_TRUE(windows[1]->isMinimized());
    EXPECT_EQ(frame.activeProgram(), windows[2]);
    EXPECT_FALSE(windows[2]->isMinimized());
    // Restored, each stored one comes back at its own cascade place, the
    // named one at the first again.
    const zRect named = zChildGeometry(windows[2]);
    EXPECT_EQ(named.left, 0);
    EXPECT_EQ(named.top, 0);
    for (int i = 0; i < 2; ++i) {
        auto* sub = qobject_cast<QMdiSubWindow*>(windows[static_cast<std::size_t>(i)]->widget());
        ASSERT_NE(sub, nullptr);
        sub->showNormal();
        tavSettle();
        const zRect r = zChildGeometry(windows[static_cast<std::size_t>(i)]);
        EXPECT_EQ(r.left, 20 * i) << i;
        EXPECT_EQ(r.top, 20 * i) << i;
        EXPECT_EQ(r.width(), named.width()) << i;
        EXPECT_EQ(r.height(), named.height()) << i;
    }
    frame.activateChild(windows[2]);
    tavSettle();
    // Exit remembers the active program first.
    f.exitAndDestroy();
    const std::vector<std::string> lines = linesOf(tavFileBytes(f.home.ini()));
    const auto programs = std::find(lines.begin(), lines.end(), "[programs]");
    ASSERT_LT(programs + 3, lines.end());
    EXPECT_EQ(*(programs + 1), c);
    EXPECT_EQ(*(programs + 2), a);
    EXPECT_EQ(*(programs + 3), b);
}

// The module tabs a program had open at Exit, and the one it showed, come
// back when the program is reopened at the next start; a module file gone
// meanwhile is passed over without a word.
TEST(MainFrame, ReopenedProgramsShowTheModuleTabsTheyHadOpen) {
    const std::string dir = tavTmpPath("mainhome-tabs");
    tavFreshFolder(dir);
    const std::string prog = dir + "/p.tav", m1 = dir + "/first.tav", m2 = dir + "/second.tav",
                      m3 = dir + "/third.tav";
    // The strip's tabs as text and key, and the key it shows.
    auto strip = [](qProgram& p) {
        std::vector<std::string> out;
        for (int i = 0; i < p.moduleTabs->tabCount(); ++i)
            out.push_back(p.moduleTabs->tabText(i) + " " + std::to_string(p.moduleTabs->tabKey(i)));
        return out;
    };
    struct Case {
        bool thirdGone;
        std::vector<int> opened;  // module entries opened, in this order
        int shown;                // the entry shown last, -1: the main module
        std::vector<std::string> tabs;
        int key;  // the key shown after the reopen
    };
    const Case cases[] = {
        {false, {1, 0}, 1, {"Main 0", "first 1", "second 2"}, 2},
        {false, {2, 1, 0}, 0, {"Main 0", "first 1", "second 2", "third 3"}, 1},
        {false, {0}, -1, {"Main 0", "first 1"}, 0},
        {true, {2, 1}, 1, {"Main 0", "second 1"}, 1},
        {true, {2}, 2, {"Main 0"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.opened) + " shown " + std::to_string(c.shown));
        std::string settings;
        {
            MainFixture f;
            qMain& frame = f.start(f.startup());
            // Three module files and a program that uses them, each saved
            // from a window of its own; the module files' windows close.
            for (const std::string& path : {m1, m2, m3, prog}) {
                fs::remove(path);
                if (path != m1) frame.onCommand(qCM_NEW, 0);
                tavSettle();
                makeProgramFile(f, path);
            }
            const std::vector<qProgram*> windows = frame.programWindows();
            ASSERT_EQ(windows.size(), 4u);
            for (std::size_t i = 0; i < 3; ++i) frame.destroyProgram(windows[i]);
            tavWaitFor([&] { return frame.programCount() == 1; });
            ASSERT_EQ(frame.programCount(), 1);
            qProgram& p = *frame.programWindows()[0];
            int at = 0;
            for (const std::string& m : {m1, m2, m3})
                ASSERT_EQ(p.moduleList->insertEntry(at++, nullptr, m.c_str()), 1);
            ASSERT_EQ(p.moduleList->resolveInstances(p.moduleList), 1);
            ASSERT_EQ(p.saveProgram(), 1);
            for (int i : c.opened) ASSERT_EQ(p.showModule(p.moduleList->entries[std::size_t(i)], 1), 1);
            ASSERT_EQ(p.showModule(c.shown < 0 ? p.mainModule : p.moduleList->entries[std::size_t(c.shown)], 1), 1);
            ASSERT_EQ(p.tabCount, int(c.opened.size()) + 1);
            f.ui.clearRequests();
            f.exitAndDestroy();
            EXPECT_TRUE(f.boxes().empty()) << (f.boxes().empty() ? "" : f.boxes()[0]);
            settings = tavFileBytes(f.home.ini());
        }
        if (c.thirdGone) fs::remove(m3);
        MainFixture f;
        f.home.write(settings);
        qMain& frame = f.start(f.startup());
        ASSERT_EQ(frame.programCount(), 1);
        qProgram& p = *frame.programWindows()[0];
        EXPECT_EQ(p.programFile.fullPath, prog);
        EXPECT_TRUE(f.boxes().empty()) << (f.boxes().empty() ? "" : f.boxes()[0]);
        EXPECT_EQ(strip(p), c.tabs);
        EXPECT_EQ(p.shownPart, c.key);
        EXPECT_EQ(p.moduleTabs->selectedKey(), c.key);
        ASSERT_LT(c.key, p.tabCount);
        qModuleEntry* shown = p.moduleTable[std::size_t(c.key)];
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(p.currentEditor, c.key == 0 ? p.mainEditor : shown->firstInstance()->editor.get());
        f.exitAndDestroy();
    }
}

TEST(MainFrame, AMissingProgramNamedOnTheCommandLineIsReported) {
    const std::string stored = tavTmpPath("mainhome-named-stored.tav");
    const std::string missing = tavTmpPath("mainhome-named-missing.tav");
    {
        MainFixture f;
        f.start(f.startup());
        fs::remove(stored);
        makeProgramFile(f, stored);
        f.frame.reset();
    }
    fs::remove(missing);
    // With a program stored from the last session and without one.
    for (const bool withStored : {true, false}) {
        MainFixture f;
        f.home.write(std::string("[lastfiles]\n[programs]\n") + (withStored ? stored + "\n" : ""));
        qMain& frame = f.start(f.startup({missing}));
        const std::vector<std::string> boxes = f.boxes();
        ASSERT_EQ(boxes.size(), 1u) << withStored;
        EXPECT_EQ(boxes[0].rfind("Unable to open mainhome-named-missing.tav: File not found.", 0), 0u) << boxes[0];
        // Something to work in all the same: the stored program, or a new one.
        ASSERT_EQ(frame.programCount(), 1) << withStored;
        EXPECT_EQ(frame.programWindows()[0]->untitledNumber, withStored ? 0 : 1);
        f.frame.reset();
    }
}

// Opening a program when the memory runs out while its file is read (each
// of the first allocations of the opening failing in turn, a block of the
// C++ library's among them, whose failure throws) gives the window up
// whole: the box says why, no half-made window stays, and the frame opens
// the file afterwards. (Past the reading, the allocations are the
// toolkit's, which is not made to be left by an exception: what fails there
// is only ever met by the application's last net.)
TEST(MainFrame, AProgramTheMemoryCannotHoldIsNotOpenedHalfMade) {
    const std::string path = tavTmpPath("mainhome-memory.tav");
    MainFixture f;
    qMain& frame = f.start(f.startup());
    makeProgramFile(f, path);
    const int before = frame.programCount();
    int refused = 0;
    for (long k = 0; k < 20; ++k) {
        SCOPED_TRACE(k);
        f.ui.clearRequests();
        int result;
        {
            // As in a run: the blocks of operator new meet the failure plan.
            qMemRunScope asInARun;
            qMemFailureScope fail(k);
            result = frame.openProgramFile(path, false, false);
        }
        tavSettle();
        const std::vector<std::string> boxes = f.boxes();
        if (frame.programCount() == before) {
            ++refused;
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find("Memory allocation error"), std::string::npos) << boxes[0];
            EXPECT_EQ(result, 1);
        } else {
            // The failure met something the opening could do without.
            ASSERT_EQ(frame.programCount(), before + 1);
            frame.programWindows().back()->closeWindow();
            tavSettle();
        }
    }
    EXPECT_GT(refused, 5);
    EXPECT_EQ(frame.openProgramFile(path, false, false), 1);
    EXPECT_EQ(frame.programCount(), before + 1);
}

TEST(MainFrameCommands, NewProgramsCascadeAndStartAgainAfterTheFourth) {
    MainFixture f;
    qMain& frame = f.start(f.startup());
    zShowNormal(frame);
    tavSettle();
    // The first start's program took offset 0.
    std::vector<int> lefts = {zChildGeometry(frame.programWindows()[0]).left};
    for (int i = 0; i < 4; ++i) {
        frame.onCommand(qCM_NEW, 0);
        tavSettle();
        lefts.push_back(zChildGeometry(frame.programWindows().back()).left);
    }
    EXPECT_EQ(lefts, (std::vector<int>{0, 20, 40, 60, 0}));
    // Untitled numbers follow the open programs.
    EXPECT_EQ(frame.programWindows().back()->untitledNumber, 5);
    EXPECT_EQ(frame.nextUntitledNumber(), 6);
}

TEST(MainFrameCommands, ExitStopsAtTheProgramThatRefusesAndTheFrameStays) {
    const std::string a = tavTmpPath("mainhome-exit-a.tav"), b = tavTmpPath("mainhome-exit-b.tav"),
                      c = tavTmpPath("mainhome-exit-c.tav");
    MainFixture f;
    qMain& frame = f.start(f.startup());
    // Three titled programs, the third active.
    for (const std::string& path : {a, b, c}) {
        fs::remove(path);
        if (path != a) frame.onCommand(qCM_NEW, 0);
        tavSettle();
        makeProgramFile(f, path);
    }
    ASSERT_EQ(frame.programCount(), 3);
    std::vector<qProgram*> windows = frame.programWindows();
    ASSERT_EQ(frame.activeProgram(), windows[2]);
    // The second is modified; its question is answered Cancel.
    qEditor* pane = windows[1]->editorPane(windows[1]->mainEditor);
    ASSERT_NE(pane, nullptr);
    pane->onChar('x');
    f.ui.clearRequests();
    f.ui.answerButton(qIDCANCEL);
    EXPECT_FALSE(frame.onClose());
    tavSettle();
    // The active one was asked and remembered first, the first closed; the
    // refusing one and the active one stay, and so does the frame.
    EXPECT_EQ(f.boxes().size(), 1u);
    EXPECT_EQ(frame.programWindows(), (std::vector<qProgram*>{windows[1], windows[2]}));
    EXPECT_TRUE(frame.isVisible());
    const qLastPrograms& list = f.info->programs;
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.slots[0], c);
    EXPECT_EQ(list.slots[1], a);
    // The desktop session's question before it ends is the same Exit: a
    // refusal answers no, and without one every window goes.
    f.ui.answerButton(qIDCANCEL);
    EXPECT_FALSE(frame.queryEndSession());
    tavSettle();
    EXPECT_EQ(frame.programCount(), 2);
    f.ui.answerButton(qIDNO);
    EXPECT_TRUE(frame.queryEndSession());
    tavSettle();
    EXPECT_EQ(frame.programCount(), 0);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ((std::set<std::string>{list.slots[0], list.slots[1]}), (std::set<std::string>{b, c}));
}

TEST(MainFrameCommands, CloseAllFromTheFileMenuAsksInOrderAndRemembersNothing) {
    const std::string a = tavTmpPath("mainhome-closeall-a.tav"), b = tavTmpPath("mainhome-closeall-b.tav");
    MainFixture f;
    qMain& frame = f.start(f.startup());
    for (const std::string& path : {a, b}) {
        fs::remove(path);
        if (path != a) frame.onCommand(qCM_NEW, 0);
        tavSettle();
        makeProgramFile(f, path);
    }
    frame.onCommand(qCM_NEW, 0);
    tavSettle();
    ASSERT_EQ(frame.programCount(), 3);
    const std::vector<qProgram*> windows = frame.programWindows();
    // The second is modified; the list of programs to reopen holds what an
    // earlier Exit left there.
    qEditor* pane = windows[1]->editorPane(windows[1]->mainEditor);
    ASSERT_NE(pane, nullptr);
    pane->onChar('x');
    qLastPrograms& list = f.info->programs;
    list.count = 1;
    list.slots[0] = "kept.tav";
    zMenu* file = frame.menuHolding(qCM_CLOSE_ALL);
    ASSERT_NE(file, nullptr);

    // Cancel on the second: the first is closed, the others stay.
    f.ui.clearRequests();
    f.ui.answerButton(qIDCANCEL);
    ASSERT_TRUE(file->trigger(qCM_CLOSE_ALL));
    tavSettle();
    std::vector<std::string> captions;
    for (const qUIRequest& r : f.ui.requests())
        if (r.kind == qUIRequestKind::Message) captions.push_back(r.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Close All"}));
    EXPECT_EQ(frame.programWindows(), (std::vector<qProgram*>{windows[1], windows[2]}));
    EXPECT_FALSE(frame.menuResetPending());

    // No on the question: every window goes, the menus are reset at the next
    // idle moment, and the programs to reopen are not touched.
    f.ui.answerButton(qIDNO);
    ASSERT_TRUE(file->trigger(qCM_CLOSE_ALL));
    tavSettle();
    EXPECT_EQ(frame.programCount(), 0);
    EXPECT_TRUE(frame.isVisible());
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.slots[0], "kept.tav");
    tavSettle();
    EXPECT_FALSE(frame.menuResetPending());
    EXPECT_FALSE(frame.isItemEnabled(qCM_SAVE));
}

// A desktop without a printer of its own: the print manager prints into a
// PDF file that stands in for one, named in the Print dialog. Each print
// asks for the file in the Save dialog (the folder of the last one offered
// again), Cancel prints nothing, and the status line says where the PDF
// went; the file first offered is never written unasked.
TEST(MainFrameCommands, WithoutADesktopPrinterDocumentsPrintIntoThePdfFile) {
    MainFixture f;
    qMain& frame = f.start(f.startup());
    qPrintManager* manager = frame.printManagerMade();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->ready());
    ASSERT_NE(manager->printerDisplay(), nullptr);
    const std::string device = manager->printerDisplay()->deviceName();
    EXPECT_FALSE(device.empty());
    if (device != "print.pdf") GTEST_SKIP() << "the desktop has a printer: " << device;
    ASSERT_EQ(frame.programCount(), 1);
    auto* report = dynamic_cast<qDocPane*>(frame.programWindows()[0]->report);
    ASSERT_NE(report, nullptr);
    const std::string offered = tavTmpPath("mainhome/print.pdf");
    fs::remove(offered);
    const std::string folder = tavTmpPath("mainhome/printed");
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto saveRequests = [&] {
        std::vector<std::string> out;
        for (const qUIRequest& r : f.ui.requests())
            if (r.kind == qUIRequestKind::SaveFile) out.push_back(r.text);
        return out;
    };
    // Named in the dialog: written there, and the status line says so.
    f.ui.clearRequests();
    f.ui.answerSaveFile(folder + "/first");
    manager->createPrintJob(report, "Report", 0);
    tavSettle();
    EXPECT_EQ(f.boxes(), std::vector<std::string>{});
    EXPECT_EQ(saveRequests(), std::vector<std::string>{offered});
    EXPECT_FALSE(fs::exists(offered));
    const std::string first = folder + "/first.pdf";
    ASSERT_TRUE(fs::exists(first));
    EXPECT_GT(fs::file_size(first), 100u);
    // Once the focus is back in the window; the pane keeps the text's
    // start (this path is longer than the pane holds).
    const std::string said = "Printed to " + first;
    auto saysIt = [&] {
        const std::string& shown = frame.statusBar().paneBuffer(4);
        return shown.size() >= 40 && said.compare(0, shown.size(), shown) == 0;
    };
    for (int i = 0; i < 100 && !saysIt(); ++i) tavSettle();
    EXPECT_TRUE(saysIt()) << frame.statusBar().paneBuffer(4);
    // Cancel: nothing is printed, nothing said.
    f.ui.clearRequests();
    f.ui.answerSaveFile("");
    fs::remove(first);
    frame.statusBar().setMessage("");
    manager->createPrintJob(report, "Report", 0);
    tavSettle();
    EXPECT_EQ(saveRequests(), std::vector<std::string>{first});
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(f.boxes(), std::vector<std::string>{});
    EXPECT_EQ(frame.statusBar().paneBuffer(4), "");
}

TEST(MainFrameCommands, NewBeforeTheMenuResetBeepsAndOpensNothing) {
    MainFixture f;
    qMain& frame = f.start(f.startup());
    ASSERT_EQ(frame.programCount(), 1);
    EXPECT_TRUE(frame.queryCloseAll("Close All", false));
    EXPECT_TRUE(frame.menuResetPending());
    const int beeps = zApp::instance().beepCount();
    frame.onCommand(qCM_NEW, 0);
    EXPECT_EQ(zApp::instance().beepCount(), beeps + 1);
    EXPECT_EQ(frame.programCount(), 0);
    // The first idle moment runs the reset: New and Open stay, the rest gray.
    tavSettle();
    EXPECT_FALSE(frame.menuResetPending());
    EXPECT_TRUE(frame.isItemEnabled(qCM_NEW));
    EXPECT_TRUE(frame.isItemEnabled(qCM_OPEN));
    EXPECT_TRUE(frame.isItemEnabled(qCM_EXIT));
    EXPECT_FALSE(frame.isItemEnabled(qCM_SAVE));
    EXPECT_FALSE(frame.isItemEnabled(qCM_RUN));
    frame.onCommand(qCM_NEW, 0);
    EXPECT_EQ(frame.programCount(), 1);
}

TEST(MainFrameCommands, BothMenuFormsItemByItem) {
    MainFixture f;
    qMain& frame = f.start(f.startup());
    const std::vector<std::string> programBar = {"File", "Edit", "Search", "Run", "Options", "Window", "Help"};
    const std::vector<std::string> documentBar = {"File",  "Edit", "Search",  "Insert", "Format",
                                                  "Tools", "Run",  "Options", "Window", "Help"};
    const std::vector<std::string> programEdit = {"Undo",      "Redo",       "Cut",    "Copy",
                                                  "Paste",     "Paste Special...", "Delete", "Delete Line",
                                                  "Select All", "Clear Extra Module", "Clear Draft", "Block",
                                                  "Fold"};
    const std::vector<std::string> documentEdit = {"Undo",   "Redo",          "Cut",    "Copy",
                                                   "Paste",  "Paste Special...", "Delete", "Select All",
                                                   "Clear Extra Module", "Clear Draft"};
    const std::vector<std::string> programSearch = {"Find...",   "Find Again", "Replace...",  "Replace Again",
                                                    "Go to Top", "Go to End",  "Go to Line...", "Go to Execution point"};
    const std::vector<std::string> documentSearch = {"Find...",   "Find Again", "Replace...", "Replace Again",
                                                     "Go to Top", "Go to End",  "Go to Page..."};
    for (bool maximised : {false, true}) {
        if (maximised) zShowMaximized(*frame.programWindows()[0]);
        tavSettle();
        frame.setDocumentMenus();
        frame.setDocumentMenus();
        EXPECT_EQ(barTitles(frame), documentBar);
        EXPECT_EQ(shownItems(frame.menu(qMenuId::Edit)), documentEdit);
        EXPECT_EQ(shownItems(frame.menu(qMenuId::Search)), documentSearch);
        for (int id = qCM_VIEW_RULER; id <= qCM_UNITS_CM; ++id) EXPECT_TRUE(frame.isItemEnabled(id)) << id;
        frame.setProgramMenus();
        frame.setProgramMenus();
        EXPECT_EQ(barTitles(frame), programBar);
        EXPECT_EQ(shownItems(frame.menu(qMenuId::Edit)), programEdit);
        EXPECT_EQ(shownItems(frame.menu(qMenuId::Search)), programSearch);
        for (int id = qCM_VIEW_RULER; id <= qCM_UNITS_CM; ++id) EXPECT_FALSE(frame.isItemEnabled(id)) << id;
    }
    EXPECT_EQ(shownItems(frame.menu(qMenuId::Help)),
              (std::vector<std::string>{"Contents", "Search", "About Tavoret..."}));
    const std::vector<std::pair<int, std::string>> file = frame.menu(qMenuId::File).items();
    const auto exitItem = std::find_if(file.begin(), file.end(), [](const auto& i) { return i.first == 8153; });
    ASSERT_NE(exitItem, file.end());
    EXPECT_EQ(exitItem->second, "E&xit\tAlt+F4");
    EXPECT_TRUE(frame.windowMenu().hasItem(9501));
    EXPECT_TRUE(frame.windowMenu().hasItem(9504));
}

namespace {

// An item's text as prose names it: no accelerator, no "&", no "...".
std::string plainItem(std::string t) {
    t = t.substr(0, t.find('\t'));
    t.erase(std::remove(t.begin(), t.end(), '&'), t.end());
    if (t.size() > 3 && t.compare(t.size() - 3, 3, "...") == 0) t.resize(t.size() - 3);
    return t;
}

// A page's text: tags dropped, entities decoded.
std::string pageText(const std::string& path) {
    std::string t = std::regex_replace(tavFileBytes(path), std::regex("<[^>]*>"), " ");
    for (const auto& [entity, c] : std::vector<std::pair<std::string, std::string>>{
             {"&gt;", ">"}, {"&lt;", "<"}, {"&quot;", "\""}, {"&#x27;", "'"}, {"&amp;", "&"}})
        for (std::size_t at; (at = t.find(entity)) != std::string::npos;) t.replace(at, entity.size(), c);
    return t;
}

}  // namespace

// Every menu path the help pages and the README name ("Insert > Viewer >
// Graph...") leads through the frame's menus, in either of their forms, and
// a key named beside its item ("Search > Find (Ctrl+F)") is the item's: a
// page that names an item the menus do not have sends the user looking for
// it in vain.
TEST(MainFrameCommands, EveryMenuPathTheHelpAndTheReadmeNameIsThere) {
    MainFixture f;
    qMain& frame = f.start(f.startup());
    std::map<std::string, std::vector<zMenu::Entry>> bar;
    for (int form = 0; form < 2; ++form) {
        if (form == 0) frame.setDocumentMenus();
        else frame.setProgramMenus();
        for (int i = 0; i < qMenuCount; ++i) {
            zMenu& m = frame.menu(static_cast<qMenuId>(i));
            if (!frame.isMenuShown(&m)) continue;
            std::vector<zMenu::Entry>& entries = bar[plainItem(m.title())];
            for (const zMenu::Entry& e : m.entries()) entries.push_back(e);
        }
    }
    ASSERT_EQ(bar.size(), 10u);
    std::vector<std::string> pages = {std::string(TAV_SOURCE_DIR) + "/README.md"};
    for (const auto& e : fs::directory_iterator(std::string(TAV_SOURCE_DIR) + "/resources/help/help"))
        if (e.path().extension() == ".html") pages.push_back(e.path().string());
    int paths = 0;
    for (const std::string& page : pages) {
        const std::string text = pageText(page);
        for (const auto& [title, top] : bar) {
            const std::string head = title + " > ";
            for (std::size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
                if (at > 0 && std::isalpha(static_cast<unsigned char>(text[at - 1]))) continue;
                ++paths;
                std::string rest = text.substr(at + head.size());
                const std::vector<zMenu::Entry>* level = &top;
                std::string walked = title;
                for (;;) {
                    // The longest item text the rest begins with, as a word.
                    const zMenu::Entry* found = nullptr;
                    std::size_t length = 0;
                    for (const zMenu::Entry& e : *level) {
                        const std::string name = plainItem(e.text);
                        if (e.separator || name.empty() || name.size() <= length || rest.compare(0, name.size(), name) != 0)
                            continue;
                        if (rest.size() > name.size() && std::isalnum(static_cast<unsigned char>(rest[name.size()])))
                            continue;
                        found = &e;
                        length = name.size();
                    }
                    if (!found) {
                        ADD_FAILURE() << fs::path(page).filename() << ": \"" << walked << " > "
                                      << rest.substr(0, 40) << "\" names no item of " << walked;
                        break;
                    }
                    walked += " > " + plainItem(found->text);
                    // A key named beside the item, "(Ctrl+F)", is the item's own.
                    std::smatch key;
                    const std::string after = rest.substr(length);
                    if (std::regex_search(after, key, std::regex("^(?:\\.\\.\\.)? \\(((?:Ctrl|Shift|Alt|F[0-9])[^)]*)\\)"))) {
                        const std::size_t tab = found->text.find('\t');
                        const std::string own = tab == std::string::npos ? "" : found->text.substr(tab + 1);
                        EXPECT_EQ(key[1].str(), own) << fs::path(page).filename() << ": " << walked;
                    }
                    if (!found->submenu || rest.compare(length, 3, " > ") != 0) break;
                    level = &found->children;
                    rest = rest.substr(length + 3);
                }
            }
        }
    }
    EXPECT_GT(paths, 50);
}

TEST(MainFrameCommands, BarTogglesFollowTheDesktopFlagsAndComeBack) {
    MainFixture f;
    qMain& frame = f.start(f.startup());
    for (int id : {qCM_VIEW_PROGRAM_BAR, qCM_VIEW_DOCUMENT_BAR, qCM_VIEW_STATUS_BAR}) {
        frame.onCommand(id, 0);
        EXPECT_FALSE(frame.isItemChecked(id)) << id;
        frame.onCommand(id, 0);
        EXPECT_TRUE(frame.isItemChecked(id)) << id;
    }
    frame.onCommand(qCM_VIEW_PROGRAM_BAR, 0);
    EXPECT_FALSE(frame.toolBar().stripBuilt());
    EXPECT_EQ(frame.desktop.programBar, 0);
    frame.onCommand(qCM_VIEW_STATUS_BAR, 0);
    EXPECT_FALSE(frame.statusBar().lineBuilt());
}

TEST(MainFrameCommands, GuardedCommandsAreRefusedUnderLowMemoryOthersWork) {
    MainFixture f;
    qMain& frame = f.start(f.startup());
    frame.onCommand(qCM_NEW, 0);
    tavSettle();
    ASSERT_EQ(frame.programCount(), 2);
    struct Recorder : qHelpService {
        std::vector<qHelpCommand> calls;
        qHelpService* previous = qSetHelpService(this);
        ~Recorder() override { qSetHelpService(previous); }
        int help(const std::string&, qHelpCommand command, int, const std::string&) override {
            calls.push_back(command);
            return 1;
        }
    } recorder;
    // A dialog that a refused command should not have opened is closed
    // again (and counted), so that a fault fails instead of waiting.
    int dialogs = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&dialogs] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            ++dialogs;
            w->close();
        }
    });
    closer.start(100);
    frame.memoryProbe = [] { return uint64_t{262143}; };
    const std::string low = "Memory is very low.  \nOperation aborted.   ";
    const int guarded[] = {qCM_NEW,          qCM_OPEN,           qCM_PRINTER_SETUP,     qCM_EDITOR_OPTIONS,
                           qCM_DOCUMENT_OPTIONS, qCM_VIEW_PROGRAM_BAR, qCM_VIEW_DOCUMENT_BAR, qCM_VIEW_STATUS_BAR,
                           qCM_AUTO_SIZE,    qCM_IGNORE_WARNINGS, qCM_DICTIONARY,        qCM_CHARACTER_MAP};
    const qDesktopOptions before = frame.desktop;
    for (int id : guarded) {
        f.ui.clearRequests();
        EXPECT_EQ(frame.onCommand(id, 0), 1) << id;
        tavSettle();
        ASSERT_EQ(f.boxes().size(), 1u) << id;
        EXPECT_EQ(f.boxes()[0], low) << id;
    }
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(frame.charMapShown);
    EXPECT_EQ(frame.programCount(), 2);
    for (int id : {qCM_VIEW_PROGRAM_BAR, qCM_VIEW_DOCUMENT_BAR, qCM_VIEW_STATUS_BAR}) EXPECT_TRUE(frame.isItemChecked(id));
    EXPECT_EQ(frame.desktop.programBar, before.programBar);
    EXPECT_EQ(frame.desktop.documentBar, before.documentBar);
    EXPECT_EQ(frame.desktop.statusBar, before.statusBar);
    EXPECT_EQ(frame.desktop.panesAutoSize, before.panesAutoSize);
    EXPECT_EQ(frame.desktop.ignoreWarnings, before.ignoreWarnings);
    // The Window and Help commands, Close All and Exit go on.
    f.ui.clearRequests();
    qProgram* second = frame.programWindows()[1];
    frame.onCommand(qCM_TILE, 0);
    tavSettle();
    const zRect tiled = zChildGeometry(second);
    frame.onCommand(qCM_CASCADE, 0);
    tavSettle();
    EXPECT_NE(zChildGeometry(second), tiled);
    frame.onCommand(qCM_MINIMIZE_ALL, 0);
    frame.onCommand(qCM_ARRANGE, 0);
    tavSettle();
    for (qProgram* p : frame.programWindows()) EXPECT_TRUE(p->isMinimized());
    frame.onCommand(qCM_HELP_CONTENTS, 0);
    frame.onCommand(qCM_HELP_SEARCH, 0);
    EXPECT_EQ(recorder.calls, (std::vector<qHelpCommand>{qHelpCommand::Contents, qHelpCommand::PartialKey}));
    frame.onCommand(qCM_CLOSE_ALL, 0);
    tavSettle();
    EXPECT_EQ(frame.programCount(), 0);
    frame.onCommand(qCM_EXIT, 0);
    tavSettle();
    EXPECT_TRUE(f.boxes().empty()) << (f.boxes().empty() ? "" : f.boxes()[0]);
    EXPECT_EQ(dialogs, 0);
}

TEST(MainFrameCommands, PrinterSetupWithoutAPrinterSaysSo) {
    MainFixture f;
    qMain& frame = f.start(f.startup());
    qPrintManager* saved = setPrintManager(nullptr);
    frame.onCommand(qCM_PRINTER_SETUP, 0);
    setPrintManager(saved);
    ASSERT_EQ(f.boxes().size(), 1u);
    EXPECT_EQ(f.boxes()[0], "No Printers Installed!\nUse Operating System\nto install a printer.");
    // The shell made a printer: the desktop's, or a PDF file.
    EXPECT_NE(printManager(), nullptr);
    EXPECT_TRUE(printManager()->ready());
}

// F1: help on the message selected in the active program's message pane,
// else the contents; Ctrl+F1: help on the keyword at the module editor's
// caret, else the keyword search with an empty field. The keys reach the
// commands through the frame's accelerators.
TEST(MainFrameCommands, HelpKeysAskTheProgramFirstThenOpenContentsAndSearch) {
    MainFixture f;
    qMain& frame = f.start(f.startup());
    struct Call {
        qHelpCommand command;
        int id;
        std::string keyword;
        bool operator==(const Call&) const = default;
    };
    struct Recorder : qHelpService {
        std::vector<Call> calls;
        qHelpService* previous = qSetHelpService(this);
        ~Recorder() override { qSetHelpService(previous); }
        int help(const std::string&, qHelpCommand command, int id, const std::string& keyword) override {
            calls.push_back({command, id, keyword});
            return 1;
        }
    } recorder;
    const auto key = [&frame](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        frame.widget()->activateWindow();
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : frame.widget(), k, mods);
        tavSettle();
    };
    qProgram* p = frame.programWindows()[0];
    // A keyword at the main module editor's caret.
    qEditor* editor = p->editorPane(p->mainEditor);
    ASSERT_NE(editor, nullptr);
    p->focusPane(editor);
    for (char c : std::string("PRINTLN")) editor->onChar(static_cast<uint8_t>(c));
    editor->onKeyDown(qVK_HOME, 0);
    tavSettle();
    key(Qt::Key_F1, Qt::ControlModifier);
    // A message with a help topic selected in the message pane.
    p->messagePane->addMessage(1, 1, 0, 35, "Main - Error (line 2): out of memory", nullptr);
    p->onCommand(qCM_MESSAGE, 0);
    p->focusPane(p->messagePane);
    p->messagePane->selectMessage(0, false);
    key(Qt::Key_F1);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0], (Call{qHelpCommand::PartialKey, 0, "PRINTLN"}));
    EXPECT_EQ(recorder.calls[1], (Call{qHelpCommand::Context, 35, ""}));
    // Without a program window: the contents and the empty search.
    recorder.calls.clear();
    f.ui.answerButton(qIDNO);  // the typed keyword is not saved
    frame.queryCloseAll("Close All", false);
    tavSettle();
    ASSERT_EQ(frame.programCount(), 0);
    key(Qt::Key_F1);
    key(Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(recorder.calls,
              (std::vector<Call>{{qHelpCommand::Contents, 0, ""}, {qHelpCommand::PartialKey, 0, ""}}));
}

TEST(MainFrameCommands, ADateChangeRepaintsTheReportAndTheDraft) {
    MainFixture f;
    std::time_t today = std::time(nullptr);
    qStartup s = f.startup();
    s.dateClock = [&today] { return today; };
    qMain& frame = f.start(std::move(s));
    qProgram* p = frame.programWindows()[0];
    // Each document in turn shown (a hidden one paints when it shows):
    // the same day paints nothing, the next day paints it.
    for (qDocumentPane* shown : {p->report, p->draft}) {
        p->onCommand(shown == p->report ? qCM_REPORT : qCM_DRAFT, 0);
        tavSettle();
        ASSERT_EQ(p->shownDocument, shown);
        PaintCounter counter(shown);
        frame.checkDate();
        tavSettle();
        EXPECT_EQ(counter.paints, 0);
        today += 86400;
        frame.checkDate();
        tavSettle();
        EXPECT_GT(counter.paints, 0) << (shown == p->report ? "Report" : "Draft");
    }
}

TEST(MainFrameCommands, FileOpenOffersFiveKindsFromTheSamplesAndAsksAgainAfterAFailure) {
    MainFixture f;
    qMain& frame = f.start(f.startup());
    const std::string broken = tavTmpPath("mainhome-broken.tav");
    {
        std::ofstream out(broken, std::ios::binary);
        out << "not a program";
    }
    f.ui.answerOpenFile(broken);
    f.ui.answerButton(qIDOK);  // the reason it could not be read
    f.ui.answerOpenFile("");
    frame.onCommand(qCM_OPEN, 0);
    std::vector<qUIRequest> opens;
    for (const qUIRequest& r : f.ui.requests())
        if (r.kind == qUIRequestKind::OpenFile) opens.push_back(r);
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0].caption, "Open");
    EXPECT_EQ(opens[0].text, f.info->installDirectory + "Samples/*.tav");
    EXPECT_EQ(opens[1].text, broken);
    ASSERT_EQ(opens[0].filters.size(), 5u);
    const std::vector<std::string> names = {"Program (*.tav)", "Program Backup (*.qbk)", "Report (*.rep)",
                                            "Draft (*.drf)", "All (*.*)"};
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(opens[0].filters[i].description, names[i]);
    EXPECT_EQ(frame.programCount(), 1);
}

TEST(MainFrameCommands, OneTypingModeForProgramEditorsAndDocuments) {
    MainFixture f;
    qMain& frame = f.start(f.startup());
    qProgram* p = frame.programWindows()[0];
    // A document's Insert key: the program editors type over too.
    applyInsertMode(0);
    EXPECT_EQ(p->insertMode(), 0);
    EXPECT_EQ(frame.statusBar().insertModeShown(), 0);
    // A program editor's: the documents insert again.
    p->applyInsertMode(1);
    EXPECT_EQ(docInsertMode(), 1);
    EXPECT_EQ(frame.statusBar().insertModeShown(), 1);
}

// A system font change rebuilds the font-name list; the printer's current
// font stays on its face's name at the face's new place, or is none when
// the face is gone.
TEST(MainFrameCommands, AFontChangeKeepsThePrintersFontByName) {
    MainFixture f;
    qMain& frame = f.start(f.startup());
    qPrintManager* manager = frame.printManagerMade();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->ready());
    qPrinterDisplay* printer = manager->printerDisplay();
    fillFontList();
    ASSERT_GT(g_fontComboBox.count(), 2);
    const std::string face = g_fontComboBox.at(2);
    // The list as it was before the change: one face more in front.
    g_fontComboBox.faces.insert(g_fontComboBox.faces.begin(), "Zz Removed Face");
    printer->moveFontIndex(3);
    frame.onFontsChanged();
    EXPECT_EQ(printer->fontIndex(), g_fontComboBox.selectString(face));
    EXPECT_EQ(g_fontComboBox.at(printer->fontIndex()), face);
    g_fontComboBox.faces.insert(g_fontComboBox.faces.begin(), "Zz Removed Face");
    printer->moveFontIndex(0);
    frame.onFontsChanged();
    EXPECT_EQ(printer->fontIndex(), -1);
}

// Help About opens the About box over the frame, modally, and Esc closes
// it; no message box stands in for it.
TEST(MainFrameCommands, HelpAboutRunsTheAboutBox) {
    MainFixture f;
    qMain& frame = f.start(f.startup());
    std::string title, product;
    QTimer::singleShot(50, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        title = box->windowTitle().toStdString();
        if (auto* label = box->findChild<QLabel*>(QString(), Qt::FindChildrenRecursively))
            product = label->text().toStdString();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(frame.onCommand(qCM_ABOUT, 0), 1);
    EXPECT_EQ(title, "About Tavoret");
    EXPECT_EQ(product, qProductName);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(f.boxes().empty());
}
