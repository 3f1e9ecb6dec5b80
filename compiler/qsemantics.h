// The semantic operations that the grammar's rule actions call: code
// emission, declarations, binding and inference of names, the checks of the
// last pass, the built-in argument checks and the DLL declarations.
//
// Every operation takes the parser first. Names are handed over as the
// parse value of their token (`qParseValue`), whose symbol an operation may
// replace by the symbol it binds the name to.
#pragma once

#include "compiler/qlimits.h"
#include "compiler/qparser.h"
#include "compiler/qparsetables.h"
#include "interp/qdllparam.h"
#include "interp/qopcodes.h"
#include "interp/qvar.h"
#include "values/qtypes.h"

// ============================================================ symbol states

// define: fresh or known -> assigned, read -> assigned and read.
// read: known -> read, assigned -> assigned and read.
void defineStep(qSymbol* s);
void readStep(qSymbol* s);

// ============================================================ emission

// Operand-stack bookkeeping of the current function.
void pushDepth(qParser& p);
void popDepth(qParser& p, int n);
// qFunction keeps indexDepth and maxIndexDepth beside depth and maxDepth, so index entries are
// counted apart from operands and their pushes and pops must balance among themselves.
void pushIndexDepth(qParser& p);
void popIndexDepth(qParser& p);
// Appends one instruction to the current function; 1008 when no node can
// be had. Returns false then.
bool emitOp(qParser& p, int opcode, int operand);
// Pops `pops`, pushes `pushes`, then emits.
void emitFixed(qParser& p, int opcode, int operand, int pops, int pushes);
// A pushed label: 1008 when the stack cannot grow.
void pushLabel(qParser& p, qIntStack& stack, int label);
// L = new label.
int newLabel(qParser& p);

// These operations return nothing, so a caller is not told when emitOp fails to get a node. They
// take a symbol and not a parse value: the name must have been bound to its symbol before the
// call.
void emitPushOperand(qParser& p, const qSymbol* s);
void emitPushElement(qParser& p, const qSymbol* s);
void emitPushCopy(qParser& p, const qSymbol* s);
void emitPushEmpty(qParser& p);
void emitStore(qParser& p, const qSymbol* s);
void emitStoreList(qParser& p, const qSymbol* s);
void emitStoreElement(qParser& p, const qSymbol* s);
void emitStoreElementList(qParser& p, const qSymbol* s);
void emitShiftStore(qParser& p, const qSymbol* s);
void emitShiftStoreList(qParser& p, const qSymbol* s);
void emitShiftStoreElement(qParser& p, const qSymbol* s);
void emitShiftStoreElementList(qParser& p, const qSymbol* s);
void emitDeclareFilled(qParser& p, const qSymbol* s, int form);
void emitDeclareArray(qParser& p, const qSymbol* s);
void emitDeclareVector(qParser& p, const qSymbol* s);
void emitDeclareMatrix(qParser& p, const qSymbol* s);
void emitMakeBlock(qParser& p, int n);
void emitMakeArray(qParser& p, int n);
void emitMakeIndex(qParser& p, int n);
void emitCollect(qParser& p, int n);
// Labels are plain numbers, so a jump can be emitted before the emitLabel that places its target,
// as a forward jump needs. Take the number from newLabel first and use the same one in both calls.
void emitJump(qParser& p, int label);
void emitJumpIfFalse(qParser& p, int label);
void emitJumpIfTrue(qParser& p, int label);
void emitLabel(qParser& p, int label);
// Takes the parse value by reference, as do emitGoto, emitRouteTarget and emitRouteSource, because
// the symbol in it may be replaced; the emitters that take a const qSymbol cannot rebind a name.
void defineLabel(qParser& p, qParseValue& v);
void emitBreak(qParser& p, const qSymbol* literal);
void emitNext(qParser& p, const qSymbol* literal);
void emitGoto(qParser& p, qParseValue& v);
void emitRouteTarget(qParser& p, qParseValue& v);
void emitRouteSource(qParser& p, qParseValue& v);
void emitCall(qParser& p, const qSymbol* function, int n);
void emitReturn(qParser& p);
void emitReturnValue(qParser& p);
void emitComparison(qParser& p, int token);
void emitCaseCompare(qParser& p);
void emitStatementMark(qParser& p);
void setStatementLine(qParser& p, int flag);
void emitDefaultPrompt(qParser& p, const qSymbol* s);
void emitOutWidth(qParser& p, const qSymbol* literal);
void emitOutPrec(qParser& p, const qSymbol* literal);
void emitOutZero(qParser& p, const qSymbol* literal);
void emitFirstIndex(qParser& p, const qSymbol* literal, int sign);
void emitOutFormat(qParser& p, int value);
void emitMessageBox(qParser& p, int keywordToken, int asValue);
void emitAddAssign(qParser& p, const qSymbol* s);
void emitSubtractAssign(qParser& p, const qSymbol* s);
void emitMultiplyAssign(qParser& p, const qSymbol* s);
void emitDivideAssign(qParser& p, const qSymbol* s);
void emitAppendAssign(qParser& p, const qSymbol* s);
void emitAddAssignElement(qParser& p, const qSymbol* s);
void emitSubtractAssignElement(qParser& p, const qSymbol* s);
void emitMultiplyAssignElement(qParser& p, const qSymbol* s);
void emitDivideAssignElement(qParser& p, const qSymbol* s);
void emitAppendAssignElement(qParser& p, const qSymbol* s);
void emitOpenTextFile(qParser& p, const qSymbol* s);
void emitOpenBinaryFile(qParser& p, const qSymbol* s);
void emitClose(qParser& p, const qSymbol* s);
void emitFileSize(qParser& p, const qSymbol* s);
void emitPosition(qParser& p, const qSymbol* s);
void emitFilePosition(qParser& p, const qSymbol* s);
void emitEndOfFile(qParser& p, const qSymbol* s);  // null: EOF(INPUT)
void emitFileExists(qParser& p, const qSymbol* s);
void emitDelete(qParser& p, const qSymbol* s);
void emitReadFile(qParser& p, const qSymbol* s, int mode);
void emitWriteFile(qParser& p, const qSymbol* s, int mode);
void emitReadInput(qParser& p, int mode);
void emitRaiseDepth(qParser& p, int n);
void emitLowerDepth(qParser& p, int n);

