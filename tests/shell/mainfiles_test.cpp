// Opening and saving files from the main frame and its program windows on
// real widgets offscreen, as a user does: File > Open, Save As and the
// document exports through the real file dialog with a name typed into it,
// every message box the real one, answered live. What a failed open says
// and what it leaves in the recent files, a Report saved in the form of
// the type chosen, one question before a file is replaced, a save into a
// folder that cannot be written, module files opened as programs, a module
// saved in one window and the windows that hold it, the module tab shown
// after reopening, and the status line after a print into a PDF file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "docpane/qdocpane.h"
#include "editors/panes/qeditor.h"
#include "foundation/qtavinfo.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zmenu.h"
#include "platform/qt/zqtui.h"
#include "platform/qt/ztabctrl.h"
#include "platform/qui.h"
#include "program/panes/qdocumentpane.h"
#include "program/panes/qprogcommands.h"
#include "program/panes/qprogram.h"
#include "program/panes/qtabctrl.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "program/qprogramfile.h"
#include "program/qtextrecord.h"
#include "shell/qmain.h"
#include "tests/common/docbody.h"
#include "tests/common/heldclock.h"
#include "tests/common/progtyping.h"
#include "tests/common/tavtest.h"
#include "tests/common/unprivileged.h"
#include "ui/qprintmanager.h"
#include "ui/qprinterdisplay.h"
#include "ui/qstatusbar.h"
#include "tests/shell/mainfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace {

// Answers the modal windows that open, in the order they open, each by the
// next step of a script, from a timer that runs inside their own loops. A
// window no step is left for is recorded and closed with Escape, and one
// still open after half a minute is closed too, so that a failing test
// ends. Windows whose title is ignored (the print's progress box, which
// closes itself) are let be.
class LiveModals {
public:
    using Step = std::function<void(QWidget*)>;

    LiveModals() {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(5);
    }
    ~LiveModals() { EXPECT_TRUE(steps_.empty()) << steps_.size() << " windows never came"; }

    void then(Step step) { steps_.push_back(std::move(step)); }
    void ignore(const std::string& title) { ignored_.push_back(title); }
    bool done() const { return steps_.empty(); }
    // Each window that opened: "Caption: text" for a box, "file: title"
    // for a file dialog, the title for another window.
    std::vector<std::string> seen;

private:
    void poll() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) return;
        if (clock_.elapsed() > 30000) {
            ADD_FAILURE() << "a window was left open: " << describe(w);
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            else w->close();
            return;
        }
        if (w->property("tavAnswered").toBool()) return;
        for (const std::string& title : ignored_)
            if (w->windowTitle().toStdString() == title) return;
        w->setProperty("tavAnswered", true);
        seen.push_back(describe(w));
        if (steps_.empty()) {
            ADD_FAILURE() << "a window no step expected: " << seen.back();
            QTest::keyClick(w, Qt::Key_Escape);
            return;
        }
        // The step runs once this call has returned: a box it opens in
        // turn (inside a click) is then answered by the next round.
        Step step = std::move(steps_.front());
        steps_.pop_front();
        QPointer<QWidget> window(w);
        QTimer::singleShot(0, [step, window] {
            if (window) step(window);
        });
    }
    static std::string describe(QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w))
            return box->windowTitle().toStdString() + ": " + box->text().toStdString();
        if (qobject_cast<QFileDialog*>(w)) return "file: " + w->windowTitle().toStdString();
        return w->windowTitle().toStdString();
    }

    QTimer timer_;
    QElapsedTimer clock_;
    std::deque<Step> steps_;
    std::vector<std::string> ignored_;
};

// The file dialog: the file type chosen first (filter from 1; 0 leaves
// it), the name typed into its name field, Enter.
LiveModals::Step typeFile(const std::string& path, int filter = 0) {
    return [path, filter](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) {
            ADD_FAILURE() << "not a file dialog: " << w->windowTitle().toStdString();
            QTest::keyClick(w, Qt::Key_Escape);
            return;
        }
        if (filter > 0) dialog->selectNameFilter(dialog->nameFilters().value(filter - 1));
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        // Typed where the user types: the name field has the focus (the
        // dialog then lets go of a file it showed chosen).
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog, 30000));
        name->setFocus();
        EXPECT_TRUE(tavWaitFor([name] { return name->hasFocus(); }));
        name->setText(QFile::decodeName(QByteArray::fromStdString(path)));
        QTest::keyClick(name, Qt::Key_Return);
    };
}

// A box's button by its text without the mnemonic ("Yes", "OK").
LiveModals::Step press(const std::string& label) {
    return [label](QWidget* w) {
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            QString text = b->text();
            text.remove('&');
            if (text.toStdString() == label && b->isVisible()) {
                b->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << label << " on " << w->windowTitle().toStdString();
        QTest::keyClick(w, Qt::Key_Escape);
    };
}

LiveModals::Step escape() {
    return [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); };
}

