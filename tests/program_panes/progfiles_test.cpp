// The program window's files on the real window, offscreen, with the
// headless UI service answering the dialogs and boxes: a saved program's
// bytes, a window built from its file (texts, modules, Report, stored code,
// input file), the open failures, document-only windows, a failure injected
// at every step of a save (files unchanged, marks modified, nothing told
// to the other windows) and Retry, Save As and the modules dialog's Open.
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "../common/tavtest.h"
#include "../program/faultops.h"
#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "foundation/qtavinfo.h"
#include "interp/qexmodule.h"
#include "program/qsaveas.h"
#include "progfixture.h"
#include "tests/common/progtyping.h"
#include "tests/common/uirequests.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Header places: flags at 40, the two percentages at 44 and 46, part
// positions 1 to 4 at 48, 52, 56 and 60; the body starts at 72.
constexpr std::size_t kFlags = 40, kOffset1 = 48, kOffset2 = 52, kOffset3 = 56, kOffset4 = 60, kBody = 72;

// Compiles the main text with the window's compile command: the code
// belongs to the text as it is now.
bool compileMain(qProgram& p) {
    if (p.shownPart != 0) p.onModuleTabSelected(0);
    return p.compileModule() == 0 && p.mainModule->proc && p.mainModule->proc->exModule &&
           !p.mainEditor->changedSinceCompiled();
}

struct FilesFixture : ProgFixture {
    std::string dir = tavTestTmp() + "/";

    // Each test starts in an empty folder (files of an earlier run would
    // bring Replace questions with them).
    FilesFixture() {
        tavFreshFolder(dir);
    }

    // A new program window under path (not yet saved): Report shown, side
    // by side, document share 0.10, message pane hidden.
    qProgram& fresh(const std::string& name = "p.tav") { return open(0, 10, true, 800, 600, dir + name, 0); }

    std::unique_ptr<qProgram> reopen(const std::string& name, uint32_t* status = nullptr) {
        ui.clearRequests();
        auto w = qProgram::openFile(frame.get(), barsOf(), dir + name, false, status);
        if (w) {
            w->show();
            w->setClientSize(800, 600);
            w->onClientSize(800, 600);
        }
        return w;
    }

    // A module file: a program of one line saved under name.
    void writeModule(const std::string& name, const std::string& line) {
        qProgram& m = fresh(name);
        tavTypeModuleText(m, m.mainEditor, {line});
        ASSERT_EQ(m.saveProgram(), 1);
        program.reset();
    }

    // A new program with one module entry for name, bound to its file.
    qProgram& withModule(const std::string& name) {
        qProgram& p = fresh();
        EXPECT_EQ(p.moduleList->insertEntry(0, "M", name.c_str()), 1);
        EXPECT_EQ(p.moduleList->resolveInstances(p.moduleList), 1);
        return p;
    }

    std::vector<std::string> messages() const { return tavBoxTexts(ui); }
};

}  // namespace

// ---------------------------------------------------------------- layout and reading back

TEST(ProgramFiles, NewProgramSavedAndReadBack) {
    FilesFixture f;
    qProgram& p = f.fresh();
    tavTypeModuleText(p, p.mainEditor, {"x = 3", "PRINT x"});
    standIn(p.report)->addBodyParagraph("report text");
    standIn(p.report)->modified = true;
    ASSERT_TRUE(compileMain(p));
    ASSERT_EQ(p.saveProgram(), 1);
    Bytes b = tavFileBytes<Bytes>(f.dir + "p.tav");
    ASSERT_GT(b.size(), kBody + 3);
    EXPECT_EQ(Bytes(b.begin() + kFlags, b.begin() + kFlags + 8), (Bytes{0x43, 0, 0, 0, 0, 0, 0x0A, 0}));
    EXPECT_EQ(Bytes(b.begin() + kBody, b.begin() + kBody + 3), (Bytes{0, 0, 0}));  // no input path
    const uint32_t o1 = tavU32At(b, kOffset1), o2 = tavU32At(b, kOffset2), o3 = tavU32At(b, kOffset3);
    EXPECT_EQ(b[o1], 0x0B);
    EXPECT_EQ(b[o2], 0xA0);
    ASSERT_GT(o3, 0u);
    EXPECT_EQ(b[o3], 0x0B);
    EXPECT_EQ(b[o3 + 1], 0xFF);
    EXPECT_EQ(tavU32At(b, kOffset4), 0u);  // no Extra text
    EXPECT_FALSE(p.mainEditor->isModified());
    EXPECT_FALSE(p.report->isModified());
    EXPECT_EQ(f.statusBar->paneBuffer(4), "Program saved");

    // The window built from the file: text, Report, code that belongs to it.
    auto w = f.reopen("p.tav");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->loadStatus, 0u);
    EXPECT_EQ(w->fileVersion, 1700);
    EXPECT_EQ(w->editorPane(w->mainEditor)->lineText(0), "x = 3");
    EXPECT_EQ(w->editorPane(w->mainEditor)->lineText(1), "PRINT x");
    EXPECT_FALSE(w->mainEditor->isModified());
    EXPECT_FALSE(w->mainEditor->changedSinceCompiled());
    ASSERT_NE(w->mainModule->proc, nullptr);
    EXPECT_NE(w->mainModule->proc->exModule, nullptr);
    EXPECT_EQ(standIn(w->report)->bodyParagraphCount(), standIn(p.report)->bodyParagraphCount());
    EXPECT_EQ(w->shownDocument, w->report);
    EXPECT_EQ(w->stacked, 0);
    EXPECT_FLOAT_EQ(w->documentFraction, 0.1f);
    EXPECT_EQ(w->caption(), "p.tav (in " + f.dir + ")");
    EXPECT_TRUE(f.messages().empty());

    // Edited after its compile: no code stored, and none read back.
    w.reset();
    p.editorPane(p.mainEditor)->onChar('y');
    ASSERT_EQ(p.saveProgram(), 1);
    b = tavFileBytes<Bytes>(f.dir + "p.tav");
    EXPECT_EQ(tavU32At(b, kOffset3), 0u);
    const uint32_t o3b = tavU32At(b, kOffset2);
    ASSERT_GT(o3b, 0u);
    // The no-code form directly follows the empty module list (A0, folder, count).
    auto r = f.reopen("p.tav");
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->mainEditor->changedSinceCompiled());
}

TEST(ProgramFiles, OpenedAndSavedUnchangedIsByteIdentical) {
    FilesFixture f;
    {
        qProgram& p = f.open(20, 35, false, 800, 600, f.dir + "same.tav", 0);
        tavTypeModuleText(p, p.mainEditor, {"a = 1", "b = a + 1", "PRINT b"});
        standIn(p.report)->addBodyParagraph("a paragraph");
        ASSERT_TRUE(compileMain(p));
        ASSERT_EQ(p.saveProgram(), 1);
        f.program.reset();
    }
    const Bytes first = tavFileBytes<Bytes>(f.dir + "same.tav");
    auto w = f.reopen("same.tav");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->stacked, 1);
    EXPECT_EQ(w->saveProgram(), 1);
    EXPECT_EQ(tavFileBytes<Bytes>(f.dir + "same.tav"), first);
    EXPECT_EQ(tavFileBytes<Bytes>(f.dir + "same.qbk"), first);  // the previous version
}

// ---------------------------------------------------------------- open failures

namespace {
// Opening for reading fails (a file the user may not read).
class NoReadOps : public qFileOps {
public:
    bool open(qFileStream& s, const std::string& path, char mode) override {
        if (mode == 'r') return false;
        return qFileOps::open(s, path, mode);
    }
};
}  // namespace