// Plain and counted members: one fixed opcode each (operand, pops, pushes).
#define TAV_PLAIN(name, opcode, pops, pushes) \
    inline void name(qParser& p) { emitFixed(p, opcode, 0, pops, pushes); }
// The count serves twice, as the instruction's operand and as the number of entries popped:
// emitPrint(p, 3) becomes emitFixed(p, OP_PRINT, 3, 3, 0). The caller must therefore have pushed
// exactly n entries, or the recorded depth drifts away from the real one.
#define TAV_COUNTED(name, opcode, pushes) \
    inline void name(qParser& p, int n) { emitFixed(p, opcode, n, n, pushes); }
// The flag goes into the instruction as its operand and decides the pops: emitSum(p, 0) leaves the
// depth alone, while emitSum(p, 1) drops one entry for the additional argument. Both forms end
// with one value in the place of the first argument.
#define TAV_FLAGGED(name, opcode, popsWithFlag) \
    inline void name(qParser& p, int flag) { emitFixed(p, opcode, flag, flag ? popsWithFlag : 0, 0); }

// What counts for the depth is pushes minus pops. An operation on one value is 0, 0 because its
// result takes the operand's place, as in emitNegate; one on two values is 1, 0, as in emitAdd; a
// constant is 0, 1, as in emitTrue. emitRange spells out 2, 1, which comes to the same change of
// -1 as emitAdd, and emitRangeStep with 3, 1 turns three entries into one. A wrong pair here
// shifts the depth for all code emitted after it in the function.
TAV_PLAIN(emitStop, OP_END, 0, 0)
TAV_PLAIN(emitPause, OP_PAUSE, 0, 0)
TAV_PLAIN(emitRefresh, OP_REFRESH, 0, 0)
TAV_PLAIN(emitLoopBodyEnd, OP_SLICE_POINT, 0, 0)
TAV_PLAIN(emitHideError, OP_HIDE_ERRORS, 0, 0)
TAV_PLAIN(emitShowError, OP_SHOW_ERRORS, 0, 0)
TAV_PLAIN(emitResetError, OP_RESET_ERROR, 0, 0)
TAV_PLAIN(emitErrVal, OP_PUSH_ERRVAL, 0, 1)
TAV_PLAIN(emitWait, OP_WAIT, 1, 0)
TAV_PLAIN(emitBeep, OP_BEEP, 0, 0)
TAV_PLAIN(emitOuterScopeBegin, OP_SCOPE_MAIN, 0, 0)
TAV_PLAIN(emitOuterScopeEnd, OP_SCOPE_OWN, 0, 0)
TAV_PLAIN(emitDrop, OP_POP, 1, 0)
TAV_PLAIN(emitAdd, OP_ADD, 1, 0)
TAV_PLAIN(emitSubtract, OP_SUB, 1, 0)
TAV_PLAIN(emitMultiply, OP_MUL, 1, 0)
TAV_PLAIN(emitDivide, OP_DIV, 1, 0)
TAV_PLAIN(emitModulo, OP_MOD, 1, 0)
TAV_PLAIN(emitPower, OP_POW, 1, 0)
TAV_PLAIN(emitFactorial, OP_FACTORIAL, 0, 0)
TAV_PLAIN(emitNegate, OP_NEG, 0, 0)
TAV_PLAIN(emitConcat, OP_CONCAT, 1, 0)
TAV_PLAIN(emitOuterAdd, OP_ADD_BROADCAST, 1, 0)
TAV_PLAIN(emitOuterSubtract, OP_SUB_BROADCAST, 1, 0)
TAV_PLAIN(emitOuterMultiply, OP_MUL_BROADCAST, 1, 0)
TAV_PLAIN(emitOuterDivide, OP_DIV_BROADCAST, 1, 0)
TAV_PLAIN(emitOuterPower, OP_POW_BROADCAST, 1, 0)
TAV_PLAIN(emitGreater, OP_GT, 1, 0)
TAV_PLAIN(emitLess, OP_LT, 1, 0)
TAV_PLAIN(emitIn, OP_IN, 1, 0)
TAV_PLAIN(emitAnd, OP_AND, 1, 0)
TAV_PLAIN(emitXor, OP_XOR, 1, 0)
TAV_PLAIN(emitOr, OP_OR, 1, 0)
TAV_PLAIN(emitNot, OP_NOT, 0, 0)
TAV_PLAIN(emitRange, OP_SEQ2, 2, 1)
TAV_PLAIN(emitRangeStep, OP_SEQ3, 3, 1)
TAV_PLAIN(emitRangeLength, OP_SEQ_COUNT, 3, 1)
TAV_PLAIN(emitPositionInput, OP_SEEK_INPUT, 0, 0)
TAV_PLAIN(emitClearAll, OP_CLEAR_OUTPUT, 0, 0)
TAV_PLAIN(emitTrue, OP_PUSH_TRUE, 0, 1)
TAV_PLAIN(emitFalse, OP_PUSH_FALSE, 0, 1)
TAV_PLAIN(emitPi, OP_PUSH_PI, 0, 1)
TAV_PLAIN(emitE, OP_PUSH_E, 0, 1)
TAV_PLAIN(emitMaxNum, OP_PUSH_MAXNUM, 0, 1)
TAV_PLAIN(emitFormalVariable, OP_PUSH_SAMPLES, 0, 1)
TAV_PLAIN(emitReport, OP_SHOW_REPORT, 0, 0)
TAV_PLAIN(emitDraft, OP_SHOW_DRAFT, 0, 0)
TAV_PLAIN(emitSystem, OP_SYSTEM, 0, 0)
inline void emitFreeDll(qParser& p, int flag) { emitFixed(p, OP_FREEDLL, flag, flag ? 1 : 0, 0); }

