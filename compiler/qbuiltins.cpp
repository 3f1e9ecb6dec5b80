// Argument checks of the built-in functions (last pass) and the
// declarations of user DLLs, their functions, variables and parameters
// (first pass).
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/qsemantics.h"
#include "foundation/qmemory.h"

namespace {

// Compares type codes by order, so any type ranked after VT_REAL counts here, not just the complex
// ones. The messages say "seems to be" for that test.
bool complexArg(const qExprInfo& x) { return x.type > VT_REAL; }
// Imaginary (a list of imaginary numbers, such as 2i, 1i) or Complex: both
// make complex values at run time.
bool complexType(const qExprInfo& x) { return x.type == VT_IMAGINARY || x.type == VT_COMPLEX; }
// All four shape tests let a negative rank through, so an argument whose rank is not known draws
// no warning. For this one, rank 1 and rank -1 pass while 0 and 2 fail.
bool notOneDim(const qExprInfo& x) { return x.rank == 0 || x.rank > 1; }
bool notTwoDim(const qExprInfo& x) { return x.rank >= 0 && x.rank != 2; }
bool notScalar(const qExprInfo& x) { return x.rank > 0; }
bool notArray(const qExprInfo& x) { return x.rank == 0; }

// Always returns 1, so a check can report and return its result in one expression. The second text
// is optional and joins the first without a space, so it has to bring its own separator.
int warn(qParser& p, int code, const char* a, const char* b = nullptr)
{
    qCompileMessageSink& m = reportWarning(p, code).appendText(a);
    if (b)
        m.appendText(b);
    return 1;
}

int complexWarning(qParser& p, const char* name)
{
    return warn(p, CM_ARGUMENT_COMPLEX, name, " - Argument seems to be Complex (must be Real)");
}

// "(" r1 "," r2 ... ")"
void appendRanks(qParser& p, std::initializer_list<int> ranks)
{
    // Writes to the message that is already open in p.messages, so it must directly follow the
    // report it belongs to. Ranks 2 and 0 come out as "(2,0)".
    p.messages->appendText("(");
    bool first = true;
    for (int r : ranks) {
        if (!first)
            p.messages->appendText(",");
        p.messages->appendLong(r);
        first = false;
    }
    p.messages->appendText(")");
}

}  // namespace

// The checks from here to checkFileSaveDialog share one convention: 0 means nothing was reported
// and 1 means at least one message was.
int checkLoc(qParser& p, const qExprInfo& x)
{
    // Types up to VT_NONE pass, since nothing is known about them yet.
    if (x.type > VT_NONE && x.type != VT_BOOLEAN) {
        reportError(p, CM_LOC_ARGUMENT).appendText("Loc - Argument must be Boolean");
        return 1;
    }
    // Needs the type to be known as Boolean; an argument of unknown type is not tested for its
    // dimensions. Ranks 0 and 1 are both accepted.
    if (x.type == VT_BOOLEAN && x.rank >= 2) {
        reportWarning(p, CM_LOC_DIMENSIONS).appendText("Loc - Wrong dimensions in argument (").appendLong(x.rank).appendText(")");
        return 1;
    }
    return 0;
}

int checkLoc2(qParser& p, const qExprInfo& x, const qExprInfo& y)
{
    // Different types are allowed if both lie in the range from VT_INTEGER to VT_COMPLEX, so an
    // Integer and a Complex go together. A type not above VT_NONE matches anything.
    if (x.type > VT_NONE && y.type > VT_NONE && x.type != y.type &&
        !(x.type >= VT_INTEGER && y.type >= VT_INTEGER && x.type <= VT_COMPLEX && y.type <= VT_COMPLEX)) {
        reportError(p, CM_LOC_ARGUMENT).appendText("Loc - Arguments are of different types");
        return 1;
    }
    // Passes if the first argument is no array and the second is no scalar. Ranks 0 and 1 are
    // accepted; 1 and 1 are reported as "(1,1)".
    if (!(!notScalar(x) && !notArray(y))) {
        reportWarning(p, CM_LOC_DIMENSIONS).appendText("Loc - Wrong dimensions in arguments ");
        appendRanks(p, {x.rank, y.rank});
        return 1;
    }
    return 0;
}

int checkArrayArgument(qParser& p, const char* name, const qExprInfo& x)
{
    return notArray(x) ? warn(p, CM_ARGUMENT_MUST_BE_ARRAY, name, " - Argument must be an array") : 0;
}

int checkErf(qParser& p, const qExprInfo& x) { return complexArg(x) ? complexWarning(p, "Erf") : 0; }