// The frame started on a scratch home with the real dialogs and boxes.
struct LiveFixture : MainFixture {
    zQtUI qt;
    qUIScope live{qt};
    std::string dir = tavTestTmp() + "/files/";

    LiveFixture() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    qMain& begin() {
        qMain& frame = start(startup());
        EXPECT_EQ(frame.startupCode(), 0);
        return frame;
    }
    qProgram* active() { return frame->activeProgram(); }
    // A command as the menus give it, once every window it opens has had
    // its step.
    void command(int id, LiveModals& modals, qProgram* window = nullptr) {
        if (window) window->onCommand(id, 0);
        else frame->onCommand(id, 0);
        EXPECT_TRUE(tavWaitFor([&] { return modals.done(); }));
        tavSettle();
    }
    std::vector<std::string> recentFiles() const {
        std::vector<std::string> out;
        for (int i = 0; i < info->lastFiles.count; ++i) out.push_back(info->lastFiles.at(i));
        return out;
    }
};

// The lines of a module editor's text.
std::vector<std::string> textOf(qProgram& p, qModuleEditor* editor) {
    std::vector<std::string> out;
    qEditor* pane = p.editorPane(editor);
    for (int i = 0; pane && i < pane->lineCount(); ++i) out.push_back(pane->lineText(i));
    return out;
}

}  // namespace

// ---------------------------------------------------------------- opening

// A file cut at 200, 1500 or 3000 bytes, an empty file and random bytes are
// refused with their reasons, and the dialog asks again. Each heads the
// recent files as it is asked for, before it is read, and stays there when
// it fails: on the File menu and in the settings file.
TEST(MainFrameFiles, AFileThatFailsToOpenIsListedInTheRecentFiles) {
    LiveFixture f;
    qMain& frame = f.begin();
    qProgram* p = f.active();
    ASSERT_NE(p, nullptr);
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i) lines.push_back("PRINTLN \"line " + std::to_string(i) + " of a program\"");
    tavTypeModuleText(*p, p->mainEditor, lines);
    const std::string whole = f.dir + "whole.tav";
    {
        LiveModals modals;
        modals.then(typeFile(whole));
        f.command(qCM_SAVE_AS, modals, p);
    }
    const std::string bytes = tavFileBytes(whole);
    ASSERT_GT(bytes.size(), 3000u);
    for (std::size_t cut : {200u, 1500u, 3000u}) tavWriteFile(f.dir + "cut" + std::to_string(cut) + ".tav", bytes.substr(0, cut));
    tavWriteFile(f.dir + "empty.tav", std::string());
    std::mt19937 random(7);
    std::string noise(1000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    tavWriteFile(f.dir + "noise.tav", noise);
    ASSERT_EQ(f.recentFiles(), std::vector<std::string>{whole});

    const struct {
        const char* name;
        const char* box;
    } cases[] = {
        {"cut200.tav", "Tavoret: Unable to open cut200.tav: Read error.\n[4040]   "},
        {"cut1500.tav", "Tavoret: Unable to open cut1500.tav: Read error.\n[4040]   "},
        {"cut3000.tav", "Tavoret: Unable to open cut3000.tav: Read error.\n[4040]   "},
        {"empty.tav", "Tavoret: Unable to open empty.tav: The file is empty.\n[4000]   "},
        {"noise.tav", "Tavoret: Unable to open noise.tav: Read error.\n[4000]   "},
    };
    // Each failed file is first on the list while its box is up.
    std::vector<std::string> firstAtTheBox;
    auto pressOK = [&](QWidget* w) {
        firstAtTheBox.push_back(f.recentFiles().empty() ? std::string() : f.recentFiles().front());
        press("OK")(w);
    };
    {
        LiveModals modals;
        std::vector<std::string> expected, listed;
        for (const auto& c : cases) {
            modals.then(typeFile(f.dir + c.name));
            modals.then(pressOK);
            expected.push_back("file: Open");
            expected.push_back(c.box);
            listed.push_back(f.dir + c.name);
        }
        modals.then(escape());
        expected.push_back("file: Open");
        f.command(qCM_OPEN, modals);
        EXPECT_EQ(modals.seen, expected);
        EXPECT_EQ(firstAtTheBox, listed);
    }
    EXPECT_EQ(frame.programCount(), 1);
    // Five files at most: the last five asked for, most recent first.
    const std::vector<std::string> failed{f.dir + "noise.tav", f.dir + "empty.tav", f.dir + "cut3000.tav",
                                          f.dir + "cut1500.tav", f.dir + "cut200.tav"};
    EXPECT_EQ(f.recentFiles(), failed);
    zMenu& file = frame.menu(qMenuId::File);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(file.hasItem(qCM_FIRST_RECENT + i)) << i;

    // The file that opens goes first again; the settings keep the list.
    LiveModals again;
    again.then(typeFile(whole));
    f.command(qCM_OPEN, again);
    EXPECT_EQ(again.seen, std::vector<std::string>{"file: Open"});
    EXPECT_EQ(frame.programCount(), 2);
    std::vector<std::string> kept{whole};
    kept.insert(kept.end(), failed.begin(), failed.end() - 1);
    EXPECT_EQ(f.recentFiles(), kept);
    f.exitAndDestroy();
    const std::vector<std::string> ini = linesOf(tavFileBytes(f.home.ini()));
    ASSERT_GE(ini.size(), 7u);
    EXPECT_EQ(ini[0], "[lastfiles]");
    EXPECT_EQ(std::vector<std::string>(ini.begin() + 1, ini.begin() + 6), kept);
    EXPECT_EQ(ini[6], "[programs]");
}

