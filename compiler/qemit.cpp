// Code emission: appends instructions to the current function's list and
// keeps count of the operand and index stacks, so that every function
// instance gets fixed-size stacks at run time.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compiler/qsemantics.h"
#include "compiler/qtoken.h"

void defineStep(qSymbol* s)
{
    if (!s)
        return;
    if (s->state <= 1)
        s->state = 3;
    else if (s->state == 2)
        s->state = 4;
}

void readStep(qSymbol* s)
{
    if (!s)
        return;
    if (s->state == 1)
        s->state = 2;
    else if (s->state == 3)
        s->state = 4;
}

int literalInteger(const qSymbol* literal)
{
    if (!literal || !literal->name)
        return 0;
    long v = std::strtol(literal->name, nullptr, 10);
    if (v > INT_MAX)
        v = INT_MAX;
    if (v < INT_MIN)
        v = INT_MIN;
    return static_cast<int>(v);
}

// ---- stacks --------------------------------------------------------------------

void pushDepth(qParser& p)
{
    qFunction* f = p.currentFunction;
    if (f->depth == INT_MAX) {
        reportInternalError(p);
        return;
    }
    if (++f->depth > f->maxDepth)
        f->maxDepth = f->depth;
}

void popDepth(qParser& p, int n)
{
    qFunction* f = p.currentFunction;
    f->depth -= n;
    if (f->depth < 0)
        f->depth = 0;
}

void pushIndexDepth(qParser& p)
{
    qFunction* f = p.currentFunction;
    if (f->indexDepth == INT_MAX) {
        reportInternalError(p);
        return;
    }
    if (++f->indexDepth > f->maxIndexDepth)
        f->maxIndexDepth = f->indexDepth;
}

void popIndexDepth(qParser& p)
{
    qFunction* f = p.currentFunction;
    if (f->indexDepth > 0)
        --f->indexDepth;
}

void emitRaiseDepth(qParser& p, int n)
{
    for (int i = 0; i < n; ++i)
        pushDepth(p);
}

void emitLowerDepth(qParser& p, int n) { popDepth(p, n); }

bool emitOp(qParser& p, int opcode, int operand)
{
    // Ids are checked where they are given; what reaches here out of range
    // is the count of a statement's or call's operands.
    if (operand > qMaxShortCount || operand < -qMaxShortCount - 1) {
        checkShortCount(p, operand < 0 ? -static_cast<long>(operand) : operand, qCountKind::Items);
        return false;
    }
    if (emitOpcode(p.currentFunction->code, opcode, operand))
        return true;
    if (!p.outOfMemory) {
        p.outOfMemory = 1;
        reportOutOfMemory(p);
    }
    return false;
}

void emitFixed(qParser& p, int opcode, int operand, int pops, int pushes)
{
    if (pops)
        popDepth(p, pops);
    for (int i = 0; i < pushes; ++i)
        pushDepth(p);
    emitOp(p, opcode, operand);
}

void pushLabel(qParser& p, qIntStack& stack, int label)
{
    qIntItem* before = stack.top;
    stack.push(label);
    if (stack.top == before && !p.outOfMemory) {
        p.outOfMemory = 1;
        reportOutOfMemory(p);
    }
}

int newLabel(qParser& p) { return takeShortId(p, p.currentFunction->labelCount, qCountKind::Labels); }

// ---- variables ------------------------------------------------------------------

namespace {

// A variable instruction, bracketed by 47 and 48 when the variable belongs
// to an enclosing function.
void emitVariableOp(qParser& p, int opcode, const qSymbol* s)
{
    bool outer = s->owner < p.currentFunction->functionId();
    if (outer)
        emitOp(p, 47, 0);
    emitOp(p, opcode, s->id);
    if (outer)
        emitOp(p, 48, 0);
}

// The WHERE variant of a store family: base, base + 1 (THEN), base + 2 (ELSE).
int whereVariant(const qParser& p, int base) { return base + (p.whereThen ? 1 : p.whereElse ? 2 : 0); }

void variableAction(qParser& p, const qSymbol* s, int opcode, int pops, int pushes, bool indexPop)
{
    if (!s)
        return;
    if (pops)
        popDepth(p, pops);
    for (int i = 0; i < pushes; ++i)
        pushDepth(p);
    if (indexPop)
        popIndexDepth(p);
    emitVariableOp(p, opcode, s);
}

}  // namespace