TEST(ProgramFiles, OpenFailuresGiveNoWindow) {
    FilesFixture f;
    qProgram& p = f.fresh();
    tavTypeModuleText(p, p.mainEditor, {"PRINT 1"});
    ASSERT_EQ(p.saveProgram(), 1);
    const Bytes good = tavFileBytes<Bytes>(f.dir + "p.tav");

    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"missing", [&] { std::filesystem::remove(f.dir + "p.tav"); }, "Unable to open p.tav: File not found.\n[4000]   "},
        {"header cut", [&] { tavWriteFile(f.dir + "p.tav", Bytes(good.begin(), good.begin() + 30)); },
         "Unable to open p.tav: Read error.\n[4000]   "},
        {"body cut", [&] { tavWriteFile(f.dir + "p.tav", Bytes(good.begin(), good.end() - 4)); },
         "Unable to open p.tav: Read error.\n[4040]   "},
        {"offset outside", [&] {
             Bytes b = good;
             b[kOffset2 + 3] = 0x7F;
             tavWriteFile(f.dir + "p.tav", b);
         },
         "Unable to open p.tav: Read error.\n[4040]   "},
        {"newer", [&] {
             Bytes b = good;
             ASSERT_EQ(b[28], '0');  // "[1700]" at 24
             b[28] = '1';
             tavWriteFile(f.dir + "p.tav", b);
         },
         "Unable to open p.tav: A newer version of Tavoret is required (>= 1.701).  \n[4000]   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        uint32_t status = 0;
        auto w = f.reopen("p.tav", &status);
        EXPECT_EQ(w, nullptr);
        EXPECT_NE(status, 0u);
        EXPECT_EQ(f.messages(), std::vector<std::string>{c.expected});
        tavWriteFile(f.dir + "p.tav", good);
    }

    // A file that exists but cannot be read: "Read error." and no window,
    // so that nothing can overwrite it.
    NoReadOps ops;
    qFileOps* previous = qSetModuleFileOps(&ops);
    auto w = f.reopen("p.tav");
    qSetModuleFileOps(previous);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(f.messages(), std::vector<std::string>{"Unable to open p.tav: Read error.\n[4000]   "});
    EXPECT_EQ(tavFileBytes<Bytes>(f.dir + "p.tav"), good);

    // Quiet: a missing file shows nothing.
    std::filesystem::remove(f.dir + "p.tav");
    f.ui.clearRequests();
    uint32_t status = 0;
    EXPECT_EQ(qProgram::openFile(f.frame.get(), f.barsOf(), f.dir + "p.tav", true, &status), nullptr);
    EXPECT_EQ(status, 0x4000u);
    EXPECT_TRUE(f.messages().empty());
}

TEST(ProgramFiles, UnreadableReportKeepsTheProgram) {
    FilesFixture f;
    qProgram& p = f.fresh();
    tavTypeModuleText(p, p.mainEditor, {"PRINT 7"});
    ASSERT_EQ(p.saveProgram(), 1);
    Bytes b = tavFileBytes<Bytes>(f.dir + "p.tav");
    b[kBody + 3] = 0xEE;  // the Report's first tag
    tavWriteFile(f.dir + "p.tav", b);
    auto w = f.reopen("p.tav");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->loadStatus, 0u);
    EXPECT_EQ(f.messages(), std::vector<std::string>{"Could not read document.  "});
    EXPECT_EQ(w->editorPane(w->mainEditor)->lineText(0), "PRINT 7");
}

// ---------------------------------------------------------------- failures of a save

TEST(ProgramFiles, FailedSavesLeaveFilesAndMarks) {
    struct Case {
        Fault fault;
        bool asks;           // whether it comes with a Retry question
        std::string first;   // the box's first line
        std::string reason;  // the system's reason for the failing call
    };
    const std::vector<Case> faults = {
        {Fault::keep, false, "Unable to Open File   ", "Operation not permitted"},
        {Fault::open, false, "Unable to Open File   ", "Permission denied"},
        {Fault::bodyWrite, true, "Unable to Save   ", "No space left on device"},
        {Fault::headerWrite, true, "Unable to Save   ", "No space left on device"},
        {Fault::sync, true, "Unable to Save   ", "Input/output error"},
        {Fault::renameTemp, false, "Unable to Save   ", "Invalid cross-device link"},
        {Fault::renameKept, false, "Unable to Save   ", "Read-only file system"},
    };
    for (const auto& [fault, asks, first, reason] : faults) {
        SCOPED_TRACE(static_cast<int>(fault));
        FilesFixture f;
        qProgram& p = f.fresh();
        // Another window of the same program hears of every save.
        auto other = std::make_unique<qProgram>(f.frame.get(), f.barsOf(), nullptr, 0, f.dir + "p.tav");
        tavTypeModuleText(p, p.mainEditor, {"v = 1"});
        ASSERT_EQ(p.saveProgram(), 1);
        EXPECT_EQ(other->savedElsewhere, 1);
        other->savedElsewhere = 0;
        tavTypeModuleText(p, p.mainEditor, {"v = 2"});
        ASSERT_EQ(p.saveProgram(), 1);
        other->savedElsewhere = 0;
        const Bytes v2 = tavFileBytes<Bytes>(f.dir + "p.tav"), v1 = tavFileBytes<Bytes>(f.dir + "p.qbk");
        ASSERT_NE(v1, v2);

        tavTypeModuleText(p, p.mainEditor, {"v = 3"});
        standIn(p.report)->modified = true;
        OpsScope scope;
        scope.ops.fault = fault;
        scope.ops.times = 1;
        f.ui.clearRequests();
        if (asks) f.ui.answerButton(qIDCANCEL);
        EXPECT_EQ(p.saveProgram(), 0);
        ASSERT_EQ(f.ui.requests().size(), 1u);
        EXPECT_EQ(f.ui.requests()[0].caption, "Program");
        // The box names the file and the system's reason.
        EXPECT_EQ(f.ui.requests()[0].text, first + "\n" + f.dir + "p.tav\n" + reason);
        if (asks) {
            EXPECT_EQ(f.ui.requests()[0].style & qMB_BUTTONMASK, static_cast<uint32_t>(qMB_RETRYCANCEL));
        }
        EXPECT_EQ(tavFileBytes<Bytes>(f.dir + "p.tav"), v2);
        EXPECT_EQ(tavFileBytes<Bytes>(f.dir + "p.qbk"), v1);
        EXPECT_FALSE(std::filesystem::exists(f.dir + "p.$$$"));
        EXPECT_TRUE(p.mainEditor->isModified());
        EXPECT_TRUE(p.report->isModified());
        EXPECT_EQ(p.caption().back(), '*');
        EXPECT_EQ(other->savedElsewhere, 0);  // nothing told

        if (asks) {
            // Retry writes the file again and succeeds.
            scope.ops.times = 1;
            f.ui.clearRequests();
            f.ui.answerButton(qIDRETRY);
            EXPECT_EQ(p.saveProgram(), 1);
            EXPECT_EQ(f.ui.requests().size(), 1u);
            EXPECT_EQ(tavFileBytes<Bytes>(f.dir + "p.qbk"), v2);
            EXPECT_FALSE(p.mainEditor->isModified());
            EXPECT_FALSE(p.report->isModified());
            EXPECT_EQ(other->savedElsewhere, 1);
        }
        other.reset();
    }
}

TEST(ProgramFiles, SavedElsewhereAsksBeforeOverwriting) {
    FilesFixture f;
    qProgram& p = f.fresh();
    ASSERT_EQ(p.saveProgram(), 1);
    p.savedElsewhere = 1;
    f.ui.clearRequests();
    f.ui.answerButton(qIDNO);
    EXPECT_EQ(p.saveProgram(), 0);
    ASSERT_EQ(f.messages().size(), 1u);
    EXPECT_EQ(f.messages()[0],
              f.dir + "p.tav has been saved by another program.\nDo you want to overwrite the disk file?   ");
    EXPECT_EQ(p.savedElsewhere, 1);
    f.ui.answerButton(qIDYES);
    EXPECT_EQ(p.saveProgram(), 1);
    EXPECT_EQ(p.savedElsewhere, 0);
    // Busy windows save nothing.
    p.mainCopy.running = 1;
    EXPECT_EQ(p.saveProgram(), 0);
    EXPECT_EQ(p.saveAll(), 0);
    p.mainCopy.running = 0;
}