namespace {

// File > Open with each of `files` typed in turn, each refused in a box
// that OK closes, and the dialog asking again then closed with Escape:
// the windows that showed.
std::vector<std::string> openRefused(LiveFixture& f, const std::vector<std::string>& files) {
    LiveModals modals;
    for (const std::string& file : files) {
        modals.then(typeFile(file));
        modals.then(press("OK"));
    }
    modals.then(escape());
    f.command(qCM_OPEN, modals);
    return modals.seen;
}

}  // namespace

// What File > Open says names the reason: a device or a pipe is no file
// (and is never read: opening either must not wait or read without end),
// a file without read permission is refused by the system, an empty file
// is empty, and a recent file that is gone is not found.
TEST(MainFrameFiles, OpenSaysWhyAFileCannotBeOpened) {
    LiveFixture f;
    qMain& frame = f.begin();
    const std::string pipe = f.dir + "pipe.tav";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    tavWriteFile(f.dir + "empty.tav", std::string());
    EXPECT_EQ(openRefused(f, {"/dev/zero", pipe, f.dir + "empty.tav"}),
              (std::vector<std::string>{
                  "file: Open",
                  "Tavoret: Unable to open zero: A device, not a file.\n[4000]   ",
                  "file: Open",
                  "Tavoret: Unable to open pipe.tav: A pipe, not a file.\n[4000]   ",
                  "file: Open",
                  "Tavoret: Unable to open empty.tav: The file is empty.\n[4000]   ",
                  "file: Open",
              }));
    EXPECT_EQ(frame.programCount(), 1);

    // A program in the recent files that has gone since.
    const std::string gone = f.dir + "gone.tav";
    {
        LiveModals modals;
        modals.then(typeFile(gone));
        f.command(qCM_SAVE_AS, modals, f.active());
    }
    ASSERT_EQ(f.recentFiles().front(), gone);
    fs::remove(gone);
    {
        LiveModals modals;
        modals.then(press("OK"));
        f.command(qCM_FIRST_RECENT, modals);
        EXPECT_EQ(modals.seen, std::vector<std::string>{"Tavoret: Unable to open gone.tav: File not found.\n[4000]   "});
    }

    // Without read permission.
    tavOpenScratch scratch;
    const std::string locked = scratch.path() + "locked.tav";
    ASSERT_TRUE(tavWriteFile(locked, std::string("not read")));
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    tavAsUnprivileged unprivileged(scratch.path());
    if (!unprivileged.works()) GTEST_SKIP() << unprivileged.whyNot();
    EXPECT_EQ(openRefused(f, {locked}), (std::vector<std::string>{
                                            "file: Open",
                                            "Tavoret: Unable to open locked.tav: Permission denied.\n[4000]   ",
                                            "file: Open",
                                        }));
    EXPECT_EQ(frame.programCount(), 1);
}