int checkBessel(qParser& p, const char* name, const qExprInfo& order, const qExprInfo& x)
{
    // Returns at once, so a complex argument hides a wrong shape of the order; one call gives at
    // most one warning.
    if (complexArg(order) || complexArg(x))
        return complexWarning(p, name);
    if (notScalar(order)) {
        reportWarning(p, CM_ORDER_NOT_SCALAR).appendText(name).appendText(" - Order must be a scalar (").appendLong(order.rank).appendText(")");
        return 1;
    }
    return 0;
}

// Does not stop at the first finding: complex data and wrong dimensions can both be reported by
// one call. The third argument is tested for its type only, as it may have any shape.
int checkInterpolation(qParser& p, const char* name, const qExprInfo& x, const qExprInfo& y, const qExprInfo& t)
{
    int r = 0;
    if (complexArg(x) || complexArg(y) || complexArg(t))
        r = complexWarning(p, name);
    if (notOneDim(x) || notOneDim(y)) {
        reportWarning(p, CM_INTERPOLATION_NOT_1D).appendText(name).appendText(" - Interpolation arrays must be 1-dimensional ");
        appendRanks(p, {x.rank, y.rank});
        r = 1;
    }
    return r;
}

// The weights' descriptor is tested even if withWeights is 0; the flag just decides whether its
// rank is printed. A caller without weights must pass one with a type no higher than VT_REAL and a
// rank of 1 or below 0.
int checkFitLine(qParser& p, int withWeights, const qExprInfo& x, const qExprInfo& y, const qExprInfo& w)
{
    int r = 0;
    if (complexArg(x) || complexArg(y) || complexArg(w))
        r = complexWarning(p, "Fitline");
    if (notOneDim(x) || notOneDim(y) || notOneDim(w)) {
        reportWarning(p, CM_FITTED_ARRAYS_NOT_1D).appendText("Fitline - Fitted arrays must be 1-dimensional ");
        if (withWeights)
            appendRanks(p, {x.rank, y.rank, w.rank});
        else
            appendRanks(p, {x.rank, y.rank});
        r = 1;
    }
    return r;
}

// As in checkFitLine, w is tested whatever withWeights says, so it must hold a harmless descriptor
// when there are no weights.
int checkFitPoly(qParser& p, const char* name, int withWeights, const qExprInfo& order, const qExprInfo& x,
                 const qExprInfo& y, const qExprInfo& w)
{
    int r = 0;
    if (complexArg(order) || complexArg(x) || complexArg(y) || complexArg(w))
        r = complexWarning(p, name);
    // A wrong order ends the check, so the arrays are not examined. A complex warning may already
    // have been given before it.
    if (notScalar(order)) {
        reportWarning(p, CM_FIT_ORDER_NOT_SCALAR).appendText(name).appendText(" - Order must be a scalar (").appendLong(order.rank).appendText(")");
        return 1;
    }
    if (notOneDim(x) || notOneDim(y) || notOneDim(w)) {
        reportWarning(p, CM_FITTED_ARRAYS_NOT_1D).appendText(name).appendText(" - Fitted arrays must be 1-dimensional ");
        if (withWeights)
            appendRanks(p, {x.rank, y.rank, w.rank});
        else
            appendRanks(p, {x.rank, y.rank});
        return 1;
    }
    return r;
}

int checkFitBasis(qParser& p, int withWeights, const qExprInfo& basis, const qExprInfo& y, const qExprInfo& w)
{
    int r = 0;
    if (complexArg(basis) || complexArg(y) || complexArg(w))
        r = complexWarning(p, "FitBasis");
    // The basis must have rank 2, or an unknown one. If it does not, the check ends before the
    // ranks of y and w are looked at.
    if (notTwoDim(basis)) {
        reportWarning(p, CM_BASIS_NOT_2D).appendText("FitBasis - Basis must be 2-dimensional (").appendLong(basis.rank).appendText(")");
        return 1;
    }
    if (notOneDim(y) || notOneDim(w)) {
        reportWarning(p, CM_FITTED_ARRAYS_NOT_1D).appendText("FitBasis - Fitted arrays must be 1-dimensional ");
        if (withWeights)
            appendRanks(p, {y.rank, w.rank});
        else
            appendRanks(p, {y.rank});
        return 1;
    }
    return r;
}

int checkPoly(qParser& p, const qExprInfo& c)
{
    if (!notOneDim(c))
        return 0;
    reportWarning(p, CM_POLY_FIRST_NOT_1D).appendText("Poly - First argument must be 1-dimensional (").appendLong(c.rank).appendText(")");
    return 1;
}

int checkTransformArgument(qParser& p, const char* name, const qExprInfo& x)
{
    return notArray(x) ? warn(p, CM_ARGUMENT_NOT_ARRAY, name, " - Argument must be an array") : 0;
}