// ---------------------------------------------------------------- documents

TEST(ProgramFiles, ReportFileOpensDocumentOnly) {
    FilesFixture f;
    qProgram& p = f.fresh();
    standIn(p.report)->addBodyParagraph("alone");
    f.ui.answerSaveFile(f.dir + "r.rep", 1);
    ASSERT_EQ(p.saveAs(SAVEAS_REPORT), 1);
    const Bytes b = tavFileBytes<Bytes>(f.dir + "r.rep");
    ASSERT_GT(b.size(), kBody);
    EXPECT_EQ(tavU32At(b, kFlags), 0x67u);
    EXPECT_EQ(p.reportFile.fullPath, f.dir + "r.rep");
    EXPECT_EQ(f.statusBar->paneBuffer(4), "Document saved");

    auto w = f.reopen("r.rep");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->documentOnly, 1);
    EXPECT_EQ(w->noProgramPanes, 1);
    EXPECT_EQ(w->shownDocument, w->report);
    EXPECT_EQ(w->report->title, "Document");
    EXPECT_EQ(w->caption(), "Document - r.rep (in " + f.dir + ")");
    tavSettle();
    EXPECT_TRUE(w->report->isVisible());
    EXPECT_FALSE(w->messagePane->isVisible());
    EXPECT_FALSE(w->moduleTabs->isVisible());
    const zRect g = w->report->geometry();
    EXPECT_EQ(g.right - g.left, 800);
    EXPECT_EQ(g.bottom - g.top, 600);
    EXPECT_EQ(standIn(w->report)->bodyParagraphCount(), standIn(p.report)->bodyParagraphCount());
    // A document-only window saves no program.
    EXPECT_EQ(w->saveProgram(), 0);

    // Its Save As is "Save Document As"; an RTF export keeps the document's name.
    f.ui.clearRequests();
    f.ui.answerSaveFile(f.dir + "r.rep", 2);
    EXPECT_EQ(w->saveAs(SAVEAS_REPORT), 1);
    ASSERT_FALSE(f.ui.requests().empty());
    EXPECT_EQ(f.ui.requests()[0].caption, "Save Document As");
    EXPECT_TRUE(std::filesystem::exists(f.dir + "r.rtf"));
    EXPECT_EQ(w->reportFile.fullPath, f.dir + "r.rep");

    // A document file cut short opens no window.
    w.reset();
    tavWriteFile(f.dir + "r.rep", Bytes(b.begin(), b.end() - 3));
    uint32_t status = 0;
    EXPECT_EQ(f.reopen("r.rep", &status), nullptr);
    EXPECT_EQ(status, 0x4080u);
    EXPECT_EQ(f.messages(), std::vector<std::string>{"Unable to open r.rep: Read error.\n[4080]   "});
}

// ---------------------------------------------------------------- input file

TEST(ProgramFiles, InputFileOpenedSavedAndReopened) {
    FilesFixture f;
    std::filesystem::create_directories(f.dir + "data");
    {
        std::ofstream in(f.dir + "data/in.txt", std::ios::binary);
        in << "1 2 3\r\n4 5 6\n";
    }
    qProgram& p = f.fresh();
    ASSERT_EQ(p.loadInputFile(), 1);  // an empty input editor
    ASSERT_NE(p.inputEditor, nullptr);

    f.ui.answerOpenFile(f.dir + "data/none.txt");
    EXPECT_EQ(p.openInputFile(), 0);
    ASSERT_EQ(f.ui.requests().back().text, "File " + f.dir + "data/none.txt does not exist!    ");
    EXPECT_EQ(f.ui.requests()[0].caption, "Open Input File");

    f.ui.answerOpenFile(f.dir + "data/in.txt");
    EXPECT_EQ(p.openInputFile(), 1);
    EXPECT_EQ(p.inputFile.fullPath, f.dir + "data/in.txt");
    EXPECT_EQ(p.editorPane(p.inputEditor)->lineText(0), "1 2 3");  // CR before LF dropped
    EXPECT_EQ(p.editorPane(p.inputEditor)->lineText(1), "4 5 6");

    ASSERT_EQ(p.saveProgram(), 1);
    const Bytes b = tavFileBytes<Bytes>(f.dir + "p.tav");
    EXPECT_EQ(tavU32At(b, kFlags) & 0x100u, 0x100u);
    const std::string stored = "data/in.txt";
    ASSERT_GT(b.size(), kBody + 2 + stored.size());
    EXPECT_EQ(b[kBody], stored.size());
    EXPECT_EQ(std::string(b.begin() + kBody + 2, b.begin() + kBody + 2 + long(stored.size())), stored);

    auto w = f.reopen("p.tav");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->inputEditor, nullptr);
    EXPECT_EQ(w->inputFile.fullPath, f.dir + "data/in.txt");
    EXPECT_EQ(w->editorPane(w->inputEditor)->lineText(1), "4 5 6");
    EXPECT_EQ(w->shownPart, 0);
    EXPECT_NE(w->moduleTabs->findKey(-2), -1);

    // Save Input File As: LF lines, the name changed since the last save.
    w->editorPane(w->inputEditor)->onChar('9');
    f.ui.answerSaveFile(f.dir + "out", 1);
    EXPECT_EQ(w->saveAs(SAVEAS_INPUT), 1);
    EXPECT_EQ(w->inputFile.fullPath, f.dir + "out.txt");
    EXPECT_EQ(w->inputNameChanged, 1);
    const std::string text = tavFileBytes(f.dir + "out.txt");
    EXPECT_EQ(text.rfind("91 2 3\n4 5 6\n", 0), 0u);
    EXPECT_EQ(f.statusBar->paneBuffer(4), "Input file saved");
    EXPECT_EQ(w->saveProgram(), 1);
    EXPECT_EQ(w->inputNameChanged, 0);
}

// A UTF-8 Input text holding characters 1252 lacks keeps them as such;
// saving would write U+FFFD in their place, so the save asks first: No
// leaves the file as it was, Yes writes it. A 1252 file, whose bytes go
// back unchanged, is saved without a question.
TEST(ProgramFiles, AnInputTextWithCharacters1252LacksIsSavedOnlyAfterAsking) {
    FilesFixture f;
    qProgram& p = f.fresh();
    ASSERT_EQ(p.loadInputFile(), 1);
    const std::string original = "\xD0\xB4\xD0\xB0 caf\xC3\xA9\n";
    {
        std::ofstream in(f.dir + "lacks.txt", std::ios::binary);
        in << original;
    }
    f.ui.answerOpenFile(f.dir + "lacks.txt");
    ASSERT_EQ(p.openInputFile(), 1);
    qEditor* pane = p.editorPane(p.inputEditor);
    EXPECT_EQ(pane->lineText(0), "\x81\x81 caf\xE9");
    pane->placeCaret(0, pane->lineLength(0));
    pane->onChar('!');

    f.ui.clearRequests();
    f.ui.answerButton(qIDNO);
    EXPECT_EQ(p.saveInputFile(), 0);
    EXPECT_EQ(tavFileBytes(f.dir + "lacks.txt"), original);
    ASSERT_EQ(f.ui.requests().size(), 1u);
    EXPECT_EQ(f.ui.requests()[0].text,
              "Input file lacks.txt holds characters Windows-1252 lacks.\nSaving replaces each of them by U+FFFD.\n"
              "Save anyway?   ");
    EXPECT_TRUE(p.inputEditor->isModified());

    f.ui.clearRequests();
    f.ui.answerButton(qIDYES);
    EXPECT_EQ(p.saveInputFile(), 1);
    EXPECT_EQ(tavFileBytes(f.dir + "lacks.txt"), "\xEF\xBF\xBD\xEF\xBF\xBD caf\xC3\xA9!\n");
    EXPECT_EQ(f.ui.requests().size(), 1u);

    // The undefined byte 0x81 of a 1252 file goes back as it came.
    {
        std::ofstream in(f.dir + "old.txt", std::ios::binary);
        in << "caf\xE9 \x81\n";
    }
    f.ui.answerOpenFile(f.dir + "old.txt");
    ASSERT_EQ(p.openInputFile(), 1);
    pane->placeCaret(0, 0);
    pane->onChar('x');
    f.ui.clearRequests();
    EXPECT_EQ(p.saveInputFile(), 1);
    EXPECT_TRUE(f.ui.requests().empty());
    EXPECT_EQ(tavFileBytes(f.dir + "old.txt"), "xcaf\xE9 \x81\n");
}

