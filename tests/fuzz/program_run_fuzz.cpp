// Generated programs run to their end: the fuzz bytes choose values of every
// kind (Real, Complex, Boolean, String), shape (scalar, vector, matrix) and
// emptiness, then built-in calls, statements, formal expressions, indexing
// and operators over them. The program hides its errors, so that one that
// fails goes on to the next call; whatever the arguments, a call ends with
// a result or a run-time error, never with a crash, an access out of
// bounds or a leak. The run has a small memory budget and recursion budget
// of its own, so that a call asking for a huge result meets the allocation
// error rather than the fuzzer's memory limit.
#include "compiler/qcharsource.h"
#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "doceditor/qplaindraft.h"
#include "foundation/qmemory.h"
#include "interp/qexecutor.h"
#include "interp/qexmodule.h"
#include "interp/qlinker.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

constexpr int kVars = 8;

// Values a variable starts with: one line each (a matrix a block).
const char* const kValues[] = {
    "0", "1", "-2.5", "3", "1e300", "0.5", "-7", "2147483648",
    "1+2i", "-1i", "0i",
    "TRUE", "FALSE",
    "\"\"", "\"ab\"", "\"Hello world\"", "\"3.5\"",
    "ARRAY % = 1, 2, 3", "ARRAY % = 4, -1, 0.5, 2", "ARRAY % = 7", "ARRAY % = 1, 2, 3, 4, 5, 6, 7, 8",
    "ARRAY % = 1i, 2, 3", "ARRAY % = 0.5 + 1i, -2i",
    "% = base > 1", "% = base > 5",
    "ARRAY % = \"a\", \"bc\", \"\"", "ARRAY % = \"xyz\"",
    "% = LOC(base > 5)", "% = LOC(base > 5) * 1i", "% = LOC(base > 5) > 0",
    "MATRIX % =\n\x14" "1, 2\n3, 4\x15", "MATRIX % =\n\x14" "1, 2, 3\n4, 5, 6\x15",
    "MATRIX % =\n\x14" "1i, 2\n3, 4\x15", "MATRIX % =\n\x14" "\"ab\", \"c\"\n\"\", \"de\"\x15",
    "MATRIX % =\n\x14" "TRUE, FALSE\nFALSE, TRUE\x15",
    "% = IDENT(3)", "% = 1..5 BY 1", "% = 0..1 BY 0.25",
};

// Calls: # is an argument (a variable, or now and then a small constant).
const char* const kCalls[] = {
    "DIM(#)", "LENGTH(#)", "MAX(#)", "MIN(#)", "INDEX(#)", "INDEX(#, #)", "LOCMIN(#)", "LOCMAX(#)", "SORT(#)",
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
    "AINTEG(#, #)", "ADEFINT(#, #)", "ADEFINT(#, #, #, #)", "ADERIV(#, #)", "TRANSPOSE(#)", "DET(#)",
    "INV(#)", "TRACE(#)", "IDENT(#)", "LINSOL(#, #)", "LINSOLSVD(#, #)", "SVD(#)", "PACKCOMPLEX(#)",
    "UNPACKCOMPLEX(#)", "STRLEN(#)", "STRUPPER(#)", "STRLOWER(#)", "STRPOS(#, #)", "STRSUB(#, #)",
    "STRSUB(#, #, #)", "STRTONUM(#)", "NUMTOSTR(#)", "ODD(#)", "EVEN(#)",
    "ROOT($ * $ - #, #)", "ROOT(SIN($) + #, #, #)", "INTEG($ * #, #)", "INTEG(EXP($), #, #)",
    "DEFINT($ + #, #, #)", "DEFINT($ * $, #, #, #)", "DERIV(SIN($) * #, #)",
    "# + #", "# - #", "# * #", "# / #", "# ^ #", "-#", "# & #", "# == #", "# < #", "# AND #", "NOT #",
    "# MOD #", "#[#]", "#[#, #]", "#[*, #]", "# .. #",
};

