// A program compiled and linked once and run again and again in this
// process, as the window runs it at each F9: the run's end (its error and
// line) and what it printed, for the tests of runs that fail for want of
// memory.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "compiler/qcharsource.h"
#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "foundation/qmemory.h"
#include "interp/qexecutor.h"
#include "interp/qexmodule.h"
#include "interp/qexstack.h"
#include "interp/qlinker.h"
#include "output/qplaindraft.h"

struct RunEnd {
    int error = 0;       // the run-time error that ended the run (0: it finished)
    int line = 0;        // the line it was reported at (from 1)
    std::string output;  // what the program printed
};

// A program compiled and linked once, to be run again and again.
class CompiledProgram {
public:
    explicit CompiledProgram(const std::string& text) : source_(text) {
        ok_ = proc_.compile(&source_, &log_, nullptr, nullptr) >= 0 && !proc_.hasErrors && proc_.exModule &&
              qLinker::linkModule(*proc_.exModule, nullptr, true);
        for (const auto& e : log_.entries()) messages_ += e.text + "\n";
    }
    bool ok() const { return ok_; }
    const std::string& messages() const { return messages_; }

    // One run to its end; `failAt` >= 0 makes that allocation of the run
    // fail (`met` tells whether it came).
    RunEnd run(long failAt = -1, bool* met = nullptr) {
        RunEnd end;
        qPlainDraft draft;
        qExecutor ex(&draft, nullptr, nullptr);
        EXPECT_TRUE(ex.constantsBuilt);
        qLinker::resetRunState(*proc_.exModule, true);
        ex.startRun(proc_.exModule, "/nonexistent/");
        {
            qMemFailureScope fail(failAt < 0 ? 0 : failAt, failAt < 0 ? 0 : 1);
            for (int slice = 0; slice < 100000; ++slice) {
                int state = 0;
                const int r = ex.execute(0, &state);
                if (r < 0) {
                    end.error = -r;
                    end.line = ex.errorLine + 1;
                    break;
                }
                if (r == 0 && state == 3) break;
            }
            if (met) *met = failAt >= 0 && !qMemFailurePending();
        }
        ex.unwind();
        end.output = draft.text();
        // What the run state holds between runs (variables' values) is let
        // go, as a new run would; the pools of scalars are the module's.
        qLinker::resetRunState(*proc_.exModule, true);
        // The scalars kept for every stack's reuse are not the run's: how
        // many a run leaves there depends on where it stopped.
        qScalarReserve::clear();
        return end;
    }

private:
    qStringCharSource source_;
    qMessageLog log_;
    qProc proc_{nullptr};
    bool ok_ = false;
    std::string messages_;
};