// The first argument is checked before the second and the first failure ends the check. Types are
// not tested, so complex data passes.
int checkTransformArguments(qParser& p, const char* name, const qExprInfo& x, const qExprInfo& n)
{
    if (notArray(x))
        return warn(p, CM_FIRST_ARGUMENT_NOT_ARRAY, name, " - First argument must be an array");
    if (notScalar(n))
        return warn(p, CM_SECOND_ARGUMENT_NOT_SCALAR, name, " - Second argument must be a scalar");
    return 0;
}

int checkArrayPair(qParser& p, const char* name, const qExprInfo& x, const qExprInfo& y)
{
    int r = 0;
    if (complexArg(x) || complexArg(y))
        r = complexWarning(p, name);
    if (notOneDim(x) || notOneDim(y)) {
        reportWarning(p, CM_ARGUMENTS_NOT_1D).appendText(name).appendText(" - Arguments must be 1-dimensional ");
        appendRanks(p, {x.rank, y.rank});
        r = 1;
    }
    return r;
}

// Three independent tests, so one call can give up to three warnings; the result is still 1.
int checkADefint(qParser& p, const qExprInfo& x, const qExprInfo& y, const qExprInfo& a, const qExprInfo& b)
{
    int r = 0;
    if (complexArg(x) || complexArg(y) || complexArg(a) || complexArg(b))
        r = complexWarning(p, "ADefint");
    if (notOneDim(x) || notOneDim(y)) {
        reportWarning(p, CM_ARGUMENTS_NOT_1D).appendText("ADefint - Arguments 1 and 2 must be 1-dimensional ");
        appendRanks(p, {x.rank, y.rank});
        r = 1;
    }
    if (notScalar(a) || notScalar(b)) {
        reportWarning(p, CM_EXPECTING_SCALAR).appendText("ADefint - Arguments 3 and 4 must be scalars ");
        appendRanks(p, {a.rank, b.rank});
        r = 1;
    }
    return r;
}

namespace {

int formalDimensions(qParser& p, const char* name, const qExprInfo& formal)
{
    reportWarning(p, CM_FORMAL_HAS_DIMENSIONS)
        .appendText(name)
        .appendText(" - Formal expression cannot have dimensions (")
        .appendLong(formal.rank)
        .appendText(")");
    return 1;
}

}  // namespace

// The formal expression must be scalar. The second argument is tested for its type but not for its
// shape.
int checkRoot(qParser& p, const qExprInfo& formal, const qExprInfo& x0)
{
    if (complexArg(formal) || complexArg(x0))
        return complexWarning(p, "Root");
    if (notScalar(formal))
        return formalDimensions(p, "Root", formal);
    return 0;
}

int checkInteg(qParser& p, const qExprInfo& formal, const qExprInfo& x)
{
    if (complexArg(formal) || complexArg(x))
        return complexWarning(p, "Integ");
    if (notScalar(formal))
        return formalDimensions(p, "Integ", formal);
    if (notOneDim(x)) {
        reportWarning(p, CM_INTEG_SECOND_NOT_1D).appendText("Integ - Second argument must be 1-dimensional (").appendLong(x.rank).appendText(")");
        return 1;
    }
    return 0;
}

int checkDefint(qParser& p, const qExprInfo& formal, const qExprInfo& a, const qExprInfo& b)
{
    if (complexArg(formal) || complexArg(a) || complexArg(b))
        return complexWarning(p, "Defint");
    if (notScalar(formal))
        return formalDimensions(p, "Defint", formal);
    // Compares the ranks only if both are known. Two scalars or two arrays of equal rank pass;
    // ranks 0 and 1 are reported.
    if (a.rank >= 0 && b.rank >= 0 && a.rank != b.rank) {
        reportWarning(p, CM_DEFINT_DIMENSIONS).appendText("Defint - Arguments must have the same dimension ");
        appendRanks(p, {a.rank, b.rank});
        return 1;
    }
    return 0;
}

int checkDeriv(qParser& p, const qExprInfo& formal, const qExprInfo& x)
{
    if (complexArg(formal) || complexArg(x))
        return complexWarning(p, "Deriv");
    if (notScalar(formal))
        return formalDimensions(p, "Deriv", formal);
    return 0;
}

// These messages carry no function name, so the whole text goes in as the first part. A complex
// tolerance is reported ahead of one with dimensions.
int checkTolerance(qParser& p, const qExprInfo& t)
{
    if (complexArg(t))
        return warn(p, CM_TOLERANCE_COMPLEX, "Tolerance seems to be Complex (must be Real)");
    if (notScalar(t))
        return warn(p, CM_TOLERANCE_NOT_SCALAR, "Tolerance must be a scalar");
    return 0;
}

