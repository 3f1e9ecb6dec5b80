// Closing a program window and keeping several windows consistent, on real
// windows offscreen with the headless UI service answering: the questions
// before a close (one program question named after the first changed part,
// a Cancel that ends them all, Save As for an unnamed input file), the
// refusal while a program function runs nested, opening a module whose file
// is missing, the recompile question of the inspector, the refusals of
// requireStopped, and the notices of files saved in another window (silent
// reload, the question for an open tab, the queue of a running program, the
// program's own file).
#include <filesystem>

#include <QTimer>

#include "../common/tavtest.h"
#include "program/qsaveas.h"
#include "runfixture.h"
#include "tests/common/uirequests.h"

namespace {

struct CloseFixture : RunFixture {
    std::string dir = tavTestTmp() + "/";

    CloseFixture() {
        tavFreshFolder(dir);
    }

    // A named, saved program window of one text (the frame's second window).
    std::unique_ptr<qProgram> saved(const std::string& name, const std::string& text) {
        qProgFileHeader header;
        header.setDefaults(0);
        auto w = std::make_unique<qProgram>(frame.get(), barsOf(), &header, 0, dir + name);
        w->show();
        w->setClientSize(700, 500);
        w->onClientSize(700, 500);
        setPaneText(*w->editorPane(w->mainEditor), text);
        EXPECT_EQ(w->saveProgram(), 1);
        return w;
    }

    std::vector<qUIRequest> asked() const { return tavAsked(ui); }

    // A module entry of the fixture's program bound to a file of the folder.
    qModuleEntry* addModule(const std::string& name, bool exists = true) {
        EXPECT_EQ(p->moduleList->insertEntry(p->moduleList->count(), name.c_str(), (dir + name + ".tav").c_str()),
                  1);
        EXPECT_EQ(p->moduleList->resolveInstances(p->moduleList), exists ? 1 : 0);
        return p->moduleList->entries.back();
    }
};

// The stand-in behind a window's Report or Draft (the window's own tests
// make no document editor).
template <class D>
qDocStandIn* asStandIn(D* document) {
    return static_cast<qDocStandIn*>(document);
}

const std::string kSaveProgram = " has been changed.\nSave Program before closing?   ";

// ---------------------------------------------------------------- close questions

// Whatever else changed, one question names the first part in its order.
TEST(ProgramClose, OneProgramQuestionNamedAfterTheFirstChangedPart) {
    struct Case {
        bool source, report, list, extra;
        std::string prefix;
    };
    const std::vector<Case> cases{
        {true, true, true, true, "Source of "},
        {false, true, true, false, "Report of "},
        {false, false, true, true, "Module list of "},
        {false, false, false, true, "Extra module of "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        CloseFixture f;
        if (c.source) typeInto(*f.p, f.p->mainEditor);
        asStandIn(f.p->report)->modified = c.report;
        f.p->moduleList->modified = c.list ? 1 : 0;
        if (c.extra) {
            f.ui.clearRequests();
            ASSERT_EQ(f.p->onCommand(8119, 0), 1);  // Open Extra Module
            typeInto(*f.p, f.p->extraEditor);
        }
        f.ui.clearRequests();
        f.ui.answerButton(qIDNO);
        EXPECT_EQ(f.p->queryClose("Close"), 1);
        const auto asked = f.asked();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, c.prefix + "Program<1>" + kSaveProgram);
        EXPECT_EQ(asked[0].caption, "Close");
        EXPECT_EQ(asked[0].style & qMB_BUTTONMASK, static_cast<uint32_t>(qMB_YESNOCANCEL));
    }
    // Nothing changed: nothing asked, the window may go.
    CloseFixture f;
    f.ui.clearRequests();
    EXPECT_EQ(f.p->queryClose("Exit"), 1);
    EXPECT_TRUE(f.asked().empty());
}

// A Cancel at any question ends the close: nothing after it is asked.
TEST(ProgramClose, CancelStopsEveryLaterQuestion) {
    CloseFixture f;
    qModuleEntry* m = nullptr;
    {
        auto w = f.saved("m.tav", "FUNCTION g(x) = x");
    }
    m = f.addModule("m");
    ASSERT_EQ(f.p->showModule(m, 1), 1);
    typeInto(*f.p, m->editor.get());
    typeInto(*f.p, f.p->mainEditor);
    asStandIn(f.p->draft)->modified = true;
    const std::string draftQuestion =
        "Draft of Program<1> has been edited.\nSave Draft before closing?   ";
    const std::string moduleQuestion = "Module " + f.dir + "m.tav has been changed.\nSave before closing?   ";

    for (int cancelAt = 0; cancelAt < 3; ++cancelAt) {
        SCOPED_TRACE(cancelAt);
        f.ui.clearRequests();
        for (int i = 0; i < cancelAt; ++i) f.ui.answerButton(qIDNO);
        f.ui.answerButton(qIDCANCEL);
        EXPECT_EQ(f.p->queryClose("Close All"), 0);
        const auto asked = f.asked();
        ASSERT_EQ(asked.size(), std::size_t(cancelAt + 1));
        const std::vector<std::string> order{draftQuestion, moduleQuestion, "Source of Program<1>" + kSaveProgram};
        for (int i = 0; i <= cancelAt; ++i) EXPECT_EQ(asked[std::size_t(i)].text, order[std::size_t(i)]);
        EXPECT_EQ(asked[0].caption, "Close All");
        EXPECT_TRUE(m->editor->isModified());  // nothing saved
    }
}

// A changed input file without a name: Yes opens Save As for it.
TEST(ProgramClose, UnnamedInputFileIsSavedThroughSaveAs) {
    CloseFixture f;
    ASSERT_EQ(f.p->onCommand(8121, 0), 1);  // New Input File
    ASSERT_NE(f.p->inputEditor, nullptr);
    EXPECT_EQ(f.p->shownPart, -2);
    typeInto(*f.p, f.p->inputEditor);
    f.ui.clearRequests();
    f.ui.answerButton(qIDYES);
    f.ui.answerSaveFile("", 1);  // the Save As dialog is cancelled: the window stays
    EXPECT_EQ(f.p->queryClose("Close"), 0);
    auto asked = f.asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, "Input file has been changed.\nSave before closing?   ");
    EXPECT_EQ(asked[1].kind, qUIRequestKind::SaveFile);

