// A statement that a Stop ends part way leaves every variable as it was
// before the statement. Each statement of the table is run with the window
// asked at every chance (the work poll's interval 0) and a Stop answered at
// its k-th question, for every k until the statement ends unstopped: after
// each stop the run ends with "User Break" at the statement's line and
// every variable (and the data file's place, the Input text's cursor) is
// byte for byte what it was before the statement - or, where the statement wrote in a variable's own
// memory with the Stop held (a tiny write, or memory without room for a
// fresh record or a journal), what the whole statement makes of it; never
// a mix. The same with the stop raised as a SIGINT from inside the
// statement (the handler's flag turned into a stop by the host, as tavrun
// does), and under a memory budget that refuses the fresh record: the
// statement then still completes, as it does with room. Unstopped, the
// statement gives what it gives without any question asked.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "compile_test_util.h"
#include "foundation/qmemory.h"
#include "foundation/qworkers.h"
#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qinputcursor.h"
#include "interp/qlinker.h"
#include "interp/qstatementwrite.h"
#include "output/qplaindraft.h"
#include "tests/common/tavtest.h"
#include "values/qdatafile.h"
#include "values/qruntimeerror.h"

namespace {

// A text longer than a string keeps in its own room: each such string is a
// block of its own.
const std::string kLong = "the quick brown fox jumps over the lazy dog";

// Arrays of 5000 elements: more than a paced loop's fresh start (4096), so
// that each loop asks several times (blocks of 64, 128, 256 ... elements),
// and more than a tiny write (qStatementWrite::kTinyElements), so that no
// write holds the Stop; a second setup of 600 elements writes tiny.
// The variables of the tests after the table's (`more`): a complex matrix
// of many rows, strings longer than a string holds in its own room, and a
// file of such words, opened; the table's runs have them as scalars, which
// cost nothing at every one of their stops (the statement's line is the
// same).
std::string setup(int n, bool more = false) {
    const std::string N = std::to_string(n);
    return "x = 1 .. 2 LEN " + N + "\n"
           "y = x * 0 + 7\n"
           "c = x * (1 + 2i)\n"
           "z = c * 0 + 3i\n"
           "bb = x < 0\n"
           "s[" + N + "] : \"ab\"\n"
           "t = s & \"q\"\n"
           "w = 1 .. 2 LEN 65536\n"
           "FILE f = \"numbers.txt\"\n"
           "BINFILE g = \"numbers.bin\"\n"
           "m = x > 1.5\n"
           "k = " + N + " .. 1 BY -1\n"
           "kw = 1 .. 65536 BY 8\n"
           "FILE h = \"lines.txt\"\n"
           "FILE tb = \"table.txt\"\n" +
           (more ? "cm[4096, 2] : 1 + 2i\n"
                   "cm[1, 1] = 7\n"
                   "ls[" + N + "] : \"" + kLong + "\"\n"
                   "lt = ls & NUMTOSTR(x)\n"  // (strings of several lengths)
                   "FILE lw = \"words.txt\"\n"
                   "POS lw 0\n"  // (open: the reads then ask memory for nothing but their values)
                   "lx[" + std::to_string(n / 50) + ", 50] : \"" + kLong + "\"\n"
                   "ly = lx & \"q\"\n"
                 : "cm = 0\ncm = 1\nls = 0\nlt = 0\nlw = 0\nlw = 1\nlx = 0\nly = 0\n");
}
// The statement's line (0-based), after the setup's.
constexpr int kStatementLine = 23;

struct Case {
    const char* about;
    const char* statement;
    // Why the statement, at 5000 elements with room for a fresh record,
    // cannot be stopped inside at least twice (null: it must be).
    const char* whyNotStopped = nullptr;
    // Why the statement needs new memory whichever way it writes (null:
    // without room for a fresh record it writes in place and completes).
    // Without room it then fails with "Memory allocation failed", every
    // variable as it was.
    const char* whyNeedsRoom = nullptr;
    // A flat write (numbers copied, zeroed, chosen by a mask or computed by
    // plain arithmetic): up to its limit it writes in place with the Stop
    // held.
    bool flat = false;
    // The statement uses the variables of the setup's `more`.
    bool more = false;
};

const Case kCases[] = {
    {"real result into y (operator chain)", "y = x MOD 0.37 + 1"},
    {"real result into y (one operator)", "y = x * 2"},
    {"element function into y", "y = SIN(x)"},
    {"element function of y into y", "y = EXP(y) - 1"},
    {"program array copied into y", "y = x", "the copy of a program array asks nothing yet", nullptr, true},
    {"string array copied into t", "t = s", "the copy of a string array asks nothing yet"},
    {"long strings copied over long strings", "lt = ls", nullptr, nullptr, false, true},
    {"a matrix of long strings copied over one", "ly = lx", nullptr, nullptr, false, true},
    {"complex result into z", "z = c * 2 + 1", nullptr, "a complex result always takes a block of its own"},
    {"boolean result into bb", "bb = x > 1.5", "a comparison asks nothing yet"},
    {"string result into t", "t = s & \"xyz\"", nullptr, "the joined strings are new text"},
    {"x += 1", "x += 1", nullptr, nullptr, true},
    {"x -= y", "x -= y", nullptr, nullptr, true},
    {"x *= 3", "x *= 3", nullptr, nullptr, true},
    {"x /= 3", "x /= 3", nullptr, nullptr, true},
    {"z += c (complex)", "z += c", nullptr, nullptr, true},
    {"x += 1i (made complex)", "x += 1i", nullptr, "x becomes complex: twice its memory"},
    {"s &= \"abc\"", "s &= \"abc\""},
    {"indexed compound y[k] += 1", "y[k] += 1", nullptr, "the part is computed in a record of its own"},
    {"indexed compound of a part, w[kw] *= 2", "w[kw] *= 2", nullptr, "the part is computed in a record of its own"},
    {"indexed compound of strings, t[k] &= \"x\"", "t[k] &= \"x\"", nullptr, "the part is computed in a record of its own"},
    {"FFT statement", "FFT(w)", nullptr, "a real array becomes complex: twice its memory"},
    {"SHIFFT statement", "SHIFFT(w)", "a shift of real numbers is block moves that ask nothing"},
    {"READ from a text file into y", "READ f y"},
    {"READ from a binary file into y and z", "READ g y, z", "a binary read of numbers is one block read that asks nothing"},
    {"READLN into a string array", "READLN h s"},
    {"READTAB from a text file into y and s", "READTAB tb y, s"},
    {"READTAB into a variable named twice", "READTAB tb s, s"},
    {"READ INPUT into y", "READ INPUT y"},
    {"READ INPUT into a string array", "READ INPUT s"},
    {"READTAB INPUT into y and s", "READTAB INPUT y, s"},
    {"READTAB INPUT into a variable named twice", "READTAB INPUT s, s"},
    {"READLN INPUT into a string array", "READLN INPUT s"},
    {"masked assignment of an array", "WHERE m y = x", nullptr, nullptr, true},
    {"masked assignment of a scalar", "WHERE m y = 0.5", nullptr, nullptr, true},
    {"masked assignment of a complex array into a real one", "WHERE m y = c", nullptr, "y becomes complex: twice its memory"},
    {"masked assignment of a string", "WHERE m s = \"zz\""},
    {"masked assignment of long strings", "WHERE m lt = ls", nullptr, nullptr, false, true},
    {"shape declaration of long strings over long strings",
     "lt[5000] : \"a string that a string's own room does not hold\"", nullptr, nullptr, false, true},
    {"masked assignment of a long string", "WHERE x <= 1.5 lt = \"a string that a string's own room does not hold\"",
     nullptr, nullptr, false, true},
    {"masked assignment of a list", "WHERE m y = LIST", nullptr, "the list's values are an array of their own"},
    {"indexed assignment of an array", "y[k] = x"},
    {"indexed assignment of a scalar", "s[k] = \"e\""},
    {"indexed assignment of a part", "w[kw] = 0.5"},
    {"CLEAR of a real array", "CLEAR y", "the zeros come whole from the allocator: nothing to ask between", nullptr, true},
    {"CLEAR of a string array", "CLEAR s"},
    {"shape declaration refilling y", "y[5000] : 2.5", "the fill of a fresh block asks nothing yet"},
    {"shape declaration reshaping y", "y[2500, 2] : 1", "the fill of a fresh block asks nothing yet", "a new shape is a new block"},
    {"shape declaration refilling s", "s[5000] : \"cd\"", "the fill of a fresh block asks nothing yet"},
};

// A table of 5000 rows of a number and a word (a blank after it: a word
// read from a file ends at a blank only): the text of a READTAB and the
// Input text the INPUT cases read.
// (Each row is short enough for a string's own room: READLN into an
// array's strings in place then needs no memory.)
std::string tableText() {
    std::ostringstream text;
    for (int i = 0; i < 5000; ++i) text << (i * 0.5 - 7) << " w" << i << " \n";
    return text.str();
}

// 5000 lines of a word longer than a string holds in its own room.
std::string longWords() {
    std::string words;
    for (int i = 0; i < 5000; ++i) words += "a_word_longer_than_a_string_holds_" + std::to_string(i) + " \n";
    return words;
}

// The files the READ cases read: 5000 numbers as text, 15000 doubles, 5000
// lines, and the table.
void writeFiles(const std::string& folder) {
    std::ofstream words(folder + "/words.txt");
    words << longWords();
    std::ofstream table(folder + "/table.txt");
    table << tableText();
    std::ofstream lines(folder + "/lines.txt");
    for (int i = 0; i < 5000; ++i) lines << "line " << i << "\n";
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

// The flag a SIGINT raises, as tavrun's handler does.
volatile std::sig_atomic_t gInterrupted = 0;
extern "C" void onInterrupt(int) { gInterrupted = 1; }

// How the stop comes and what room the statement has.
struct Mode {
    bool sigint = false;  // a SIGINT raised at the stopAt-th poll, not the Stop command
    bool noRoom = false;  // a budget that refuses the fresh record or journal
    long failAt = -1;     // the allocation of the statement that fails (from 0), -1 none
    const std::string* input = nullptr;  // the Input text (null: the table's)
    long failCount = 1;   // how many allocations in a row fail from failAt
};

// The window as the run sees it: every question of a long operation (and
// every message a long read pumps) is a poll; the stopAt-th asks to stop
// (or raises SIGINT, whose flag the host turns into a stop request as
// tavrun's does). The run first stops before the statement's line.
struct Host : qRunHost {
    qExecutor* ex = nullptr;
    int polls = 0;
    int stopAt = 0;  // 0: never
    int breakLine = -1;
    bool sigint = false;
    void poll() {
        ++polls;
        if (polls == stopAt) {
            if (sigint) std::raise(SIGINT);
            else ex->stopRequest = 1;
        }
        if (gInterrupted) ex->stopRequest = 1;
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

// The Input text's read cursor as bytes, beside the variables.
void addCursor(Snapshot& all, const qInputCursor& in) {
    all["(Input cursor)"] = std::to_string(in.cursorLine()) + ":" + std::to_string(in.cursorColumn());
}

struct StopRun {
    Snapshot before;  // the variables when the statement begins
    Snapshot after;   // when the run ends
    Snapshot next;    // at the line after the statement (a run not stopped)
    int error = 0;
    int line = -1;
    int polls = 0;
    bool failed = false;  // the planned failures came
    std::string draft;
    // Each variable's value record at the statement's start and at the
    // next line: the same record when the statement wrote in place.
    std::map<std::string, const void*> recordBefore, recordNext;
};

std::map<std::string, const void*> records(const qExModule& module) {
    std::map<std::string, const void*> all;
    const qExFunction* main = module.main();
    for (int k = 0; main && k < main->varCount; ++k)
        if (const qVar* v = main->vars[k]) all[v->name ? v->name : "?"] = v->data;
    return all;
}

// Room beyond what the run holds at the statement in the no-room mode:
// less than any fresh record or journal of the table's arrays.
constexpr std::uint64_t kNoRoomSlack = 32768;

// One run of the program: up to the statement's line, then the statement
// with a Stop at its stopAt-th poll (0: none; -1: no host at all, the
// window's own interval between questions).
StopRun runOnce(qExModule& module, int stopAt, Mode mode = {}) {
    StopRun r;
    qPlainDraft draft;
    qExecutor ex(&draft, nullptr, nullptr);
    Host host;
    host.ex = &ex;
    host.sigint = mode.sigint;
    SteppingClock clock;
    if (stopAt >= 0) {
        ex.host = &host;
        ex.clock = &clock;
        ex.workPollMillis = 0;
    }
    qLineInputCursor input(mode.input ? *mode.input : tableText());
    qInputCursor* inputRef = &input;
    ex.inputEditorRef = &inputRef;
    gInterrupted = 0;
    ex.interruptFlag = &gInterrupted;
    struct sigaction action {}, previous{};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous);
    std::optional<qMemBudgetScope> budget;
    std::optional<qMemFailureScope> failure;
    auto endFailure = [&] {
        if (!failure) return;
        r.failed = !qMemFailurePending();
        failure.reset();
    };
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
            r.recordBefore = records(module);
            addCursor(r.before, input);
            host.polls = 0;
            host.stopAt = stopAt;
            if (mode.noRoom) budget.emplace(qMemHeldBytes() + kNoRoomSlack);
            if (mode.failAt >= 0) failure.emplace(mode.failAt, mode.failCount);
            if (stopAt == 0) host.breakLine = kStatementLine + 1;
        } else if (atStatement && host.breakLine == kStatementLine + 1 && ex.currentInstance &&
                   ex.currentInstance->line == kStatementLine + 1) {
            host.breakLine = -1;
            budget.reset();
            endFailure();
            r.next = snapshot(module);
            r.recordNext = records(module);
            addCursor(r.next, input);
        }
    }
    budget.reset();
    endFailure();
    sigaction(SIGINT, &previous, nullptr);
    ex.interruptFlag = &qExecutor::kNeverInterrupted;
    r.polls = host.polls;
    r.after = snapshot(module);
    addCursor(r.after, input);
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

// Every stop of one statement in one mode, k = 1, 2, ... until it ends
// unstopped: each leaves the variables as before or (a held write) as the
// whole statement leaves them (as a run not stopped has them at the next
// line: a run that ends there leaves its files open where they stand).
// The stops that left them as before.
// With `roomy` the statement had room for its fresh record or journal and
// writes nothing in place before its end: every stop leaves the variables
// as before.
int stopsInside(qExModule& module, const StopRun& plain, const StopRun& asked, Mode mode, bool mayBeRefused,
                bool roomy = false) {
    int before = 0;
    for (int k = 1; k < 1000; ++k) {
        SCOPED_TRACE(k);
        const StopRun r = runOnce(module, k, mode);
        if (differing(r.before, asked.before) != "") {
            ADD_FAILURE() << "the setup differs: " << differing(r.before, asked.before);
            break;
        }
        if (mayBeRefused && r.error == RTE_OUT_OF_MEMORY) {
            // No room for what the statement makes: nothing written.
            EXPECT_EQ(r.line, kStatementLine);
            EXPECT_EQ(differing(r.after, r.before), "");
            break;
        }
        if (r.polls < k) {
            // Past the statement's last question: it ran to its end.
            EXPECT_EQ(r.error, 0) << r.draft;
            EXPECT_EQ(differing(r.after, plain.after), "");
            break;
        }
        EXPECT_EQ(r.error, RTE_USER_BREAK) << r.draft;
        EXPECT_EQ(r.line, kStatementLine);
        EXPECT_EQ(r.draft, "");
        if (r.after == r.before) {
            ++before;
        } else if (roomy) {
            ADD_FAILURE() << "written in place with room for a fresh record: " << differing(r.after, r.before);
            break;
        } else if (r.after != asked.next) {
            ADD_FAILURE() << "changed part way: " << differing(r.after, r.before);
            break;
        }
    }
    return before;
}

// The table over arrays of n elements; `flatHeld`: only its flat writes,
// which over 5000 elements are under their limit and hold the Stop (the
// table's other runs over 5000 elements lower the limit, so that those
// writes take fresh records there).
void stopEveryStatement(int n, bool flatHeld = false) {
    writeFiles(tavTestTmp());
    for (const Case& c : kCases) {
        if (flatHeld && !c.flat) continue;
        SCOPED_TRACE(std::string(c.about) + " over " + std::to_string(n));
        std::string statement = c.statement;
        if (n != 5000)
            for (std::size_t at; (at = statement.find("5000")) != std::string::npos;)
                statement.replace(at, 4, std::to_string(n));
        // LIST: a list of as many values as the arrays have elements.
        if (const std::size_t at = statement.find("LIST"); at != std::string::npos) {
            std::string list;
            for (int i = 0; i < n; ++i) list += (i ? ", " : "") + std::to_string(i % 97);
            statement.replace(at, 4, list);
        }
        Compiled program(setup(n, c.more) + statement + "\nPRINTLN \"done\"\n");
        ASSERT_TRUE(program.ok);
        qExModule& module = *program.proc.exModule;
        // Without questions, and asked at every chance but never
        // stopped: the same values, and the statement changes something.
        const StopRun plain = runOnce(module, -1);
        ASSERT_EQ(plain.error, 0) << plain.draft;
        ASSERT_EQ(plain.draft, "done \n");
        const StopRun asked = runOnce(module, 0);
        ASSERT_EQ(asked.error, 0);
        ASSERT_FALSE(asked.next.empty());
        EXPECT_EQ(differing(asked.after, plain.after), "");
        EXPECT_NE(differing(asked.before, asked.after), "") << "the statement changes something";
        // Without room for a fresh record the statement still completes
        // (or, needing new memory whichever way, fails having written
        // nothing).
        const StopRun roomless = runOnce(module, 0, {false, true});
        if (c.whyNeedsRoom && roomless.error == RTE_OUT_OF_MEMORY) {
            EXPECT_EQ(differing(roomless.after, roomless.before), "");
        } else {
            EXPECT_EQ(roomless.error, 0) << roomless.draft;
            EXPECT_EQ(differing(roomless.after, plain.after), "");
        }

        // Over 5000 elements no write is tiny.
        const bool roomy = n == 5000 && !flatHeld;
        const int stops = stopsInside(module, plain, asked, {}, false, roomy);
        {
            SCOPED_TRACE("SIGINT");
            const int interrupted = stopsInside(module, plain, asked, {true, false}, false, roomy);
            if (roomy && !c.whyNotStopped) {
                EXPECT_GE(interrupted, 2) << "stopped inside at least twice";
            }
            if (flatHeld) {
                EXPECT_EQ(interrupted, 0) << "a flat write holds the Stop to its end";
            }
        }
        {
            SCOPED_TRACE("no room");
            stopsInside(module, plain, asked, {false, true}, c.whyNeedsRoom != nullptr);
        }
        if (roomy && !c.whyNotStopped) {
            EXPECT_GE(stops, 2) << "stopped inside at least twice";
        }
        if (flatHeld) {
            EXPECT_EQ(stops, 0) << "a flat write holds the Stop to its end";
        }
    }
}

}  // namespace

// Over 5000 elements no write is tiny (nor flat, its limit lowered); over
// 600 each is tiny, and holds the Stop.
TEST(StatementStop, AStopAtEveryPollLeavesEveryVariableAsItWasOrWhole) {
    qStatementWrite::FlatLimit fresh(0);
    stopEveryStatement(5000);
}

// Flat writes under their limit write in place with the Stop held.
TEST(StatementStop, AStopAtEveryPollOfAFlatWriteLeavesItWhole) { stopEveryStatement(5000, true); }

TEST(StatementStop, AStopAtEveryPollOfATinyWriteLeavesItWhole) { stopEveryStatement(600); }


// A matrix of many rows is copied in paced blocks of rows: a stop there
// gives the copy back as memory refused would give it, and must end the
// statement as a user break that writes nothing - not send it to the
// fallback of writing in place with the Stop held, which would complete it.
// Each statement is stopped at its first question, which its copy asks.
TEST(StatementStop, AStopWhileTheCopyIsMadeEndsTheStatementUnwritten) {
    // (cm += 1 is plain arithmetic: without its limit lowered it would be
    // written in place.)
    qStatementWrite::FlatLimit fresh(0);
    writeFiles(tavTestTmp());
    for (const char* statement : {"FFT(cm)", "IFFTS(cm)", "FFT(cm, 1)", "SHIFFT(cm)", "cm += 1", "WHERE cm = cm cm = 0"}) {
        SCOPED_TRACE(statement);
        Compiled program(setup(5000, true) + statement + "\nPRINTLN \"done\"\n");
        ASSERT_TRUE(program.ok);
        qExModule& module = *program.proc.exModule;
        const StopRun asked = runOnce(module, 0);
        ASSERT_EQ(asked.error, 0) << asked.draft;
        ASSERT_NE(differing(asked.before, asked.after), "") << "the statement changes cm";
        for (const Mode mode : {Mode{}, Mode{true, false}}) {
            SCOPED_TRACE(mode.sigint ? "SIGINT" : "Stop");
            const StopRun r = runOnce(module, 1, mode);
            EXPECT_GE(r.polls, 1);
            EXPECT_EQ(r.error, RTE_USER_BREAK) << r.draft;
            EXPECT_EQ(r.line, kStatementLine);
            EXPECT_EQ(differing(r.after, r.before), "");
        }
    }
}

// A write into a fresh record whose strings memory refuses (a text longer
// than a string holds in its own room is a block of its own), or a copy of
// long strings in place whose growth it refuses (s = ls, a long string
// chosen by a mask over s or filled into its shape: the short strings of s
// each take a block; the copy first puts back what it wrote), falls
// back to writing in place with the Stop held, as a record refused does:
// the statement completes (a read starts again where it began). Each
// statement is run with its n-th allocation failing, for several n from the
// record or journal itself to its strings.
TEST(StatementStop, StringsMemoryRefusesInAFreshRecordAreWrittenInPlace) {
    writeFiles(tavTestTmp());
    const std::string other = "\"" + std::string(kLong.rbegin(), kLong.rend()) + "\"";
    // Long words, read into the short strings of s from the Input text and
    // from a file.
    const std::string words = longWords();
    const std::string statements[] = {"s = ls",        "ls &= " + other, "WHERE m s = " + other,
                                      "WHERE m ls = lt", "s[5000] : " + other, "READ INPUT s",
                                      "READLN INPUT s", "READ lw s",    "READLN lw s",
                                      "READTAB lw s"};
    for (const std::string& statement : statements) {
        SCOPED_TRACE(statement);
        Compiled program(setup(5000, true) + statement + "\nPRINTLN \"done\"\n");
        ASSERT_TRUE(program.ok);
        qExModule& module = *program.proc.exModule;
        const StopRun plain = runOnce(module, -1, {false, false, -1, &words});
        ASSERT_EQ(plain.error, 0) << plain.draft;
        const StopRun asked = runOnce(module, 0, {false, false, -1, &words});
        ASSERT_EQ(asked.error, 0);
        ASSERT_NE(differing(asked.before, asked.after), "");
        int refusals = 0;
        for (const long n : {0L, 1L, 2L, 3L, 4L, 5L, 8L, 64L, 1000L, 4990L, 5010L, 6000L, 7400L}) {
            SCOPED_TRACE(n);
            const StopRun r = runOnce(module, 0, {false, false, n, &words});
            if (!r.failed) break;  // the statement allocates fewer blocks
            ++refusals;
            EXPECT_EQ(r.error, 0) << r.draft;
            EXPECT_EQ(differing(r.after, plain.after), "");
        }
        EXPECT_GE(refusals, 8) << "the strings' blocks are refused too";
    }
}

// An append to every string journals their old lengths and grows them in
// place. Memory that fails part way (a string's growth and its exact retry
// both refused) cuts every string back: the run ends with "Memory
// allocation failed" at the statement, the strings as they were. A failure
// that meets the journal itself writes in place with the Stop held, and the
// statement completes.
TEST(StatementStop, AnAppendThatMemoryFailsPartWayLeavesTheStringsAsTheyWere) {
    // Each of t's 5000 strings ("abq") outgrows the string's own room.
    Compiled program(setup(5000) + "t &= \"0123456789abcdef\"\nPRINTLN \"done\"\n");
    ASSERT_TRUE(program.ok);
    qExModule& module = *program.proc.exModule;
    const StopRun plain = runOnce(module, 0);
    ASSERT_EQ(plain.error, 0);
    ASSERT_NE(differing(plain.before, plain.next), "");
    int asBefore = 0;
    // The first allocations one by one, then every 97th to past the last.
    for (long k = 0; k < 100000; k += k < 16 ? 1 : 97) {
        SCOPED_TRACE(k);
        Mode mode;
        mode.failAt = k;
        mode.failCount = 2;
        const StopRun r = runOnce(module, 0, mode);
        if (!r.failed) {
            EXPECT_EQ(r.error, 0);
            break;
        }
        if (r.error == 0) {
            EXPECT_EQ(differing(r.next, plain.next), "");
            continue;
        }
        ASSERT_EQ(r.error, RTE_OUT_OF_MEMORY) << r.draft;
        EXPECT_EQ(r.line, kStatementLine);
        EXPECT_EQ(differing(r.after, r.before), "");
        ++asBefore;
    }
    EXPECT_GT(asBefore, 40);
}

// At the limits of a flat write (64 MiB, an eighth of it for arithmetic;
// lowered here to 40000 reals and 5000, so that the arrays stay small):
// arrays of exactly the limit's bytes are written in place, y keeping its
// record, with the Stop held, so a stop at the first question (of the
// statements that ask inside) still gives the whole statement; one element
// more takes a fresh record, and the same stop leaves y as it was.
TEST(StatementStop, AFlatWriteHoldsTheStopUpToItsLimitOnly) {
    EXPECT_TRUE(qStatementWrite::flat(uint64_t{64} << 20));
    EXPECT_FALSE(qStatementWrite::flat((uint64_t{64} << 20) + 1));
    EXPECT_TRUE(qStatementWrite::flat(uint64_t{8} << 20, true));
    EXPECT_FALSE(qStatementWrite::flat((uint64_t{8} << 20) + 1, true));
    qStatementWrite::FlatLimit limit(40000 * sizeof(double));
    struct Flat {
        const char* statement;
        uint64_t atLimit;  // elements
        const char* target;
        bool asksInside;  // at these sizes, with a fresh record
    };
    for (const Flat& f : {Flat{"y = x", 40000, "y", false}, Flat{"CLEAR y", 40000, "y", false},
                          Flat{"WHERE m y = x", 40000, "y", true}, Flat{"y += x", 5000, "y", true},
                          Flat{"y /= 3", 5000, "y", true}, Flat{"z *= c", 2500, "z", true}}) {
        for (const uint64_t n : {f.atLimit, f.atLimit + 1}) {
            SCOPED_TRACE(std::string(f.statement) + " over " + std::to_string(n));
            std::string text = "x = 1 .. 2 LEN " + std::to_string(n) +
                               "\ny = x * 0 + 7\nm = x > 1.5\nz = x * (1 + 2i)\nc = z * 0 + 1i\n";
            for (int line = 5; line < kStatementLine; ++line) text += "a = " + std::to_string(line) + "\n";
            Compiled program(text + f.statement + "\nPRINTLN \"done\"\n");
            ASSERT_TRUE(program.ok);
            qExModule& module = *program.proc.exModule;
            const StopRun asked = runOnce(module, 0);
            ASSERT_EQ(asked.error, 0) << asked.draft;
            ASSERT_NE(differing(asked.before, asked.next), "");
            EXPECT_EQ(asked.recordNext.at(f.target) == asked.recordBefore.at(f.target), n == f.atLimit);
            if (!f.asksInside) continue;
            const StopRun r = runOnce(module, 1);
            EXPECT_EQ(r.error, RTE_USER_BREAK) << r.draft;
            EXPECT_EQ(r.line, kStatementLine);
            if (n == f.atLimit) {
                EXPECT_EQ(differing(r.after, asked.next), "") << "held to the statement's end";
            } else {
                EXPECT_EQ(differing(r.after, r.before), "") << "a fresh record, dropped";
            }
        }
    }
}

// Arithmetic of a million reals runs on the worker threads, which ask for
// Stop before each task: held, a stop at the first question still gives
// the whole statement (8 MiB, the real limit); one element more, the same
// stop leaves y as it was.
TEST(StatementStop, AFlatWriteOnTheWorkersIsHeldWholeToo) {
    struct Threads {
        Threads() { qSetWorkThreads(4); }
        ~Threads() { qSetWorkThreads(0); }
    } threads;
    const uint64_t atLimit = (qStatementWrite::kFlatBytes / qStatementWrite::kArithmeticWeight) / sizeof(double);
    for (const uint64_t n : {atLimit, atLimit + 1}) {
        SCOPED_TRACE(n);
        std::string text = "x = 1 .. 2 LEN " + std::to_string(n) + "\ny = x * 0 + 7\n";
        for (int line = 2; line < kStatementLine; ++line) text += "a = " + std::to_string(line) + "\n";
        Compiled program(text + "y += x\nPRINTLN \"done\"\n");
        ASSERT_TRUE(program.ok);
        qExModule& module = *program.proc.exModule;
        const StopRun asked = runOnce(module, 0);
        ASSERT_EQ(asked.error, 0) << asked.draft;
        EXPECT_EQ(asked.recordNext.at("y") == asked.recordBefore.at("y"), n == atLimit);
        const StopRun r = runOnce(module, 1);
        EXPECT_EQ(r.error, RTE_USER_BREAK) << r.draft;
        EXPECT_EQ(r.line, kStatementLine);
        EXPECT_EQ(differing(r.after, n == atLimit ? asked.next : r.before), "");
    }
}
