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

// ============================================================ symbol states

// define: 0 or 1 -> 3, 2 -> 4.   read: 1 -> 2, 3 -> 4.
void defineStep(qSymbol* s);
void readStep(qSymbol* s);

// ============================================================ emission

// Operand-stack bookkeeping of the current function.
void pushDepth(qParser& p);
void popDepth(qParser& p, int n);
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
void emitJump(qParser& p, int label);
void emitJumpIfFalse(qParser& p, int label);
void emitJumpIfTrue(qParser& p, int label);
void emitLabel(qParser& p, int label);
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
#define TAV_COUNTED(name, opcode, pushes) \
    inline void name(qParser& p, int n) { emitFixed(p, opcode, n, n, pushes); }
#define TAV_FLAGGED(name, opcode, popsWithFlag) \
    inline void name(qParser& p, int flag) { emitFixed(p, opcode, flag, flag ? popsWithFlag : 0, 0); }

TAV_PLAIN(emitStop, 0, 0, 0)
TAV_PLAIN(emitPause, 1, 0, 0)
TAV_PLAIN(emitRefresh, 2, 0, 0)
TAV_PLAIN(emitLoopBodyEnd, 5, 0, 0)
TAV_PLAIN(emitHideError, 6, 0, 0)
TAV_PLAIN(emitShowError, 7, 0, 0)
TAV_PLAIN(emitResetError, 8, 0, 0)
TAV_PLAIN(emitErrVal, 9, 0, 1)
TAV_PLAIN(emitWait, 10, 1, 0)
TAV_PLAIN(emitBeep, 11, 0, 0)
TAV_PLAIN(emitOuterScopeBegin, 47, 0, 0)
TAV_PLAIN(emitOuterScopeEnd, 48, 0, 0)
TAV_PLAIN(emitDrop, 63, 1, 0)
TAV_PLAIN(emitAdd, 64, 1, 0)
TAV_PLAIN(emitSubtract, 65, 1, 0)
TAV_PLAIN(emitMultiply, 66, 1, 0)
TAV_PLAIN(emitDivide, 67, 1, 0)
TAV_PLAIN(emitModulo, 68, 1, 0)
TAV_PLAIN(emitPower, 69, 1, 0)
TAV_PLAIN(emitFactorial, 70, 0, 0)
TAV_PLAIN(emitNegate, 71, 0, 0)
TAV_PLAIN(emitConcat, 72, 1, 0)
TAV_PLAIN(emitOuterAdd, 73, 1, 0)
TAV_PLAIN(emitOuterSubtract, 74, 1, 0)
TAV_PLAIN(emitOuterMultiply, 75, 1, 0)
TAV_PLAIN(emitOuterDivide, 76, 1, 0)
TAV_PLAIN(emitOuterPower, 77, 1, 0)
TAV_PLAIN(emitGreater, 88, 1, 0)
TAV_PLAIN(emitLess, 89, 1, 0)
TAV_PLAIN(emitIn, 95, 1, 0)
TAV_PLAIN(emitAnd, 96, 1, 0)
TAV_PLAIN(emitXor, 97, 1, 0)
TAV_PLAIN(emitOr, 98, 1, 0)
TAV_PLAIN(emitNot, 99, 0, 0)
TAV_PLAIN(emitRange, 100, 2, 1)
TAV_PLAIN(emitRangeStep, 101, 3, 1)
TAV_PLAIN(emitRangeLength, 102, 3, 1)
TAV_PLAIN(emitPositionInput, 118, 0, 0)
TAV_PLAIN(emitClearAll, 133, 0, 0)
TAV_PLAIN(emitTrue, 136, 0, 1)
TAV_PLAIN(emitFalse, 137, 0, 1)
TAV_PLAIN(emitPi, 138, 0, 1)
TAV_PLAIN(emitE, 139, 0, 1)
TAV_PLAIN(emitMaxNum, 140, 0, 1)
TAV_PLAIN(emitFormalVariable, 141, 0, 1)
TAV_PLAIN(emitReport, 270, 0, 0)
TAV_PLAIN(emitDraft, 271, 0, 0)
TAV_PLAIN(emitSystem, 275, 0, 0)
inline void emitFreeDll(qParser& p, int flag) { emitFixed(p, 272, flag, flag ? 1 : 0, 0); }