// These consume their n entries and push nothing. With n = 0 the instruction is still emitted and
// the depth stays as it is.
TAV_COUNTED(emitInput, OP_INPUT_DIALOG, 0)
TAV_COUNTED(emitPrint, OP_PRINT, 0)
TAV_COUNTED(emitPrintln, OP_PRINTLN, 0)
TAV_COUNTED(emitPrintPage, OP_PRINTPG, 0)
TAV_COUNTED(emitGraph, OP_GRAPH, 0)
TAV_COUNTED(emitTable, OP_TABLE, 0)
TAV_COUNTED(emitClear, OP_CLEAR_VARS, 0)
TAV_COUNTED(emitFree, OP_FREE_VARS, 0)

// Built-in functions (OP_FN_DIM to OP_DIRECTORY).
TAV_PLAIN(emitDim, OP_FN_DIM, 0, 0)
TAV_PLAIN(emitLength, OP_FN_LENGTH, 0, 0)
TAV_PLAIN(emitMax, OP_FN_MAX, 0, 0)
TAV_PLAIN(emitMin, OP_FN_MIN, 0, 0)
// Operand 0: INDEX(x, y); operand 1: INDEX(x).
inline void emitIndex(qParser& p, int oneArgument) { emitFixed(p, OP_FN_INDEX, oneArgument, oneArgument ? 0 : 1, 0); }
// The flagged members of this group come in two forms, with and without a further argument.
// emitRound(p, 1) finds two entries and leaves one; emitRound(p, 0) finds one and leaves one, so
// the code that follows can treat both alike.
TAV_PLAIN(emitLocMax, OP_FN_LOCMAX, 0, 0)
TAV_PLAIN(emitLocMin, OP_FN_LOCMIN, 0, 0)
TAV_PLAIN(emitSort, OP_FN_SORT, 0, 0)
TAV_FLAGGED(emitSum, OP_FN_SUM, 1)
TAV_FLAGGED(emitProduct, OP_FN_PROD, 1)
TAV_FLAGGED(emitMean, OP_FN_MEAN, 1)
TAV_FLAGGED(emitStdev, OP_FN_STDEV, 1)
TAV_FLAGGED(emitVar, OP_FN_VAR, 1)
TAV_PLAIN(emitAbs, OP_FN_ABS, 0, 0)
TAV_PLAIN(emitAbs2, OP_FN_ABS2, 0, 0)
TAV_PLAIN(emitArg, OP_FN_ARG, 0, 0)
TAV_PLAIN(emitReal, OP_FN_REAL, 0, 0)
TAV_PLAIN(emitImag, OP_FN_IMAG, 0, 0)
TAV_PLAIN(emitConj, OP_FN_CONJ, 0, 0)
TAV_PLAIN(emitSign, OP_FN_SIGN, 0, 0)
TAV_FLAGGED(emitRound, OP_FN_ROUND, 1)
TAV_FLAGGED(emitFloor, OP_FN_FLOOR, 1)
TAV_FLAGGED(emitCeil, OP_FN_CEIL, 1)
TAV_FLAGGED(emitTrunc, OP_FN_TRUNC, 1)
TAV_PLAIN(emitSqrt, OP_FN_SQRT, 0, 0)
TAV_PLAIN(emitLog, OP_FN_LN, 0, 0)
TAV_PLAIN(emitLog10, OP_FN_LOG10, 0, 0)
TAV_PLAIN(emitSin, OP_FN_SIN, 0, 0)
TAV_PLAIN(emitCos, OP_FN_COS, 0, 0)
TAV_PLAIN(emitTan, OP_FN_TAN, 0, 0)
TAV_PLAIN(emitCot, OP_FN_COT, 0, 0)
TAV_PLAIN(emitAsin, OP_FN_ASIN, 0, 0)
TAV_PLAIN(emitAcos, OP_FN_ACOS, 0, 0)
TAV_PLAIN(emitAtan, OP_FN_ATAN, 0, 0)
TAV_PLAIN(emitAtan2, OP_FN_ATAN2, 1, 0)
TAV_PLAIN(emitAcot, OP_FN_ACOT, 0, 0)
TAV_PLAIN(emitSinh, OP_FN_SINH, 0, 0)
TAV_PLAIN(emitCosh, OP_FN_COSH, 0, 0)
TAV_PLAIN(emitTanh, OP_FN_TANH, 0, 0)
TAV_PLAIN(emitCoth, OP_FN_COTH, 0, 0)
TAV_PLAIN(emitAsinh, OP_FN_ASINH, 0, 0)
TAV_PLAIN(emitAcosh, OP_FN_ACOSH, 0, 0)
TAV_PLAIN(emitAtanh, OP_FN_ATANH, 0, 0)
TAV_PLAIN(emitAcoth, OP_FN_ACOTH, 0, 0)
TAV_PLAIN(emitSec, OP_FN_SEC, 0, 0)
TAV_PLAIN(emitCsc, OP_FN_CSC, 0, 0)
TAV_PLAIN(emitSech, OP_FN_SECH, 0, 0)
TAV_PLAIN(emitCsch, OP_FN_CSCH, 0, 0)
TAV_PLAIN(emitExp, OP_FN_EXP, 0, 0)
TAV_PLAIN(emitRand, OP_FN_RAND, 0, 0)
// RANDOMIZE alone, or with a seed, which it takes.
inline void emitRandomize(qParser& p, int withSeed) { emitFixed(p, withSeed ? OP_RANDOMIZE_SEED : OP_RANDOMIZE, 0, withSeed ? 1 : 0, 0); }
// A function of one argument keeps the depth, while emitBessj and emitBessy take an order and a
// value, the two descriptors checkBessel looks at, and so drop one entry.
TAV_PLAIN(emitErf, OP_FN_ERF, 0, 0)
TAV_PLAIN(emitGamma, OP_FN_GAMMA, 0, 0)
TAV_PLAIN(emitGammaln, OP_FN_GAMMALN, 0, 0)
TAV_PLAIN(emitBessj, OP_FN_BESSJ, 1, 0)
TAV_PLAIN(emitBessy, OP_FN_BESSY, 1, 0)
// The BessI and BessK forms have no keyword; their rules never reduce.
inline void emitBessi(qParser&) {}
inline void emitBessk(qParser&) {}
// The pops are one less than the entries taken, since the result stays on the stack: emitLinterp
// turns the three that checkInterpolation describes (x, y, t) into one. emitFitPoly and
// emitFitCheby have no flag for weights, so they lower the depth by 3 in either case. The InPlace
// members leave no result and drop one entry more than their function forms: emitShifft 0 against
// emitShifftInPlace 1.
TAV_PLAIN(emitLinterp, OP_FN_LINTERP, 2, 0)
TAV_PLAIN(emitInterp, OP_FN_INTERP, 2, 0)
TAV_PLAIN(emitFitLine, OP_FN_FITLINE, 1, 0)
TAV_PLAIN(emitFitCheby, OP_FN_FITCHEBY, 3, 0)
TAV_PLAIN(emitFitPoly, OP_FN_FITPOLY, 3, 0)
TAV_PLAIN(emitFitBasis, OP_FN_FITBASIS, 2, 0)
TAV_PLAIN(emitPoly, OP_FN_POLY, 1, 0)
TAV_PLAIN(emitShifft, OP_FN_SHIFFT, 0, 0)
TAV_PLAIN(emitShifft2, OP_FN_SHIFFT_DIM, 1, 0)
TAV_PLAIN(emitShifftInPlace, OP_SHIFFT, 1, 0)
TAV_PLAIN(emitShifftInPlace2, OP_SHIFFT_DIM, 2, 0)
inline void emitFft(qParser& p, int s) { emitFixed(p, OP_FN_FFT, s, 0, 0); }
inline void emitIfft(qParser& p, int s) { emitFixed(p, OP_FN_IFFT, s, 0, 0); }
inline void emitFft2(qParser& p, int s) { emitFixed(p, OP_FN_FFT_DIM, s, 1, 0); }
inline void emitIfft2(qParser& p, int s) { emitFixed(p, OP_FN_IFFT_DIM, s, 0, 0); }
// The in-place form leaves no value behind, so its one entry is popped, where emitFft keeps the
// depth and puts its result in that entry's place. The operand s is handed through to the
// instruction unchanged.
inline void emitFftInPlace(qParser& p, int s) { emitFixed(p, OP_FFT, s, 1, 0); }
inline void emitIfftInPlace(qParser& p, int s) { emitFixed(p, OP_IFFT, s, 1, 0); }
inline void emitFftInPlace2(qParser& p, int s) { emitFixed(p, OP_FFT_DIM, s, 2, 0); }
inline void emitIfftInPlace2(qParser& p, int s) { emitFixed(p, OP_IFFT_DIM, s, 1, 0); }
// The forms with an A work on values alone and need no operand. Their counterparts emitRoot,
// emitInteg, emitDefint and emitDeriv take their operand from the top of p.formalIndexes and
// remove it, so each must be called exactly once per formal expression, and nested expressions
// must be emitted innermost first. formalIndexes is also part of passStateDigest, so an entry left
// over or popped too often makes the tables look changed.
TAV_PLAIN(emitARoot, OP_FN_AROOT, 1, 0)
inline void emitRoot(qParser& p) { emitFixed(p, OP_FN_ROOT, p.formalIndexes.pop(), 2, 0); }
TAV_PLAIN(emitAInteg, OP_FN_AINTEG, 1, 0)
inline void emitInteg(qParser& p) { emitFixed(p, OP_FN_INTEG, p.formalIndexes.pop(), 2, 0); }
// With four set, the four entries x, y, a and b become one, hence 3 pops; without it x and y
// become one, hence 1 pop. The flag is also the operand.
inline void emitADefint(qParser& p, int four) { emitFixed(p, OP_FN_ADEFINT, four, four ? 3 : 1, 0); }
// Four entries become one. The pop of formalIndexes happens while the arguments of emitFixed are
// evaluated, so the stack has already shrunk when the instruction is appended.
inline void emitDefint(qParser& p) { emitFixed(p, OP_FN_DEFINT, p.formalIndexes.pop(), 3, 0); }
TAV_PLAIN(emitADeriv, OP_FN_ADERIV, 1, 0)
inline void emitDeriv(qParser& p) { emitFixed(p, OP_FN_DERIV, p.formalIndexes.pop(), 1, 0); }
TAV_PLAIN(emitTranspose, OP_FN_TRANSPOSE, 0, 0)
TAV_PLAIN(emitDet, OP_FN_DET, 0, 0)
TAV_PLAIN(emitInv, OP_FN_INV, 0, 0)
TAV_PLAIN(emitTrace, OP_FN_TRACE, 0, 0)
TAV_PLAIN(emitIdent, OP_FN_IDENT, 0, 0)
TAV_PLAIN(emitLinSol, OP_FN_LINSOL, 1, 0)
TAV_PLAIN(emitLinSolSvd, OP_FN_LINSOLSVD, 1, 0)
TAV_PLAIN(emitSvd, OP_FN_SVD, 0, 0)
inline void emitPackComplex(qParser& p, int f) { emitFixed(p, OP_FN_PACKCOMPLEX, f, f ? 2 : 0, 0); }
// With f nonzero two entries above the first are dropped, otherwise the depth is unchanged; f is
// the operand as well.
inline void emitUnpackComplex(qParser& p, int f) { emitFixed(p, OP_FN_UNPACKCOMPLEX, f, f ? 2 : 0, 0); }
// Seven arguments become one result, which gives 6 pops; checkHfdi reads the same seven. A change
// in the number of arguments has to be made in both places.
TAV_PLAIN(emitHfdi, OP_FN_HFDI, 6, 0)
TAV_FLAGGED(emitStrLen, OP_FN_STRLEN, 1)
TAV_PLAIN(emitStrUpper, OP_FN_STRUPPER, 0, 0)
TAV_PLAIN(emitStrLower, OP_FN_STRLOWER, 0, 0)
TAV_PLAIN(emitStrPos, OP_FN_STRPOS, 1, 0)
inline void emitStrSub(qParser& p, int f) { emitFixed(p, OP_FN_STRSUB, f, f ? 2 : 1, 0); }
// Compare emitStrSub and emitStrDel for the same f: the first pops 1 or 2 and keeps an entry for
// its result, the second pops 2 or 3 and keeps none.
TAV_PLAIN(emitStrIns, OP_STRINS, 3, 0)
inline void emitStrDel(qParser& p, int f) { emitFixed(p, OP_STRDEL, f, f ? 3 : 2, 0); }
// The conversions and tests put their result in the argument's place, whereas emitClock and
// emitTime have no argument to replace and so push an entry of their own.
TAV_PLAIN(emitStrToNum, OP_FN_STRTONUM, 0, 0)
TAV_PLAIN(emitNumToStr, OP_FN_NUMTOSTR, 0, 0)
TAV_PLAIN(emitOdd, OP_FN_ODD, 0, 0)
TAV_PLAIN(emitEven, OP_FN_EVEN, 0, 0)
TAV_PLAIN(emitBitmap, OP_FN_BITMAP, 0, 0)
TAV_PLAIN(emitMenu, OP_MENU, 0, 0)
TAV_PLAIN(emitFileOpenDialog, OP_FILE_OPEN_DIALOG, 0, 0)
TAV_PLAIN(emitFileSaveDialog, OP_FILE_SAVE_DIALOG, 0, 0)
TAV_PLAIN(emitClock, OP_FN_CLOCK, 0, 1)
TAV_PLAIN(emitTime, OP_FN_TIME, 0, 1)
TAV_PLAIN(emitDirectory, OP_DIRECTORY, 1, 0)

