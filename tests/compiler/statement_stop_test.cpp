// A statement that a Stop ends part way leaves every variable as it was
// before the statement. Each statement of the table is run with the window
// asked at every chance (the work poll's interval 0) and a Stop answered at
// its k-th question, for every k until the statement ends unstopped: after
// each stop the run ends with "User Break" at the statement's line and
// every variable (and the data file's place) is byte for byte what it was
// before the statement - or, where the statement wrote in a variable's own
// memory with the Stop held, what the whole statement makes of it; never a
// mix. With no work allowed to run held, every stop must leave the
// variables as they were. Unstopped, the statement gives what it gives
// without any question asked.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "compile_test_util.h"
#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qlinker.h"
#include "output/qplaindraft.h"
#include "tests/common/tavtest.h"
#include "values/qdatafile.h"
#include "values/qruntimeerror.h"

namespace {

// Arrays of 5000 elements: more than a paced loop's fresh start (4096), so
// that each loop asks several times (blocks of 64, 128, 256 ... elements).
const char* const kSetup =
    "x = 1 .. 2 LEN 5000\n"
    "y = x * 0 + 7\n"
    "c = x * (1 + 2i)\n"
    "z = c * 0 + 3i\n"
    "bb = x < 0\n"
    "s[5000] : \"ab\"\n"
    "t = s & \"q\"\n"
    "w = 1 .. 2 LEN 65536\n"
    "FILE f = \"numbers.txt\"\n"
    "BINFILE g = \"numbers.bin\"\n"
    "m = x > 1.5\n"
    "k = 5000 .. 1 BY -1\n";
// The statement's line (0-based), after the setup's.
constexpr int kStatementLine = 12;

struct Case {
    const char* about;
    const char* statement;
    // The statement's work asks the window today. A kind whose loops do not
    // ask yet can never stop part way; it stays in the table so that its
    // first asking loop is held to the same rule.
    bool asks = true;
};

const Case kCases[] = {
    {"real result into y (operator chain)", "y = x MOD 0.37 + 1"},
    {"real result into y (one operator)", "y = x * 2"},
    {"element function into y", "y = SIN(x)"},
    {"element function of y into y", "y = EXP(y) - 1"},
    {"program array copied into y", "y = x", false},
    {"complex result into z", "z = c * 2 + 1"},
    {"boolean result into bb", "bb = x > 1.5", false},
    {"string result into t", "t = s & \"xyz\""},
    {"x += 1", "x += 1"},
    {"x -= y", "x -= y"},
    {"x *= 3", "x *= 3"},
    {"x /= 3", "x /= 3"},
    {"z += c (complex)", "z += c"},
    {"x += 1i (made complex)", "x += 1i"},
    {"s &= \"abc\"", "s &= \"abc\""},
    {"FFT statement", "FFT(w)"},
    {"SHIFFT statement", "SHIFFT(w)", false},
    {"READ from a text file into y", "READ f y"},
    {"READ from a binary file into y and z", "READ g y, z", false},
    {"masked assignment of an array", "WHERE m y = x", false},
    {"masked assignment of a scalar", "WHERE m y = 0.5", false},
    {"masked assignment of a complex array into a real one", "WHERE m y = c", false},
    {"indexed assignment of an array", "y[k] = x", false},
    {"indexed assignment of a scalar", "s[k] = \"e\"", false},
    {"shape declaration refilling y", "y[5000] : 2.5", false},
    {"shape declaration reshaping y", "y[2500, 2] : 1", false},
    {"shape declaration refilling s", "s[5000] : \"cd\"", false},
};

// The files the READ cases read: 5000 numbers as text, and 15000 doubles.
void writeFiles(const std::string& folder) {
    std::ofstream text(folder + "/numbers.txt");
    for (int i = 0; i < 5000; ++i) text << (i * 0.25 - 3) << (i % 10 == 9 ? "\n" : " ");
    std::ofstream bin(folder + "/numbers.bin", std::ios::binary);
    for (int i = 0; i < 15000; ++i) {
        const double v = i * 0.5 + 1;
        bin.write(reinterpret_cast<const char*>(&v), sizeof v);
    }
}

// Every variable of the main function as bytes: name, kind, type, shape and
// each element's bits (a File variable: its name and place in the file).
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const qExModule& module) {
    Snapshot all;
    std::string out;
    auto put = [&](const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); };
    auto elements = [&](const qVar& v, const qData& d, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
            switch (v.type) {
            case VT_REAL: {
                const double r = d.realAt(i);
                put(&r, sizeof r);
                break;
            }
            case VT_COMPLEX: {
                const double r = d.realAt(i), m = d.imagAt(i);
                put(&r, sizeof r);
                put(&m, sizeof m);
                break;
            }
            case VT_BOOLEAN: out += d.boolAt(i) ? '1' : '0'; break;
            case VT_STRING: out += d.stringAt(i) + '\0'; break;
            default: break;
            }
        }
    };
    const qExFunction* main = module.main();
    for (int k = 0; main && k < main->varCount; ++k) {
        const qVar* v = main->vars[k];
        if (!v) continue;
        out = std::string(1, char('0' + v->kind)) + char('0' + v->type) + char('0' + v->rank);
        std::string& entry = all[v->name ? v->name : "?"];
        if (!v->data) {
            entry = out + "undefined";
            continue;
        }
        for (int i = 0; i < v->rank; ++i) put(&v->dims[i], sizeof v->dims[i]);
        if (v->type == VT_FILE) {
            auto* file = static_cast<qDataFile*>(v->data);
            const double at = file->tell();
            out += file->fileName();
            put(&at, sizeof at);
        } else if (v->rank == 2) {
            for (uint32_t r = 0; r < v->dims[0]; ++r) elements(*v, *v->data->elementAt(r), v->dims[1]);
        } else {
            elements(*v, *v->data, v->elementCount());
        }
        entry = out;
    }
    return all;
}

