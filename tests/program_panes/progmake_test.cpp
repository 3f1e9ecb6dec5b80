// Compiling the shown module and making the program in a real program
// window: errors, warnings and notices with their boxes and stamps, the
// ignore option, running out of memory, the make's link decisions, the
// Extra module's make, and Create Executable.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/qmemory.h"
#include "runfixture.h"

namespace {

// Answers boxes as the headless interface does, letting the test look at
// the window first, while the box would be up.
struct WatchingUI : qHeadlessUI {
    std::function<void(const std::string&)> onBox;
    WatchingUI() : qHeadlessUI(nullptr) {}
    int32_t messageBox(const std::string& text, const std::string& caption, uint32_t style,
                       qWindow* owner) override {
        if (onBox) onBox(text);
        return qHeadlessUI::messageBox(text, caption, style, owner);
    }
};

TEST(ProgramCompile, ErrorsSelectTheirLineAndKeepNoCode) {
    RunFixture f;
    f.setMain("x = 1\ny = 2 +\nz = 3");
    EXPECT_EQ(f.p->compileModule(), -1);
    EXPECT_EQ(f.lastBox(), "Compilation Errors   ");
    ASSERT_GE(f.p->messagePane->lineTotal(), 1u);
    EXPECT_EQ(f.p->messagePane->lineText(0), "Main - Error (line 2): Incomplete instruction");
    EXPECT_EQ(f.p->messagePane->selectedLine(), 0);
    EXPECT_EQ(f.mainPane()->undoList.markB, -1);
    EXPECT_EQ(f.mainProc()->exModule, nullptr);
    EXPECT_EQ(f.p->activePane(), f.p->messagePane);
    EXPECT_EQ(f.p->bottomPane, f.p->messagePane);
    EXPECT_GT(f.p->bottomFraction, 0.0f);
    // The selected row is drawn XOR-ed with dark red on the white pane.
    qMsgEditor* pane = f.p->messagePane;
    pane->repaintAll();
    tavSettle();
    const zBitmap b = pane->grab();
    b.save(std::string(TAV_TEST_TMP) + "/compile_errors.png");
    const zColor back = pane->backColor;
    EXPECT_EQ(back, zRGB(255, 255, 255));
    const int x = pane->textLeft + 60 * pane->charWidth;
    ASSERT_LT(x, b.width());
    EXPECT_EQ(b.pixel(x, pane->textTop + pane->lineHeight / 2), zRGB(127, 255, 255));
}

// Selecting a message line shows its source: the compile's own selection of
// its one error, a click on that line after the caret went elsewhere, and
// Next and Previous Error each put the module editor's caret at the line's
// start and mark it, selecting no text (a key typed next must not replace
// the line).
TEST(ProgramCompile, SelectedMessagesShowTheirSourceLine) {
    RunFixture f;
    qEditor* main = f.mainPane();
    auto expectAt = [&](int line, const char* when) {
        SCOPED_TRACE(when);
        int row = -1, column = -1;
        main->getCaretPosition(row, column);
        EXPECT_EQ(row, line);
        EXPECT_TRUE(main->selectionEmpty());
        EXPECT_EQ(main->errorLine, line);
    };
    f.setMain("x = 1\ny = 2 +\nz = 3");
    EXPECT_EQ(f.p->compileModule(), -1);
    ASSERT_EQ(f.p->messagePane->selectedLine(), 0);
    expectAt(1, "after the compile");
    // The caret moved away; a click on the selected message line follows
    // it again.
    main->placeCaret(2, 0);
    main->setErrorLine(-1);
    qMsgEditor* pane = f.p->messagePane;
    pane->onButtonDown(qMouseButton::Left, pane->textLeft + 5, pane->textTop + pane->lineHeight / 2, 0, false);
    tavSettle();
    expectAt(1, "after a click");
    // Two errors: Next and Previous Error go from one to the other.
    f.p->messagePane->clearMessages();  // as the Compile command does
    f.setMain("x = 1 +\ny = 2\nz = 3 +");
    EXPECT_EQ(f.p->compileModule(), -1);
    ASSERT_GE(f.p->messagePane->lineTotal(), 2u);
    expectAt(0, "first of two");
    f.p->onCommand(qCM_NEXT_ERROR, 1);
    tavSettle();
    expectAt(2, "next error");
    f.p->onCommand(qCM_PREVIOUS_ERROR, 1);
    tavSettle();
    expectAt(0, "previous error");
    // Run (F9) with the Input tab shown: the make's compile selects its
    // first message, and while its box is up (an error's, or the question
    // about warnings) the program area shows the main module at that line
    // under its own tab, not the Input text under the Main tab.
    f.p->onCommand(qCM_NEW_INPUT, 0);
    ASSERT_NE(f.p->inputEditor, nullptr);
    qEditor* input = f.p->editorPane(f.p->inputEditor);
    setPaneText(*input, "1 2 3\n4 5 6");
    auto expectMainShown = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(f.p->messagePane->selectedLine(), 0);
        EXPECT_EQ(f.p->shownPart, 0);
        EXPECT_EQ(f.p->currentEditor, f.p->mainEditor);
        EXPECT_EQ(f.p->moduleTabs->selectedKey(), 0);
        EXPECT_TRUE(main->isVisible());
        EXPECT_FALSE(input->isVisible());
        EXPECT_EQ(input->errorLine, -1);
        EXPECT_EQ(main->errorLine, 2);
    };
    struct RunCase {
        const char* text;
        const char* message;
        const char* box;
    };
    for (const RunCase& c :
         {RunCase{"x = 1\ny = 2\nz = 3 +", "Main - Error (line 3): Incomplete instruction", "Compilation Errors   "},
          RunCase{"x = 1\nPRINTLN x\ny = w", "Main - Warning (line 3): ", "Compilation Warnings. Ignore?   "}}) {
        SCOPED_TRACE(c.text);
        f.p->onCommand(qCM_INPUT, 0);
        tavSettle();
        ASSERT_EQ(f.p->shownPart, -2);
        ASSERT_EQ(f.p->currentEditor, f.p->inputEditor);
        main->setErrorLine(-1);
        main->placeCaret(0, 0);
        f.setMain(c.text);
        WatchingUI watch;
        qUIScope scope(watch);
        int asked = 0;
        watch.onBox = [&](const std::string& text) {
            EXPECT_EQ(text, c.box);
            ++asked;
            expectMainShown("while the box is up");
        };
        watch.answerButton(qIDNO);  // the warnings are not ignored
        f.p->onCommand(qCM_RUN, 1);  // F9's command, as its accelerator sends it
        tavSettle();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(f.p->running + f.p->paused + f.p->requestPending, 0);
        ASSERT_GE(f.p->messagePane->lineTotal(), 1u);
        EXPECT_EQ(f.p->messagePane->lineText(0).rfind(c.message, 0), 0u) << f.p->messagePane->lineText(0);
        expectMainShown("after the box");
        expectAt(2, "Run from the Input tab");
    }
    // Warnings ignored: the make goes on and the Input tab is shown again,
    // selected in the tab strip too, while the run waits to start.
    f.p->onCommand(qCM_INPUT, 0);
    tavSettle();
    f.setMain("x = 1\nPRINTLN x\ny = w");
    f.ui.answerButton(qIDYES);
    f.p->onCommand(qCM_RUN, 1);
    EXPECT_EQ(f.p->runRequested, 1);
    EXPECT_EQ(f.p->shownPart, -2);
    EXPECT_EQ(f.p->currentEditor, f.p->inputEditor);
    EXPECT_EQ(f.p->moduleTabs->selectedKey(), -2);
    EXPECT_TRUE(input->isVisible());
    EXPECT_FALSE(main->isVisible());
    f.p->stopProgram(1);
}