int checkMatrixArgument(qParser& p, const char* name, const qExprInfo& x)
{
    return notTwoDim(x) ? warn(p, CM_ARGUMENT_NOT_2D, name, " - Argument must be 2-dimensional") : 0;
}

// Complex systems are accepted here, whereas checkLinSolSvd rejects them before it looks at the
// shapes.
int checkLinSol(qParser& p, const qExprInfo& a, const qExprInfo& b)
{
    if (notTwoDim(a))
        return warn(p, CM_LINSOL_FIRST_NOT_2D, "LinSol - First argument must be 2-dimensional");
    if (b.rank >= 0 && b.rank != 1)
        return warn(p, CM_LINSOL_SECOND_NOT_1D, "LinSol - Second argument must be 1-dimensional");
    return 0;
}

int checkLinSolSvd(qParser& p, const qExprInfo& a, const qExprInfo& b)
{
    if (complexArg(a) || complexArg(b))
        return complexWarning(p, "LinSolSvd");
    if (notTwoDim(a))
        return warn(p, CM_LINSOL_FIRST_NOT_2D, "LinSolSvd - First argument must be 2-dimensional");
    if (b.rank >= 0 && b.rank != 1)
        return warn(p, CM_LINSOL_SECOND_NOT_1D, "LinSolveSvd - Second argument must be 1-dimensional");
    return 0;
}

int checkSvd(qParser& p, const qExprInfo& x)
{
    return notTwoDim(x) ? warn(p, CM_ARGUMENT_NOT_2D, "Svd - Argument must be 2-dimensional") : 0;
}

// `two` tells whether there is a second argument. It selects the wording for the first one, and
// when it is 0 the descriptor v is not looked at. An argument of unknown type passes as complex,
// but a known rank of 0 is refused.
int checkPackComplex(qParser& p, const qExprInfo& x, const qExprInfo& v, int two)
{
    if ((x.type > VT_NONE && !complexType(x)) || notArray(x))
        return warn(p, CM_PACKCOMPLEX_ARGUMENT, two ? "PackComplex - First argument must be a Complex array"
                                                   : "PackComplex - Argument must be a Complex array");
    if (two && (complexArg(v) || notArray(v)))
        return warn(p, CM_PACKCOMPLEX_ARGUMENT, "PackComplex - Second argument must be a Real array");
    return 0;
}

// The mirror image of checkPackComplex: the first argument must be real and the optional second
// one complex, again read only if `two` is set.
int checkUnpackComplex(qParser& p, const qExprInfo& x, const qExprInfo& v, int two)
{
    if (complexArg(x) || notArray(x))
        return warn(p, CM_UNPACKCOMPLEX_ARGUMENT, two ? "UnPackComplex - First argument must be a Real array"
                                                      : "UnPackComplex - Argument must be a Real array");
    if (two && ((v.type > VT_NONE && !complexType(v)) || notArray(v)))
        return warn(p, CM_UNPACKCOMPLEX_ARGUMENT, "UnPackComplex - Second argument must be a Complex array");
    return 0;
}

// `a` must point to at least seven descriptors. Messages count arguments from 1, so argument k is
// a[k - 1]. The first finding ends the check.
int checkHfdi(qParser& p, const qExprInfo* a)
{
    // Starts at 2 because argument 1 may be complex; it is tested only for its dimensions.
    for (int k = 2; k <= 7; ++k)
        if (complexArg(a[k - 1])) {
            reportWarning(p, CM_ARGUMENT_COMPLEX).appendText("HFDI - Argument ").appendLong(k).appendText(" seems to be Complex (must be Real)");
            return 1;
        }
    if (notTwoDim(a[0]))
        return warn(p, CM_ARGUMENT_NOT_2D, "HFDI - Argument 1 must be 2-dimensional");
    if (notScalar(a[1]))
        return warn(p, CM_EXPECTING_SCALAR, "HFDI - Argument 2 must be a scalar");
    if (notScalar(a[2]))
        return warn(p, CM_EXPECTING_SCALAR, "HFDI - Argument 3 must be a scalar");
    // Arguments 4 to 7 must be one-dimensional, so a scalar with rank 0 is reported too, while an
    // unknown rank passes.
    for (int k = 4; k <= 7; ++k)
        if (a[k - 1].rank >= 0 && a[k - 1].rank != 1) {
            reportWarning(p, CM_ARGUMENTS_NOT_1D).appendText("HFDI - Argument ").appendLong(k).appendText(" must be 1-dimensional");
            return 1;
        }
    return 0;
}