// A module file - made by the modules' Open with "Create new?", or written
// as a module of a program without documents - opens as a program of its
// own, its text shown, without a word about its documents.
TEST(MainFrameFiles, AModuleFileOpensAsAProgramWithoutAWarning) {
    LiveFixture f;
    qMain& frame = f.begin();
    qProgram* p = f.active();
    ASSERT_NE(p, nullptr);
    const std::string heat = f.dir + "heat.tav";
    ASSERT_EQ(p->moduleList->insertEntry(0, "heat", heat.c_str()), 1);
    {
        LiveModals modals;
        modals.then(press("Yes"));  // Create new?
        p->moduleList->pendingAction = 3;
        p->moduleList->pendingIndex = 0;
        EXPECT_EQ(p->onModuleListAction(), 0);
        EXPECT_TRUE(tavWaitFor([&] { return modals.done(); }));
    }
    qModuleEntry* entry = p->moduleList->entries[0];
    ASSERT_NE(entry->editor, nullptr);
    tavTypeModuleText(*p, entry->editor.get(), {"FUNCTION warm(t) = t + 1"});
    {
        LiveModals none;
        f.command(qCM_SAVE_MODULE, none, p);
    }
    EXPECT_FALSE(entry->editor->isModified());

    // A module without documents, as the examples' tool writes them.
    const std::string bare = f.dir + "bare.tav";
    {
        qTextRecord text({"FUNCTION cool(t) = t - 1"});
        qModuleList none(nullptr, nullptr, 0, 1700);
        qProgramParts parts;
        parts.mainEditor = &text;
        parts.moduleList = &none;
        qProgFileHeader header;
        ASSERT_EQ(qSaveProgramFile(bare, header, qProgramWindowState{}, parts, "", nullptr), 1);
    }

    for (const auto& [path, line] : {std::pair<std::string, std::string>{heat, "FUNCTION warm(t) = t + 1"},
                                     {bare, "FUNCTION cool(t) = t - 1"}}) {
        SCOPED_TRACE(path);
        const int before = frame.programCount();
        LiveModals modals;
        modals.then(typeFile(path));
        f.command(qCM_OPEN, modals);
        EXPECT_EQ(modals.seen, std::vector<std::string>{"file: Open"});
        ASSERT_EQ(frame.programCount(), before + 1);
        qProgram* opened = frame.programWindows().back();
        ASSERT_FALSE(textOf(*opened, opened->mainEditor).empty());
        EXPECT_EQ(textOf(*opened, opened->mainEditor)[0], line);
        EXPECT_FALSE(opened->report->isModified());
    }
}

// ---------------------------------------------------------------- saving

// Save Report As and Save Draft As: the type chosen in the dialog decides
// the form and the extension, whatever the name typed ends in ("Rich Text
// Format" an RTF export, any other type the document's own file).
TEST(MainFrameFiles, ADocumentIsSavedInTheFormOfTheTypeChosen) {
    LiveFixture f;
    f.begin();
    qProgram* p = f.active();
    ASSERT_NE(p, nullptr);
    const struct {
        int command;
        int filter;  // 1 the document's own type, 2 Rich Text Format, 3 All
        const char* typed;
        const char* written;
        bool rtf;
    } cases[] = {
        {qCM_SAVE_REPORT_AS, 1, "a.rtf", "a.rep", false}, {qCM_SAVE_REPORT_AS, 2, "b.rep", "b.rtf", true},
        {qCM_SAVE_REPORT_AS, 1, "c", "c.rep", false},     {qCM_SAVE_REPORT_AS, 2, "d", "d.rtf", true},
        {qCM_SAVE_REPORT_AS, 3, "e.RTF", "e.rep", false}, {qCM_SAVE_REPORT_AS, 1, "f.drf", "f.rep", false},
        {qCM_SAVE_REPORT_AS, 2, "g.txt", "g.rtf", true},  {qCM_SAVE_DRAFT_AS, 1, "h.rtf", "h.drf", false},
        {qCM_SAVE_DRAFT_AS, 2, "i.drf", "i.rtf", true},   {qCM_SAVE_DRAFT_AS, 1, "j", "j.drf", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        LiveModals modals;
        modals.then(typeFile(f.dir + c.typed, c.filter));
        f.command(c.command, modals, p);
        EXPECT_EQ(modals.seen.size(), 1u);
        std::vector<std::string> written;
        for (const auto& e : fs::directory_iterator(f.dir)) written.push_back(e.path().filename().string());
        EXPECT_EQ(written, std::vector<std::string>{c.written});
        const std::string bytes = tavFileBytes(f.dir + c.written);
        if (c.rtf) EXPECT_EQ(bytes.substr(0, 5), "{\\rtf");
        else EXPECT_EQ(bytes.substr(0, 2), "\xAA\xAA");
        fs::remove(f.dir + c.written);
    }
}

// Saving over a file that exists asks once, in Tavoret's own words.
TEST(MainFrameFiles, SaveAsOverAFileThatExistsAsksOnce) {
    LiveFixture f;
    f.begin();
    qProgram* p = f.active();
    ASSERT_NE(p, nullptr);
    const std::string path = f.dir + "there.tav";
    tavWriteFile(path, std::string("an older file"));
    LiveModals modals;
    modals.then(typeFile(path));
    modals.then(press("Yes"));
    f.command(qCM_SAVE_AS, modals, p);
    EXPECT_EQ(modals.seen, (std::vector<std::string>{"file: Save Program As",
                                                     "Save As: Replace existing\n" + path + "?   "}));
    EXPECT_EQ(tavFileBytes(path).substr(0, 2), "\xAA\xAA");
    EXPECT_EQ(p->programFile.fullPath, path);
}

// A program, a Report, a Draft and an input file saved into a folder that
// cannot be written: each box says, in its own words, that the file could
// not be opened, names it, and gives the system's reason.
TEST(MainFrameFiles, ASaveIntoAFolderThatCannotBeWrittenSaysSo) {
    LiveFixture f;
    f.begin();
    qProgram* p = f.active();
    ASSERT_NE(p, nullptr);
    {
        LiveModals none;
        f.command(qCM_NEW_INPUT, none, p);
    }
    ASSERT_NE(p->inputEditor, nullptr);
    tavOpenScratch scratch;
    const std::string folder = scratch.path() + "readonly/";
    ASSERT_TRUE(fs::create_directories(folder));
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    tavAsUnprivileged unprivileged(folder);
    if (!unprivileged.works()) GTEST_SKIP() << unprivileged.whyNot();
    const struct {
        int command;
        const char* name;
        const char* box;  // caption and first line
        QMessageBox::Icon icon;
    } cases[] = {
        {qCM_SAVE_AS, "p.tav", "Program: Unable to Open File   ", QMessageBox::Warning},
        {qCM_SAVE_REPORT_AS, "r.rep", "Report: Unable to open r.rep   ", QMessageBox::Critical},
        {qCM_SAVE_DRAFT_AS, "d.drf", "Draft: Unable to open d.drf   ", QMessageBox::Critical},
        {qCM_SAVE_INPUT_AS, "in.txt", "Input File: Unable to open in.txt   ", QMessageBox::Critical},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        LiveModals modals;
        modals.then(typeFile(folder + c.name));
        modals.then([&](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) icon = box->icon();
            press("OK")(w);
        });
        f.command(c.command, modals, p);
        ASSERT_EQ(modals.seen.size(), 2u);
        EXPECT_EQ(modals.seen[1], c.box + ("\n" + folder + c.name + "\nPermission denied"));
        EXPECT_EQ(icon, c.icon);
        EXPECT_FALSE(fs::exists(folder + c.name));
    }
}