TEST(ProgramCompile, WarningsAloneAskAndKeepTheCode) {
    RunFixture f;
    f.setMain("y = x");
    EXPECT_EQ(f.p->compileModule(), -1);
    EXPECT_EQ(f.lastBox(), "Compilation Warnings   ");
    ASSERT_NE(f.mainProc(), nullptr);
    EXPECT_NE(f.mainProc()->exModule, nullptr);
    EXPECT_EQ(f.mainPane()->undoList.markB, f.mainPane()->undoList.current);
    EXPECT_FALSE(f.p->mainEditor->changedSinceCompiled());
    EXPECT_EQ(f.p->relinkNeeded, 1);
}

TEST(ProgramCompile, IgnoreOptionOnlyBeeps) {
    RunFixture f;
    f.p->ignoreCompilerWarnings = true;
    f.setMain("y = x");
    const std::size_t before = f.boxes().size();
    EXPECT_EQ(f.p->compileModule(), 0);
    EXPECT_EQ(f.boxes().size(), before);
    EXPECT_EQ(f.beeps(), 1);
    EXPECT_NE(f.mainProc()->exModule, nullptr);
}

TEST(ProgramCompile, OutOfMemoryIsAFatalBox) {
    RunFixture f;
    f.setMain("x = 1\nPRINTLN x");
    f.mainPane()->placeCaret(1, 0);
    {
        qMemFailureScope fail(0, -1);
        EXPECT_EQ(f.p->compileModule(), -1);
    }
    EXPECT_EQ(f.lastBox(), "Fatal Error at line 2: Cannot compile module   ");
    EXPECT_EQ(f.mainPane()->undoList.markB, -1);
    // Memory back: the module compiles.
    EXPECT_EQ(f.p->compileModule(), 0);
    EXPECT_NE(f.mainProc()->exModule, nullptr);
}

