// Array results written into the variable they are assigned to.
//
// `y = a * 2 + 1` on vectors of 10^7 reals would otherwise ask for a fresh
// 76 MiB block for `a * 2` (the `+ 1` then works in place on it) and hand
// y's old block back when the assignment takes the new one over. When y
// already holds a real vector or matrix of the result's shape, the first
// operator can write straight into y's blocks instead.
//
// That is sound only when the rest of the statement cannot fail and cannot
// read y: an error that stops the statement must leave y as it was, and a
// later operand must not see the new values. So the first operator looks
// ahead at the instructions up to the assignment and takes y's blocks only
// when each of them is a push of a real scalar, or of a real array of the
// same shape that is not y, followed by + - * / or MOD (computed in place
// on the temporary, with nothing to allocate and no error above the numeric
// warnings), or a negation. Everything else keeps the fresh block. The
// operator's own operands may be y: each element is read before its place
// is written.
//
// A Stop must not leave y half written either: from the first operator to
// the assignment the Stop is held (qExecutor::holdStopToAssign) and taken
// once y is whole. So y's block is taken only when that is allowed to hold
// the Stop (qStatementWrite::intoVariable: tiny work, or memory without
// room for the fresh block); other statements write into a fresh block,
// which a Stop simply drops.
#pragma once

#include <cstdint>

class qExecutor;
struct qVar;

// The variable whose block the binary operator `op` (OP_ADD ... OP_MOD) on
// `a` and `b` may write its result into before the statement's assignment
// takes it over, or null when the operator is to take a fresh block. Reads
// the instructions after the operator (the executor's op reader stands on
// the next one) and changes nothing.
qVar* qResultTargetFor(const qExecutor& ex, int op, const qVar* a, const qVar* b);

// The same for an element function (SQRT, LN, EXP, ...) of the program
// array `x` whose result stays real: the variable it may write f(x) into,
// or null for a fresh block. The function writes every element, each from
// the element of x at its place, so x itself may be the target.
qVar* qElementResultTargetFor(const qExecutor& ex, const qVar* x);

// Hands the target's blocks, just written with the result, over to the
// empty record `r`: r becomes the temporary a fresh result would have been,
// real and kinded like `shape` (a matrix stays a matrix), and the target is
// left without blocks until the assignment takes r.
void qAdoptResultBlocks(qVar* r, qVar* target, const qVar* shape);