int checkMessageArguments(qParser& p, const qExprInfo& title, const qExprInfo& text)
{
    if (notScalar(title))
        return warn(p, CM_EXPECTING_SCALAR, "Message title cannot be an array");
    if (notScalar(text))
        return warn(p, CM_EXPECTING_SCALAR, "Message text cannot be an array");
    return 0;
}

int checkOdd(qParser& p, const qExprInfo& x) { return complexArg(x) ? complexWarning(p, "ODD") : 0; }
int checkEven(qParser& p, const qExprInfo& x) { return complexArg(x) ? complexWarning(p, "EVEN") : 0; }

int checkMenu(qParser& p, const qExprInfo& x, const qExprInfo& y, const qExprInfo& items)
{
    if (complexArg(x))
        return warn(p, CM_ARGUMENT_COMPLEX, "MENU - Argument 1 seems to be Complex (must be Real)");
    if (complexArg(y))
        return warn(p, CM_ARGUMENT_COMPLEX, "MENU - Argument 2 seems to be Complex (must be Real)");
    if (notScalar(x))
        return warn(p, CM_EXPECTING_SCALAR, "MENU - Argument 1 must be a scalar");
    if (notScalar(y))
        return warn(p, CM_EXPECTING_SCALAR, "MENU - Argument 2 must be a scalar");
    // A scalar is accepted for the items as well; only two or more dimensions are reported.
    if (items.rank >= 2)
        return warn(p, CM_ARGUMENTS_NOT_1D, "MENU - Argument 3 must be 1-dimensional");
    return 0;
}

namespace {

// Common to the open and save dialogs, which differ in the name put before the message. The
// arguments are tested in order and the first failure ends the check.
int checkFileDialog(qParser& p, const char* name, const qExprInfo& a, const qExprInfo& b, const qExprInfo& c)
{
    if (notScalar(a))
        return warn(p, CM_EXPECTING_SCALAR, name, " - Argument 1 must be a scalar");
    if (notScalar(b))
        return warn(p, CM_EXPECTING_SCALAR, name, " - Argument 2 must be a scalar");
    if (notTwoDim(c))
        return warn(p, CM_ARGUMENTS_NOT_1D, name, " - Argument 3 must be 2-dimensional");
    return 0;
}

}  // namespace

int checkFileOpenDialog(qParser& p, const qExprInfo& a, const qExprInfo& b, const qExprInfo& c)
{
    return checkFileDialog(p, "FILEOPEN", a, b, c);
}

int checkFileSaveDialog(qParser& p, const qExprInfo& a, const qExprInfo& b, const qExprInfo& c)
{
    return checkFileDialog(p, "FILESAVEAS", a, b, c);
}

// ==================================================================== DLL declarations

namespace {

void outOfMemory(qParser& p)
{
    // The flag limits the report to one, however many allocations fail after the first.
    if (p.outOfMemory)
        return;
    p.outOfMemory = 1;
    reportOutOfMemory(p);
}

qSymbol* dllFunctionSymbol(qParser& p) { return p.dllFunction ? p.dllFunction->symbol : nullptr; }

}  // namespace

// Adds a library to the list. Functions declared afterwards belong to the latest one, through
// dllNameCount - 1, so the list and the count must grow together.
void declareDll(qParser& p, qParseValue& literal)
{
    qSymbol* s = literal.symbol;
    if (!s || !s->name)
        return;
    // The name is kept as written: library file names are case-sensitive.
    if (!checkShortCount(p, p.dllNameCount + 1L, qCountKind::Dlls))
        return;
    // The count goes up after the name is stored, so a failed add leaves list and count unchanged.
    if (!p.dllNames.add(s->name, -1)) {
        outOfMemory(p);
        return;
    }
    ++p.dllNameCount;
}