TEST(ProgramCompile, RefusedWhileARequestWaitsAndIdleWhileRunning) {
    RunFixture f;
    f.setMain("x = 1");
    f.p->requestPending = 1;
    EXPECT_EQ(f.p->compileModule(), -1);
    EXPECT_EQ(f.beeps(), 1);
    f.p->requestPending = 0;
    f.p->paused = 1;
    EXPECT_EQ(f.p->compileModule(), 0);
    EXPECT_EQ(f.mainProc(), nullptr);  // nothing was done
    f.p->paused = 0;
    // A busy Draft is hurried and the compile refused.
    standIn(f.p->draft)->draftOutput.pendingWork = 1;
    EXPECT_EQ(f.p->compileModule(), -1);
    EXPECT_EQ(standIn(f.p->draft)->draftOutput.flushRequested, 1);
}

TEST(ProgramMake, LinksOnceThenOnlyReloadsLibraries) {
    RunFixture f;
    f.setMain("x = 1");
    ASSERT_EQ(f.p->makeProgram(0), 1);
    EXPECT_EQ(f.p->linkFailed, 0);
    EXPECT_EQ(f.p->relinkNeeded, 0);
    EXPECT_EQ(f.p->currentExecutor->runModule, f.mainProc()->exModule);
    qExModule* code = f.mainProc()->exModule;
    // Nothing changed: the same code, no compile, no link.
    ASSERT_EQ(f.p->makeProgram(0), 1);
    EXPECT_EQ(f.mainProc()->exModule, code);
    EXPECT_EQ(f.p->relinkNeeded, 0);
    // A changed module list forces a link (its mark cleared by it).
    f.p->moduleList->relinkNeeded = 1;
    ASSERT_EQ(f.p->makeProgram(0), 1);
    EXPECT_EQ(f.p->moduleList->relinkNeeded, 0);
    EXPECT_EQ(f.mainProc()->exModule, code);
    // A changed text is compiled again.
    f.setMain("x = 1 +");
    ASSERT_EQ(f.p->makeProgram(0), 0);
    EXPECT_EQ(f.lastBox(), "Compilation Errors   ");
    EXPECT_EQ(f.p->making, 0);
}