// ---------------------------------------------------------------- several windows

// heat.tav open as a program of its own and as a module of another. Saving
// the module from its tab asks nothing of heat's own window, which keeps
// its text (its Extra module text stays in the file too); that window's
// next save asks before it overwrites the file, and then the window that
// has heat.tav in a tab is asked - brought forward, the module shown -
// whether to take the new text, with a second question guarding changes
// made there.
TEST(MainFrameFiles, AModuleSavedInATabLeavesItsProgramsWindowToAskAtItsSave) {
    LiveFixture f;
    qMain& frame = f.begin();
    const std::string heat = f.dir + "heat.tav";
    // heat.tav: a program with an Extra module.
    qProgram* own = f.active();
    ASSERT_NE(own, nullptr);
    tavTypeModuleText(*own, own->mainEditor, {"FUNCTION warm(t) = t + 1"});
    {
        LiveModals none;
        f.command(qCM_OPEN_EXTRA, none, own);
    }
    ASSERT_NE(own->extraEditor, nullptr);
    tavTypeModuleText(*own, own->extraEditor, {"PRINTLN \"extra\""});
    {
        LiveModals modals;
        modals.then(typeFile(heat));
        f.command(qCM_SAVE_AS, modals, own);
    }
    // Another program with heat.tav as a module, open in a tab.
    {
        LiveModals none;
        f.command(qCM_NEW, none);
    }
    qProgram* study = f.active();
    ASSERT_NE(study, own);
    ASSERT_EQ(study->moduleList->insertEntry(0, "heat", heat.c_str()), 1);
    ASSERT_EQ(study->moduleList->resolveInstances(study->moduleList), 1);
    study->moduleList->pendingAction = 3;
    study->moduleList->pendingIndex = 0;
    ASSERT_EQ(study->onModuleListAction(), 0);
    qModuleEntry* entry = study->moduleList->entries[0];
    ASSERT_NE(entry->editor, nullptr);
    const std::string studyName = study->displayName(true);

    // Saved from the tab: heat's own window hears nothing and keeps its text.
    tavTypeModuleText(*study, entry->editor.get(), {"FUNCTION warm(t) = t + 2"});
    {
        LiveModals none;
        f.command(qCM_SAVE_MODULE, none, study);
        EXPECT_TRUE(none.seen.empty());
    }
    EXPECT_EQ(own->savedElsewhere, 1);
    EXPECT_EQ(textOf(*own, own->mainEditor), std::vector<std::string>{"FUNCTION warm(t) = t + 1"});
    EXPECT_EQ(textOf(*own, own->extraEditor), std::vector<std::string>{"PRINTLN \"extra\""});

    // The file as the module save left it opens whole, with its Extra text.
    {
        LiveModals modals;
        modals.then(typeFile(heat));
        const int before = frame.programCount();
        f.command(qCM_OPEN, modals);
        EXPECT_EQ(modals.seen, std::vector<std::string>{"file: Open"});
        ASSERT_EQ(frame.programCount(), before + 1);
        qProgram* third = frame.programWindows().back();
        EXPECT_EQ(textOf(*third, third->mainEditor), std::vector<std::string>{"FUNCTION warm(t) = t + 2"});
        ASSERT_NE(third->extraEditor, nullptr);
        EXPECT_EQ(textOf(*third, third->extraEditor), std::vector<std::string>{"PRINTLN \"extra\""});
        f.command(qCM_CLOSE, modals, third);
        ASSERT_TRUE(tavWaitFor([&] { return frame.programCount() == before; }));
    }

    // heat's own window saves: asked first; No leaves the file alone.
    const std::string overwrite =
        "Tavoret: " + heat + " has been saved by another program.\nDo you want to overwrite the disk file?   ";
    frame.activateChild(own);
    ASSERT_EQ(frame.activeProgram(), own);
    {
        LiveModals modals;
        modals.then(press("No"));
        f.command(qCM_SAVE, modals, own);
        EXPECT_EQ(modals.seen, std::vector<std::string>{overwrite});
    }
    {
        qTextRecord onDisk;
        ASSERT_EQ(qReadMainModuleText(heat, onDisk), 1);
        EXPECT_EQ(onDisk.lines(), std::vector<std::string>{"FUNCTION warm(t) = t + 2"});
    }

    // Yes saves it, and the window with heat.tav in a tab is asked, active
    // and showing the module; changed there, a second question keeps the
    // change on No.
    const std::string reload = "Tavoret: The file  " + heat +
                               "\nthat has been saved is also open as a module\nin the program  " + studyName +
                               "\n\nDo you want to reload an updated version of\nthe module in this program from "
                               "the disk?   ";
    const std::string discard = "Tavoret: Reloading the module  " + heat + "\nin program  " + studyName +
                                "\nwill discard changes that have been made in the\ncurrently open version of the "
                                "module in this program.\n\nDo you want to continue and reload the module from the "
                                "disk?   ";
    tavTypeModuleText(*study, entry->editor.get(), {"FUNCTION warm(t) = t + 5"});
    std::vector<qProgram*> activeAtTheQuestion;
    std::vector<int> shownAtTheQuestion;
    auto answer = [&](const std::string& button) {
        return [&, button](QWidget* w) {
            activeAtTheQuestion.push_back(frame.activeProgram());
            shownAtTheQuestion.push_back(study->shownPart);
            press(button)(w);
        };
    };
    frame.activateChild(own);
    {
        LiveModals modals;
        modals.then(press("Yes"));
        modals.then(answer("Yes"));
        modals.then(answer("No"));
        f.command(qCM_SAVE, modals, own);
        EXPECT_EQ(modals.seen, (std::vector<std::string>{overwrite, reload, discard}));
    }
    EXPECT_EQ(activeAtTheQuestion, (std::vector<qProgram*>{study, study}));
    EXPECT_EQ(shownAtTheQuestion, (std::vector<int>{entry->tabIndex, entry->tabIndex}));
    EXPECT_EQ(own->savedElsewhere, 0);
    EXPECT_FALSE(own->mainEditor->isModified());
    EXPECT_EQ(textOf(*study, entry->editor.get()), std::vector<std::string>{"FUNCTION warm(t) = t + 5"});

    // Saved again (no question now in heat's window): Yes twice takes the
    // text from the disk in place of the change.
    frame.activateChild(own);
    {
        LiveModals modals;
        modals.then(press("Yes"));
        modals.then(press("Yes"));
        f.command(qCM_SAVE, modals, own);
        EXPECT_EQ(modals.seen, (std::vector<std::string>{reload, discard}));
    }
    qModuleEntry* again = study->moduleList->entries[0]->firstInstance();
    ASSERT_NE(again->editor, nullptr);
    EXPECT_EQ(textOf(*study, again->editor.get()), std::vector<std::string>{"FUNCTION warm(t) = t + 1"});
    EXPECT_FALSE(again->editor->isModified());
}