    f.ui.clearRequests();
    f.ui.answerButton(qIDYES);
    f.ui.answerSaveFile(f.dir + "in.txt", 1);
    f.ui.answerButton(qIDNO);  // the program question that follows (the name changed)
    EXPECT_EQ(f.p->queryClose("Close"), 1);
    EXPECT_TRUE(std::filesystem::exists(f.dir + "in.txt"));
    asked = f.asked();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].text, "Input file name of Program<1>" + kSaveProgram);
}

// The window cannot go while a program function runs nested inside a
// numerical routine: the interrupt question, under "Close".
TEST(ProgramClose, NestedRunRefusesTheClose) {
    CloseFixture f;
    // Block marks of the program editor around the loop.
    f.setMain("FUNCTION slow(x)\n\x10\x14" "FOR k = 1 TO 3000000 DO y = k\n\x10\x15" "RETURN x * x - 2\nz = 1\n"
              "PRINTLN ROOT(slow($), 1)");
    // The close is tried once the function runs nested (the timer polls:
    // a loaded machine may take long to get there).
    bool tried = false, refused = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (tried || !f.p->currentExecutor->inNestedRun()) return;
        tried = true;
        f.ui.answerButton(qIDYES);
        refused = !f.p->onClose();
    });
    timer.start(10);
    f.p->runProgram();
    tavWaitFor([&] { return !f.p->running && !f.p->requestPending && !f.p->paused; });
    timer.stop();
    ASSERT_TRUE(tried);
    EXPECT_TRUE(refused);
    bool found = false;
    for (const qUIRequest& r : f.asked())
        if (r.text == "Cannot close - running process. Interrupt Process?" && r.caption == "Close") found = true;
    EXPECT_TRUE(found);
    EXPECT_EQ(f.p->running + f.p->paused, 0);  // Yes interrupted the run
    EXPECT_TRUE(f.p->isVisible());
}

// ---------------------------------------------------------------- guards

