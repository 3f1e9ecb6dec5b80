// Compiles one program text and runs it to its end on a plain Draft, as
// the engine tests need: what it printed, the run-time error and line it
// ended with, the status flags still raised and the recursion budget left.
#pragma once

#include <cfenv>
#include <cstdint>
#include <memory>
#include <string>

#include "compile_test_util.h"
#include "interp/qexecutor.h"
#include "interp/qexmodule.h"
#include "interp/qinputcursor.h"
#include "interp/qlinker.h"
#include "output/qplaindraft.h"
#include "tests/common/tavtest.h"

namespace {

struct Outcome {
    std::string draft;
    int error = 0;      // the run-time error the run ended with, 0 for none
    int errorLine = -1; // its 0-based line
    int flags = 0;      // status flags still raised after the run
    int64_t recursionBytesAfter = 0;
};

struct RunOptions {
    const char* input = nullptr;  // the Input text, none when null
    int64_t recursionBudget = 0;  // 0: the executor's own
};

Outcome runProgram(const std::string& text, const RunOptions& options = {})
{
    Outcome o;
    qProc proc(nullptr);
    qMessageLog log;
    qStringCharSource source(blockText(text));
    EXPECT_GE(proc.compile(&source, &log, nullptr, nullptr), 0) << text;
    if (!proc.exModule)
        return o;
    std::unique_ptr<qLineInputCursor> input;
    qInputCursor* inputRef = nullptr;
    if (options.input) {
        input = std::make_unique<qLineInputCursor>(options.input);
        inputRef = input.get();
    }
    qPlainDraft draft;
    qExecutor ex(&draft, nullptr, &inputRef);
    if (options.recursionBudget)
        ex.recursionBudget = options.recursionBudget;
    EXPECT_TRUE(qLinker::linkModule(*proc.exModule, nullptr, true));
    qLinker::resetRunState(*proc.exModule, true);
    ex.startRun(proc.exModule, tavTestTmp());
    std::feclearexcept(FE_ALL_EXCEPT);
    for (int slice = 0; slice < 1000000; ++slice) {
        int state = 0;
        int result = ex.execute(0, &state);
        if (result < 0) {
            o.error = -result;
            o.errorLine = ex.errorLine;
            break;
        }
        if (result == 0 && state == 3)
            break;
    }
    o.flags = std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT);
    o.recursionBytesAfter = ex.recursionBytes;
    o.draft = draft.text();
    // A run an error left standing gives its frames back before the code
    // goes.
    ex.reset();
    return o;
}

}  // namespace