// An Input file written by an editor here is UTF-8: its characters come into
// the pane as the system's 1252 (one each, ~ for one 1252 lacks), and the
// file is saved in the encoding it was read in: UTF-8 stays UTF-8 (with its
// byte-order mark when it had one), 1252 stays 1252, and a file of ASCII
// alone, which is both, takes the system's 1252. What is read back from the
// saved file is what the pane held.
TEST(ProgramFiles, AnInputFileIsSavedInTheEncodingItWasReadIn) {
    struct Case {
        const char* what;
        std::string file;                // its bytes
        std::vector<std::string> lines;  // the pane's, in 1252
        std::string saved;               // after an e acute typed at the start
    };
    const std::vector<Case> cases = {
        {"UTF-8", "caf\xC3\xA9 \x01\n\xE2\x82\xAC 3\tx\n", {"caf\xE9 ~", "\x80 3 x"},
         "\xC3\xA9" "caf\xC3\xA9 ~\n\xE2\x82\xAC 3 x\n"},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" "Gr\xC3\xBC\xC3\x9F" "e\r\n", {"Gr\xFC\xDF" "e"},
         "\xEF\xBB\xBF\xC3\xA9" "Gr\xC3\xBC\xC3\x9F" "e\n"},
        {"1252", "caf\xE9\n\x80 3\n", {"caf\xE9", "\x80 3"}, "\xE9" "caf\xE9\n\x80 3\n"},
        {"ASCII", "plain\n", {"plain"}, "\xE9plain\n"},
    };
    FilesFixture f;
    qProgram& p = f.fresh();
    ASSERT_EQ(p.loadInputFile(), 1);
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "in" + std::to_string(++n) + ".txt";
        {
            std::ofstream in(f.dir + name, std::ios::binary);
            in << c.file;
        }
        f.ui.answerOpenFile(f.dir + name);
        ASSERT_EQ(p.openInputFile(), 1) << c.what;
        qEditor* pane = p.editorPane(p.inputEditor);
        for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(pane->lineText(int(i)), c.lines[i]) << c.what;
        pane->placeCaret(0, 0);
        pane->onChar(0xE9);
        ASSERT_EQ(p.saveInputFile(), 1) << c.what;
        EXPECT_EQ(tavFileBytes(f.dir + name), c.saved) << c.what;

        // Saved under another name, the encoding goes with the text.
        f.ui.answerSaveFile(f.dir + "copy" + std::to_string(n), 1);
        ASSERT_EQ(p.saveAs(SAVEAS_INPUT), 1) << c.what;
        EXPECT_EQ(tavFileBytes(f.dir + "copy" + std::to_string(n) + ".txt"), c.saved) << c.what;

        f.ui.answerOpenFile(f.dir + name);
        ASSERT_EQ(p.openInputFile(), 1) << c.what;
        EXPECT_EQ(pane->lineText(0), "\xE9" + c.lines[0]) << c.what;
    }
    // A new Input text was read from nothing: saved in 1252.
    ASSERT_EQ(p.onCommand(qCM_NEW_INPUT, 0), 1);
    tavTypeModuleText(p, p.inputEditor, {"\xE9t\xE9"});
    f.ui.answerSaveFile(f.dir + "new", 1);
    ASSERT_EQ(p.saveAs(SAVEAS_INPUT), 1);
    EXPECT_EQ(tavFileBytes(f.dir + "new.txt"), "\xE9t\xE9\n");
}

// ---------------------------------------------------------------- Save As

TEST(ProgramFiles, ProgramSaveAsMovesTheFollowers) {
    FilesFixture f;
    qProgram& p = f.open(0, 10, true, 800, 600, std::string(), 3);
    std::filesystem::create_directories(f.dir + "sub");
    f.ui.answerSaveFile(f.dir + "sub/q", 1);
    ASSERT_EQ(p.saveAs(SAVEAS_PROGRAM), 1);
    EXPECT_EQ(p.programFile.fullPath, f.dir + "sub/q.tav");
    EXPECT_EQ(p.untitledNumber, 0);
    for (qFileName* n : {&p.executableFile, &p.libraryFile, &p.frozenFile, &p.draftFile})
        EXPECT_EQ(n->pathNoExtension, f.dir + "sub/q");
    EXPECT_EQ(p.executableFile.extension, "");  // its own, empty until its Save As supplies one
    EXPECT_EQ(p.caption(), "q.tav (in " + f.dir + "sub/)");
    EXPECT_TRUE(std::filesystem::exists(f.dir + "sub/q.tav"));

    // A failed Save As keeps every name.
    OpsScope scope;
    scope.ops.fault = Fault::open;
    scope.ops.times = 1;
    f.ui.clearRequests();
    f.ui.answerSaveFile(f.dir + "r.tav", 1);
    EXPECT_EQ(p.saveAs(SAVEAS_PROGRAM), 0);
    EXPECT_EQ(f.messages(), std::vector<std::string>{"Unable to Open File   \n" + f.dir + "r.tav\nPermission denied"});
    EXPECT_EQ(p.programFile.fullPath, f.dir + "sub/q.tav");
    EXPECT_EQ(p.executableFile.pathNoExtension, f.dir + "sub/q");
    EXPECT_FALSE(std::filesystem::exists(f.dir + "r.tav"));
}

// A new Input text has no file: its first save (Ctrl+S with the Input
// shown) asks for a name, offering the program's with ".txt", whether the
// program was saved under its name before the Input text was made or
// after. Saved under that name, it is a change of the program the close
// asks about, and the program saved then finds its Input again when it is
// reopened.
TEST(ProgramFiles, ANewInputTextsFirstSaveAsksForItsName) {
    for (const bool programFirst : {true, false}) {
        SCOPED_TRACE(programFirst ? "program saved first" : "Input text made first");
        FilesFixture f;
        qProgram& p = f.open(0, 10, true, 800, 600, std::string(), 3);
        if (programFirst) {
            f.ui.answerSaveFile(f.dir + "q", 1);
            ASSERT_EQ(p.saveAs(SAVEAS_PROGRAM), 1);
        }
        ASSERT_EQ(p.onCommand(qCM_NEW_INPUT, 0), 1);
        ASSERT_NE(p.inputEditor, nullptr);
        tavTypeModuleText(p, p.inputEditor, {"1 2 3"});
        if (!programFirst) {
            f.ui.answerSaveFile(f.dir + "q", 1);
            ASSERT_EQ(p.saveAs(SAVEAS_PROGRAM), 1);
        }
        EXPECT_EQ(p.inputFile.name, "");
        ASSERT_EQ(p.onCommand(qCM_INPUT, 0), 1);
        ASSERT_EQ(p.shownPart, -2);

        // Ctrl+S with the Input shown: the Save As dialog, "q.txt" offered;
        // a name typed without extension gets ".txt".
        f.ui.clearRequests();
        f.ui.answerSaveFile(f.dir + "q", 1);
        ASSERT_EQ(p.onCommand(qCM_SAVE, 1), 1);
        const auto asked = tavAsked(f.ui);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].caption, "Save Input File As");
        EXPECT_EQ(asked[0].text, f.dir + "q.txt");
        EXPECT_EQ(p.inputFile.fullPath, f.dir + "q.txt");
        EXPECT_EQ(tavFileBytes(f.dir + "q.txt"), "1 2 3\n");
        EXPECT_FALSE(std::filesystem::exists(f.dir + "q"));
        EXPECT_EQ(p.inputNameChanged, 1);

        f.ui.clearRequests();
        f.ui.answerButton(qIDYES);
        EXPECT_EQ(p.queryClose("Close"), 1);
        EXPECT_EQ(f.messages(), std::vector<std::string>{"Input file name of " + f.dir +
                                                         "q.tav has been changed.\nSave Program before closing?   "});
        f.program.reset();

        auto w = f.reopen("q.tav");
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->inputEditor, nullptr);
        EXPECT_EQ(w->inputFile.fullPath, f.dir + "q.txt");
        EXPECT_EQ(w->editorPane(w->inputEditor)->lineText(0), "1 2 3");
        // Saved again under the name the program file holds: nothing to ask.
        ASSERT_EQ(w->saveInputFile(), 1);
        EXPECT_EQ(w->inputNameChanged, 0);
    }
}

