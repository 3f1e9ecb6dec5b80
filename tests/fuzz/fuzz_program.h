// A program compiled once (its text as the lexer takes it: line feeds,
// and 20 and 21 around the lines of a block) and run again for every fuzz input, the way the
// program window runs a compiled module: reset, linked, run slice after
// slice to its end (at most a bounded number of slices). The fuzz targets
// of the Input text, the answers and the data-file readers hand their bytes
// to such a program.
#pragma once

#include "compiler/qcharsource.h"
#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "output/qplaindraft.h"
#include "interp/qexecutor.h"
#include "interp/qexmodule.h"
#include "interp/qlinker.h"

#include <cstdio>
#include <cstdlib>
#include <string>

class FuzzProgram {
public:
    // Lines of the program separated by line feeds, without block marks.
    explicit FuzzProgram(const std::string& text) : proc_(nullptr) {
        qStringCharSource source(text);
        qMessageLog log;
        if (proc_.compile(&source, &log, nullptr, nullptr) < 0 || proc_.hasErrors || !proc_.exModule) {
            for (const auto& e : log.entries()) std::fprintf(stderr, "%s\n", e.text.c_str());
            std::abort();  // the harness itself is wrong
        }
        qLinker::linkModule(*proc_.exModule, nullptr, true);
    }

    // Runs the program with its data files in folder; the run-time error it
    // ended with (0 when none).
    int run(qInputCursor* input, const std::string& folder) {
        qPlainDraft draft;
        qInputCursor* cursor = input;
        qExecutor ex(&draft, nullptr, input ? &cursor : nullptr);
        if (!ex.constantsBuilt) return 35;
        qLinker::resetRunState(*proc_.exModule, true);
        ex.startRun(proc_.exModule, folder);
        int error = 0;
        for (int slice = 0; slice < 10000; ++slice) {
            int state = 0;
            const int r = ex.execute(0, &state);
            if (r < 0) {
                error = -r;
                ex.unwind();
                break;
            }
            if (r == 0 && state == 3) break;
        }
        ex.unwind();
        return error;
    }

private:
    qProc proc_;
};