TAV_COUNTED(emitInput, 112, 0)
TAV_COUNTED(emitPrint, 113, 0)
TAV_COUNTED(emitPrintln, 114, 0)
TAV_COUNTED(emitPrintPage, 115, 0)
TAV_COUNTED(emitGraph, 116, 0)
TAV_COUNTED(emitTable, 117, 0)
TAV_COUNTED(emitClear, 134, 0)
TAV_COUNTED(emitFree, 135, 0)

// Built-in functions (opcodes 142 to 266).
TAV_PLAIN(emitDim, 142, 0, 0)
TAV_PLAIN(emitLength, 143, 0, 0)
TAV_PLAIN(emitMax, 144, 0, 0)
TAV_PLAIN(emitMin, 145, 0, 0)
// Operand 0: INDEX(x, y); operand 1: INDEX(x).
inline void emitIndex(qParser& p, int oneArgument) { emitFixed(p, 146, oneArgument, oneArgument ? 0 : 1, 0); }
TAV_PLAIN(emitLocMax, 147, 0, 0)
TAV_PLAIN(emitLocMin, 148, 0, 0)
TAV_PLAIN(emitSort, 149, 0, 0)
TAV_FLAGGED(emitSum, 150, 1)
TAV_FLAGGED(emitProduct, 151, 1)
TAV_FLAGGED(emitMean, 152, 1)
TAV_FLAGGED(emitStdev, 153, 1)
TAV_FLAGGED(emitVar, 154, 1)
TAV_PLAIN(emitAbs, 155, 0, 0)
TAV_PLAIN(emitAbs2, 156, 0, 0)
TAV_PLAIN(emitArg, 157, 0, 0)
TAV_PLAIN(emitReal, 158, 0, 0)
TAV_PLAIN(emitImag, 159, 0, 0)
TAV_PLAIN(emitConj, 160, 0, 0)
TAV_PLAIN(emitSign, 161, 0, 0)
TAV_FLAGGED(emitRound, 162, 1)
TAV_FLAGGED(emitFloor, 163, 1)
TAV_FLAGGED(emitCeil, 164, 1)
TAV_FLAGGED(emitTrunc, 165, 1)
TAV_PLAIN(emitSqrt, 166, 0, 0)
TAV_PLAIN(emitLog, 167, 0, 0)
TAV_PLAIN(emitLog10, 168, 0, 0)
TAV_PLAIN(emitSin, 169, 0, 0)
TAV_PLAIN(emitCos, 170, 0, 0)
TAV_PLAIN(emitTan, 171, 0, 0)
TAV_PLAIN(emitCot, 172, 0, 0)
TAV_PLAIN(emitAsin, 173, 0, 0)
TAV_PLAIN(emitAcos, 174, 0, 0)
TAV_PLAIN(emitAtan, 175, 0, 0)
TAV_PLAIN(emitAtan2, 176, 1, 0)
TAV_PLAIN(emitAcot, 177, 0, 0)
TAV_PLAIN(emitSinh, 178, 0, 0)
TAV_PLAIN(emitCosh, 179, 0, 0)
TAV_PLAIN(emitTanh, 180, 0, 0)
TAV_PLAIN(emitCoth, 181, 0, 0)
TAV_PLAIN(emitAsinh, 182, 0, 0)
TAV_PLAIN(emitAcosh, 183, 0, 0)
TAV_PLAIN(emitAtanh, 184, 0, 0)
TAV_PLAIN(emitAcoth, 185, 0, 0)
TAV_PLAIN(emitSec, 186, 0, 0)
TAV_PLAIN(emitCsc, 187, 0, 0)
TAV_PLAIN(emitSech, 188, 0, 0)
TAV_PLAIN(emitCsch, 189, 0, 0)
TAV_PLAIN(emitExp, 190, 0, 0)
TAV_PLAIN(emitRand, 191, 0, 0)
// RANDOMIZE alone is 192; with a seed 193, which takes the seed.
inline void emitRandomize(qParser& p, int withSeed) { emitFixed(p, withSeed ? 193 : 192, 0, withSeed ? 1 : 0, 0); }
TAV_PLAIN(emitErf, 194, 0, 0)
TAV_PLAIN(emitGamma, 195, 0, 0)
TAV_PLAIN(emitGammaln, 196, 0, 0)
TAV_PLAIN(emitBessj, 197, 1, 0)
TAV_PLAIN(emitBessy, 198, 1, 0)
// The BessI and BessK forms have no keyword; their rules never reduce.
inline void emitBessi(qParser&) {}
inline void emitBessk(qParser&) {}
TAV_PLAIN(emitLinterp, 201, 2, 0)
TAV_PLAIN(emitInterp, 203, 2, 0)
TAV_PLAIN(emitFitLine, 205, 1, 0)
TAV_PLAIN(emitFitCheby, 206, 3, 0)
TAV_PLAIN(emitFitPoly, 207, 3, 0)
TAV_PLAIN(emitFitBasis, 208, 2, 0)
TAV_PLAIN(emitPoly, 209, 1, 0)
TAV_PLAIN(emitShifft, 210, 0, 0)
TAV_PLAIN(emitShifft2, 211, 1, 0)
TAV_PLAIN(emitShifftInPlace, 212, 1, 0)
TAV_PLAIN(emitShifftInPlace2, 213, 2, 0)
inline void emitFft(qParser& p, int s) { emitFixed(p, 214, s, 0, 0); }
inline void emitIfft(qParser& p, int s) { emitFixed(p, 215, s, 0, 0); }
inline void emitFft2(qParser& p, int s) { emitFixed(p, 216, s, 1, 0); }
inline void emitIfft2(qParser& p, int s) { emitFixed(p, 217, s, 0, 0); }
inline void emitFftInPlace(qParser& p, int s) { emitFixed(p, 218, s, 1, 0); }
inline void emitIfftInPlace(qParser& p, int s) { emitFixed(p, 219, s, 1, 0); }
inline void emitFftInPlace2(qParser& p, int s) { emitFixed(p, 220, s, 2, 0); }
inline void emitIfftInPlace2(qParser& p, int s) { emitFixed(p, 221, s, 1, 0); }
TAV_PLAIN(emitARoot, 222, 1, 0)
inline void emitRoot(qParser& p) { emitFixed(p, 223, p.formalIndex, 2, 0); }
TAV_PLAIN(emitAInteg, 224, 1, 0)
inline void emitInteg(qParser& p) { emitFixed(p, 225, p.formalIndex, 2, 0); }
inline void emitADefint(qParser& p, int four) { emitFixed(p, 226, four, four ? 3 : 1, 0); }
inline void emitDefint(qParser& p) { emitFixed(p, 227, p.formalIndex, 3, 0); }
TAV_PLAIN(emitADeriv, 228, 1, 0)
inline void emitDeriv(qParser& p) { emitFixed(p, 229, p.formalIndex, 1, 0); }
TAV_PLAIN(emitTranspose, 230, 0, 0)
TAV_PLAIN(emitDet, 231, 0, 0)
TAV_PLAIN(emitInv, 232, 0, 0)
TAV_PLAIN(emitTrace, 233, 0, 0)
TAV_PLAIN(emitIdent, 234, 0, 0)
TAV_PLAIN(emitLinSol, 237, 1, 0)
TAV_PLAIN(emitLinSolSvd, 238, 1, 0)
TAV_PLAIN(emitSvd, 239, 0, 0)
inline void emitPackComplex(qParser& p, int f) { emitFixed(p, 240, f, f ? 2 : 0, 0); }
inline void emitUnpackComplex(qParser& p, int f) { emitFixed(p, 241, f, f ? 2 : 0, 0); }
TAV_PLAIN(emitHfdi, 242, 6, 0)
TAV_FLAGGED(emitStrLen, 243, 1)
TAV_PLAIN(emitStrUpper, 244, 0, 0)
TAV_PLAIN(emitStrLower, 245, 0, 0)
TAV_PLAIN(emitStrPos, 246, 1, 0)
inline void emitStrSub(qParser& p, int f) { emitFixed(p, 247, f, f ? 2 : 1, 0); }
TAV_PLAIN(emitStrIns, 248, 3, 0)
inline void emitStrDel(qParser& p, int f) { emitFixed(p, 249, f, f ? 3 : 2, 0); }
TAV_PLAIN(emitStrToNum, 250, 0, 0)
TAV_PLAIN(emitNumToStr, 251, 0, 0)
TAV_PLAIN(emitOdd, 258, 0, 0)
TAV_PLAIN(emitEven, 259, 0, 0)
TAV_PLAIN(emitBitmap, 260, 0, 0)
TAV_PLAIN(emitMenu, 261, 0, 0)
TAV_PLAIN(emitFileOpenDialog, 262, 0, 0)
TAV_PLAIN(emitFileSaveDialog, 263, 0, 0)
TAV_PLAIN(emitClock, 264, 0, 1)
TAV_PLAIN(emitTime, 265, 0, 1)
TAV_PLAIN(emitDirectory, 266, 1, 0)