// Save All saves every changed file of the program: a changed Input text
// (asked for its name first when it has none) along with the program, and
// nothing is left "Modified".
TEST(ProgramFiles, SaveAllSavesAChangedInputText) {
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "an Input file opened" : "a new Input text in an untitled program");
        FilesFixture f;
        qProgram& p = named ? f.fresh() : f.open(0, 10, true, 800, 600, std::string(), 3);
        if (named) {
            ASSERT_EQ(p.saveProgram(), 1);
            std::ofstream(f.dir + "in.txt") << "1 2\n";
            f.ui.answerOpenFile(f.dir + "in.txt");
            ASSERT_EQ(p.onCommand(qCM_OPEN_INPUT, 0), 1);
        } else {
            ASSERT_EQ(p.onCommand(qCM_NEW_INPUT, 0), 1);
        }
        ASSERT_NE(p.inputEditor, nullptr);
        ASSERT_EQ(p.shownPart, -2);
        qEditor* pane = p.editorPane(p.inputEditor);
        pane->placeCaret(0, 0);
        pane->onChar('9');
        ASSERT_TRUE(p.inputEditor->isModified());
        f.ui.clearRequests();
        if (!named) {
            f.ui.answerSaveFile(f.dir + "data", 1);  // the Input text's name
            f.ui.answerSaveFile(f.dir + "p", 1);     // the program's
        }
        ASSERT_EQ(p.onCommand(qCM_SAVE_ALL, 0), 1);
        std::vector<std::string> titles;
        for (const qUIRequest& r : tavAsked(f.ui)) titles.push_back(r.caption);
        const std::vector<std::string> expected =
            named ? std::vector<std::string>{} : std::vector<std::string>{"Save Input File As", "Save Program As"};
        EXPECT_EQ(titles, expected);
        const std::string input = f.dir + (named ? "in.txt" : "data.txt");
        EXPECT_EQ(p.inputFile.fullPath, input);
        EXPECT_EQ(tavFileBytes(input), named ? "91 2\n" : "9\n");
        EXPECT_FALSE(p.inputEditor->isModified());
        EXPECT_EQ(p.inputNameChanged, 0);
        EXPECT_EQ(f.statusBar->paneBuffer(4), "All saved");
        EXPECT_EQ(p.caption().find('*'), std::string::npos) << p.caption();
        // The program file names the Input file: reopened, it is there.
        f.program.reset();
        auto w = f.reopen("p.tav");
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->inputEditor, nullptr);
        EXPECT_EQ(w->inputFile.fullPath, input);
        EXPECT_EQ(w->editorPane(w->inputEditor)->lineText(0), named ? "91 2" : "9");
    }
}

TEST(ProgramFiles, ExecutableAndLibraryThroughSaveAs) {
    FilesFixture f;
    qProgram& p = f.fresh();
    tavTypeModuleText(p, p.mainEditor, {"PRINT 5"});
    ASSERT_TRUE(compileMain(p));
    p.onDocumentTabSelected(1);  // the Draft shown: flags 0
    for (int round = 0; round < 2; ++round) {
        f.ui.answerSaveFile(f.dir + "p.qex", 1);
        if (round == 1) f.ui.answerButton(qIDYES);  // replace
        ASSERT_EQ(p.saveAs(SAVEAS_EXECUTABLE), 1);
    }
    const Bytes e = tavFileBytes<Bytes>(f.dir + "p.qex");
    EXPECT_EQ(e[0], 0xAA);
    EXPECT_EQ(e[1], 0xAA);
    EXPECT_EQ(tavU32At(e, kFlags), 0u);
    EXPECT_EQ(tavU32At(e, kOffset1), 0u);
    EXPECT_TRUE(std::filesystem::exists(f.dir + "p~.qex"));  // the second creation's backup

    f.ui.answerSaveFile(f.dir + "lib", 1);
    ASSERT_EQ(p.saveAs(SAVEAS_LIBRARY), 1);
    const Bytes l = tavFileBytes<Bytes>(f.dir + "lib.qlb");
    EXPECT_EQ(l[0], 0xBB);
    EXPECT_EQ(tavU32At(l, kOffset2), 72u);
    EXPECT_EQ(p.libraryFile.fullPath, f.dir + "lib.qlb");
}

// An untitled program without an input file: at its first Save As the input
// file's name follows the program's, and no file of that name exists. The
// executable names no input file then, so that the player runs it; with an
// input file open it names that one.
TEST(ProgramFiles, AnExecutableNamesAnInputFileOnlyWhenOneIsOpen) {
    FilesFixture f;
    qProgram& p = f.open(0, 10, true, 800, 600, std::string(), 3);
    tavTypeModuleText(p, p.mainEditor, {"PRINT 5"});
    ASSERT_TRUE(compileMain(p));
    f.ui.answerSaveFile(f.dir + "p", 1);
    ASSERT_EQ(p.saveAs(SAVEAS_PROGRAM), 1);
    ASSERT_EQ(p.inputEditor, nullptr);
    auto storedInput = [&](const std::string& name) {
        const Bytes e = tavFileBytes<Bytes>(f.dir + name);
        EXPECT_GT(e.size(), kBody + 2);
        if (e.size() <= kBody + 2) return std::string("?");
        const std::size_t n = e[kBody] | std::size_t(e[kBody + 1]) << 8;
        return std::string(e.begin() + long(kBody) + 2, e.begin() + long(kBody + 2 + n));
    };
    f.ui.answerSaveFile(f.dir + "p.qex", 1);
    ASSERT_EQ(p.saveAs(SAVEAS_EXECUTABLE), 1);
    EXPECT_EQ(storedInput("p.qex"), "");

    {
        std::ofstream in(f.dir + "in.txt", std::ios::binary);
        in << "1 2\n";
    }
    f.ui.answerOpenFile(f.dir + "in.txt");
    ASSERT_EQ(p.onCommand(qCM_OPEN_INPUT, 0), 1);
    ASSERT_NE(p.inputEditor, nullptr);
    f.ui.answerSaveFile(f.dir + "q.qex", 1);
    ASSERT_EQ(p.saveAs(SAVEAS_EXECUTABLE), 1);
    EXPECT_EQ(storedInput("q.qex"), "in.txt");
}

// ---------------------------------------------------------------- modules