// Statements that change their first argument (% a variable).
const char* const kStatements[] = {
    "STRLEN(%, #)", "STRINS(%, #, #)", "STRDEL(%, #)", "STRDEL(%, #, #)", "FFT(%)", "FFT(%, #)", "IFFT(%)",
    "FFTS(%)", "IFFTS(%, #)", "SHIFFT(%)", "PACKCOMPLEX(#, %)", "UNPACKCOMPLEX(#, %)", "RANDOMIZE #",
    "%[#] = #", "%[#, #] = #", "WHERE % > # % = #", "% = #", "RESETERROR",
};

const char* const kConstants[] = {"0", "1", "2", "-1", "0.5", "3", "100", "1e9", "\"b\"", "1i", "TRUE"};

std::string varName(int i) { return "v" + std::to_string(i); }

std::string argument(Choices& c) {
    if (c.below(6) == 0) return c.pick(kConstants);
    return varName(static_cast<int>(c.below(kVars)));
}

// The template with % replaced by `target` and each # by an argument.
std::string fill(Choices& c, const char* pattern, const std::string& target) {
    std::string out;
    for (const char* p = pattern; *p; ++p) {
        if (*p == '%') out += target;
        else if (*p == '#') out += argument(c);
        else out += *p;
    }
    return out;
}

std::string generate(Choices& c) {
    std::string text = "ARRAY base = 1, 2, 3, 4\n";
    for (int i = 0; i < kVars; ++i) {
        const char* v = c.pick(kValues);
        const std::string name = varName(i);
        if (std::strchr(v, '%')) text += fill(c, v, name);
        else text += name + " = " + v;
        text += "\n";
    }
    text += "HIDEERROR\n";
    for (int n = 0; n < 24 && c.more(); ++n) {
        const unsigned kind = c.below(4);
        if (kind == 0) {
            text += fill(c, c.pick(kStatements), varName(static_cast<int>(c.below(kVars))));
        } else {
            // The result goes into a variable now and then, so that results
            // are arguments of later calls.
            const std::string target = c.below(3) == 0 ? varName(static_cast<int>(c.below(kVars))) : "r";
            text += target + " = " + fill(c, c.pick(kCalls), target);
        }
        text += "\n";
    }
    return text;
}

int runText(const std::string& text) {
    qProc proc(nullptr);
    qStringCharSource source(text);
    qMessageLog log;
    // A program the compiler refuses (a type it knows to be wrong) is no
    // finding.
    if (proc.compile(&source, &log, nullptr, nullptr) < 0 || proc.hasErrors || !proc.exModule) return 0;
    if (!qLinker::linkModule(*proc.exModule, nullptr, true)) return 0;
    qPlainDraft draft;
    int error = 0;
    {
        qExecutor ex(&draft, nullptr, nullptr);
        if (!ex.constantsBuilt) return 0;
        ex.recursionBudget = int64_t{4} << 20;
        qLinker::resetRunState(*proc.exModule, true);
        ex.startRun(proc.exModule, "/nonexistent/");
        for (int slice = 0; slice < 2000; ++slice) {
            int state = 0;
            const int r = ex.execute(0, &state);
            if (r < 0) {
                error = -r;
                break;
            }
            if (r == 0 && state == 3) break;
        }
        ex.unwind();
    }
    return error;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Small enough that a huge result fails quickly, large enough for every
    // value the generator makes.
    static qMemBudgetScope budget(std::uint64_t{256} << 20);
    Choices c(data, size);
    const std::string text = generate(c);
    // TAV_FUZZ_SHOW=1 prints each program (to make a finding a fixture).
    static const bool show = std::getenv("TAV_FUZZ_SHOW") != nullptr;
    if (show) std::fprintf(stderr, "----\n%s", text.c_str());
    runText(text);
    return 0;
}