#undef TAV_PLAIN
#undef TAV_COUNTED
#undef TAV_FLAGGED

// ============================================================ declarations

int checkConstantScope(qParser& p);
void declareConstant(qParser& p, qParseValue& name, const qParseValue& literal, int negate);
void declareBooleanConstant(qParser& p, qParseValue& name, int value);
void declareCommon(qParser& p, qParseValue& name);
int checkCommonScope(qParser& p);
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
void beginFormalExpression(qParser& p);
int checkFormalNesting(qParser& p, const char* builtinName);
void endFormalExpression(qParser& p);
int checkStructureNesting(qParser& p, int state);
int outFormatValue(qParser& p, const qSymbol* word);

// Whether a live object of a document shows a variable (function name
// null for a variable of the main program). The document model installs
// the query; without one nothing is shown.
using qDocumentVariableQuery = bool (*)(const qObjectList* list, const char* function, const char* name);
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

void inferKind(qParser& p, qParseValue& v, int kind);
void setKind(qParser& p, qParseValue& v, int kind);
void inferType(qParser& p, qParseValue& v, int type);
void inferRank(qParser& p, qParseValue& v, int rank);
void setParameterPlaceholder(qParser& p, qParseValue& v, int position);
void inferFromInfo(qParser& p, qParseValue& v, const qExprInfo& info);
void inferCompoundTarget(qParser& p, qParseValue& v, const qExprInfo& info);
void inferResultKind(qParser& p, int kind);
void inferResultType(qParser& p, int type);
void inferResultRank(qParser& p, int rank);
void inferResult(qParser& p, const qExprInfo& info);
void bindCallArguments(qParser& p, qParseValue& v, int n);