// ---------------------------------------------------------------- what is shown

// A program saved with its Input text and Extra module open comes back
// showing its main module, and the module tab strip shows Main chosen.
TEST(MainFrameFiles, AReopenedProgramShowsItsMainTabChosen) {
    LiveFixture f;
    qMain& frame = f.begin();
    qProgram* p = f.active();
    ASSERT_NE(p, nullptr);
    tavTypeModuleText(*p, p->mainEditor, {"x = 1"});
    const std::string path = f.dir + "tabs.tav";
    {
        LiveModals none;
        f.command(qCM_NEW_INPUT, none, p);
        f.command(qCM_OPEN_EXTRA, none, p);
    }
    {
        LiveModals modals;
        modals.then(typeFile(path));
        f.command(qCM_SAVE_AS, modals, p);
    }
    {
        LiveModals none;
        f.command(qCM_CLOSE, none, p);
        EXPECT_TRUE(none.seen.empty());
    }
    ASSERT_TRUE(tavWaitFor([&] { return frame.programCount() == 0; }));
    LiveModals modals;
    modals.then(typeFile(path));
    f.command(qCM_OPEN, modals);
    ASSERT_EQ(frame.programCount(), 1);
    qProgram* back = frame.programWindows()[0];
    EXPECT_EQ(back->shownPart, 0);
    EXPECT_EQ(back->currentEditor, back->mainEditor);
    QWidget* strip = dynamic_cast<zWindow*>(back->moduleTabs)->widget();
    auto* bar = qobject_cast<QTabBar*>(strip);
    if (!bar && strip) bar = strip->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->count(), 3);
    EXPECT_EQ(bar->tabText(bar->currentIndex()).toStdString(), "Main");
    EXPECT_EQ(back->moduleTabs->selectedKey(), 0);
}

