// What the compile, make and run tests of the program window share: a
// program window that is the active one, its main module's text set, and
// ways to drive the run slice and read the boxes, beeps and message lines.
#pragma once

#include <QTimer>

#include <chrono>
#include <ctime>
#include <functional>
#include <string>

#include "compiler/qcompile.h"
#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "progfixture.h"
#include "tests/editors_panes/editor_text.h"
#include "tests/common/tavtest.h"
#include "tests/common/uirequests.h"

// The pane's text replaced, marked as not compiled.
inline void setPaneText(qTextEditor& ed, const std::string& text) {
    setEditorText(ed, text);
    ed.undoList.markB = -1;
}

// The lines of the window's message pane, in order.
inline std::vector<std::string> messageLinesOf(const qProgram& w) {
    std::vector<std::string> out;
    for (int i = 0; i < int(w.messagePane->lineTotal()); ++i) out.push_back(w.messagePane->lineText(i));
    return out;
}

struct RunFixture : ProgFixture {
    qProgram* p = nullptr;

    explicit RunFixture(bool reportShown = false) {
        qProgFileHeader header;
        header.setDefaults(0);
        header.splitFirst = 20;
        header.splitSecond = 50;
        if (reportShown) header.flags |= FH_REPORT_SHOWN;
        else header.flags &= ~FH_REPORT_SHOWN;
        program = std::make_unique<qProgram>(frame.get(), barsOf(), &header, 1, "");
        p = program.get();
        p->show();
        p->setClientSize(900, 700);
        tavSettle();
        p->onClientSize(900, 700);
        p->isActive = 1;
        ui.setEcho(nullptr);
    }
    ~RunFixture() {
        if (program) program->stopProgram(1);
    }

    qEditor* mainPane() const { return p->editorPane(p->mainEditor); }
    void setMain(const std::string& text) { setPaneText(*mainPane(), text); }
    qProc* mainProc() const { return p->mainModule->proc.get(); }

    // Boxes shown so far, in order.
    std::vector<std::string> boxes() const { return tavBoxTexts(ui); }
    std::string lastBox() const {
        auto b = boxes();
        return b.empty() ? std::string() : b.back();
    }
    int beeps() const { return tavBeeps(ui); }
    std::vector<std::string> messageLines() const { return messageLinesOf(*p); }
    std::string draftText() const { return standIn(p->draft)->draftOutput.text(); }

    // Runs slices (the idle task's calls) until the predicate holds, at
    // most maxCalls of them; false, and a failure of the test at the
    // caller's line, when it still does not hold after them.
    bool slicesUntil(const std::function<bool()>& done, int maxCalls = 200000, const char* file = __builtin_FILE(),
                     int line = __builtin_LINE()) {
        return slicesUntilState("the predicate held", done, maxCalls, file, line);
    }
    // Runs slices until the run neither runs nor waits for a request; false,
    // and a failure at the caller's line, on running out.
    bool runToRest(int maxCalls = 200000, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        return slicesUntilState(
            "the run ended, no request pending", [this] { return !p->running && !p->requestPending; }, maxCalls,
            file, line);
    }
    // Runs slices until the run stops (at a breakpoint, after a step) or
    // ends, with no request pending; false, and a failure at the caller's
    // line, on running out.
    bool slicesToStopOrEnd(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        return slicesUntilState(
            "the run stopped or ended, no request pending",
            [this] { return !p->requestPending && (p->paused || !p->running); }, 200000, file, line);
    }
    // The three above: `what` names the state in the failure.
    bool slicesUntilState(const char* what, const std::function<bool()>& done, int maxCalls, const char* file,
                          int line) {
        for (int i = 0; i < maxCalls; ++i) {
            if (done()) return true;
            p->runSlice();
        }
        if (done()) return true;
        ADD_FAILURE_AT(file, line) << "slicesUntil: " << what << " not after " << maxCalls
                                   << " slices (running " << p->running << ", paused " << p->paused
                                   << ", request pending " << p->requestPending << ")";
        return false;
    }

    // The main function's variable of that name, or null.
    const qVar* mainVariable(const char* name) const {
        qExModule* m = p->mainModule ? p->mainModule->exModule() : nullptr;
        qExFunction* main = m ? m->main() : nullptr;
        for (int i = 0; main && i < main->varCount; ++i)
            if (main->vars[i] && main->vars[i]->name && std::string(main->vars[i]->name) == name) return main->vars[i];
        return nullptr;
    }

    // How a run that was stopped from inside one call went.
    struct StopInside {
        bool stoppedInside = false;  // Stop came while the slice was on the stack
        bool ended = false;          // the run came to rest before the wait ran out
        std::chrono::steady_clock::time_point pressed;  // when Stop was answered
        double pressedCpu = 0;  // the process's processor time then (processCpuSeconds)
    };
    // The processor time this process has used, its threads' together: how
    // much work a stop let happen, which a loaded machine does not stretch
    // as it stretches the clock's time.
    static double processCpuSeconds() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    // Runs the program and presses Stop, answered Yes, once events are let
    // through from inside a call: the timer fires only then, while the
    // slice is on the stack and the Draft holds the program's first line
    // (which the program prints before the call). Waits for the run to
    // rest.
    StopInside runAndStopInsideACall() {
        StopInside out;
        QTimer press;
        press.setInterval(5);
        QObject::connect(&press, &QTimer::timeout, [&] {
            if (!p->executeOnStack() || draftText().empty()) return;
            out.stoppedInside = true;
            press.stop();
            ui.answerButton(qIDYES);
            out.pressed = std::chrono::steady_clock::now();
            out.pressedCpu = processCpuSeconds();
            p->onCommand(qCM_STOP, 0);
        });
        press.start();
        p->runProgram();
        out.ended = tavWaitFor([&] { return !p->running && !p->requestPending && !p->paused; });
        press.stop();
        return out;
    }

    // A module "M" of the file `file` in the test's folder, first on the
    // module list and open in a pane of its own that holds `text`: its
    // pane, or null (with a failure) when the module or its pane could not
    // be made.
    qEditor* addModule(const std::string& file, const std::string& text) {
        if (p->moduleList->insertEntry(0, "M", tavTmpPath(file).c_str()) != 1) {
            ADD_FAILURE() << "module " << file << " not added";
            return nullptr;
        }
        qModuleEntry* m = p->moduleList->entries[0];
        m->editor = p->makeModuleEditor();
        p->rebuildModuleTabs();
        qEditor* pane = p->editorPane(m->editor.get());
        if (pane) setPaneText(*pane, text);
        return pane;
    }
};