// The names of the variables that differ between two snapshots.
std::string differing(const Snapshot& a, const Snapshot& b) {
    std::string names;
    for (const auto& [name, bytes] : a) {
        auto it = b.find(name);
        if (it == b.end() || it->second != bytes) names += name + ' ';
    }
    for (const auto& [name, bytes] : b)
        if (!a.count(name)) names += name + ' ';
    return names;
}

// The window as the run sees it: every question of a long operation (and
// every message a long read pumps) is a poll; the stopAt-th asks to stop.
// The run first stops before the statement's line.
struct Host : qRunHost {
    qExecutor* ex = nullptr;
    int polls = 0;
    int stopAt = 0;  // 0: never
    int breakLine = -1;
    void poll() {
        ++polls;
        if (polls == stopAt) ex->stopRequest = 1;
    }
    void pumpOneMessage() override { poll(); }
    bool pumpPendingEvents() override {
        poll();
        return false;
    }
    bool stopsAtLine(const qExModule*, int32_t line) override { return line == breakLine; }
};

// A clock that moves 20 ms at every reading: a long read pumps a message
// at each question.
struct SteppingClock : qRunClock {
    int64_t t = 1000;
    int64_t now() override { return t += 20; }
};

struct StopRun {
    Snapshot before;  // the variables when the statement begins
    Snapshot after;   // when the run ends
    int error = 0;
    int line = -1;
    int polls = 0;
    std::string draft;
};