void emitPushOperand(qParser& p, const qSymbol* s)
{
    if (!s)
        return;
    pushDepth(p);
    if (s->kind == 1)
        emitOp(p, 12, s->id);
    else
        emitVariableOp(p, 13, s);
}

void emitPushElement(qParser& p, const qSymbol* s) { variableAction(p, s, 14, 0, 1, true); }
void emitPushCopy(qParser& p, const qSymbol* s) { variableAction(p, s, 15, 0, 1, false); }
void emitPushEmpty(qParser& p) { emitFixed(p, 16, 0, 0, 1); }
void emitStore(qParser& p, const qSymbol* s) { variableAction(p, s, whereVariant(p, 17), 1, 0, false); }
void emitStoreList(qParser& p, const qSymbol* s) { variableAction(p, s, whereVariant(p, 20), 0, 0, false); }
void emitStoreElement(qParser& p, const qSymbol* s) { variableAction(p, s, whereVariant(p, 23), 1, 0, true); }
void emitStoreElementList(qParser& p, const qSymbol* s) { variableAction(p, s, whereVariant(p, 26), 1, 0, true); }
void emitShiftStore(qParser& p, const qSymbol* s) { variableAction(p, s, whereVariant(p, 32), 0, 0, false); }
void emitShiftStoreList(qParser& p, const qSymbol* s) { variableAction(p, s, whereVariant(p, 35), 0, 0, false); }
void emitShiftStoreElement(qParser& p, const qSymbol* s) { variableAction(p, s, whereVariant(p, 38), 0, 0, true); }
void emitShiftStoreElementList(qParser& p, const qSymbol* s)
{
    variableAction(p, s, whereVariant(p, 41), 0, 0, true);
}
void emitDeclareFilled(qParser& p, const qSymbol* s, int form) { variableAction(p, s, 44 + form, 1, 0, false); }
void emitDeclareArray(qParser& p, const qSymbol* s) { variableAction(p, s, 49, 0, 0, false); }
void emitDeclareVector(qParser& p, const qSymbol* s) { variableAction(p, s, 50, 0, 0, false); }
void emitDeclareMatrix(qParser& p, const qSymbol* s) { variableAction(p, s, 51, 0, 0, false); }
void emitAddAssign(qParser& p, const qSymbol* s) { variableAction(p, s, 78, 1, 0, false); }
void emitSubtractAssign(qParser& p, const qSymbol* s) { variableAction(p, s, 79, 1, 0, false); }
void emitMultiplyAssign(qParser& p, const qSymbol* s) { variableAction(p, s, 80, 1, 0, false); }
void emitDivideAssign(qParser& p, const qSymbol* s) { variableAction(p, s, 81, 1, 0, false); }
void emitAppendAssign(qParser& p, const qSymbol* s) { variableAction(p, s, 82, 1, 0, false); }
void emitAddAssignElement(qParser& p, const qSymbol* s) { variableAction(p, s, 83, 1, 0, true); }
void emitSubtractAssignElement(qParser& p, const qSymbol* s) { variableAction(p, s, 84, 1, 0, true); }
void emitMultiplyAssignElement(qParser& p, const qSymbol* s) { variableAction(p, s, 85, 1, 0, true); }
void emitDivideAssignElement(qParser& p, const qSymbol* s) { variableAction(p, s, 86, 1, 0, true); }
void emitAppendAssignElement(qParser& p, const qSymbol* s) { variableAction(p, s, 87, 1, 0, true); }
void emitOpenTextFile(qParser& p, const qSymbol* s) { variableAction(p, s, 103, 1, 0, false); }
void emitOpenBinaryFile(qParser& p, const qSymbol* s) { variableAction(p, s, 104, 1, 0, false); }
void emitClose(qParser& p, const qSymbol* s) { variableAction(p, s, 105, 0, 0, false); }
void emitFileSize(qParser& p, const qSymbol* s) { variableAction(p, s, 106, 0, 1, false); }
void emitPosition(qParser& p, const qSymbol* s) { variableAction(p, s, 107, 1, 0, false); }
void emitFilePosition(qParser& p, const qSymbol* s) { variableAction(p, s, 108, 0, 1, false); }
void emitFileExists(qParser& p, const qSymbol* s) { variableAction(p, s, 110, 0, 1, false); }
void emitDelete(qParser& p, const qSymbol* s) { variableAction(p, s, 111, 0, 0, false); }