#undef TAV_PLAIN
#undef TAV_COUNTED
#undef TAV_FLAGGED

// ============================================================ declarations

int checkConstantScope(qParser& p);
// Only the name is a changeable reference, since it may be given a new symbol; the literal is read
// and left as it is.
void declareConstant(qParser& p, qParseValue& name, const qParseValue& literal, int negate);
void declareBooleanConstant(qParser& p, qParseValue& name, int value);
void declareCommon(qParser& p, qParseValue& name);
int checkCommonScope(qParser& p);
// The symbol bound here is put into the caller's parse value. When that value is the rule's first
// right-hand symbol and the action sets no value, runActionOfGroup copies it afterwards, so the
// binding travels up to the enclosing rule.
void bindVariable(qParser& p, qParseValue& name, int parameter);
void markRead(qParser& p, qParseValue& name);
void bindLabel(qParser& p, qParseValue& label);
void declareFunction(qParser& p, qParseValue& name);
void enterFunction(qParser& p, qParseValue& name);
void setParameterCount(qParser& p, qSymbol* function, int n);
void endFunctionCode(qParser& p, int block);
void closeFunction(qParser& p, int block);
void noteUnusedParameter(qParser& p, qSymbol* parameter);
void bindCalledFunction(qParser& p, qParseValue& name);
void bindFunctionRef(qParser& p, qParseValue& name);
// By the time emitRoot, emitInteg, emitDefint or emitDeriv runs, p.formalIndexes must hold an
// entry for the expression, as those members pop one without looking whether the stack is empty.
void beginFormalExpression(qParser& p);
int checkFormalNesting(qParser& p, const char* builtinName);
void endFormalExpression(qParser& p);
int checkStructureNesting(qParser& p, int state);
int outFormatValue(qParser& p, const qSymbol* word);

