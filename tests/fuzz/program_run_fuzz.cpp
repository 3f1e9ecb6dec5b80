// Generated programs run to their end: the fuzz bytes choose values of every
// kind (Real, Complex, Boolean, String), shape (scalar, vector, matrix) and
// emptiness, then built-in calls, statements, formal expressions, indexing
// and operators over them. The program hides its errors, so that one that
// fails goes on to the next call; whatever the arguments, a call ends with
// a result or a run-time error, never with a crash, an access out of
// bounds or a leak; nor does the end of a run that an error stopped inside
// nested calls. The run has a small memory budget and recursion budget
// of its own, so that a call asking for a huge result meets the allocation
// error rather than the fuzzer's memory limit; some programs double a
// string, a string array or a list until the budget stops them, and in
// some runs one allocation chosen by the bytes fails (a block of qAlloc or
// of the C++ library, whose failure throws), so that every place that
// allocates meets a failure: the run ends with "Memory allocation failed"
// or goes on, and gives everything back either way.
//
// The budget is a run limit of 48 MiB, set at each run's start above what
// is held then (and at the start of the compile before it, as the program
// window does): the fuzzing engine's own memory, which grows through a long
// session (26 MB and more), is not the run's. When a counted budget took
// it in, the compiler's first allocation was refused after some minutes,
// every program after it counted as refused and the coverage stood still
// with no word. At exit the target prints how many programs were compiled
// and run, and how many the compiler refused (type errors, which the
// generator makes on purpose, and for want of memory, which must stay 0),
// so that such a stall shows; every 20,000 inputs as well.
//
// TAV_FUZZ_SWEEP=1 runs each input with every allocation failing in turn:
// one run per allocation the run makes. It suits inputs whose program grows
// no value (TAV_FUZZ_SHOW=1 shows a "FOR k = 1 TO 40" loop where one does):
// a minimised crash, or a seed chosen to reach one built-in. Under the
// sanitizer the committed seeds without a growth loop (16 to 120 bytes)
// sweep in 1 to 3 seconds, 270 to 1,000 runs; one with a growth loop (one
// input in three) makes thousands of allocations per run, and seed02,
// seed14 and seed21 take 24 to 57 seconds each. Run it on one input at a
// time (`program_run_fuzz input`), not in a fuzzing session.
#include "foundation/qmemory.h"
#include "interp/qexecutor.h"
#include "tests/common/programrun.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The fuzz bytes as a stream of choices; zeros once they run out.
class Choices {
public:
    Choices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    unsigned next() { return at_ < size_ ? data_[at_++] : 0u; }
    unsigned below(unsigned n) { return n ? next() % n : 0; }
    template <std::size_t N>
    const char* pick(const char* const (&table)[N]) {
        return table[below(static_cast<unsigned>(N))];
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

constexpr int kVars = 12;

// Values a variable starts with (% its name; a matrix is a block), each
// with its class: n numeric (Real or Complex), b Boolean, s String. The
// compiler knows a variable's type from its first value and refuses calls
// that do not fit it, so arguments are drawn by class.
struct Value {
    char cls;
    const char* text;
};
const Value kValues[] = {
    {'n', "% = 0"}, {'n', "% = 1"}, {'n', "% = -2.5"}, {'n', "% = 3"}, {'n', "% = 1e300"}, {'n', "% = 0.5"},
    {'n', "% = 2147483648"}, {'n', "% = 1+2i"}, {'n', "% = -1i"},
    {'b', "% = TRUE"}, {'b', "% = FALSE"},
    {'s', "% = \"\""}, {'s', "% = \"ab\""}, {'s', "% = \"Hello world\""}, {'s', "% = \"3.5\""},
    {'n', "ARRAY % = 1, 2, 3"}, {'n', "ARRAY % = 4, -1, 0.5, 2"}, {'n', "ARRAY % = 7"},
    {'n', "ARRAY % = 1, 2, 3, 4, 5, 6, 7, 8"}, {'n', "ARRAY % = 1i, 2, 3"}, {'n', "ARRAY % = 0.5 + 1i, -2i"},
    {'b', "% = base > 1"}, {'b', "% = base > 5"},
    {'s', "ARRAY % = \"a\", \"bc\", \"\""}, {'s', "ARRAY % = \"xyz\""},
    {'n', "% = LOC(base > 5)"}, {'n', "% = LOC(base > 5) * 1i"}, {'n', "% = LOC(base > 5) + LOC(base > 5)"},
    {'n', "MATRIX % =\n\x14" "1, 2\n3, 4\x15"}, {'n', "MATRIX % =\n\x14" "1, 2, 3\n4, 5, 6\x15"},
    {'n', "MATRIX % =\n\x14" "1i, 2\n3, 4\x15"}, {'s', "MATRIX % =\n\x14" "\"ab\", \"c\"\n\"\", \"de\"\x15"},
    {'b', "MATRIX % =\n\x14" "TRUE, FALSE\nFALSE, TRUE\x15"},
    {'n', "% = IDENT(3)"}, {'n', "% = 1..5 BY 1"}, {'n', "% = 0..1 BY 0.25"}, {'n', "% = TRANSPOSE(base)"},
};

// Calls: # a numeric argument, ~ a String one, ! a Boolean one, ? any.
const char* const kCalls[] = {
    "DIM(?)", "LENGTH(?)", "MAX(?)", "MIN(?)", "INDEX(?)", "INDEX(?, ?)", "LOCMIN(?)", "LOCMAX(?)", "SORT(?)",
    "SUM(#)", "SUM(#, #)", "PRODUCT(#)", "PRODUCT(#, #)", "MEAN(#)", "MEAN(#, #)", "STDEV(#)", "STDEV(#, #)",
    "VAR(#)", "VAR(#, #)", "ABS(#)", "ABS2(#)", "ARG(#)", "REAL(#)", "IMAG(#)", "CONJ(#)", "SIGN(#)",
    "ROUND(#)", "ROUND(#, #)", "FLOOR(#)", "FLOOR(#, #)", "CEIL(#)", "CEIL(#, #)", "TRUNC(#)", "TRUNC(#, #)",
    "SQRT(#)", "LOG(#)", "LOG10(#)", "SIN(#)", "COS(#)", "TAN(#)", "COT(#)", "SEC(#)", "CSC(#)", "ASIN(#)",
    "ACOS(#)", "ATAN(#)", "ATAN2(#, #)", "ACOT(#)", "SINH(#)", "COSH(#)", "TANH(#)", "COTH(#)", "ASINH(#)",
    "ACOSH(#)", "ATANH(#)", "ACOTH(#)", "SECH(#)", "CSCH(#)", "EXP(#)", "ERF(#)", "GAMMA(#)", "GAMMALN(#)",
    "BESSJ(#, #)", "BESSY(#, #)", "RAND(#)", "LINTERP(#, #, #)", "INTERP(#, #, #)", "FITLINE(#, #)",
    "FITLINE(#, #, #)", "FITCHEBY(#, #, #)", "FITCHEBY(#, #, #, #)", "FITPOLY(#, #, #)", "FITPOLY(#, #, #, #)",
    "FITBASIS(#, #)", "FITBASIS(#, #, #)", "POLY(#, #)", "SHIFFT(#)", "SHIFFT(#, #)", "FFT(#)", "FFT(#, #)",
    "IFFT(#)", "IFFT(#, #)", "FFTS(#)", "FFTS(#, #)", "IFFTS(#)", "IFFTS(#, #)", "AROOT(#, #)",
    "AINTEG(#, #)", "ADEFINT(#, #)", "ADEFINT(#, #, #, #)", "ADERIV(#, #)", "TRANSPOSE(?)", "DET(#)",
    "INV(#)", "TRACE(#)", "IDENT(#)", "LINSOL(#, #)", "LINSOLSVD(#, #)", "SVD(#)", "PACKCOMPLEX(#)",
    "UNPACKCOMPLEX(#)", "STRLEN(~)", "STRUPPER(~)", "STRLOWER(~)", "STRPOS(~, ~)", "STRSUB(~, #)",
    "STRSUB(~, #, #)", "STRTONUM(~)", "NUMTOSTR(#)", "ODD(#)", "EVEN(#)",
    "ROOT($ * $ - #, #)", "ROOT(SIN($) + #, #, #)", "INTEG($ * #, #)", "INTEG(EXP($), #, #)",
    "DEFINT($ + #, #, #)", "DEFINT($ * $, #, #, #)", "DERIV(SIN($) * #, #)",
    "# + #", "# - #", "# * #", "# / #", "# ^ #", "-#", "~ & ~", "# >= #", "# < #", "~ < ~", "! AND !",
    "NOT !", "# MOD #", "?[#]", "?[#, #]", "?[*, #]", "# .. #", "g(#, #)", "h(#)", "fact(#)",
};

// Statements: %n (%s, %b) a variable of that class that the statement
// changes.
const char* const kStatements[] = {
    "STRLEN(%s, #)", "STRINS(%s, #, ~)", "STRDEL(%s, #)", "STRDEL(%s, #, #)", "FFT(%n)", "FFT(%n, #)",
    "IFFT(%n)", "FFTS(%n)", "IFFTS(%n, #)", "SHIFFT(%n)", "PACKCOMPLEX(#, %n)", "UNPACKCOMPLEX(#, %n)",
    "RANDOMIZE #", "%n[#] = #", "%n[#, #] = #", "%s[#] = ~", "%b[#] = !", "WHERE %n > # %n = #",
    "%n = #", "%s = ~", "%b = !", "RESETERROR", "SHOWERROR", "HIDEERROR",
};

const char* const kNumbers[] = {"0", "1", "2", "-1", "0.5", "3", "100", "100000", "1i"};

// Loops that double a value of each class until the budget stops them.
const char* const kGrowths[] = {
    "FOR k = 1 TO 40\n\x14%s = %s & %s\x15",
    "FOR k = 1 TO 40\n\x14" "ARRAY %n = %n, %n\x15",
    "FOR k = 1 TO 40\n\x14%s = %s & %s\nr = STRLEN(%s & %s)\x15",
};

// FNV-1a of the input: choices that leave the generator's own untouched,
// so that the seeds keep their programs.
uint64_t hashOf(const uint8_t* data, size_t size) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

class Generator {
public:
    Generator(Choices& c, uint64_t hash) : c_(c), hash_(hash) {}

    std::string program() {
        // Functions whose calls nest in expressions: an error inside them
        // leaves items on the callers' stacks.
        std::string text = "FUNCTION g(a, b) = a * b - a\nFUNCTION h(a) = g(a, a + 1) + g(a, 2)\n"
                           "FUNCTION fact(n)\n\x14IF n <= 1 THEN RETURN 1\nRETURN n * fact(n - 1)\x15\n"
                           "ARRAY base = 1, 2, 3, 4\n";
        for (int i = 0; i < kVars; ++i) {
            // The first three of each class exist whatever the bytes say.
            const Value& v = i < 3 ? kValues[i == 0 ? 0 : i == 1 ? 9 : 11] : kValues[c_.below(std::size(kValues))];
            cls_[i] = v.cls;
            text += fill(v.text, name(i)) + "\n";
        }
        text += "HIDEERROR\n";
        // One program in three grows a value past the budget after one of
        // its statements.
        const int growAt = hash_ % 3 == 0 ? static_cast<int>((hash_ >> 4) % 24) : -1;
        for (int n = 0; n < 24 && c_.more(); ++n) {
            if (c_.below(4) == 0) text += fill(c_.pick(kStatements), std::string());
            else text += "r" + std::to_string(n) + " = " + fill(c_.pick(kCalls), std::string());
            text += "\n";
            if (n == growAt) text += growth();
        }
        return text;
    }

private:
    static std::string name(int i) { return "v" + std::to_string(i); }

    // A doubling loop over a variable of its class (the first String and
    // numeric variables always exist).
    std::string growth() {
        const unsigned pick = static_cast<unsigned>((hash_ >> 12) % std::size(kGrowths));
        const char cls = pick == 1 ? 'n' : 's';
        int candidates[kVars];
        int count = 0;
        for (int i = 0; i < kVars; ++i)
            if (cls_[i] == cls) candidates[count++] = i;
        const std::string v = name(candidates[(hash_ >> 20) % static_cast<unsigned>(count)]);
        std::string out;
        for (const char* p = kGrowths[pick]; *p; ++p) {
            if (*p == '%') {
                out += v;
                ++p;
            } else {
                out += *p;
            }
        }
        return out + "\n";
    }

    // A variable of the class ('?' any), or now and then a number.
    std::string of(char cls, bool numberToo = true) {
        if (numberToo && cls == 'n' && c_.below(6) == 0) return c_.pick(kNumbers);
        int candidates[kVars];
        int count = 0;
        for (int i = 0; i < kVars; ++i)
            if (cls == '?' || cls_[i] == cls) candidates[count++] = i;
        return name(candidates[c_.below(static_cast<unsigned>(count))]);
    }

    std::string fill(const char* pattern, const std::string& self) {
        std::string out;
        std::string target;
        for (const char* p = pattern; *p; ++p) {
            switch (*p) {
            case '%':
                if (!self.empty()) {
                    out += self;
                } else {
                    // One variable for every % of the statement.
                    if (target.empty()) target = of(p[1], false);
                    out += target;
                    ++p;
                }
                break;
            case '#': out += of('n'); break;
            case '~': out += of('s'); break;
            case '!': out += of('b'); break;
            case '?': out += of('?'); break;
            default: out += *p;
            }
        }
        return out;
    }

    Choices& c_;
    uint64_t hash_;
    char cls_[kVars] = {};
};

// Time in a run is counted, not read: each reading of the run's clock is a
// millisecond, so that slices, WAIT and the polls of nested evaluations
// come after a fixed amount of work whatever the machine's speed. And the
// host stops a run (User Break) once its nested evaluations and long
// operations have polled kMaxPolls times: ROOT over an array a growth loop
// filled to the budget (millions of elements, one nested run each) held a
// session for minutes, and an input that long stalls the count as surely
// as a refused compile did.
class CountedClock : public qRunClock {
public:
    int64_t now() override { return ++ticks_; }

private:
    int64_t ticks_ = 0;
};

class BoundedHost : public qRunHost {
public:
    static constexpr int kMaxPolls = 400;
    // The executor whose run it stops.
    void stops(qExecutor& ex) { ex_ = &ex; }
    void pumpOneMessage() override {
        if (++polls_ > kMaxPolls && ex_) ex_->stopRequest = 1;
    }

private:
    qExecutor* ex_ = nullptr;
    int polls_ = 0;
};

// What became of the programs, printed at exit.
struct Counts {
    unsigned long ran = 0;           // compiled, linked and run
    unsigned long typeErrors = 0;    // refused by the compiler for their text
    unsigned long noMemory = 0;      // refused for want of memory (compile, link, constants)
};
Counts gCounts;

void printCounts() {
    std::fprintf(stderr,
                 "program_run_fuzz: %lu programs compiled and run, %lu refused by the compiler "
                 "(type errors), %lu refused for want of memory\n",
                 gCounts.ran, gCounts.typeErrors, gCounts.noMemory);
}

// failAt >= 0: that allocation of the run fails. failureMet: whether it came.
int runText(const std::string& text, bool show, long failAt = -1, bool* failureMet = nullptr) {
    if (failureMet) *failureMet = false;
    // The compile counts from here, the run again from its own start.
    qMemStartRun();
    tavCompiledProgram program(text);
    // A program the compiler refuses (a type it knows to be wrong) is no
    // finding; one refused for want of memory is counted apart.
    if (!program.ok()) {
        ++(program.refusedForMemory() ? gCounts.noMemory : gCounts.typeErrors);
        if (show) std::fprintf(stderr, "%s", program.messages().c_str());
        return 0;
    }
    CountedClock clock;
    BoundedHost host;
    tavRunOptions options;
    options.failAt = failAt;
    // A run that has not ended by then is left: the work an input may
    // take is bounded.
    options.maxSlices = 2000;
    options.prepare = [&](qExecutor& ex) {
        ex.clock = &clock;
        host.stops(ex);
        ex.host = &host;
        ex.recursionBudget = int64_t{4} << 20;
    };
    const tavRunEnd end = tavRunProgram(program, options);
    if (!end.started) {
        ++gCounts.noMemory;
        return 0;
    }
    ++gCounts.ran;
    if (failureMet) *failureMet = end.failureMet;
    if (show) std::fprintf(stderr, "ran: error %d\n", end.error);
    return end.error;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Small enough that a huge result fails quickly, large enough for every
    // value the generator makes; counted from each run's start.
    static const bool setUp = [] {
        qMemSetRunLimit(std::uint64_t{48} << 20);
        std::atexit(printCounts);
        return true;
    }();
    (void)setUp;
    // Now and then during a session too, so that a stall shows as it comes.
    static unsigned long inputs = 0;
    if (++inputs % 20000 == 0) printCounts();
    Choices c(data, size);
    const uint64_t hash = hashOf(data, size);
    const std::string text = Generator(c, hash).program();
    // TAV_FUZZ_SHOW=1 prints each program (to make a finding a fixture).
    static const bool show = std::getenv("TAV_FUZZ_SHOW") != nullptr;
    if (show) std::fprintf(stderr, "----\n%s", text.c_str());
    static const bool sweep = std::getenv("TAV_FUZZ_SWEEP") != nullptr;
    if (sweep) {
        bool met = true;
        for (long k = 0; met; ++k) runText(text, false, k, &met);
        return 0;
    }
    // One run in four meets a failing allocation among its first few
    // hundred.
    runText(text, show, (hash >> 32) % 4 == 0 ? static_cast<long>((hash >> 36) % 400) : -1);
    return 0;
}