void emitEndOfFile(qParser& p, const qSymbol* s)
{
    if (s) {
        variableAction(p, s, 109, 0, 1, false);
        return;
    }
    // EOF(INPUT) pushes its answer like the file form does.
    emitFixed(p, 109, -1, 0, 1);
}

void emitReadFile(qParser& p, const qSymbol* s, int mode) { variableAction(p, s, 122 + mode, 0, 0, false); }
void emitWriteFile(qParser& p, const qSymbol* s, int mode) { variableAction(p, s, 125 + mode, 0, 0, false); }
void emitReadInput(qParser& p, int mode) { emitFixed(p, 119 + mode, 0, 0, 0); }

// ---- counted -------------------------------------------------------------------

void emitMakeBlock(qParser& p, int n)
{
    if (checkShortCount(p, n, qCountKind::ListElements))
        emitFixed(p, 29, n, n, 1);
}
void emitMakeArray(qParser& p, int n)
{
    if (checkShortCount(p, n, qCountKind::ListElements))
        emitFixed(p, 30, n, n, 1);
}
void emitCollect(qParser& p, int n)
{
    if (checkShortCount(p, n, qCountKind::ListElements))
        emitFixed(p, 53, n, n, 0);
}

void emitMakeIndex(qParser& p, int n)
{
    popDepth(p, n);
    pushIndexDepth(p);
    emitOp(p, 52, n);
}

void emitCall(qParser& p, const qSymbol* function, int n)
{
    if (!function || !checkShortCount(p, n, qCountKind::Items))
        return;
    popDepth(p, n);
    pushDepth(p);
    emitOp(p, 60, function->id);
}

// ---- labels and jumps -------------------------------------------------------------

void emitLabel(qParser& p, int label) { emitOp(p, 269, label); }
void emitJump(qParser& p, int label) { emitOp(p, 54, label); }

void emitJumpIfFalse(qParser& p, int label)
{
    popDepth(p, 1);
    emitOp(p, 55, label);
}

void emitJumpIfTrue(qParser& p, int label)
{
    popDepth(p, 1);
    emitOp(p, 56, label);
}

namespace {

// The fresh symbol of a label value: a name already bound elsewhere (a
// literal, a variable of the same name) is copied into a new fresh symbol.
qSymbol* freshLabelSymbol(qParser& p, qParseValue& v)
{
    qSymbol* s = v.symbol;
    if (!s)
        return nullptr;
    if (s->state != 0) {
        qSymbol* copy = qSymbol::create(s->name, -1);
        if (!copy)
            return nullptr;
        v.symbol = copy;
        return copy;
    }
    p.pendingNames.remove(s);
    return s;
}

}  // namespace

void defineLabel(qParser& p, qParseValue& v)
{
    if (!v.symbol)
        return;
    bool wasBound = v.symbol->state != 0;
    qSymbol* fresh = freshLabelSymbol(p, v);
    if (!fresh) {
        if (wasBound && !p.outOfMemory) {
            p.outOfMemory = 1;
            reportOutOfMemory(p);
        }
        return;
    }
    qFunction* f = p.currentFunction;
    qSymbol* found = f->labels.find(fresh->name);
    qSymbol* label = fresh;
    if (found && found->state > 2) {
        reportError(p, CM_MULTIPLE_LABEL).appendText("Multiple declaration of label '").appendText(fresh->name).appendChar('\'');
        found = nullptr;
    }
    if (found) {
        qSymbol::destroy(fresh);
        label = found;
    } else {
        label->state = 0;
        label->id = takeShortId(p, f->labelCount, qCountKind::Labels);
        f->labels.append(label);
    }
    v.symbol = label;
    defineStep(label);
    emitLabel(p, label->id);
}

namespace {

int loopCount(const qSymbol* literal)
{
    int n = literalInteger(literal);
    return n <= 0 ? 1 : n;
}

}  // namespace

void emitBreak(qParser& p, const qSymbol* literal)
{
    if (p.exitLabels.top)
        emitJump(p, p.exitLabels.peek(loopCount(literal)));
}

void emitNext(qParser& p, const qSymbol* literal)
{
    if (p.loopLabels.top)
        emitJump(p, p.loopLabels.peek(loopCount(literal)));
}