// Whether a live object of a document shows a variable (function name
// null for a variable of the main program). The document editor's panes
// install the query; without one nothing is shown.
using qDocumentVariableQuery = bool (*)(const qObjectList* list, const char* function, const char* name);
// The query is a plain function pointer and cannot carry data of its own; what it needs arrives
// with each call as the object list and the two names.
void setDocumentVariableQuery(qDocumentVariableQuery query);
bool documentsUseVariable(const qParser& p, const char* function, const char* name);

// ============================================================ binding, inference

void lookupSymbol(qParser& p, qParseValue& v);
void lookupFunction(qParser& p, qParseValue& v);
void markAssigned(qParser& p, qParseValue& v);
int typeOf(qParser& p, qParseValue& v);
int rankOf(qParser& p, qParseValue& v);
int functionTypeOf(qParser& p, qParseValue& v);
int functionIdOf(qParser& p, qParseValue& v);
int argumentIdOf(qParser& p, qParseValue& v);

// What the inference changes in a symbol's inferred state, type or rank shows in passStateDigest,
// and the passes come to an end only when one leaves the tables as it found them. An inference
// must therefore settle: run again over tables that are already complete, it has to write the same
// values. One that switched between two answers would make each pass look like a change.
void inferKind(qParser& p, qParseValue& v, int kind);
// inferKind for a store into the variable's elements or a compound
// assignment: a vector or matrix keeps its kind.
void inferKindInPlace(qParser& p, qParseValue& v, int kind);
void setKind(qParser& p, qParseValue& v, int kind);
void inferType(qParser& p, qParseValue& v, int type);
void inferRank(qParser& p, qParseValue& v, int rank);
void setParameterPlaceholder(qParser& p, qParseValue& v, int position);
void inferFromInfo(qParser& p, qParseValue& v, const qExprInfo& info);
void inferCompoundTarget(qParser& p, qParseValue& v, const qExprInfo& info);
// No name is passed to the inferResult group, so the target can only come from the parser's own
// state, unlike inferKind, inferType and inferRank, which work on the name in v.
void inferResultKind(qParser& p, int kind);
void inferResultType(qParser& p, int type);
void inferResultRank(qParser& p, int rank);
void inferResult(qParser& p, const qExprInfo& info);
// Only the number of arguments is passed. What is known about them has to be in the parser
// already, so this must run before the argument stacks are cleared or reused by another call; the
// same goes for checkCallArguments.
void bindCallArguments(qParser& p, qParseValue& v, int n);