int combineTypes(int a, int b);
qExprInfo operatorResultInfo(const qExprInfo& left, const qExprInfo& right, int op);
qExprInfo comparisonResultInfo(int rankA, int rankB);
qExprInfo concatResultInfo(int rankA, int rankB);
qExprInfo realResultInfo(const qExprInfo& first, const qExprInfo& second);
// Descriptor and id of a variable (the value is bound first).
void infoOfVariable(qParser& p, qParseValue& v, qParseValue& out);
void infoOfFunctionCall(qParser& p, qParseValue& v, qParseValue& out);

// ============================================================ checks (last pass)

int checkTypeMatch(qParser& p, int found, int expected);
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
void addDllParam(qParser& p, int nativeType, int dims, int flag, int extent1, int extent2);
void addDllParamWithExtents(qParser& p, int nativeType, int dims, int flag, const qSymbol* first,
                            const qSymbol* second);
void addFunctionParamEntry(qParser& p, int nativeType, int dims, int flag, int mode, const qParseValue* first,
                           const qParseValue* second);
int checkStructureBrackets(qParser& p);
int subEntryOffset(qParser& p, int n);

// ============================================================ rule actions by group

void runDeclarationAndControlAction(qParser& p, int rule, qParseValue* rhs);  // 1-188
void runSimpleStatementAction(qParser& p, int rule, qParseValue* rhs);        // 189-381
void runExpressionAction(qParser& p, int rule, qParseValue* rhs);             // 382-430, 605-680
void runBuiltinAction(qParser& p, int rule, qParseValue* rhs);                // 431-604
void runFunctionAction(qParser& p, int rule, qParseValue* rhs);               // 681-805

// ============================================================ small helpers

inline qExprInfo makeInfo(int kind, int type, int rank, int flag)
{
    qExprInfo i;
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
