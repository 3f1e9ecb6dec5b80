// Stepping through a module that is compiled code only (a library's module
// entry: code, no text the window could show): Step Into a function of it
// does not pause on its lines, the step runs on to the next line with
// source; Step Over passes the call the same way; the window never tries
// to show the code-only module.
#include "compiler/qcharsource.h"
#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "runfixture.h"

namespace {

struct CodeOnlyFixture : RunFixture {
    qModuleEntry* lib = nullptr;
    int openRequests = 0;

    // Main calls h of the module Lib, which has code and no text.
    CodeOnlyFixture() {
        EXPECT_EQ(p->moduleList->insertEntry(0, "Lib", "/proj/lib.tav"), 1);
        lib = p->moduleList->entries[0];
        lib->proc = std::make_unique<qProc>(lib, 1);
        // The function's body is a block: 20 before its first line, 21
        // after its last, as the program editor's source hands them over.
        qStringCharSource text("FUNCTION h(n)\n\x14" "a = n * 3\nb = a + 1\nRETURN b\x15\n");
        qMessageLog log("Lib");
        lib->proc->compile(&text, &log, nullptr, nullptr);
        for (const qMessageLog::Entry& e : log.entries()) ADD_FAILURE() << e.text;
        EXPECT_NE(lib->proc->exModule, nullptr);
        if (lib->proc->exModule) lib->proc->exModule->status = 1;
        lib->flags |= MODULE_LIBRARY;
        // A code-only module has nothing to show: the window must not ask.
        p->openModuleHandler = [this](qModuleEntry*) {
            ++openRequests;
            return 0;
        };
        setMain("x = h(2)\ny = x + 1\nPRINTLN y");
    }
    // One step (0 over, 1 into), run until it rests.
    void step(int mode) {
        p->stepMode = mode;
        p->stepProgram();
        ASSERT_TRUE(slicesUntil([&] { return !p->requestPending && !p->running; }));
    }
};

TEST(ProgramStep, IntoACodeOnlyModuleRunsOnToTheNextSourceLine) {
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode ? "Step Into" : "Step Over");
        CodeOnlyFixture f;
        f.step(0);
        ASSERT_EQ(f.p->paused, 1);
        ASSERT_EQ(f.p->errorLine, 0);
        ASSERT_EQ(f.p->currentExecutor->currentModule, f.mainProc()->exModule);
        // The call's lines in Lib pass; the step ends on Main's next line.
        f.step(mode);
        ASSERT_EQ(f.p->paused, 1);
        EXPECT_EQ(f.p->errorLine, 1);
        EXPECT_EQ(f.p->currentExecutor->currentModule, f.mainProc()->exModule);
        ASSERT_NE(f.p->currentExecutor->currentInstance, nullptr);
        EXPECT_EQ(f.mainPane()->executionLine, 1);
        EXPECT_EQ(f.p->shownPart, 0);
        EXPECT_EQ(f.openRequests, 0);
        EXPECT_EQ(f.beeps(), 0);
        EXPECT_TRUE(f.boxes().empty());
        EXPECT_EQ(f.draftText(), "");
        f.step(0);
        EXPECT_EQ(f.p->errorLine, 2);
        f.step(0);  // the program ends in the step
        EXPECT_EQ(f.p->paused, 0);
        EXPECT_EQ(f.p->running, 0);
        EXPECT_EQ(f.draftText(), "8 \n");
    }
}

TEST(ProgramStep, AStepEndingInsideACodeOnlyModuleFinishesTheProgram) {
    // The last line calls into Lib: stepping into it runs to the end.
    CodeOnlyFixture f;
    f.setMain("PRINTLN h(1)");
    f.step(0);
    ASSERT_EQ(f.p->paused, 1);
    f.step(1);
    EXPECT_EQ(f.p->paused, 0);
    EXPECT_EQ(f.p->running, 0);
    EXPECT_EQ(f.draftText(), "4 \n");
    EXPECT_EQ(f.openRequests, 0);
}

}  // namespace