TEST(ProgramClose, RequireStoppedNamesWhatRuns) {
    CloseFixture f;
    EXPECT_EQ(f.p->requireStopped("save"), 1);
    EXPECT_TRUE(f.asked().empty());
    f.p->paused = 1;
    EXPECT_EQ(f.p->requireStopped("Make"), 0);
    EXPECT_EQ(f.lastBox(), "You must stop the Program before you Make");
    EXPECT_EQ(f.p->isShownPartIdle(), 0);
    f.p->paused = 0;
    f.p->extraCopy.running = 1;  // the Extra module runs, the main program does not
    EXPECT_EQ(f.p->isShownPartIdle(), 1);
    EXPECT_EQ(f.p->requireStopped("save module"), 0);
    EXPECT_EQ(f.lastBox(), "You must stop the Extra module before you save module");
    f.p->extraCopy.running = 0;
    f.p->requestPending = 1;
    EXPECT_EQ(f.p->requireStopped("Compile"), 0);
    EXPECT_EQ(f.lastBox(), "You must stop the Program before you Compile");
    f.p->requestPending = 0;
}

// ---------------------------------------------------------------- module opening

TEST(ProgramClose, OpeningAMissingModuleOffersToCreateIt) {
    CloseFixture f;
    qModuleEntry* m = f.addModule("new", false);
    const std::string path = f.dir + "new.tav";
    f.ui.clearRequests();
    f.ui.answerButton(qIDNO);
    f.p->moduleList->pendingAction = 3;
    f.p->moduleList->pendingIndex = 0;
    EXPECT_EQ(f.p->onModuleListAction(), 1);
    auto asked = f.asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, "Module " + path + " does not exist!    \nCreate new?");
    EXPECT_EQ(asked[1].text, "Cannot Open File " + path + "   ");
    EXPECT_EQ(m->editor, nullptr);
    EXPECT_EQ(f.p->tabCount, 1);
    EXPECT_FALSE(std::filesystem::exists(path));

    f.ui.clearRequests();
    f.ui.answerButton(qIDYES);
    EXPECT_EQ(f.p->onModuleListAction(), 0);
    EXPECT_TRUE(std::filesystem::exists(path));
    ASSERT_NE(m->editor, nullptr);
    EXPECT_EQ(f.p->tabCount, 2);
    EXPECT_EQ(f.p->shownPart, 1);
    EXPECT_EQ(f.p->currentEditor, m->editor.get());
    EXPECT_EQ(f.asked().size(), 1u);
}

// ---------------------------------------------------------------- inspector

TEST(ProgramClose, RecompileQuestionOnceUntilANewInspector) {
    CloseFixture f;
    f.setMain("x = 1\nPRINTLN x + 1");
    ASSERT_EQ(f.p->compileModule(), 0);
    EXPECT_EQ(f.p->confirmRecompile(), 0);  // up to date: nothing asked
    EXPECT_TRUE(f.asked().empty());
    f.mainPane()->placeCaret(1, 13);
    f.mainPane()->onChar('0');  // PRINTLN x + 10
    const std::string question =
        "Module has been modified and needs recompilation.\nNote that this will clear all current data.\n\n"
        "Do you want to recompile?";
    f.ui.answerButton(qIDNO);
    EXPECT_EQ(f.p->confirmRecompile(), 0);
    ASSERT_EQ(f.asked().size(), 1u);
    EXPECT_EQ(f.asked()[0].text, question);
    EXPECT_EQ(f.asked()[0].caption, "Inspector");
    EXPECT_EQ(f.p->confirmRecompile(), 0);  // declined: not asked again
    EXPECT_EQ(f.asked().size(), 1u);
    f.p->openInspector(nullptr, nullptr);  // a new inspector asks again
    ASSERT_NE(f.p->inspector, nullptr);
    f.ui.clearRequests();
    f.ui.answerButton(qIDYES);
    EXPECT_EQ(f.p->confirmRecompile(), 1);
    EXPECT_EQ(f.asked().size(), 1u);
    EXPECT_FALSE(f.p->mainEditor->changedSinceCompiled());
}

// ---------------------------------------------------------------- files saved elsewhere

