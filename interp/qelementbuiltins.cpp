// The element-wise built-ins: one function applied to every element of a
// real or complex operand. The handlers differ only in the value operations
// they call, whether a real operand outside the function's real domain is
// first made complex, and whether they fold floating-point faults; the
// pattern is written once (elementFunction) and the exceptions beside it.
// Leans on qBuiltinFrame, the executor's result makers and qData.
#include "interp/qelementbuiltins.h"
#include "values/qmatherror.h"

#include "interp/qbuiltinframe.h"
#include "interp/qopcodes.h"
#include "interp/qresultinto.h"
#include "interp/qvar.h"
#include "values/qmatherror.h"
#include "values/qrandom.h"
#include "values/qruntimeerror.h"
#include "values/qworkpoll.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using InPlaceOp = void (qData::*)(qDims);
using CopyOp = void (qData::*)(const qData&, qDims);
// True when a real value has an element outside the function's real domain.
using DomainTest = bool (*)(const qData&, qDims);

bool negative(const qData& v, qDims d) { return v.anyNegative(d) != 0; }
bool outsideUnit(const qData& v, qDims d) { return v.anyOutsideClosedUnit(d) != 0; }
bool insideUnit(const qData& v, qDims d) { return v.anyInsideOpenUnit(d) != 0; }
// ACOSH: any element below 1.
bool belowOne(const qData& v, qDims d) { return v.anyNegative(d) || v.anyInsideOpenUnit(d); }

// How an element handler treats the floating-point fold.
enum Fold {
    kFoldAll,    // clear the cell, copy it after, read the x87 flags
    kFoldCell,   // clear and copy the cell only (SIGN)
    kFoldNone,   // neither (CONJ, RAND)
};

// The math-error cell alone into the error code, and cleared.
void foldCell(qExecutor& ex) {
    int32_t& cell = qMathErrorCell();
    if (cell != 0 && ex.errorCode < RTE_FIRST_FATAL) ex.errorCode = cell;
    cell = 0;
}

// The common pattern: result maker, optional domain promotion, in place on
// a temporary or copying into a new result, then the fold. `writesAll`
// says that the copying form writes every element of a real result from
// the element at its place: that result then needs no zeroed block, and
// may be the block of the variable the statement assigns it to.
void elementFunction(qExecutor& ex, InPlaceOp inPlace, CopyOp copy, DomainTest domain, Fold fold,
                     bool writesAll = true) {
    qBuiltinFrame f(ex, 1);
    if (fold != kFoldNone) qBuiltinFrame::clearMathError();
    qVar* x = f.arg(0);
    // The domain test comes first here so that a result known to stay real
    // can be made for overwriting; it reads x and changes nothing.
    const bool checkable = !f.pending() && x && x->data && x->type == VT_REAL;
    const bool promotes = checkable && domain && domain(*x->data, x->dims);
    // (A scalar never has a target: asked here, a scalar call costs no call.)
    if (writesAll && checkable && !promotes && x->rank >= 1) {
        if (qVar* target = qElementResultTargetFor(ex, x)) {
            // Into the block the assignment would release; a temporary
            // takes it over as a fresh result would be.
            if (qVar* r = qVar::allocate()) {
                f.stack.hold(r);  // the copy below may throw
                ex.errorVarName = nullptr;
                // The variable's memory holds the work up to the statement's
                // assignment: a Stop waits for it.
                ex.holdStopToAssign();
                (target->data->*copy)(*x->data, x->dims);
                qAdoptResultBlocks(r, target, x);
                f.place(r);
                if (fold == kFoldAll) f.fold();
                else if (fold == kFoldCell) foldCell(ex);
                return;
            }
            // No record: the fresh result below meets the same shortage.
        }
    }
    qVar* r = ex.unaryResultTemp(x, 0, writesAll && checkable && !promotes);
    if (f.pending()) {
        f.discard(r);
    } else if (!r) {
        if (promotes) x->promoteToComplex(&ex.errorCode);
        if (!f.pending()) (x->data->*inPlace)(x->dims);
    } else {
        if (promotes && r->type == VT_REAL) r->promoteToComplex(&ex.errorCode);
        if (f.pending()) {
            f.discard(r);
        } else {
            (r->data->*copy)(*x->data, r->dims);
            f.place(r);
        }
    }
    if (fold == kFoldAll) f.fold();
    else if (fold == kFoldCell) foldCell(ex);
}