TEST(ProgramFiles, OpenModuleReadsItsText) {
    FilesFixture f;
    f.writeModule("m.tav", "FUNCTION g(x) = x + 1");
    qProgram& p = f.fresh();
    ASSERT_EQ(p.moduleList->insertEntry(0, "M", "m.tav"), 1);
    ASSERT_EQ(p.moduleList->insertEntry(1, "Gone", "gone.tav"), 1);
    ASSERT_EQ(p.saveProgram(), 1);
    f.program.reset();

    auto w = f.reopen("p.tav");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->moduleList->count(), 2);
    EXPECT_EQ(w->moduleList->entries[0]->editor, nullptr);
    w->moduleList->pendingAction = 3;
    w->moduleList->pendingIndex = 0;
    EXPECT_EQ(w->onModuleListAction(), 0);
    EXPECT_EQ(w->lastOpenRequest, 0);
    ASSERT_NE(w->moduleList->entries[0]->editor, nullptr);
    EXPECT_EQ(w->shownPart, 1);
    EXPECT_NE(w->editorPane(w->currentEditor)->lineText(0).find("g(x) = x + 1"), std::string::npos);
    EXPECT_FALSE(w->currentEditor->isModified());

    f.ui.clearRequests();
    f.ui.answerButton(qIDNO);  // not created: the read fails
    w->moduleList->pendingAction = 3;
    w->moduleList->pendingIndex = 1;
    EXPECT_EQ(w->onModuleListAction(), 1);
    EXPECT_EQ(f.messages(), (std::vector<std::string>{"Module " + f.dir + "gone.tav does not exist!    \nCreate new?",
                                                      "Cannot Open File " + f.dir + "gone.tav   "}));
    EXPECT_EQ(w->moduleList->entries[1]->editor, nullptr);

    // Its Save (the modules' Save All) tells the other windows.
    auto other = f.reopen("m.tav");
    ASSERT_NE(other, nullptr);
    w->editorPane(w->currentEditor)->onChar('z');
    EXPECT_EQ(w->saveAll(), 1);
    EXPECT_EQ(other->savedElsewhere, 1);
    EXPECT_EQ(f.statusBar->paneBuffer(4), "All saved");
    EXPECT_FALSE(w->currentEditor->isModified());
}

TEST(ProgramFiles, ModuleSaveAsKeepsTheModulesFile) {
    FilesFixture f;
    f.writeModule("m.tav", "FUNCTION h(x) = x");
    qProgram& p = f.withModule("m.tav");
    qModuleEntry* e = p.moduleList->entries[0];
    ASSERT_EQ(p.showModule(e, 1), 1);
    ASSERT_EQ(p.shownPart, 1);
    p.editorPane(p.currentEditor)->onChar('q');
    f.ui.answerSaveFile(f.dir + "copy", 1);
    EXPECT_EQ(p.saveAs(SAVEAS_MODULE), 1);
    EXPECT_TRUE(std::filesystem::exists(f.dir + "copy.tav"));
    ASSERT_FALSE(f.messages().empty());
    EXPECT_EQ(f.messages().back(),
              "A copy of the module has been saved under the   \nnew name:\n" + f.dir +
                  "copy.tav\nYou must change the name in the modules list if\nyou want to continue working with "
                  "the new file.   ");
    EXPECT_EQ(e->resolvedPath(), f.dir + "m.tav");  // still bound to its own file
    // The copy holds the edited text.
    qProgram& q = *f.reopen("copy.tav").release();
    std::unique_ptr<qProgram> own(&q);
    EXPECT_NE(q.editorPane(q.mainEditor)->lineText(0).find("h(x) = x"), std::string::npos);
    EXPECT_EQ(q.editorPane(q.mainEditor)->lineText(0)[0], 'q');
}

TEST(ProgramFiles, ExtraModuleTextIsStoredAndReadBack) {
    FilesFixture f;
    qProgram& p = f.fresh();
    p.extraOwned_ = std::make_unique<qModuleEntry>("Extra", nullptr, nullptr, 1700, &p);
    p.extraOwned_->tabIndex = -1;
    p.extraOwned_->editor = p.makeModuleEditor();
    p.extraModule = p.extraOwned_.get();
    p.extraEditor = p.extraModule->editor.get();
    p.extraOpen = 1;
    tavTypeModuleText(p, p.extraEditor, {"z = 2"});
    ASSERT_EQ(p.saveProgram(), 1);
    EXPECT_FALSE(p.extraEditor->isModified());
    const Bytes b = tavFileBytes<Bytes>(f.dir + "p.tav");
    EXPECT_EQ(tavU32At(b, kFlags) & 0x80u, 0x80u);
    const uint32_t o4 = tavU32At(b, kOffset4);
    ASSERT_GT(o4, tavU32At(b, kOffset2));
    EXPECT_EQ(b[o4], 0x0B);

    auto w = f.reopen("p.tav");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->extraEditor, nullptr);
    EXPECT_EQ(w->extraOpen, 1);
    EXPECT_EQ(w->editorPane(w->extraEditor)->lineText(0), "z = 2");
    EXPECT_NE(w->moduleTabs->findKey(-1), -1);
}

// Opening: both documents scroll to their stored origins; their objects
// bind to the program's variables when the code read belongs to the text,
// and not otherwise.
TEST(ProgramFiles, OpeningScrollsTheDocumentsAndBindsCurrentCode) {
    for (bool compiled : {true, false}) {
        SCOPED_TRACE(compiled ? "compiled" : "not compiled");
        FilesFixture f;
        qProgram& p = f.fresh();
        tavTypeModuleText(p, p.mainEditor, {"x = 3", "PRINT x"});
        if (compiled) ASSERT_TRUE(compileMain(p));
        ASSERT_EQ(p.saveProgram(), 1);
        f.program.reset();
        auto w = f.reopen("p.tav");
        ASSERT_NE(w, nullptr);
        for (qDocumentPane* d : {w->report, w->draft}) {
            const std::string& calls = standIn(d)->calls;
            EXPECT_NE(calls.find("origin;"), std::string::npos) << calls;
            EXPECT_EQ(calls.find("bind;") != std::string::npos, compiled) << calls;
        }
    }
}

TEST(ProgramFiles, RecentFilesFollowOpeningSavingAndClosing) {
    qLastFiles recent;
    qHeadlessMenu fileMenu;
    FilesFixture f;
    qProgram& p = f.fresh();
    ASSERT_EQ(p.saveProgram(), 1);
    f.program.reset();
    qProgramBars bars = f.barsOf();
    bars.recentFiles = &recent;
    bars.fileMenu = &fileMenu;
    // A file is listed when it is asked for, before it is read: one that
    // does not open (missing, empty, damaged) is listed all the same.
    tavWriteFile(f.dir + "empty.tav", Bytes{});
    const Bytes whole = tavFileBytes<Bytes>(f.dir + "p.tav");
    ASSERT_GT(whole.size(), 40u);
    tavWriteFile(f.dir + "damaged.tav", Bytes(whole.begin(), whole.begin() + 40));
    int listed = 0;
    for (const char* bad : {"missing.tav", "empty.tav", "damaged.tav"}) {
        EXPECT_EQ(qProgram::openFile(f.frame.get(), bars, f.dir + bad, true), nullptr) << bad;
        EXPECT_EQ(recent.count, ++listed) << bad;
        EXPECT_EQ(recent.at(0), f.dir + bad);
    }
    EXPECT_TRUE(fileMenu.hasItem(8154));
    EXPECT_TRUE(fileMenu.hasItem(8156));
    auto w = qProgram::openFile(f.frame.get(), bars, f.dir + "p.tav");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(recent.count, 4);
    EXPECT_EQ(recent.at(0), f.dir + "p.tav");
    EXPECT_EQ(recent.at(1), f.dir + "damaged.tav");
    f.ui.answerSaveFile(f.dir + "r.tav", 1);
    ASSERT_EQ(w->saveAs(SAVEAS_PROGRAM), 1);
    EXPECT_EQ(recent.at(0), f.dir + "r.tav");
    f.ui.answerSaveFile(f.dir + "x.qex", 1);
    f.ui.answerButton(qIDCANCEL);  // no code to write: Retry would fail again
    EXPECT_EQ(w->saveAs(SAVEAS_EXECUTABLE), 0);  // and no recent file either way
    EXPECT_EQ(recent.at(0), f.dir + "r.tav");
    EXPECT_EQ(recent.at(1), f.dir + "p.tav");
    w.reset();  // closing puts the program first again
    EXPECT_EQ(recent.at(0), f.dir + "r.tav");
    ASSERT_FALSE(fileMenu.items().empty());
    EXPECT_TRUE(fileMenu.hasItem(8154));
}