namespace {

// The frame started, its print manager made and its active program, when
// its printer is the stand-in that prints into PDF files; the test is
// skipped on a desktop with a printer of its own.
void beginPrinting(LiveFixture& f, qPrintManager*& manager, qProgram*& p) {
    qMain& frame = f.begin();
    manager = frame.printManagerMade();
    ASSERT_NE(manager, nullptr);
    if (manager->printerDisplay()->deviceName() != "print.pdf")
        GTEST_SKIP() << "the desktop has a printer: " << manager->printerDisplay()->deviceName();
    p = f.active();
    ASSERT_NE(p, nullptr);
}

// The program's Report printed through the Print dialog (OK) into the file
// that `file` answers the file dialog with.
void printReport(LiveFixture& f, qProgram* p, LiveModals::Step file) {
    p->focusPane(p->report);
    tavSettle();
    LiveModals modals;
    modals.ignore("Printing");
    modals.then(press("OK"));  // the Print dialog
    modals.then(std::move(file));
    f.command(qCM_PRINT, modals, p);
}

// The status line says "Printed to" the file, as much of it as the pane
// holds.
bool saysPrintedTo(qMain& frame, const std::string& pdf) {
    const std::string said = "Printed to " + pdf;
    const std::string& shown = frame.statusBar().paneBuffer(4);
    return shown.size() >= 40 && said.compare(0, shown.size(), shown) == 0;
}

// The application's clock set past the time a "Printed to" message is held.
void pastThePrintedHold() {
    const int64_t later = zApp::instance().now() + qMain::kPrintedMessageMs;
    zApp::instance().setClock([later] { return later; });
}

}  // namespace

// After a print into a PDF file the status line says where it went, and
// keeps it when the Report takes the focus back and names itself; a few
// seconds later the Report's name comes back.
TEST(MainFrameFiles, PrintedToStaysOnTheStatusLine) {
    LiveFixture f;
    qPrintManager* manager = nullptr;
    qProgram* p = nullptr;
    ASSERT_NO_FATAL_FAILURE(beginPrinting(f, manager, p));
    if (::testing::Test::IsSkipped()) return;
    qMain& frame = *f.frame;
    const std::string pdf = f.dir + "out.pdf";
    HeldClock held;
    printReport(f, p, typeFile(pdf));
    ASSERT_TRUE(fs::exists(pdf));
    // The pane keeps as much of a message as it holds.
    auto saysIt = [&] { return saysPrintedTo(frame, pdf); };
    EXPECT_TRUE(saysIt()) << frame.statusBar().paneBuffer(4);
    // The window is active again and the Report takes the focus back, and
    // the caret moves there: the line keeps what it said.
    auto* report = dynamic_cast<qDocPane*>(p->report);
    ASSERT_NE(report, nullptr);
    QWidget* page = report->widget();
    ASSERT_NE(page, nullptr);
    page->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page->window(), 30000));
    // Each caret placement in the focused Report names it on the line.
    const long placed = report->caretPlacements;
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(page->width() / 2, page->height() / 2));
    QTest::keyClick(page, Qt::Key_End);
    ASSERT_TRUE(tavWaitFor([&] { return report->caretPlacements > placed && !report->isBusy(); }));
    EXPECT_TRUE(saysIt()) << frame.statusBar().paneBuffer(4);
    // Seconds later the pane's own name comes back at the next caret move.
    pastThePrintedHold();
    QTest::keyClick(page, Qt::Key_Home);
    EXPECT_TRUE(tavWaitFor([&] { return frame.statusBar().paneBuffer(4) == "Report"; }))
        << frame.statusBar().paneBuffer(4);
}