// ABS, ABS2, ARG: always a Real result; a complex temporary gets a new one.
void magnitudeFunction(qExecutor& ex, InPlaceOp inPlace, CopyOp copy) {
    qBuiltinFrame f(ex, 1);
    qBuiltinFrame::clearMathError();
    qVar* x = f.arg(0);
    qVar* r = ex.unaryResultTemp(x, VT_REAL);
    if (!f.pending() && !r && x->type == VT_COMPLEX) r = f.newLike(x, VT_REAL);
    if (f.pending()) {
        f.discard(r);
    } else if (!r) {
        (x->data->*inPlace)(x->dims);
    } else {
        (r->data->*copy)(*x->data, r->dims);
        f.place(r);
    }
    f.fold();
}

// Reads the power of ten of ROUND, FLOOR, CEIL and TRUNC from the top item
// and pops it (also after an error).
double powerOfTen(qExecutor& ex) {
    qBuiltinFrame f(ex, 1);
    double step = 1.0;
    qVar* n = f.arg(0);
    if (!n) {
        f.error(RTE_STACK);
    } else if (!n->data) {
        f.error(RTE_UNDEFINED_VARIABLE, n);
    } else if (n->type != VT_REAL) {
        f.error(RTE_TYPE, n);
    } else if (n->rank != 0) {
        f.error(RTE_DIMENSION, n);
    } else {
        const double v = n->data->realValue();
        if (std::floor(v) != v) {
            f.error(RTE_NON_INTEGER_ORDER, n);
        } else {
            // Beyond +-400 every power of ten is already 0 or infinite; the
            // bound keeps the conversion defined.
            const int e = static_cast<int>(std::fmax(-400.0, std::fmin(400.0, v)));
            // The library's conversion gives the correctly rounded power.
            step = std::strtod(("1e" + std::to_string(e)).c_str(), nullptr);
        }
    }
    f.dropAll();
    return step;
}

using RoundInPlace = void (qData::*)(qDims, double);
using RoundCopy = void (qData::*)(const qData&, qDims, double);

void roundingFunction(qExecutor& ex, RoundInPlace inPlace, RoundCopy copy) {
    double step = 1.0;
    if (ex.operand != 0) {
        if (ex.errorCode > RTE_LAST_WARNING) {
            qBuiltinFrame(ex, 1).dropAll();
        } else {
            step = powerOfTen(ex);
        }
    }
    qBuiltinFrame f(ex, 1);
    if (f.pending()) return;
    qVar* x = f.arg(0);
    qVar* r = ex.unaryResultTemp(x, 0);
    if (f.pending()) {
        f.discard(r);
    } else if (!r) {
        (x->data->*inPlace)(x->dims, step);
    } else {
        (r->data->*copy)(*x->data, r->dims, step);
        f.place(r);
    }
}

}  // namespace

// A real value with a negative element becomes complex first.
void squareRootOfTop(qExecutor& ex) {
    elementFunction(ex, &qData::sqrtInPlace, &qData::sqrt, negative, kFoldAll);
}

void builtinAbs(qExecutor& ex) { magnitudeFunction(ex, &qData::absInPlace, &qData::abs); }
void builtinAbs2(qExecutor& ex) { magnitudeFunction(ex, &qData::abs2InPlace, &qData::abs2); }
void builtinArg(qExecutor& ex) { magnitudeFunction(ex, &qData::argInPlace, &qData::arg); }

void builtinReal(qExecutor& ex) {
    qBuiltinFrame f(ex, 1);
    qVar* x = f.arg(0);
    // Anything but a complex value is its own real part.
    if (!x || x->type != VT_COMPLEX) return;
    qVar* r = ex.unaryResultTemp(x, VT_REAL);
    if (f.pending()) {
        f.discard(r);
    } else if (!r) {
        x->toRealPart(&ex.errorCode);
    } else {
        r->data->maskedAssign(*x->data, r->dims, nullptr, 0);
        f.place(r);
    }
}

void builtinImag(qExecutor& ex) {
    qBuiltinFrame f(ex, 1);
    qVar* x = f.arg(0);
    qVar* r = ex.unaryResultTemp(x, VT_REAL);
    if (f.pending()) {
        f.discard(r);
    } else if (!r) {
        if (x->type == VT_COMPLEX) x->toImagPart(&ex.errorCode);
        else x->clearData();
    } else {
        if (x->type == VT_COMPLEX) r->data->assignImagPart(*x->data, r->dims);
        else r->clearData();
        f.place(r);
    }
}