TEST(ProgramFiles, AModuleSavedElsewhereIsReloadedOnRequest) {
    FilesFixture f;
    f.writeModule("m.tav", "FUNCTION k(x) = 1");
    qProgram& p = f.withModule("m.tav");
    qModuleEntry* e = p.moduleList->entries[0];
    ASSERT_EQ(p.showModule(e, 1), 1);
    ASSERT_EQ(p.saveProgram(), 1);

    // The module's own program window saves a new text.
    auto other = f.reopen("m.tav");
    ASSERT_NE(other, nullptr);
    tavTypeModuleText(*other, other->mainEditor, {"FUNCTION k(x) = 2"});
    f.ui.clearRequests();
    f.ui.answerButton(qIDNO);
    ASSERT_EQ(other->saveProgram(), 1);
    const std::string question = "The file  " + f.dir +
                                 "m.tav\nthat has been saved is also open as a module\nin the program  " + f.dir +
                                 "p.tav\n\nDo you want to reload an updated version of\nthe module in this program "
                                 "from the disk?   ";
    EXPECT_EQ(f.messages(), std::vector<std::string>{question});
    EXPECT_NE(p.editorPane(e->editor.get())->lineText(0).find("= 1"), std::string::npos);  // No: kept

    // Yes, with the text changed here: the second question decides.
    p.editorPane(e->editor.get())->onChar('w');
    f.ui.clearRequests();
    f.ui.answerButton(qIDYES);
    f.ui.answerButton(qIDNO);
    ASSERT_EQ(other->saveProgram(), 1);
    ASSERT_EQ(f.messages().size(), 2u);
    EXPECT_EQ(f.messages()[1].rfind("Reloading the module  " + f.dir + "m.tav\nin program  ", 0), 0u);
    EXPECT_EQ(p.editorPane(e->editor.get())->lineText(0)[0], 'w');

    f.ui.clearRequests();
    f.ui.answerButton(qIDYES);
    f.ui.answerButton(qIDYES);
    ASSERT_EQ(other->saveProgram(), 1);
    ASSERT_NE(e->editor, nullptr);
    EXPECT_NE(p.editorPane(e->editor.get())->lineText(0).find("= 2"), std::string::npos);
    EXPECT_EQ(p.shownPart, e->tabIndex);
    EXPECT_EQ(p.moduleList->relinkNeeded, 1);

    // While the program runs the path waits in the queue.
    p.mainCopy.running = p.running = 1;
    f.ui.clearRequests();
    ASSERT_EQ(other->saveProgram(), 1);
    EXPECT_TRUE(f.messages().empty());
    EXPECT_EQ(p.queuedSaves, std::vector<std::string>{f.dir + "m.tav"});
    p.mainCopy.running = p.running = 0;
    // When it stops, the question comes.
    f.ui.answerButton(qIDNO);
    p.serveQueuedSaves();
    EXPECT_EQ(f.messages(), std::vector<std::string>{question});
    EXPECT_TRUE(p.queuedSaves.empty());
}

// Every entry of the module tree below list with its file's path.
void eachEntry(qModuleList* list, const std::function<void(qModuleEntry*, const std::string&)>& visit, int depth = 0) {
    if (!list || depth > 32) return;
    for (int j = 0; j < list->count(); ++j) {
        visit(list->entries[j], list->entryPath(j));
        eachEntry(list->entries[j]->subModules.get(), visit, depth + 1);
    }
}

// The diamond: main uses geom and util, geom uses util. Whatever file is
// saved from another window and reloaded here, each file stays one module
// of the program: every entry naming it in one chain, one editor, one tab,
// one compiled copy; an edit made here reaches every caller, and Make ends.
TEST(ProgramFiles, ADiamondOfModulesKeepsOneCopyOfEachFileThroughReloads) {
    FilesFixture f;
    f.writeModule("util.tav", "FUNCTION twice(x) = 2 * x");
    {
        qProgram& g = f.fresh("geom.tav");
        tavTypeModuleText(g, g.mainEditor, {"FUNCTION area(a, b) = util.twice(a * b)"});
        ASSERT_EQ(g.moduleList->insertEntry(0, "util", "util.tav"), 1);
        ASSERT_EQ(g.moduleList->resolveInstances(g.moduleList), 1);
        ASSERT_EQ(g.saveProgram(), 1);
        f.program.reset();
    }
    qProgram& p = f.fresh();
    ASSERT_EQ(p.moduleList->insertEntry(0, "geom", "geom.tav"), 1);
    ASSERT_EQ(p.moduleList->insertEntry(1, "util", "util.tav"), 1);
    ASSERT_EQ(p.moduleList->resolveInstances(p.moduleList), 1);
    tavTypeModuleText(p, p.mainEditor, {"PRINTLN geom.area(2, 3)", "PRINTLN util.twice(5)"});
    ASSERT_EQ(p.showModule(p.moduleList->entries[0], 1), 1);
    ASSERT_EQ(p.showModule(p.moduleList->entries[1], 1), 1);
    ASSERT_EQ(p.saveProgram(), 1);

    const std::string geomPath = f.dir + "geom.tav", utilPath = f.dir + "util.tav";
    // The first instance of the file's chain; fails when two entries of
    // the file stand in different chains.
    auto oneModule = [&](const std::string& path) -> qModuleEntry* {
        std::set<qModuleEntry*> firsts;
        int editors = 0, entries = 0;
        eachEntry(p.moduleList, [&](qModuleEntry* e, const std::string& at) {
            if (at != path) return;
            ++entries;
            firsts.insert(e->firstInstance());
            if (e->editor) ++editors;
        });
        EXPECT_EQ(entries, path == utilPath ? 2 : 1) << path;
        EXPECT_EQ(firsts.size(), 1u) << path << ": copies of one file";
        EXPECT_LE(editors, 1) << path;
        int tabs = 0;
        for (int k = 1; k < p.tabCount && k < int(p.moduleTable.size()); ++k)
            if (p.moduleTable[std::size_t(k)] && p.moduleTable[std::size_t(k)]->resolvedPath() == path) ++tabs;
        EXPECT_EQ(tabs, 1) << path;
        return firsts.size() == 1 ? *firsts.begin() : nullptr;
    };
    auto runOutput = [&]() -> std::string {
        const std::size_t before = standIn(p.draft)->draftOutput.text().size();
        p.runProgram();
        for (int i = 0; i < 2000 && (p.running || p.requestPending); ++i) p.runSlice();
        EXPECT_EQ(p.running + p.requestPending, 0);
        return standIn(p.draft)->draftOutput.text().substr(before);
    };

    struct Round {
        const char* file;
        std::string saved;  // the text saved from the file's own window
        int k;              // util's factor as edited here afterwards
    };
    const Round rounds[] = {
        {"geom.tav", "FUNCTION area(a, b) = util.twice(b * a)", 3},
        {"util.tav", "FUNCTION twice(x) = 4 * x", 5},
        {"geom.tav", "FUNCTION area(a, b) = util.twice(a * b) + 0", 6},
    };
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.file);
        {
            auto other = f.reopen(r.file);
            ASSERT_NE(other, nullptr);
            tavTypeModuleText(*other, other->mainEditor, {r.saved});
            f.ui.clearRequests();
            // Reload it in the program; util edited here is given up.
            const bool utilEdited = std::string(r.file) == "util.tav";
            f.ui.answerButton(qIDYES);
            if (utilEdited) f.ui.answerButton(qIDYES);
            ASSERT_EQ(other->saveProgram(), 1);
            EXPECT_EQ(f.messages().size(), utilEdited ? 2u : 1u);
        }
        oneModule(geomPath);
        qModuleEntry* util = oneModule(utilPath);
        ASSERT_NE(util, nullptr);
        ASSERT_EQ(p.showModule(util, 1), 1);
        ASSERT_NE(util->editor, nullptr);
        tavTypeModuleText(p, util->editor.get(), {"FUNCTION twice(x) = " + std::to_string(r.k) + " * x"});
        f.ui.clearRequests();
        ASSERT_EQ(p.makeProgram(0), 1) << ::testing::PrintToString(f.messages());
        // One compiled copy each, and every caller runs the edited code.
        EXPECT_NE(util->proc, nullptr);
        oneModule(geomPath);
        oneModule(utilPath);
        EXPECT_EQ(runOutput(), std::to_string(6 * r.k) + " \n" + std::to_string(5 * r.k) + " \n");
    }
}