// A module used without an open text is read again at once; its program is
// marked for a new link.
TEST(ProgramNotify, UnopenedModuleIsReloadedSilently) {
    CloseFixture f;
    auto other = f.saved("m.tav", "FUNCTION g(x) = x + 1");
    qModuleEntry* m = f.addModule("m");
    ASSERT_EQ(f.p->showModule(m, 1), 1);
    ASSERT_EQ(f.p->compileModule(), 0);
    f.p->moduleList->pendingAction = 4;  // Close Module: the code stays
    f.p->moduleList->pendingIndex = 0;
    ASSERT_EQ(f.p->onModuleListAction(), 0);
    ASSERT_EQ(m->editor, nullptr);
    ASSERT_NE(m->proc, nullptr);
    f.p->moduleList->relinkNeeded = 0;
    f.ui.clearRequests();
    setPaneText(*other->editorPane(other->mainEditor), "FUNCTION g(x) = x + 2");
    ASSERT_EQ(other->saveProgram(), 1);
    EXPECT_TRUE(f.asked().empty());
    EXPECT_EQ(f.p->moduleList->relinkNeeded, 1);
}

// While a program is paused, saved paths wait; at the stop each is asked
// about in save order, twice for a path saved twice.
TEST(ProgramNotify, SavesWhileRunningAreAskedAtTheStopInOrder) {
    CloseFixture f;
    auto mw = f.saved("m.tav", "FUNCTION g(x) = x");
    auto nw = f.saved("n.tav", "FUNCTION h(x) = x");
    qModuleEntry* m = f.addModule("m");
    qModuleEntry* n = f.addModule("n");
    ASSERT_EQ(f.p->showModule(m, 1), 1);
    ASSERT_EQ(f.p->showModule(n, 1), 1);
    f.p->onModuleTabSelected(0);
    f.setMain("a = 1\nb = 2\nPRINTLN a + b");
    f.p->stepMode = 0;
    f.p->stepProgram();
    ASSERT_TRUE(f.slicesUntil([&] { return !f.p->requestPending && !f.p->running; }));
    ASSERT_EQ(f.p->paused, 1);

    f.ui.clearRequests();
    ASSERT_EQ(mw->saveProgram(), 1);
    ASSERT_EQ(nw->saveProgram(), 1);
    ASSERT_EQ(mw->saveProgram(), 1);
    EXPECT_TRUE(f.asked().empty());
    EXPECT_EQ(f.p->queuedSaves, (std::vector<std::string>{f.dir + "m.tav", f.dir + "n.tav", f.dir + "m.tav"}));

    for (int i = 0; i < 3; ++i) f.ui.answerButton(qIDNO);
    f.p->stopProgram(0);
    const auto asked = f.asked();
    ASSERT_EQ(asked.size(), 3u);
    const std::vector<std::string> files{"m.tav", "n.tav", "m.tav"};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(asked[i].text.rfind("The file  " + f.dir + files[i] + "\nthat has been saved", 0), 0u) << i;
    EXPECT_TRUE(f.p->queuedSaves.empty());
}

// A window's own file saved by another window: nothing is asked then and
// the window keeps its text; its next save asks first.
TEST(ProgramNotify, OwnFileSavedElsewhereAsksAtTheNextSave) {
    CloseFixture f;
    auto a = f.saved("p.tav", "x = 1");
    f.ui.clearRequests();
    auto b = f.saved("p.tav", "x = 2");  // the same file in a second window
    EXPECT_TRUE(f.asked().empty());
    EXPECT_EQ(a->editorPane(a->mainEditor)->lineText(0), "x = 1");
    EXPECT_EQ(a->savedElsewhere, 1);
    EXPECT_EQ(b->savedElsewhere, 0);
    f.ui.clearRequests();
    f.ui.answerButton(qIDNO);
    typeInto(*a, a->mainEditor);
    EXPECT_EQ(a->saveProgram(), 0);
    ASSERT_EQ(f.asked().size(), 1u);
    EXPECT_EQ(f.asked()[0].text,
              f.dir + "p.tav has been saved by another program.\nDo you want to overwrite the disk file?   ");
    f.ui.answerButton(qIDYES);
    EXPECT_EQ(a->saveProgram(), 1);
    EXPECT_EQ(a->savedElsewhere, 0);
    EXPECT_EQ(b->savedElsewhere, 1);
}

}  // namespace