void builtinConj(qExecutor& ex) {
    elementFunction(ex, &qData::conjugateInPlace, &qData::conjugate, nullptr, kFoldNone, false);
}
void builtinSign(qExecutor& ex) { elementFunction(ex, &qData::signInPlace, &qData::sign, nullptr, kFoldCell); }
void builtinRound(qExecutor& ex) { roundingFunction(ex, &qData::roundInPlace, &qData::round); }
void builtinFloor(qExecutor& ex) { roundingFunction(ex, &qData::floorInPlace, &qData::floor); }
void builtinCeil(qExecutor& ex) { roundingFunction(ex, &qData::ceilInPlace, &qData::ceil); }
void builtinTrunc(qExecutor& ex) { roundingFunction(ex, &qData::truncInPlace, &qData::trunc); }
void builtinSqrt(qExecutor& ex) { squareRootOfTop(ex); }

#define TAV_ELEMENT(handler, op, domain)                                       \
    void handler(qExecutor& ex) {                                             \
        elementFunction(ex, &qData::op##InPlace, &qData::op, domain, kFoldAll); \
    }
TAV_ELEMENT(builtinLn, ln, negative)
TAV_ELEMENT(builtinLog10, log10, negative)
TAV_ELEMENT(builtinSin, sin, nullptr)
TAV_ELEMENT(builtinCos, cos, nullptr)
TAV_ELEMENT(builtinTan, tan, nullptr)
TAV_ELEMENT(builtinCot, cot, nullptr)
TAV_ELEMENT(builtinSec, sec, nullptr)
TAV_ELEMENT(builtinCsc, csc, nullptr)
TAV_ELEMENT(builtinAsin, asin, outsideUnit)
TAV_ELEMENT(builtinAcos, acos, outsideUnit)
TAV_ELEMENT(builtinAtan, atan, nullptr)
TAV_ELEMENT(builtinAcot, acot, nullptr)
TAV_ELEMENT(builtinSinh, sinh, nullptr)
TAV_ELEMENT(builtinCosh, cosh, nullptr)
TAV_ELEMENT(builtinTanh, tanh, nullptr)
TAV_ELEMENT(builtinCoth, coth, nullptr)
TAV_ELEMENT(builtinSech, sech, nullptr)
TAV_ELEMENT(builtinCsch, csch, nullptr)
TAV_ELEMENT(builtinAsinh, asinh, nullptr)
TAV_ELEMENT(builtinAcosh, acosh, belowOne)
TAV_ELEMENT(builtinAtanh, atanh, outsideUnit)
TAV_ELEMENT(builtinAcoth, acoth, insideUnit)
TAV_ELEMENT(builtinExp, exp, nullptr)
#undef TAV_ELEMENT
// Tens of times dearer an element than the others.
void builtinGamma(qExecutor& ex) {
    elementFunction(ex, &qData::gammaInPlace, &qData::gamma, nullptr, kFoldAll, true);
}
void builtinGammaLn(qExecutor& ex) {
    elementFunction(ex, &qData::gammaLnInPlace, &qData::gammaLn, nullptr, kFoldAll, true);
}

const qScalarElementOps* qScalarElementOpsOf(int opcode) {
#define TAV_SCALAR_OPS(code, handler, op) {code, {&handler, &qData::op##InPlace, &qData::op}}
    struct Entry {
        int opcode;
        qScalarElementOps ops;
    };
    static const Entry kTable[] = {
        TAV_SCALAR_OPS(OP_FN_SIN, builtinSin, sin),       TAV_SCALAR_OPS(OP_FN_COS, builtinCos, cos),
        TAV_SCALAR_OPS(OP_FN_TAN, builtinTan, tan),       TAV_SCALAR_OPS(OP_FN_COT, builtinCot, cot),
        TAV_SCALAR_OPS(OP_FN_SEC, builtinSec, sec),       TAV_SCALAR_OPS(OP_FN_CSC, builtinCsc, csc),
        TAV_SCALAR_OPS(OP_FN_ATAN, builtinAtan, atan),    TAV_SCALAR_OPS(OP_FN_ACOT, builtinAcot, acot),
        TAV_SCALAR_OPS(OP_FN_SINH, builtinSinh, sinh),    TAV_SCALAR_OPS(OP_FN_COSH, builtinCosh, cosh),
        TAV_SCALAR_OPS(OP_FN_TANH, builtinTanh, tanh),    TAV_SCALAR_OPS(OP_FN_COTH, builtinCoth, coth),
        TAV_SCALAR_OPS(OP_FN_SECH, builtinSech, sech),    TAV_SCALAR_OPS(OP_FN_CSCH, builtinCsch, csch),
        TAV_SCALAR_OPS(OP_FN_ASINH, builtinAsinh, asinh), TAV_SCALAR_OPS(OP_FN_EXP, builtinExp, exp),
    };
#undef TAV_SCALAR_OPS
    // By opcode, made once: the loop asks at every such instruction.
    static const auto byOpcode = [] {
        std::array<const qScalarElementOps*, OP_LAST + 1> at{};
        for (const Entry& e : kTable) at[static_cast<std::size_t>(e.opcode)] = &e.ops;
        return at;
    }();
    return opcode >= 0 && opcode <= OP_LAST ? byOpcode[static_cast<std::size_t>(opcode)] : nullptr;
}

void builtinErf(qExecutor& ex) {
    qVar* x = ex.operandStack->peek(0);
    if (ex.errorCode <= RTE_LAST_WARNING && ex.operandStack->top >= 0 && x && x->data && x->type == VT_COMPLEX) {
        // The error function is defined here for real arguments only.
        qBuiltinFrame::clearMathError();
        ex.errorVarName = nullptr;
        qBuiltinFrame f(ex, 1);
        f.error(RTE_TYPE, x);
        f.fold();
        return;
    }
    elementFunction(ex, &qData::erfInPlace, &qData::erf, nullptr, kFoldAll, true);
}

void builtinRand(qExecutor& ex) { elementFunction(ex, &qData::randInPlace, &qData::rand, nullptr, kFoldNone); }

void builtinAtan2(qExecutor& ex) {
    qBuiltinFrame f(ex, 2);
    qBuiltinFrame::clearMathError();
    qVar* y = f.arg(0);
    qVar* x = f.arg(1);
    qVar* r = ex.binaryResultTemp(y, x);
    if (!f.pending()) {
        // Complex arguments are accepted only as real values in disguise.
        if ((x->type == VT_COMPLEX && !x->data->allImagZero(x->dims)) ||
            (y->type == VT_COMPLEX && !y->data->allImagZero(y->dims)))
            f.error(RTE_TYPE);
    }
    if (f.pending()) {
        f.discard(r);
        f.finish();
    } else if (!r) {
        y->data->atan2InPlace(*x->data, y->dims);
        f.finish();
    } else {
        r->data->atan2(*y->data, *x->data, y->dims, x->dims);
        f.place(r);
    }
    f.fold();
}

namespace {

using BesselInPlace = void (qData::*)(int, qDims);
using BesselCopy = void (qData::*)(int, const qData&, qDims);

// Arguments n (the order) and x; x takes n's place in every case.
void besselFunction(qExecutor& ex, BesselInPlace inPlace, BesselCopy copy, bool negativeIllegal) {
    qBuiltinFrame f(ex, 2);
    qBuiltinFrame::clearMathError();
    if (f.pending()) {
        f.placeLast();
        return f.fold();
    }
    ex.errorVarName = nullptr;
    int32_t order = 0;
    qVar* x = f.arg(1);
    qVar* r = nullptr;
    if (f.wholeNumber(0, false, &order) && f.check(1, qBuiltinFrame::Defined | qBuiltinFrame::Numeric) &&
        f.checkVar(x, qBuiltinFrame::RealOnly)) {
        if (negativeIllegal && x->data->anyNegative(x->dims)) f.error(RTE_NEGATIVE_NOT_ALLOWED, x);
        else r = ex.unaryResultTemp(x, 0);
    }
    if (f.pending()) {
        f.discard(r);
        f.placeLast();
    } else if (!r) {
        (x->data->*inPlace)(order, x->dims);
        f.placeLast();
    } else {
        (r->data->*copy)(order, *x->data, r->dims);
        f.place(r);
    }
    f.fold();
}

}  // namespace

void builtinBesselJ(qExecutor& ex) { besselFunction(ex, &qData::besselJInPlace, &qData::besselJ, false); }
void builtinBesselY(qExecutor& ex) { besselFunction(ex, &qData::besselYInPlace, &qData::besselY, true); }

void builtinRandomize(qExecutor&) {
    // The monotonic clock in milliseconds, not the time since the process
    // started: short runs of tavrun would otherwise all get one sequence.
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    qSrand(static_cast<unsigned>(static_cast<uint64_t>(ms) & 0xFFFFFFFFu));
}

void builtinRandomizeSeed(qExecutor& ex) {
    qBuiltinFrame f(ex, 1);
    if (f.pending()) return f.dropAll();
    unsigned seed = 1;
    qVar* s = f.arg(0);
    if (!s) {
        f.error(RTE_STACK);
    } else if (!s->data) {
        f.error(RTE_UNDEFINED_VARIABLE, s);
    } else {
        const double v = std::trunc(s->data->realValue());
        // Outside the int64 range (and NaN) the seed is undefined: clamp.
        const double c = std::isnan(v) ? 0.0 : std::fmax(-9.2e18, std::fmin(9.2e18, v));
        seed = static_cast<unsigned>(static_cast<uint64_t>(static_cast<int64_t>(c)));
    }
    f.dropAll();
    qSrand(seed);
}

void builtinNothing(qExecutor&) {}