// Makes or completes the symbol and record of a DLL function and leaves the record in
// p.dllFunction. setDllAlias, addDllParam and addFunctionParamEntry then work on it, so it must be
// called before them.
void declareDllFunction(qParser& p, qParseValue& name, int resultType, int kind)
{
    qSymbol* fresh = name.symbol;
    if (!fresh || fresh->state != SYM_FRESH)
        return;
    // From here on this function settles who owns the symbol: it is either destroyed or appended
    // to the main function's list. It must therefore leave pendingNames first, which would
    // otherwise keep a second pointer to it.
    p.pendingNames.remove(fresh);
    qFunction* main = p.mainFunction;
    qSymbol* s = main->functions.find(fresh->name);
    // A name found in a lower state has been met but not defined yet, so its symbol is taken over
    // below. An already defined one is an error; s is then cleared so that a separate symbol and
    // record are made and the parameters that follow still have a place to go.
    if (s && s->state >= SYM_ASSIGNED) {
        reportError(p, CM_MULTIPLE_FUNCTION)
            .appendText("Multiple declaration of function '")
            .appendText(fresh->name)
            .appendChar('\'');
        s = nullptr;
    }
    // Setting the count to 1 keeps the message from coming back for the next function and makes
    // dllIndex 0 instead of -1.
    if (p.dllNameCount <= 0) {
        reportError(p, CM_DLL_FUNCTION_WITHOUT_DLL)
            .appendText("Declaration of DLL function must be preceded by a 'dll' statement");
        p.dllNameCount = 1;
    }
    qFunction* record = nullptr;
    // Earlier uses refer to the existing symbol, so the fresh one is dropped. The slot in `name`
    // is redirected to the survivor, as it would otherwise point to a destroyed symbol.
    if (s) {
        qSymbol::destroy(fresh);
        name.symbol = s;
        record = main->children.findById(s->id);
    } else {
        s = fresh;
        s->id = takeShortId(p, main->functionCount, qCountKind::Functions);
        main->functions.append(s);
        record = main->children.addFunction(s);
    }
    // For a DLL function, owner serves as the number of parameters, which addDllParam raises one
    // by one, and typeKind holds the native result type.
    s->owner = 0;
    s->typeKind = static_cast<std::int8_t>(resultType);
    s->rank = 0;
    defineStep(s);
    // Set even if the record is null, so that later parameters are ignored and do not land on the
    // previous function.
    p.dllFunction = record;
    p.dllParamRefused = 0;
    if (!record) {
        outOfMemory(p);
        return;
    }
    record->parent = p.currentFunction;
    record->dllCallKind = static_cast<std::uint8_t>(kind);
    record->dllIndex = p.dllNameCount - 1;
}

void setDllAlias(qParser& p, const qSymbol* alias)
{
    qFunction* f = p.dllFunction;
    if (!f)
        return;
    // An earlier alias is freed first, so a second call replaces it, and a call without a name
    // just removes it. The pointer is cleared before the early returns below, which keeps it from
    // referring to freed memory.
    qFree(f->dllAlias);
    f->dllAlias = nullptr;
    if (!alias || !alias->name)
        return;
    std::size_t n = std::strlen(alias->name);
    // The record gets its own copy; n + 1 makes room for the terminating zero, which memcpy copies
    // along.
    f->dllAlias = static_cast<char*>(qAlloc(n + 1));
    if (!f->dllAlias) {
        outOfMemory(p);
        return;
    }
    std::memcpy(f->dllAlias, alias->name, n + 1);
}

// Appends one parameter to the function declared last. Native types come from the grammar as
// codes, and dims is 0 for a scalar.
void addDllParam(qParser& p, int nativeType, int dims, int flag, int extent1, int extent2)
{
    qFunction* f = p.dllFunction;
    qSymbol* s = dllFunctionSymbol(p);
    if (!f || !s)
        return;
    // The flag speaks for the latest parameter only. When a callback is refused it stays set, and
    // addFunctionParamEntry then drops the callback's entries, which would otherwise be attached
    // to the parameter before it.
    p.dllParamRefused = 0;
    if (nativeType == DLL_FUNCTION) {
        int callbacks = 0;
        for (const qDParam* d = f->paramHead; d; d = d->next)
            if (d->nativeType == DLL_FUNCTION)
                ++callbacks;
        // Counts the callbacks already in the list, so exactly qMaxDllFunctionParams of them are
        // accepted and the next one is refused.
        if (callbacks >= qMaxDllFunctionParams) {
            reportError(p, CM_TOO_MANY_FUNCTION_PARAMETERS)
                .appendText("Number of parameters of type 'Function' cannot exceed ")
                .appendLong(qMaxDllFunctionParams);
            p.dllParamRefused = 1;
            return;
        }
    }
    if (nativeType == DLL_COMPLEX && dims > 0) {
        reportError(p, CM_ILLEGAL_PARAMETER).appendText("Illegal parameter: complex array ");
        p.dllParamRefused = 1;
        return;
    }
    if (!f->addParam(nativeType, dims, flag, extent1, extent2)) {
        outOfMemory(p);
        return;
    }
    // Raised after the parameter is in the list, so refused or failed parameters are not counted.
    ++s->owner;
}