// One run of the program: up to the statement's line, then the statement
// with a Stop at its stopAt-th poll (0: none; -1: no host at all, the
// window's own interval between questions).
StopRun runOnce(qExModule& module, int stopAt, int64_t heldLimit) {
    StopRun r;
    qPlainDraft draft;
    qExecutor ex(&draft, nullptr, nullptr);
    Host host;
    host.ex = &ex;
    SteppingClock clock;
    if (stopAt >= 0) {
        ex.host = &host;
        ex.clock = &clock;
        ex.workPollMillis = 0;
    }
    ex.heldWorkLimit = heldLimit;
    qLinker::resetRunState(module, true);
    ex.startRun(&module, tavTestTmp());
    ex.lineStops = true;
    host.breakLine = kStatementLine;
    bool atStatement = stopAt < 0;
    for (int slice = 0; slice < 100000; ++slice) {
        int state = 0;
        const int result = ex.execute(0, &state);
        if (result < 0) {
            r.error = -result;
            r.line = ex.errorLine;
            break;
        }
        if (result == 0 && state == 3) break;
        if (!atStatement && ex.currentInstance && ex.currentInstance->line == kStatementLine) {
            atStatement = true;
            host.breakLine = -1;
            r.before = snapshot(module);
            host.polls = 0;
            host.stopAt = stopAt;
        }
    }
    r.polls = host.polls;
    r.after = snapshot(module);
    r.draft = draft.text();
    ex.unwind();
    return r;
}

struct Compiled {
    qProc proc{nullptr};
    bool ok = false;
    explicit Compiled(const std::string& text) {
        qMessageLog log;
        qStringCharSource source(blockText(text));
        ok = proc.compile(&source, &log, nullptr, nullptr) >= 0 && proc.exModule && !proc.hasErrors &&
             qLinker::linkModule(*proc.exModule, nullptr, true);
    }
};

}  // namespace

TEST(StatementStop, AStopAtEveryPollLeavesEveryVariableAsItWasOrWhole) {
    writeFiles(tavTestTmp());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.about);
        Compiled program(std::string(kSetup) + c.statement + "\nPRINTLN \"done\"\n");
        ASSERT_TRUE(program.ok);
        qExModule& module = *program.proc.exModule;
        // Without questions, and asked at every chance but never stopped:
        // the same values, and the statement changes something.
        const StopRun plain = runOnce(module, -1, qHeldWorkLimit);
        ASSERT_EQ(plain.error, 0) << plain.draft;
        ASSERT_EQ(plain.draft, "done \n");
        const StopRun asked = runOnce(module, 0, qHeldWorkLimit);
        ASSERT_EQ(asked.error, 0);
        EXPECT_EQ(differing(asked.after, plain.after), "");
        EXPECT_NE(differing(asked.before, asked.after), "") << "the statement changes something";
        if (c.asks) {
            EXPECT_GE(asked.polls, 3) << "the statement asks several times";
        }

        // Held work allowed (the default), and none: every stop after the
        // statement began ends the run at its line, with the variables as
        // they were or (held) as the whole statement leaves them.
        for (const int64_t limit : {qHeldWorkLimit, int64_t{0}}) {
            SCOPED_TRACE(limit == 0 ? "nothing held" : "held work allowed");
            int stops = 0, whole = 0;
            for (int k = 1; k < 1000; ++k) {
                SCOPED_TRACE(k);
                const StopRun r = runOnce(module, k, limit);
                ASSERT_EQ(differing(r.before, asked.before), "");
                if (r.polls < k) {
                    // Past the statement's last question: it ran to its end.
                    EXPECT_EQ(r.error, 0);
                    EXPECT_EQ(differing(r.after, plain.after), "");
                    break;
                }
                ++stops;
                EXPECT_EQ(r.error, RTE_USER_BREAK) << r.draft;
                EXPECT_EQ(r.line, kStatementLine);
                EXPECT_EQ(r.draft, "");
                if (r.after == plain.after) {
                    ++whole;
                } else if (r.after != r.before) {
                    ADD_FAILURE() << "changed part way: " << differing(r.after, r.before);
                    break;
                }
            }
            if (c.asks) {
                EXPECT_GE(stops, 2);
            }
            if (limit == 0) {
                EXPECT_EQ(whole, 0) << "nothing may finish held";
            }
        }
    }
}