// The operator class of operatorResultInfo and checkOperandDims: the
// product and the outer operations have rules of their own.
enum qOperatorClass : int {
    // Covers every operator without rules of its own. The enumeration is unscoped, so its values
    // pass to the int parameter op of operatorResultInfo and checkOperandDims without a cast, and
    // the product is simply the character '*'.
    OPERATOR_OTHER = 0,
    OPERATOR_MULTIPLY = '*',
    OPERATOR_OUTER = 'o',  // the outer (broadcasting) operations
};

int combineTypes(int a, int b);
// The same operator class must be given here and to checkOperandDims for one expression; otherwise
// the dimensions are checked by one rule and the result's descriptor is built by another.
qExprInfo operatorResultInfo(const qExprInfo& left, const qExprInfo& right, int op);
// Only ranks are handed over, so the operand types cannot influence the descriptor;
// concatResultInfo works under the same limit. Compatible types are a matter for separate checks
// such as checkCompare.
qExprInfo comparisonResultInfo(int rankA, int rankB);
qExprInfo concatResultInfo(int rankA, int rankB);
qExprInfo realResultInfo(const qExprInfo& first, const qExprInfo& second);
// Descriptor and id of a variable (the value is bound first).
void infoOfVariable(qParser& p, qParseValue& v, qParseValue& out);
void infoOfFunctionCall(qParser& p, qParseValue& v, qParseValue& out);

// ============================================================ checks (last pass)