TEST(ProgramFiles, ProgramSaveAsTakesItsModulesAlong) {
    FilesFixture f;
    std::filesystem::create_directories(f.dir + "sub");
    f.writeModule("m.tav", "FUNCTION k(x) = 1");
    f.writeModule("sub/m.tav", "FUNCTION k(x) = 2");
    qProgram& p = f.withModule("m.tav");
    ASSERT_EQ(p.saveProgram(), 1);
    EXPECT_EQ(p.moduleList->entryPath(0), f.dir + "m.tav");

    // Saved by another window meanwhile: a new path needs no question.
    p.savedElsewhere = 1;
    f.ui.clearRequests();
    f.ui.answerSaveFile(f.dir + "sub/p.tav", 1);
    ASSERT_EQ(p.saveAs(SAVEAS_PROGRAM), 1);
    EXPECT_TRUE(f.messages().empty());
    EXPECT_EQ(p.savedElsewhere, 0);
    // The module list keeps its own folder: its modules are now those
    // beside the program's new file.
    EXPECT_EQ(p.moduleList->folder.folder(), f.dir + "sub/");
    EXPECT_EQ(p.moduleList->entryPath(0), f.dir + "sub/m.tav");
    ASSERT_EQ(p.showModule(p.moduleList->entries[0], 1), 1);
    EXPECT_NE(p.editorPane(p.currentEditor)->lineText(0).find("= 2"), std::string::npos);

    // A failed Save As puts the folder and the flag back.
    p.onModuleTabSelected(0);
    p.savedElsewhere = 1;
    OpsScope scope;
    scope.ops.fault = Fault::open;
    scope.ops.times = 1;
    f.ui.clearRequests();
    f.ui.answerSaveFile(f.dir + "p2.tav", 1);
    EXPECT_EQ(p.saveAs(SAVEAS_PROGRAM), 0);
    EXPECT_EQ(p.savedElsewhere, 1);
    EXPECT_EQ(p.moduleList->folder.folder(), f.dir + "sub/");
    EXPECT_EQ(p.moduleList->modified, 0);
    EXPECT_EQ(p.programFile.fullPath, f.dir + "sub/p.tav");
}

// Real failures, not injected ones: a file whose folder is a plain file
// cannot be created (the system says "Not a directory"). Every save names
// the file and that reason, and nothing is written.
TEST(ProgramFiles, SavesIntoAFolderThatIsAFileNameTheFileAndTheSystemsReason) {
    FilesFixture f;
    qProgram& p = f.fresh();
    ASSERT_EQ(p.loadInputFile(), 1);
    tavWriteFile(f.dir + "plain", Bytes{'x'});
    const std::string in = f.dir + "plain/";
    struct Case {
        std::function<int()> save;
        std::string caption, text;
    };
    const std::vector<Case> cases = {
        {[&] {
             p.reportFile.setPath(in + "r.rep");
             return p.saveReport();
         },
         "Report", "Unable to open r.rep   \n" + in + "r.rep\nNot a directory"},
        {[&] {
             p.draftFile.setPath(in + "d.drf");
             return p.saveDraft();
         },
         "Draft", "Unable to open d.drf   \n" + in + "d.drf\nNot a directory"},
        {[&] {
             p.inputFile.setPath(in + "in.txt");
             return p.saveInputFile();
         },
         "Input File", "Unable to open in.txt   \n" + in + "in.txt\nNot a directory"},
        {[&] {
             f.ui.answerSaveFile(in + "q.tav", 1);
             return p.saveAs(SAVEAS_PROGRAM);
         },
         "Program", "Unable to Open File   \n" + in + "q.tav\nNot a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        f.ui.clearRequests();
        EXPECT_EQ(c.save(), 0);
        std::vector<qUIRequest> boxes;
        for (const qUIRequest& r : f.ui.requests())
            if (r.kind == qUIRequestKind::Message) boxes.push_back(r);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(boxes[0].text, c.text);
    }
    EXPECT_EQ(tavFileBytes<Bytes>(f.dir + "plain"), Bytes{'x'});
}

TEST(ProgramFiles, DocumentAndInputSaveFailuresNameTheirFile) {
    FilesFixture f;
    qProgram& p = f.fresh();
    ASSERT_EQ(p.loadInputFile(), 1);
    p.reportFile.setPath(f.dir + "r.rep");
    p.draftFile.setPath(f.dir + "d.drf");
    p.inputFile.setPath(f.dir + "in.txt");
    struct Case {
        std::function<int()> save;
        std::string caption, name;
        std::function<bool()> modified;
    };
    const std::vector<Case> cases = {
        {[&] { return p.saveReport(); }, "Report", "r.rep", [&] { return p.report->isModified(); }},
        {[&] { return p.saveDraft(); }, "Draft", "d.drf", [&] { return p.draft->isModified(); }},
        {[&] { return p.saveInputFile(); }, "Input File", "in.txt", [&] { return p.inputEditor->isModified(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        standIn(p.report)->modified = standIn(p.draft)->modified = true;
        p.editorPane(p.inputEditor)->onChar('5');
        ASSERT_EQ(c.save(), 1);
        const Bytes saved = tavFileBytes<Bytes>(f.dir + c.name);
        standIn(p.report)->modified = standIn(p.draft)->modified = true;
        p.editorPane(p.inputEditor)->onChar('6');
        for (Fault fault : {Fault::open, Fault::bodyWrite}) {
            OpsScope scope;
            scope.ops.fault = fault;
            scope.ops.times = 1;
            f.ui.clearRequests();
            if (fault == Fault::bodyWrite) f.ui.answerButton(qIDCANCEL);
            EXPECT_EQ(c.save(), 0);
            ASSERT_EQ(f.ui.requests().size(), 1u);
            const qUIRequest& r = f.ui.requests()[0];
            EXPECT_EQ(r.caption, c.caption);
            EXPECT_EQ(r.text, fault == Fault::open
                                  ? "Unable to open " + c.name + "   \n" + f.dir + c.name + "\nPermission denied"
                                  : "Unable to Save   \n" + f.dir + c.name + "\nNo space left on device");
            EXPECT_EQ(r.style & qMB_ICONMASK, static_cast<uint32_t>(qMB_ICONSTOP));
            EXPECT_EQ(tavFileBytes<Bytes>(f.dir + c.name), saved);
            EXPECT_TRUE(c.modified());
        }
    }
    // While a program runs nothing is written and nothing is said.
    p.mainCopy.running = p.running = 1;
    f.ui.clearRequests();
    EXPECT_EQ(p.saveReport(), 0);
    EXPECT_EQ(p.saveInputFile(), 0);
    EXPECT_TRUE(f.ui.requests().empty());
    p.mainCopy.running = p.running = 0;
}
