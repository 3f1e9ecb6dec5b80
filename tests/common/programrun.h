// A program text compiled, linked and run to its end inside the test's own
// process, slice by slice as the window's idle task runs it, with one
// allocation of the run made to fail when asked: the one copy of that loop
// for the tests of runs that meet the memory budget and for the fuzz target
// of generated programs. No test framework here (the fuzz target has
// none): tests/common/programrun_check.h fails a test whose run does not
// end.
#pragma once

#include <cstdint>
#include <functional>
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

// A program compiled and linked once, to be run again and again.
class tavCompiledProgram {
public:
    // Compiles the text (block marks as the program editor writes them)
    // and links it.
    explicit tavCompiledProgram(const std::string& text) : source_(text) {
        compileResult_ = proc_.compile(&source_, &log_, nullptr, nullptr);
        compiled_ = compileResult_ >= 0 && !proc_.hasErrors && proc_.exModule;
        linked_ = compiled_ && qLinker::linkModule(*proc_.exModule, nullptr, true);
    }
    tavCompiledProgram(const tavCompiledProgram&) = delete;
    tavCompiledProgram& operator=(const tavCompiledProgram&) = delete;

    // Compiled without errors and linked: ready to run.
    bool ok() const { return linked_; }
    // Refused for want of memory (the compile gave up, said so, or the link
    // failed), not for its text.
    bool refusedForMemory() const {
        if (compileResult_ < 0 || (compiled_ && !linked_)) return true;
        for (const auto& e : log_.entries())
            if (e.code == CM_OUT_OF_MEMORY) return true;
        return false;
    }
    // The compiler's messages, a line each.
    std::string messages() const {
        std::string out;
        for (const auto& e : log_.entries()) out += e.text + "\n";
        return out;
    }
    qExModule* module() const { return proc_.exModule; }

private:
    qStringCharSource source_;
    qMessageLog log_;
    qProc proc_{nullptr};
    int compileResult_ = -1;
    bool compiled_ = false;
    bool linked_ = false;
};

// How a run is made.
struct tavRunOptions {
    long failAt = -1;                       // >= 0: that allocation of the run fails
    int maxSlices = 100000;                 // slices before the run counts as not ending
    std::string folder = "/nonexistent/";   // the program's folder (FILE names)
    // Sets the executor up before the run starts (a clock, a host, a
    // recursion budget of the caller's); the executor's clock and host are
    // put back to none after the run.
    std::function<void(qExecutor&)> prepare;
};

// How a run went.
struct tavRunEnd {
    bool started = false;      // the executor built its constants (else no run)
    bool ended = false;        // it finished or an error ended it, within maxSlices
    int error = 0;             // the run-time error that ended it (0: it finished)
    int line = 0;              // the line the error was reported at (from 1)
    bool failureMet = false;   // the allocation of failAt came within the run
    std::string draft;         // what it printed
};

// One run of the program (which must be ok()) to its end. What the run
// state holds afterwards (the variables' values) is let go, as a new run
// would, and so are the scalars kept for every stack's reuse (how many a
// run leaves there depends on where it stopped): the next run starts from
// the same state.
inline tavRunEnd tavRunProgram(tavCompiledProgram& program, const tavRunOptions& options = {}) {
    tavRunEnd end;
    qPlainDraft draft;
    {
        qExecutor ex(&draft, nullptr, nullptr);
        if (!ex.constantsBuilt) return end;
        end.started = true;
        if (options.prepare) options.prepare(ex);
        qLinker::resetRunState(*program.module(), true);
        ex.startRun(program.module(), options.folder);
        {
            const bool fail = options.failAt >= 0;
            qMemFailureScope failure(fail ? options.failAt : 0, fail ? 1 : 0);
            for (int slice = 0; slice < options.maxSlices && !end.ended; ++slice) {
                int state = 0;
                const int r = ex.execute(0, &state);
                if (r < 0) {
                    end.error = -r;
                    end.line = ex.errorLine + 1;  // as the messages show it
                    end.ended = true;
                } else if (r == 0 && state == 3) {
                    end.ended = true;
                }
            }
            end.failureMet = fail && !qMemFailurePending();
        }
        ex.unwind();
        ex.host = nullptr;
        ex.clock = &qSteadyClock();
    }
    qLinker::resetRunState(*program.module(), true);
    qScalarReserve::clear();
    end.draft = draft.text();
    return end;
}