void emitGoto(qParser& p, qParseValue& v)
{
    if (!v.symbol)
        return;
    bindLabel(p, v);
    if (v.symbol && v.symbol->state != 0)
        emitJump(p, v.symbol->id);
}

void emitRouteTarget(qParser& p, qParseValue& v)
{
    bindCalledFunction(p, v);
    if (v.symbol && v.symbol->state != 0)
        emitOp(p, 57, v.symbol->id);
}

void emitRouteSource(qParser& p, qParseValue& v)
{
    bindCalledFunction(p, v);
    if (v.symbol && v.symbol->state != 0)
        emitOp(p, 58, v.symbol->id);
}

void emitReturn(qParser& p) { emitOp(p, p.currentFunction->parent ? 62 : 0, 0); }

void emitReturnValue(qParser& p)
{
    if (p.currentFunction->parent) {
        popDepth(p, 1);
        emitOp(p, 61, 0);
    } else {
        emitOp(p, 0, 0);
    }
}

void emitComparison(qParser& p, int token)
{
    int opcode;
    switch (token) {
    case '=': opcode = 92; break;
    case TOK_NOT_EQUAL: opcode = 93; break;
    case TOK_GREATER: opcode = 88; break;
    case TOK_GREATER_EQUAL: opcode = 90; break;
    case TOK_LESS: opcode = 89; break;
    case TOK_LESS_EQUAL: opcode = 91; break;
    default: reportInternalError(p); return;
    }
    emitFixed(p, opcode, 0, 1, 0);
}

void emitCaseCompare(qParser& p) { emitOp(p, 94, 0); }

// ---- statement lines -------------------------------------------------------------

void emitStatementMark(qParser& p)
{
    qFunction* f = p.currentFunction;
    if (!checkStatementLine(p, p.tokenLine))
        return;
    if (f->pendingLine && f->pendingLine->operand == -1)
        f->pendingLine->operand = static_cast<std::int16_t>(p.tokenLine - 1);
    if (emitOp(p, 4, -1))
        f->pendingLine = f->code.tail;
}

void setStatementLine(qParser& p, int flag)
{
    qFunction* f = p.currentFunction;
    if (!f->pendingLine || !checkStatementLine(p, p.tokenLine))
        return;
    if (f->pendingLine->operand == -1 || flag != 0)
        f->pendingLine->operand = static_cast<std::int16_t>(flag < 0 ? -2 : p.tokenLine - 1);
}

// ---- INPUT prompt, output settings, message boxes --------------------------------

void emitDefaultPrompt(qParser& p, const qSymbol* s)
{
    if (!s || !s->name)
        return;
    std::string text = "Input ";
    text += s->name;
    qSymbol* literal = internString(p, text.c_str(), static_cast<int>(text.size()));
    if (literal)
        emitPushOperand(p, literal);
}

void emitOutWidth(qParser& p, const qSymbol* literal)
{
    int v = literalInteger(literal);
    v = v < 0 ? 0 : v > 32767 ? 32767 : v;
    emitOp(p, 128, v);
}

void emitOutPrec(qParser& p, const qSymbol* literal)
{
    int v = literalInteger(literal);
    if (v < 1)
        v = 1;
    emitOp(p, 129, v);
}

void emitOutZero(qParser& p, const qSymbol* literal)
{
    int v = literalInteger(literal);
    v = v < 0 ? 0 : v > 307 ? 307 : v;
    emitOp(p, 131, v);
}

void emitFirstIndex(qParser& p, const qSymbol* literal, int sign)
{
    int v = literalInteger(literal);
    if (v > 32767)
        v = 1;
    if (sign < 0)
        v = -v;
    emitOp(p, 132, v);
}

void emitOutFormat(qParser& p, int value) { emitOp(p, 130, value); }

void emitMessageBox(qParser& p, int keywordToken, int asValue)
{
    popDepth(p, 1);
    if (!asValue)
        popDepth(p, 1);
    int opcode;
    switch (keywordToken) {
    case TOK_MESSAGE: opcode = 252; break;
    case TOK_WMESSAGE: opcode = 253; break;
    case TOK_SMESSAGE: opcode = 254; break;
    case TOK_YNMESSAGE: opcode = 255; break;
    case TOK_YNCMESSAGE: opcode = 256; break;
    case TOK_OCMESSAGE: opcode = 257; break;
    default: reportInternalError(p); return;
    }
    emitOp(p, opcode, asValue);
}