int checkTypeMatch(qParser& p, int found, int expected);
// A check may mark qSymbol::state but must leave inferredState and everything else that
// passStateDigest reads untouched. Otherwise a last pass run early would appear to have changed
// the tables, would be taken for an inference pass, and the messages of its checks would be
// dropped. For the same reason p.inLastPassCheck has to be above 0 while a check reports, as
// qHeldMessages tells by it which messages belong to checks.
int checkInfoType(qParser& p, const qParseValue& d, int expected);
int checkVariableType(qParser& p, qParseValue& v, int expected);
int checkFileVariable(qParser& p, qParseValue& v);
int checkAssignType(qParser& p, const qParseValue& target, int type);
int checkAssign(qParser& p, const qParseValue& target, const qParseValue& value);
int checkCompare(qParser& p, const qParseValue& a, const qParseValue& b);
int checkIn(qParser& p, const qParseValue& a, const qParseValue& b);
int checkListTypes(qParser& p, int n, int expected);
int checkReturnType(qParser& p, int type);
int checkValueReturned(qParser& p, int flag);
int checkCallArguments(qParser& p, qParseValue& v, int n);
int checkArgument(qParser& p, int argType, int paramType, int position, const char* paramName,
                  const char* functionName);
int checkDllArgument(qParser& p, int type, const qDParam* param, int position, const char* functionName);
int checkCallbackArgument(qParser& p, int argumentId, const qDParam* param);
// The entry is one node of the list that starts at qDParam::subHead, so this looks at a single
// parameter of the callback, while checkCallbackArgument gets the whole qDParam.
int checkCallbackParam(qParser& p, int type, const qDParamFuncParam* entry, int position,
                       const char* functionName);
int checkReroute(qParser& p, qParseValue& f, qParseValue& g);
int checkIndexCount(qParser& p, int n);
int checkScalar(qParser& p, int rank);
int checkAtMostOneDim(qParser& p, int rank);
int checkVector(qParser& p, int rank);
int checkMatrix(qParser& p, int rank);
int checkLengthScalar(qParser& p, int rank);
int checkSecondScalar(qParser& p, const char* name, const qExprInfo& d);
int checkOperandDims(qParser& p, const qExprInfo& left, const qExprInfo& right, int op);
int checkForDims(qParser& p, int start, int end, int step);
int checkCompareDims(qParser& p, int a, int b);
int checkAssignDims(qParser& p, int a, int b);
int checkIndexItem(qParser& p, int rank);
int checkRangeDims(qParser& p, int a, int b, int c);
int checkIndexedRank(qParser& p, qParseValue& v, int rank);
int checkUsedBeforeDefined(qParser& p, qParseValue& v);
int checkNeverRead(qParser& p, qParseValue& v);
int checkBreak(qParser& p);
int checkNext(qParser& p);
int checkLabelDefined(qParser& p, qParseValue& v);

// ============================================================ built-in checks

int checkLoc(qParser& p, const qExprInfo& x);
int checkLoc2(qParser& p, const qExprInfo& x, const qExprInfo& y);
int checkArrayArgument(qParser& p, const char* name, const qExprInfo& x);
int checkErf(qParser& p, const qExprInfo& x);
int checkBessel(qParser& p, const char* name, const qExprInfo& order, const qExprInfo& x);
int checkInterpolation(qParser& p, const char* name, const qExprInfo& x, const qExprInfo& y, const qExprInfo& t);
// w is a reference, so a descriptor must be supplied even when there are no weights; withWeights,
// not a null, tells whether it means anything. checkFitPoly and checkFitBasis follow the same
// convention.
int checkFitLine(qParser& p, int withWeights, const qExprInfo& x, const qExprInfo& y, const qExprInfo& w);
int checkFitPoly(qParser& p, const char* name, int withWeights, const qExprInfo& order, const qExprInfo& x,
                 const qExprInfo& y, const qExprInfo& w);
int checkFitBasis(qParser& p, int withWeights, const qExprInfo& basis, const qExprInfo& y, const qExprInfo& w);
int checkPoly(qParser& p, const qExprInfo& c);
int checkTransformArgument(qParser& p, const char* name, const qExprInfo& x);
int checkTransformArguments(qParser& p, const char* name, const qExprInfo& x, const qExprInfo& n);
int checkArrayPair(qParser& p, const char* name, const qExprInfo& x, const qExprInfo& y);
int checkADefint(qParser& p, const qExprInfo& x, const qExprInfo& y, const qExprInfo& a, const qExprInfo& b);
int checkRoot(qParser& p, const qExprInfo& formal, const qExprInfo& x0);
int checkInteg(qParser& p, const qExprInfo& formal, const qExprInfo& x);
int checkDefint(qParser& p, const qExprInfo& formal, const qExprInfo& a, const qExprInfo& b);
int checkDeriv(qParser& p, const qExprInfo& formal, const qExprInfo& x);
int checkTolerance(qParser& p, const qExprInfo& t);
int checkMatrixArgument(qParser& p, const char* name, const qExprInfo& x);
int checkLinSol(qParser& p, const qExprInfo& a, const qExprInfo& b);
int checkLinSolSvd(qParser& p, const qExprInfo& a, const qExprInfo& b);
int checkSvd(qParser& p, const qExprInfo& x);
int checkPackComplex(qParser& p, const qExprInfo& x, const qExprInfo& v, int two);
int checkUnpackComplex(qParser& p, const qExprInfo& x, const qExprInfo& v, int two);
// A bare pointer carries no length, so the caller must provide seven descriptors lying next to
// each other, in the order of the arguments.
int checkHfdi(qParser& p, const qExprInfo* args);  // seven descriptors
int checkMessageArguments(qParser& p, const qExprInfo& title, const qExprInfo& text);
int checkOdd(qParser& p, const qExprInfo& x);
int checkEven(qParser& p, const qExprInfo& x);
int checkMenu(qParser& p, const qExprInfo& x, const qExprInfo& y, const qExprInfo& items);
int checkFileOpenDialog(qParser& p, const qExprInfo& a, const qExprInfo& b, const qExprInfo& c);
int checkFileSaveDialog(qParser& p, const qExprInfo& a, const qExprInfo& b, const qExprInfo& c);

