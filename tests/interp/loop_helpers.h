// A program assembled from text and run by an executor with a fake clock,
// a plain-text Draft and the headless user interface.
#pragma once

#include "asm.h"
#include "output/qplaindraft.h"
#include "interp/qexecutor.h"
#include "interp/qinputcursor.h"
#include "platform/qui.h"

#include <cstdint>
#include <memory>
#include <string>

struct FakeClock : qRunClock {
    int64_t t = 1000;
    int64_t step = 0;  // added after every reading
    int64_t now() override {
        int64_t r = t;
        t += step;
        return r;
    }
};

struct TestRun {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    qPlainDraft draft;
    qPlainDraft report;
    qInputCursor* input = nullptr;
    qExecutor ex{&draft, &report, &input};
    FakeClock clock;
    qExModule* module = nullptr;
    int state = 0;

    explicit TestRun(const std::string& text) {
        module = tasm::assemble(text);
        ex.clock = &clock;
        ex.startRun(module, ".");
    }
    ~TestRun() {
        ex.unwind();
        qDelete(module);
        delete input;
    }
    void setInput(const std::string& text) {
        delete input;
        input = new qLineInputCursor(text);
    }
    int step() { return ex.execute(0, &state); }
    // Calls execute until the run ends, stops with an error or needs the
    // window (run states 4, 5, 7, 8); gives the last result.
    int run(int maxCalls = 10000) {
        int r = 0;
        for (int i = 0; i < maxCalls; ++i) {
            r = step();
            if (r < 0 || r == 2) return r;
            if (r == 0 && (state == 3 || state == 4 || state == 5 || state == 7 || state == 8)) return r;
        }
        return r;
    }
    qVar* var(const char* name) { return module->functions[0]->findVariable(name, false); }
    double real(const char* name) {
        qVar* v = var(name);
        return v && v->data ? v->data->realValue() : -999.0;
    }
    std::string out() const { return draft.text(); }
};