void addDllParamWithExtents(qParser& p, int nativeType, int dims, int flag, const qSymbol* first,
                            const qSymbol* second)
{
    int extents[2] = {0, 0};
    // A second extent is ignored unless the parameter has two dimensions. Null entries mean
    // nothing was written and are skipped without a message.
    const qSymbol* written[2] = {first, dims >= 2 ? second : nullptr};
    for (int i = 0; i < 2; ++i) {
        if (!written[i])
            continue;
        // A result of 0 is taken as an error, so a written 0 is reported just like a name. The
        // parameter is added all the same, with extent 0, and the later ones keep their positions.
        extents[i] = literalInteger(written[i]);
        if (extents[i] == 0)
            reportError(p, CM_ILLEGAL_PARAMETER)
                .appendText("Illegal parameter ")
                .appendText(written[i]->name ? written[i]->name : "")
                .appendText(" ")
                .appendText("(must be an integer constant)");
    }
    addDllParam(p, nativeType, dims, flag, extents[0], extents[1]);
}

// Tells how many extra entries lie before parameter n because structures are stored member by
// member. Take the entries result, {, int, int, }, int and n = 2: the result is position 0 and the
// structure position 1, adding two members and a closing bracket, so the offset is 3 and the last
// int is entry 2 + 3 = 5.
int subEntryOffset(qParser& p, int n)
{
    const qDParam* d = p.dllFunction ? p.dllFunction->paramTail : nullptr;
    if (!d)
        return 0;
    std::vector<const qDParamFuncParam*> entries;
    for (const qDParamFuncParam* e = d->subHead; e; e = e->next)
        entries.push_back(e);
    // Looks for the last bracket. If it opens a structure, references count from that bracket,
    // where no nested entries need to be skipped.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if ((*it)->nativeType == DLL_STRUCTURE) {
            if ((*it)->byValue == DLL_BRACKET_OPENS)
                return 0;  // inside an open structure
            break;
        }
    int index = 0, position = 0, offset = 0, size = static_cast<int>(entries.size());
    while (index < size && position < n) {
        // The opening bracket itself stands for the structure's own position. Its members and its
        // closing bracket are the surplus, so each of them adds 1 to the offset.
        if (entries[index]->nativeType == DLL_STRUCTURE && entries[index]->byValue == DLL_BRACKET_OPENS) {
            ++index;
            while (index < size &&
                   !(entries[index]->nativeType == DLL_STRUCTURE && entries[index]->byValue == DLL_BRACKET_CLOSES)) {
                ++index;
                ++offset;
            }
            // Guards against a list that ends before the bracket is closed.
            if (index < size) {
                ++index;
                ++offset;
            }
        } else {
            ++index;
        }
        ++position;
    }
    return offset;
}

namespace {

// Resolves #n to the index of the entry (in the callback's list, result
// first) that carries parameter n; -1 unless it is a scalar integer.
int resolveEntryReference(qParser& p, int n)
{
    // Covers "#0" and a number that could not be read; entry 0 is the callback's result, not a
    // parameter.
    if (n <= 0)
        return -1;
    // Relies on the caller: addFunctionParamEntry has already made sure that the function and its
    // last parameter exist.
    const qDParam* d = p.dllFunction->paramTail;
    std::vector<const qDParamFuncParam*> entries;
    for (const qDParamFuncParam* e = d->subHead; e; e = e->next)
        entries.push_back(e);
    // Inside an open structure the count starts at its bracket. If that is entry 1, #2 leads to
    // entry 1 + 2 + 0 = 3, the second member. Otherwise it starts at entry 0, the result.
    int start = 0;
    for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i)
        if (entries[i]->nativeType == DLL_STRUCTURE) {
            if (entries[i]->byValue == DLL_BRACKET_OPENS)
                start = i;
            break;
        }
    int target = start + n + subEntryOffset(p, n);
    // Only entries already read are in the list, so a reference to a later parameter, or to the
    // entry now being added, fails here.
    if (target < 0 || target >= static_cast<int>(entries.size()))
        return -1;
    const qDParamFuncParam* e = entries[target];
    // The range test depends on the integer codes from DLL_CHAR to DLL_UINT being consecutive;
    // DLL_PTR is admitted as an integer as well.
    const bool integer = (e->nativeType >= DLL_CHAR && e->nativeType <= DLL_UINT) || e->nativeType == DLL_PTR;
    return e->dims == 0 && integer ? target : -1;
}

}  // namespace

