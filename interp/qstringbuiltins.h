// Handlers of the string and parity built-ins. Each reads its arguments in
// place on the operand stack (the last on top) and leaves its result where
// the first argument was; the statement forms leave nothing.
#pragma once

class qExecutor;

// STRLEN(s), operand 0: the lengths, Real, s's shape; STRLEN s, n (operand
// not 0): every string of s set to length n.
void builtinStrLen(qExecutor& ex);
void builtinStrUpper(qExecutor& ex);   // STRUPPER(s), STRUPP
void builtinStrLower(qExecutor& ex);   // STRLOWER(s), STRLOW
void builtinStrPos(qExecutor& ex);     // STRPOS(s, t): 0-based position of t, -1 when absent
void builtinStrSub(qExecutor& ex);     // STRSUB(s, p [, n]), SUBSTR; operand: n given
void builtinStrIns(qExecutor& ex);     // STRINS s, p, t: inserts t into s at p
void builtinStrDel(qExecutor& ex);     // STRDEL s, p [, n]; operand: n given
void builtinStrToNum(qExecutor& ex);   // STRTONUM(s): the number each string starts with
void builtinNumToStr(qExecutor& ex);   // NUMTOSTR(x): "%G", complex "%G + %Gi"
void builtinOdd(qExecutor& ex);        // ODD(x): Boolean, x's shape
void builtinEven(qExecutor& ex);       // EVEN(x)