// ============================================================ DLL declarations

void declareDll(qParser& p, qParseValue& literal);
void declareDllFunction(qParser& p, qParseValue& name, int resultType, int kind);
void setDllAlias(qParser& p, const qSymbol* alias);
// A parameter has the fields nativeType, dims, byValue, extent1 and extent2, which addFunction
// feeds to the digest one by one. A new field in qDParam must be added there too, or a pass that
// changes only that field will seem to have changed nothing.
void addDllParam(qParser& p, int nativeType, int dims, int flag, int extent1, int extent2);
void addDllParamWithExtents(qParser& p, int nativeType, int dims, int flag, const qSymbol* first,
                            const qSymbol* second);
// Adds to the inner list of a parameter, whose entries carry an extentMode besides the fields of
// qDParam. addFunction feeds six numbers for each such entry, and the same care applies to a new
// field.
void addFunctionParamEntry(qParser& p, int nativeType, int dims, int flag, int mode, const qParseValue* first,
                           const qParseValue* second);
int checkStructureBrackets(qParser& p);
int subEntryOffset(qParser& p, int n);

// ============================================================ rule actions by group

void runDeclarationAndControlAction(qParser& p, int rule, qParseValue* rhs);  // 1-188
// The ranges noted beside these five functions and the bounds in ruleActionGroup say the same
// thing and must change together. Rules are known by number alone, so inserting one in the middle
// of the grammar shifts all later ones and moves both the bounds and the cases in the groups.
void runSimpleStatementAction(qParser& p, int rule, qParseValue* rhs);        // 189-381
void runExpressionAction(qParser& p, int rule, qParseValue* rhs);             // 382-430, 605-680, 806-822
void runBuiltinAction(qParser& p, int rule, qParseValue* rhs);                // 431-604
void runFunctionAction(qParser& p, int rule, qParseValue* rhs);               // 681-805

using qRuleActionGroup = void (*)(qParser& p, int rule, qParseValue* rhs);

// The group whose switch holds a rule's action.
inline qRuleActionGroup ruleActionGroup(int rule)
{
    // The tests run in ascending order and each relies on the returns before it. A rule of 0 or
    // less also ends up in this first group.
    if (rule <= 188)
        return &runDeclarationAndControlAction;
    if (rule <= 381)
        return &runSimpleStatementAction;
    // Expressions own three separate ranges. Rules up to 381 have already returned, so the first
    // test means 382-430; the last has no upper bound, so rules added at the end of the grammar
    // come here as well.
    if (rule <= 430 || (rule >= 605 && rule <= 680) || rule >= 806)
        return &runExpressionAction;
    // Only 431-604 can still arrive with a number this low: rule 450 fails all three tests above
    // and is sent to the built-ins.
    if (rule <= 604)
        return &runBuiltinAction;
    // What remains is 681-805, between the second and third range of the expressions.
    return &runFunctionAction;
}

// Runs a rule's action from its group; a rule whose action gives it no
// value of its own takes the value of its first right-hand symbol, read
// after the action ran.
inline void runActionOfGroup(qParser& p, qRuleActionGroup group, int rule, int length, qParseValue* rhs)
{
    // Must be cleared before the action runs. A 1 left from the previous reduction would suppress
    // the copy below, and the rule would pass on the value of an unrelated earlier rule.
    p.valueSet = 0;
    group(p, rule, rhs);
    // An empty rule has no right-hand symbol, so rhs[0] must not be read for it; if its action
    // sets no value either, p.ruleValue keeps what it held before.
    if (!p.valueSet && length > 0)
        copyParseValue(p.ruleValue, rhs[0]);
}

// runRuleAction's body.
inline void dispatchRuleAction(qParser& p, int rule, qParseValue* rhs)
{
    // Rule 0, a negative number and anything from ruleCount upwards get length 0, so ruleLength is
    // never read outside its rules and no value is copied. The action's group is still called for
    // such a number.
    const int length = rule > 0 && rule < parserTables::ruleCount ? parserTables::ruleLength[rule] : 0;
    runActionOfGroup(p, ruleActionGroup(rule), rule, length, rhs);
}

// ============================================================ small helpers

inline qExprInfo makeInfo(int kind, int type, int rank, int flag)
{
    qExprInfo i;
    // type and rank are narrowed to signed bytes so that negative values such as -1 survive, while
    // kind and flag are unsigned and hold 0 to 255. The casts do not check the range: a rank of
    // 200 would come back as -56.
    i.kind = static_cast<std::uint8_t>(kind);
    i.type = static_cast<std::int8_t>(type);
    i.rank = static_cast<std::int8_t>(rank);
    i.flag = static_cast<std::uint8_t>(flag);
    return i;
}
// Sets the rule's value to a descriptor, keeping the id of the value slot.
inline void setValueInfo(qParser& p, const qExprInfo& i) { p.ruleValue.setInfo(i); }
// The decimal value of an integer literal's text.
int literalInteger(const qSymbol* literal);