TEST(ProgramMake, WarningsQuestionAnsweredNoStops) {
    RunFixture f;
    f.setMain("y = x");
    f.ui.answerButton(qIDNO);
    EXPECT_EQ(f.p->makeProgram(0), 0);
    EXPECT_EQ(f.lastBox(), "Compilation Warnings. Ignore?   ");
    EXPECT_EQ(f.p->activePane(), f.p->messagePane);
    EXPECT_EQ(f.p->currentExecutor->runModule, nullptr);
    // Yes goes on and links.
    f.ui.answerButton(qIDYES);
    typeInto(*f.p, f.p->mainEditor);
    f.setMain("y = x");
    EXPECT_EQ(f.p->makeProgram(0), 1);
}

TEST(ProgramMake, UnopenableModuleStopsTheMake) {
    RunFixture f;
    f.setMain("x = 1");
    ASSERT_EQ(f.p->moduleList->insertEntry(0, "gone", "/proj/gone.tav"), 1);
    f.p->openModuleHandler = [](qModuleEntry*) { return 0; };
    EXPECT_EQ(f.p->makeProgram(0), 0);
    EXPECT_EQ(f.lastBox(), "Unable to open module /proj/gone.tav   ");
}

TEST(ProgramMake, LinkErrorsRelinkAtTheNextMake) {
    RunFixture f;
    f.setMain("DLL \"libnosuch_tav.so\"\nDFUNC DOUBLE f(DOUBLE x)\nPRINTLN 1");
    EXPECT_EQ(f.p->makeProgram(0), 0);
    EXPECT_EQ(f.lastBox(), "Link Errors   ");
    EXPECT_EQ(f.p->linkFailed, 1);
    bool linkLine = false;
    for (const std::string& l : f.messageLines())
        linkLine = linkLine || l == "Main - Link Error: Cannot open DLL: \"libnosuch_tav.so\"";
    EXPECT_TRUE(linkLine);
    // Create Executable tolerates the missing library and saves.
    int savedKind = 0;
    f.p->saveAsHandler = [&](int kind) {
        savedKind = kind;
        return 1;
    };
    f.p->createExecutableCommand();
    EXPECT_EQ(savedKind, 4);
    EXPECT_EQ(f.statusBar->paneBuffer(4).c_str(), std::string("Executable created"));
    EXPECT_EQ(f.p->linkFailed, 0);
    bool stillThere = false;
    for (const std::string& l : f.messageLines()) stillThere = stillThere || l.find("Cannot open DLL") != std::string::npos;
    EXPECT_TRUE(stillThere);
}

}  // namespace