// Adds an entry to the callback that was declared last. What is stored for an extent depends on
// how it was written: the constant itself, the index of another entry, or the id of a variable.
// The mode is stored with it, so the numbers can be told apart.
void addFunctionParamEntry(qParser& p, int nativeType, int dims, int flag, int mode, const qParseValue* first,
                           const qParseValue* second)
{
    qFunction* f = p.dllFunction;
    if (!f || !f->paramTail || p.dllParamRefused)
        return;
    // Scalars and structure brackets have no extents, so they go into the list directly.
    if (dims == 0 || nativeType == DLL_STRUCTURE) {
        if (!f->addSubParam(nativeType, dims, flag, mode, 0, 0))
            outOfMemory(p);
        return;
    }
    if (nativeType == DLL_COMPLEX) {
        reportError(p, CM_ILLEGAL_PARAMETER).appendText("Illegal parameter: complex array ");
        return;
    }
    // How each extent is written: 'c' constant, '#' entry reference, 'v' variable.
    char forms[2];
    // The sign and size of the mode cover all nine pairs of forms; -4, a constant followed by a
    // variable, falls to the default. With one dimension only the first form is used.
    switch (mode) {
    case 0: forms[0] = 'c'; forms[1] = 'c'; break;
    case 1: forms[0] = '#'; forms[1] = 'c'; break;
    case 2: forms[0] = '#'; forms[1] = 'v'; break;
    case 3: forms[0] = '#'; forms[1] = '#'; break;
    case 4: forms[0] = 'c'; forms[1] = '#'; break;
    case -1: forms[0] = 'v'; forms[1] = 'c'; break;
    case -2: forms[0] = 'v'; forms[1] = '#'; break;
    case -3: forms[0] = 'v'; forms[1] = 'v'; break;
    default: forms[0] = 'c'; forms[1] = 'v'; break;
    }
    const qParseValue* values[2] = {first, second};
    int count = dims >= 2 ? 2 : 1;
    // For characters with a mode other than 0 the last extent is not evaluated and stays 0. A
    // two-dimensional entry thus has one extent resolved and a one-dimensional entry none.
    if (nativeType == DLL_CHAR && mode != 0)
        count = dims >= 2 ? 1 : 0;
    int extents[2] = {0, 0};
    bool failed = false;
    std::string failing;
    for (int i = 0; i < count && !failed; ++i) {
        const qSymbol* s = values[i] ? values[i]->symbol : nullptr;
        switch (forms[i]) {
        case 'c':
            extents[i] = literalInteger(s);
            // A constant of 0 is an error only when both extents are constants. In the mixed modes
            // it is stored as 0 without a message.
            if (mode == 0 && extents[i] == 0)
                failed = true;
            break;
        case '#': {
            int n = literalInteger(s);
            extents[i] = resolveEntryReference(p, n);
            // The -1 must not be stored as an index, so it is replaced by 0. The text of the
            // reference is kept for the message.
            if (extents[i] < 0) {
                extents[i] = 0;
                failed = true;
                failing = "#" + std::to_string(n);
            }
            break;
        }
        default:
            // A symbol that is still fresh has not been bound as a variable, so its id cannot be
            // used.
            if (s && s->state != SYM_FRESH)
                extents[i] = s->id;
            else
                failed = true;
            break;
        }
    }
    // After the message the entry is still added, so that later references by number find the
    // entries at the expected places.
    if (failed)
        reportError(p, CM_ILLEGAL_PARAMETER)
            .appendText("Illegal parameter ")
            .appendText(failing.c_str())
            .appendText(" (must be an integer scalar)");
    if (!f->addSubParam(nativeType, dims, flag, mode, extents[0], extents[1]))
        outOfMemory(p);
}

// Walks the entries of the last callback once and keeps a single flag, as structures do not nest.
// It changes nothing; the result is 1 if any message was given.
int checkStructureBrackets(qParser& p)
{
    const qDParam* d = p.dllFunction ? p.dllFunction->paramTail : nullptr;
    if (!d || p.dllParamRefused)
        return 0;
    bool inside = false;
    int reported = 0;
    for (const qDParamFuncParam* e = d->subHead; e; e = e->next) {
        if (e->nativeType != DLL_STRUCTURE)
            continue;
        // After a stray '}' the flag is false again, so the walk goes on as if no structure were
        // open.
        if (e->byValue == DLL_BRACKET_CLOSES) {
            if (!inside) {
                reportError(p, CM_STRUCTURE_BRACES).appendText("Unexpected '}' ");
                reported = 1;
            }
            inside = false;
        } else {
            // A second '{' means the earlier structure was not closed. The flag stays set for the
            // new one, so the entries {, int, {, int, } give a single message.
            if (inside) {
                reportError(p, CM_STRUCTURE_BRACES).appendText("Missing '}' ");
                reported = 1;
            }
            inside = true;
        }
    }
    // A structure still open at the end of the list has no further bracket to reveal it, so it is
    // reported here.
    if (inside) {
        reportError(p, CM_STRUCTURE_BRACES).appendText("Missing '}' ");
        reported = 1;
    }
    return reported;
}
