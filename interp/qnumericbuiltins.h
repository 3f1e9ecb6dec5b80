// The numerical built-ins: interpolation, fits and polynomials
// (qfitbuiltins.cpp), Fourier transforms (qfftbuiltins.cpp), roots,
// integrals and derivatives (qcalculusbuiltins.cpp), linear algebra, the
// complex packing and the diffraction integral (qlinalgbuiltins.cpp). Each
// handler keeps the built-in frame (qbuiltinframe.h); qbuiltintable.cpp
// gives each its opcode.
#pragma once

#include "interp/qbuiltinframe.h"
#include "interp/qexecutor.h"

class qExFunction;
class qExOpArray;

// ------------------------------------------------- interpolation and fits
void builtinLinInterp(qExecutor& ex);       // LINTERP (and its unused second form)
void builtinInterp(qExecutor& ex);          // INTERP (and its unused second form)
void builtinFitLine(qExecutor& ex);         // FITLINE
void builtinFitCheby(qExecutor& ex);        // FITCHEBY
void builtinFitPoly(qExecutor& ex);         // FITPOLY
void builtinFitBasis(qExecutor& ex);        // FITBASIS
void builtinPoly(qExecutor& ex);            // POLY

// ------------------------------------------------------- Fourier transforms
void builtinShift(qExecutor& ex);           // SHIFFT(x)
void builtinShiftAlong(qExecutor& ex);      // SHIFFT(x, k)
void builtinShiftStatement(qExecutor& ex);  // SHIFFT x
void builtinShiftStatementAlong(qExecutor& ex);// SHIFFT x, k
void builtinFft(qExecutor& ex);             // FFT(x), FFTS(x)
void builtinIfft(qExecutor& ex);            // IFFT(x), IFFTS(x)
void builtinFftAlong(qExecutor& ex);        // FFT(x, k), FFTS(x, k)
void builtinIfftAlong(qExecutor& ex);       // IFFT(x, k), IFFTS(x, k)
void builtinFftStatement(qExecutor& ex);    // FFT x, FFTS x
void builtinIfftStatement(qExecutor& ex);   // IFFT x, IFFTS x
void builtinFftStatementAlong(qExecutor& ex);// FFT x, k
void builtinIfftStatementAlong(qExecutor& ex);// IFFT x, k

// ------------------------------------------- roots, integrals, derivatives
void builtinARoot(qExecutor& ex);           // AROOT, AZERO
void builtinRoot(qExecutor& ex);            // ROOT, ZERO
void builtinAInteg(qExecutor& ex);          // AINTEG
void builtinInteg(qExecutor& ex);           // INTEG
void builtinADefInt(qExecutor& ex);         // ADEFINT
void builtinDefInt(qExecutor& ex);          // DEFINT
void builtinADeriv(qExecutor& ex);          // ADERIV
void builtinDeriv(qExecutor& ex);           // DERIV

// ------------------------------------------------------- linear algebra
void builtinDet(qExecutor& ex);             // DET
void builtinInv(qExecutor& ex);             // INV
void builtinTrace(qExecutor& ex);           // TRACE
void builtinIdent(qExecutor& ex);           // IDENT
void builtinLinSol(qExecutor& ex);          // LINSOL
void builtinLinSolSvd(qExecutor& ex);       // LINSOLSVD
void builtinSvd(qExecutor& ex);             // SVD
void builtinPackComplex(qExecutor& ex);     // PACKCOMPLEX, both forms
void builtinUnpackComplex(qExecutor& ex);   // UNPACKCOMPLEX, both forms
void builtinHfdi(qExecutor& ex);            // __HFDI

// The item of argument i exists on the stack (it may be the null item that
// an omitted optional argument pushes).
inline bool qArgSlotExists(const qBuiltinFrame& f, int i) {
    return f.stack.top - (f.argc() - 1) + i >= 0;
}

// The end of a computing handler: its result r takes the first argument's
// place, or is dropped after an error of 5 or more; then the fold.
inline void qPlaceOrDrop(qBuiltinFrame& f, qVar* r) {
    if (f.ex.errorCode > RTE_LAST_WARNING) {
        f.discard(r);
        return f.fail();
    }
    f.place(r);
    f.fold();
}

// Points the current function instance at the formal expression whose
// chain the instruction's operand names, for the length of a scope, so that
// nested runs (qNestedEvaluator) evaluate it; afterwards the instance goes
// on after the built-in's instruction. Not ready (nothing changed) when the
// instance has no such expression.
class qFormalExpressionScope {
public:
    explicit qFormalExpressionScope(qExecutor& ex);
    ~qFormalExpressionScope();
    qFormalExpressionScope(const qFormalExpressionScope&) = delete;
    qFormalExpressionScope& operator=(const qFormalExpressionScope&) = delete;
    bool ready() const { return fn_ != nullptr; }

private:
    qExFunction* fn_;
    qExOpArray* first_ = nullptr;
    qExOpArray* current_ = nullptr;
    int16_t position_ = 0;
    uint8_t nested_ = 0;
};