namespace {

// The Extra module as the program file's reader sets it up.
struct ExtraFixture : RunFixture {
    std::unique_ptr<qModuleEntry> extra;
    ExtraFixture() {
        extra = std::make_unique<qModuleEntry>("Extra", nullptr, nullptr, 1700, p);
        extra->editor = p->makeModuleEditor();
        extra->tabIndex = -1;
        p->extraEditor = extra->editor.get();
        p->extraModule = extra.get();
        p->extraOpen = 1;
        p->rebuildModuleTabs();
    }
    ~ExtraFixture() {
        p->stopProgram(1);
        if (p->shownPart == -1) p->onModuleTabSelected(0);
        p->stopProgram(1);
        // The Extra module's code borrows the main program's variables.
        extra->dropCompiled();
        p->extraModule = nullptr;
        p->extraEditor = nullptr;
        p->extraOpen = 0;
        extra->editor.reset();
        extra->program = nullptr;
        program.reset();
        extra.reset();
    }
    qEditor* extraPane() const { return p->editorPane(p->extraEditor); }
};

TEST(ProgramMake, ExtraModuleMadeWhileMainIsPaused) {
    ExtraFixture f;
    f.setMain("a = 5\nPAUSE\nPRINTLN a");
    f.p->runProgram();
    ASSERT_TRUE(f.slicesUntil([&] { return f.p->paused && !f.p->requestPending; }));
    qExModule* mainCode = f.mainProc()->exModule;
    // The Extra tab makes the Extra executor current; Main stays paused.
    f.p->onModuleTabSelected(-1);
    ASSERT_EQ(f.p->shownPart, -1);
    ASSERT_EQ(f.p->currentExecutor, f.p->extraExecutor);
    EXPECT_EQ(f.p->mainCopy.paused, 1);
    setPaneText(*f.extraPane(), "PRINTLN a * 2");
    // Only the Extra module is compiled and linked; it starts at once.
    f.p->runProgram();
    EXPECT_EQ(f.mainProc()->exModule, mainCode);
    EXPECT_EQ(f.p->running, 1);
    ASSERT_TRUE(f.runToRest());
    EXPECT_EQ(f.draftText(), "10 \n");
    // Back to Main: still paused where it was.
    f.p->onModuleTabSelected(0);
    EXPECT_EQ(f.p->currentExecutor, f.p->mainExecutor);
    EXPECT_EQ(f.p->paused, 1);
    f.p->runProgram();
    ASSERT_TRUE(f.runToRest());
    EXPECT_EQ(f.draftText(), "10 \n5 \n");
}

// The Extra module works on the main program's variables: reading one is
// no use before a definition, assigning one no variable left unused. A
// name the main program does not have is still warned about.
TEST(ProgramMake, TheExtraModuleTakesTheMainProgramsVariablesAsDefined) {
    struct Case {
        const char* extra;
        std::vector<std::string> messages;  // the compile's warnings and notices
        const char* draft;                  // the Extra run's, then the main program's end
    };
    const Case cases[] = {
        {"PRINTLN b * 2", {}, "10 \n5 \n"},
        {"b = b * 3", {}, "15 \n"},
        {"b = 7", {}, "7 \n"},
        {"PRINTLN b + q", {"It looks like 'q' is used before it is defined"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        ExtraFixture f;
        f.setMain("b = 5\nPAUSE\nPRINTLN b");
        f.p->runProgram();
        ASSERT_TRUE(f.slicesUntil([&] { return f.p->paused && !f.p->requestPending; }));
        f.p->onModuleTabSelected(-1);
        ASSERT_EQ(f.p->currentExecutor, f.p->extraExecutor);
        setPaneText(*f.extraPane(), c.extra);
        const std::size_t boxesBefore = f.boxes().size();
        f.p->runProgram();
        ASSERT_TRUE(f.runToRest());
        std::vector<std::string> compiled;
        for (const std::string& line : f.messageLines())
            if (line.find("Warning (") != std::string::npos || line.find("Notice (") != std::string::npos)
                compiled.push_back(line.substr(line.find("): ") + 3));
        EXPECT_EQ(compiled, c.messages);
        const std::vector<std::string> boxes = f.boxes();
        const bool asked = std::find(boxes.begin() + static_cast<long>(boxesBefore), boxes.end(),
                                     "Compilation Warnings. Ignore?   ") != boxes.end();
        EXPECT_EQ(asked, !c.messages.empty());
        if (!c.messages.empty()) continue;
        f.p->onModuleTabSelected(0);
        f.p->runProgram();
        ASSERT_TRUE(f.runToRest());
        EXPECT_EQ(f.draftText(), c.draft);
    }
}

TEST(ProgramMake, EmptyMainDoesNotKeepTheExtraModuleFromBeingMade) {
    ExtraFixture f;
    f.setMain("");
    f.p->onModuleTabSelected(-1);
    ASSERT_EQ(f.p->currentExecutor, f.p->extraExecutor);
    setPaneText(*f.extraPane(), "PRINTLN 3");
    EXPECT_EQ(f.p->makeProgram(0), 1);
    EXPECT_EQ(f.p->currentExecutor->runModule, f.extra->proc->exModule);
}

// A folded block counts as one row: the status bar and Go to Line number
// the rows on view, and so do the messages of the compile and of the run,
// so that the number a message names is the row the caret goes to.
TEST(ProgramCompile, MessagesBelowAFoldedBlockNameTheRowOnView) {
    const std::string first = "\x10\x14", last = "\x10\x15";
    const std::string function = "FUNCTION sq(n)\n" + first + "m = n * n\n" + last + "RETURN m\n";
    struct Case {
        const char* tail;
        bool compileError;
        const char* message;
    };
    const Case cases[] = {
        {"x = sq(2)\ny = 2 +", true, "Main - Error (line 4): Incomplete instruction"},
        {"z = 0\ny = sq(2) / z", false, "Main - Execution Error (line 4): Division by zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        RunFixture f;
        f.setMain(function + c.tail);
        qEditor* main = f.mainPane();
        main->toggleFold(1, 0);
        ASSERT_EQ(main->foldList.foldLengthAt(1), 1);
        if (c.compileError) {
            EXPECT_EQ(f.p->compileModule(), -1);
        } else {
            f.p->runProgram();
            ASSERT_TRUE(f.runToRest());
        }
        const std::vector<std::string> lines = f.messageLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.message), lines.end())
            << (lines.empty() ? std::string() : lines[0]);
        if (!c.compileError) {
            EXPECT_EQ(f.lastBox(), "Error at line 4: Division by zero   ");
            continue;
        }
        // The compile's message put the caret on the erroneous line: row 4.
        int row = -1, column = -1;
        main->getCaretPosition(row, column);
        EXPECT_EQ(row + 1, 4);
        EXPECT_EQ(main->caretLine, 4);
    }
}

// The compile's errors give the message pane the focus: the status bar's
// position and modified mark, the editor's until then, are emptied.
TEST(ProgramCompile, TheMessagePaneEmptiesThePositionAndTheModifiedMark) {
    RunFixture f;
    qEditor* main = f.mainPane();
    f.p->focusPane(main);
    tavSettle();
    for (char c : std::string("y = 2 +")) main->onChar(c);
    tavSettle();
    ASSERT_NE(std::string(f.statusBar->paneBuffer(0)).find("1:8"), std::string::npos);
    ASSERT_EQ(f.statusBar->paneBuffer(2), "Modified");
    EXPECT_EQ(f.p->compileModule(), -1);
    tavSettle();
    ASSERT_EQ(f.p->activePane(), f.p->messagePane);
    EXPECT_EQ(f.statusBar->paneBuffer(4), "Message");
    EXPECT_EQ(f.statusBar->paneBuffer(0), "");
    EXPECT_EQ(f.statusBar->paneBuffer(2), "");
    // Back in the editor, both are its own again.
    f.p->focusPane(main);
    tavSettle();
    EXPECT_EQ(f.statusBar->paneBuffer(2), "Modified");
    EXPECT_NE(std::string(f.statusBar->paneBuffer(0)).find("1:1"), std::string::npos);
}

}  // namespace

// A missing ')' on line 6 of a nine-line program whose function block the
// parser's recovery leaves open: every message of the window's compile
// names a line of the text, the end of the text included, however many
// line ends and blank lines follow the last line.
TEST(ProgramCompile, MessagesAtTheEndNameALineOfTheText) {
    const std::string text = "FUNCTION g(n)\n" + std::string("\x10\x14") + "a = 1\nb = 2\nc = 3\nd = 4\nf = SIN(a + b\n" +
                             "k = 7\n" + std::string("\x10\x15") + "RETURN 8\nPRINTLN g(1)";
    for (const char* end : {"", "\n", "\n\n\n"}) {
        SCOPED_TRACE(testing::Message() << "line ends after the text: " << std::strlen(end));
        RunFixture f;
        f.setMain(text + end);
        EXPECT_EQ(f.p->compileModule(), -1);
        const std::vector<std::string> lines = f.messageLines();
        ASSERT_GE(lines.size(), 1u);
        EXPECT_EQ(lines[0], "Main - Error (line 6): Incomplete instruction");
        for (const std::string& l : lines) {
            const std::size_t at = l.find("(line ");
            ASSERT_NE(at, std::string::npos) << l;
            const int line = std::atoi(l.c_str() + at + 6);
            EXPECT_GE(line, 1) << l;
            EXPECT_LE(line, 9) << l;
            if (l.find("Unexpected end of program") != std::string::npos) EXPECT_EQ(line, 9) << l;
        }
    }
}