// "Printed to" follows every print that wrote its file: a Report of one
// line, whose job ends before its progress box shows, one of many pages,
// whose box runs until the last page and gives the focus back to the
// Report when it closes, and a short one again while the last message is
// still held. The line still says it once the window has settled and
// another pane has named itself.
TEST(MainFrameFiles, PrintedToFollowsEveryPrintThatWroteItsFile) {
    LiveFixture f;
    qPrintManager* manager = nullptr;
    qProgram* p = nullptr;
    ASSERT_NO_FATAL_FAILURE(beginPrinting(f, manager, p));
    if (::testing::Test::IsSkipped()) return;
    qMain& frame = *f.frame;
    auto* report = dynamic_cast<qDocPane*>(p->report);
    ASSERT_NE(report, nullptr);
    // The hold counts on this clock: a slow machine does not end it.
    HeldClock held;
    struct Case {
        const char* name;
        int paragraphs;
    };
    for (const Case c : {Case{"short", 1}, Case{"long", 400}, Case{"short_again", 1}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> body;
        for (int i = 0; i < c.paragraphs; ++i) body.push_back("Paragraph " + std::to_string(i) + " of the Report");
        ASSERT_TRUE(tavSetBody(*report, body));
        tavSettle(*report);
        ASSERT_FALSE(report->isBusy());
        if (c.paragraphs > 1) ASSERT_GT(report->pages.pageCount, 5);
        const std::string pdf = f.dir + c.name + ".pdf";
        printReport(f, p, typeFile(pdf));
        ASSERT_TRUE(fs::exists(pdf));
        auto saysIt = [&] { return saysPrintedTo(frame, pdf); };
        // The progress box is gone and the Report has the focus again.
        QWidget* page = report->widget();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(tavWaitFor([&] { return !manager->statusDialog() && !QApplication::activeModalWidget(); }));
        page->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page->window(), 30000));
        ASSERT_TRUE(tavWaitFor([&] { return report->hasFocus(); }));
        tavSettle();
        EXPECT_TRUE(saysIt()) << frame.statusBar().paneBuffer(4);
        // Another pane naming itself leaves it standing too.
        p->focusPane(p->draft);
        tavSettle();
        EXPECT_TRUE(saysIt()) << frame.statusBar().paneBuffer(4);
    }
    // Past the hold the pane's name comes back at its next word.
    pastThePrintedHold();
    p->focusPane(p->report);
    EXPECT_TRUE(tavWaitFor([&] { return frame.statusBar().paneBuffer(4) == "Report"; }))
        << frame.statusBar().paneBuffer(4);
}

// Print to File offers the program's own name and folder with ".pdf"; an
// untitled program is offered the file printed last.
TEST(MainFrameFiles, PrintToFileOffersTheProgramsNameAndFolder) {
    LiveFixture f;
    qPrintManager* manager = nullptr;
    qProgram* p = nullptr;
    ASSERT_NO_FATAL_FAILURE(beginPrinting(f, manager, p));
    if (::testing::Test::IsSkipped()) return;
    ASSERT_NE(p->untitledNumber, 0);
    std::string offered;
    // Notes the file the dialog offers, then types the one to print to.
    auto noteAndType = [&offered](const std::string& path) {
        LiveModals::Step type = typeFile(path);
        return [&offered, type](QWidget* w) {
            if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
                const QStringList chosen = dialog->selectedFiles();
                offered = chosen.isEmpty() ? std::string() : chosen.front().toStdString();
            }
            type(w);
        };
    };
    auto printTo = [&](const std::string& pdf) {
        offered.clear();
        printReport(f, p, noteAndType(pdf));
        EXPECT_TRUE(fs::exists(pdf)) << pdf;
    };
    // Untitled: the default first, then the file printed last.
    printTo(f.dir + "first.pdf");
    EXPECT_EQ(offered, tavTmpPath("mainhome/print.pdf"));
    printTo(f.dir + "second.pdf");
    EXPECT_EQ(offered, f.dir + "first.pdf");
    // Saved as study.tav in a folder of its own: study.pdf there.
    const std::string folder = f.dir + "studies/";
    fs::create_directories(folder);
    {
        LiveModals modals;
        modals.then(typeFile(folder + "study.tav"));
        f.command(qCM_SAVE_AS, modals, p);
    }
    ASSERT_EQ(p->untitledNumber, 0);
    printTo(f.dir + "elsewhere.pdf");
    EXPECT_EQ(offered, folder + "study.pdf");
    // Printed elsewhere last time, the program's own file is offered again.
    printTo(folder + "study.pdf");
    EXPECT_EQ(offered, folder + "study.pdf");
}
