// Code emission: appends instructions to the current function's list and
// keeps count of the operand and index stacks, so that every function
// instance gets fixed-size stacks at run time.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compiler/qsemantics.h"
#include "compiler/qtoken.h"

// Simulates the run-time stacks while it appends code: an emitter adjusts the current function's
// depth and then hands the instruction to emitOp, the one place where code is appended, operands
// are range-checked and a failed append is reported. Variable instructions pass through
// variableAction, which adds the scope switch, and fixed ones mostly through emitFixed. Label ids
// are handed out before their place is known, and line marks are emitted open and filled in later
// through pendingLine. This counter, one per thread, makes defineStep and readStep leave
// inferredState alone while it is not zero.
thread_local int qStepsOfChecks = 0;

namespace {

std::uint8_t defined(std::uint8_t state)
{
    // Being defined and being read add up without regard to order: read then defined ends in the
    // same state as defined then read.
    return state <= SYM_KNOWN ? int(SYM_ASSIGNED) : state == SYM_READ ? int(SYM_ASSIGNED_READ) : state;
}
std::uint8_t read(std::uint8_t state)
{
    // A fresh symbol is not moved by a read; it has to be bound first.
    return state == SYM_KNOWN ? int(SYM_READ) : state == SYM_ASSIGNED ? int(SYM_ASSIGNED_READ) : state;
}

}  // namespace

// Records an assignment in two states: state follows each step, inferredState leaves out those
// made while checks are running. Null is accepted, so callers can pass a failed lookup.
void defineStep(qSymbol* s)
{
    if (!s)
        return;
    s->state = defined(s->state);
    if (qStepsOfChecks == 0)
        s->inferredState = defined(s->inferredState);
}

void readStep(qSymbol* s)
{
    if (!s)
        return;
    s->state = read(s->state);
    if (qStepsOfChecks == 0)
        s->inferredState = read(s->inferredState);
}

// Reads the leading decimal digits and stops at the first other character, so "12.7" gives 12 and
// a text without digits gives 0. Larger values end at the limits of int instead of wrapping.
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
    // Reported instead of counted, since one more step would overflow the counter.
    if (f->depth == INT_MAX) {
        reportInternalError(p);
        return;
    }
    // maxDepth is the high-water mark and does not fall with popDepth; it tells how much stack the
    // function needs.
    if (++f->depth > f->maxDepth)
        f->maxDepth = f->depth;
}

void popDepth(qParser& p, int n)
{
    qFunction* f = p.currentFunction;
    f->depth -= n;
    // The count stops at 0, so unbalanced pops cannot leave a negative depth that would hide later
    // pushes from maxDepth.
    if (f->depth < 0)
        f->depth = 0;
}

// Index lists have a stack of their own, with a separate depth and maximum; emitMakeIndex fills it
// and the element instructions take from it.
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

// Changes the count without emitting an instruction. Going one step at a time keeps the maximum
// and the overflow test in pushDepth.
void emitRaiseDepth(qParser& p, int n)
{
    for (int i = 0; i < n; ++i)
        pushDepth(p);
}

void emitLowerDepth(qParser& p, int n) { popDepth(p, n); }

// Appends one instruction to the current function. False means nothing was appended and the reason
// has been reported, now or by an earlier memory failure; callers that use code.tail afterwards
// must check it.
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
    // Shares its flag with the declarations, so memory running out gives one message however many
    // instructions fail after it.
    if (!p.outOfMemory) {
        p.outOfMemory = 1;
        reportOutOfMemory(p);
    }
    return false;
}

// Pops come before pushes, so the maximum is not overstated: a list of 3 at depth 5 goes to 2 and
// then 3, and the maximum stays 5, where pushing first would have made it 6.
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
    // push returns no result, so an unchanged top is the sign that no item could be added.
    if (stack.top == before && !p.outOfMemory) {
        p.outOfMemory = 1;
        reportOutOfMemory(p);
    }
}

// Draws on the same counter as named labels, so the two kinds cannot share an id within a
// function.
int newLabel(qParser& p) { return takeShortId(p, p.currentFunction->labelCount, qCountKind::Labels); }

// ---- variables ------------------------------------------------------------------

namespace {

// A variable instruction, bracketed by OP_SCOPE_MAIN and OP_SCOPE_OWN when the variable belongs
// to an enclosing function.
void emitVariableOp(qParser& p, int opcode, const qSymbol* s)
{
    bool outer = s->owner < p.currentFunction->functionId();
    // An id is a slot in the table of the variable's owner. Without the switch the same number
    // would name a different variable of the running function, and without the switch back so
    // would the instructions that follow.
    if (outer)
        emitOp(p, OP_SCOPE_MAIN, 0);
    emitOp(p, opcode, s->id);
    if (outer)
        emitOp(p, OP_SCOPE_OWN, 0);
}

// The WHERE variant of a store family: base, base + 1 (THEN), base + 2 (ELSE).
int whereVariant(const qParser& p, int base) { return base + (p.whereThen ? 1 : p.whereElse ? 2 : 0); }

// Common path of the variable instructions: operand pops, pushes, then the index list, then the
// code. A null symbol changes nothing, neither depth nor code.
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
    // A constant is addressed by its pool id, which belongs to no function, so it needs no scope
    // switch.
    if (s->kind == VK_CONSTANT)
        emitOp(p, OP_PUSH_CONSTANT, s->id);
    else
        emitVariableOp(p, OP_PUSH_LOCAL, s);
}

// Trades one index list for one operand: with a[i,j], emitMakeIndex takes the two indexes off the
// operand stack and this pushes the element.
void emitPushElement(qParser& p, const qSymbol* s) { variableAction(p, s, OP_PUSH_INDEXED, 0, 1, true); }
void emitPushCopy(qParser& p, const qSymbol* s) { variableAction(p, s, OP_PUSH_COPY, 0, 1, false); }
void emitPushEmpty(qParser& p) { emitFixed(p, OP_PUSH_NULL, 0, 0, 1); }
// Inside WHERE the opcode moves by 1 for THEN and 2 for ELSE, so the three opcodes of a store
// family must stay next to each other in the enumeration.
void emitStore(qParser& p, const qSymbol* s) { variableAction(p, s, whereVariant(p, OP_ASSIGN), 1, 0, false); }
void emitStoreList(qParser& p, const qSymbol* s) { variableAction(p, s, whereVariant(p, OP_ASSIGN_LIST), 0, 0, false); }
void emitStoreElement(qParser& p, const qSymbol* s) { variableAction(p, s, whereVariant(p, OP_ASSIGN_INDEXED), 1, 0, true); }
void emitStoreElementList(qParser& p, const qSymbol* s) { variableAction(p, s, whereVariant(p, OP_ASSIGN_INDEXED_LIST), 1, 0, true); }
void emitShiftStore(qParser& p, const qSymbol* s) { variableAction(p, s, whereVariant(p, OP_DROP_ASSIGN), 0, 0, false); }
void emitShiftStoreList(qParser& p, const qSymbol* s) { variableAction(p, s, whereVariant(p, OP_DROP_ASSIGN_LIST), 0, 0, false); }
void emitShiftStoreElement(qParser& p, const qSymbol* s) { variableAction(p, s, whereVariant(p, OP_DROP_ASSIGN_INDEXED), 0, 0, true); }
void emitShiftStoreElementList(qParser& p, const qSymbol* s)
{
    variableAction(p, s, whereVariant(p, OP_DROP_ASSIGN_INDEXED_LIST), 0, 0, true);
}
// form is added to the opcode, so the order of the opcodes after OP_DIM is part of the caller's
// contract.
void emitDeclareFilled(qParser& p, const qSymbol* s, int form) { variableAction(p, s, OP_DIM + form, 1, 0, false); }
void emitDeclareArray(qParser& p, const qSymbol* s) { variableAction(p, s, OP_MAKE_ORDINARY, 0, 0, false); }
void emitDeclareVector(qParser& p, const qSymbol* s) { variableAction(p, s, OP_DECLARE_VECTOR, 0, 0, false); }
void emitDeclareMatrix(qParser& p, const qSymbol* s) { variableAction(p, s, OP_DECLARE_MATRIX, 0, 0, false); }
void emitAddAssign(qParser& p, const qSymbol* s) { variableAction(p, s, OP_ADD_ASSIGN, 1, 0, false); }
void emitSubtractAssign(qParser& p, const qSymbol* s) { variableAction(p, s, OP_SUB_ASSIGN, 1, 0, false); }
void emitMultiplyAssign(qParser& p, const qSymbol* s) { variableAction(p, s, OP_MUL_ASSIGN, 1, 0, false); }
void emitDivideAssign(qParser& p, const qSymbol* s) { variableAction(p, s, OP_DIV_ASSIGN, 1, 0, false); }
void emitAppendAssign(qParser& p, const qSymbol* s) { variableAction(p, s, OP_CONCAT_ASSIGN, 1, 0, false); }
// The element forms of the compound assignments take the right-hand value off the operand stack
// and the index list off the other one.
void emitAddAssignElement(qParser& p, const qSymbol* s) { variableAction(p, s, OP_INDEXED_ADD_ASSIGN, 1, 0, true); }
void emitSubtractAssignElement(qParser& p, const qSymbol* s) { variableAction(p, s, OP_INDEXED_SUB_ASSIGN, 1, 0, true); }
void emitMultiplyAssignElement(qParser& p, const qSymbol* s) { variableAction(p, s, OP_INDEXED_MUL_ASSIGN, 1, 0, true); }
void emitDivideAssignElement(qParser& p, const qSymbol* s) { variableAction(p, s, OP_INDEXED_DIV_ASSIGN, 1, 0, true); }
void emitAppendAssignElement(qParser& p, const qSymbol* s) { variableAction(p, s, OP_INDEXED_CONCAT_ASSIGN, 1, 0, true); }
void emitOpenTextFile(qParser& p, const qSymbol* s) { variableAction(p, s, OP_OPEN_FILE, 1, 0, false); }
void emitOpenBinaryFile(qParser& p, const qSymbol* s) { variableAction(p, s, OP_OPEN_BINFILE, 1, 0, false); }
void emitClose(qParser& p, const qSymbol* s) { variableAction(p, s, OP_CLOSE_FILE, 0, 0, false); }
// The file queries push their answer, so they raise the depth by one, while opening and
// positioning consume an operand.
void emitFileSize(qParser& p, const qSymbol* s) { variableAction(p, s, OP_FILE_SIZE, 0, 1, false); }
void emitPosition(qParser& p, const qSymbol* s) { variableAction(p, s, OP_SEEK_FILE, 1, 0, false); }
void emitFilePosition(qParser& p, const qSymbol* s) { variableAction(p, s, OP_FILE_POS, 0, 1, false); }
void emitFileExists(qParser& p, const qSymbol* s) { variableAction(p, s, OP_FILE_EXISTS, 0, 1, false); }
void emitDelete(qParser& p, const qSymbol* s) { variableAction(p, s, OP_DELETE_FILE, 0, 0, false); }

// With a symbol the end of that file is tested; null stands for the input, marked by an operand of
// -1, which needs no scope switch.
void emitEndOfFile(qParser& p, const qSymbol* s)
{
    if (s) {
        variableAction(p, s, OP_EOF, 0, 1, false);
        return;
    }
    // EOF(INPUT) pushes its answer like the file form does.
    emitFixed(p, OP_EOF, -1, 0, 1);
}

// mode selects among neighbouring opcodes. No depth change is counted here, so callers have to
// account for other operands themselves.
void emitReadFile(qParser& p, const qSymbol* s, int mode) { variableAction(p, s, OP_READ_FILE + mode, 0, 0, false); }
void emitWriteFile(qParser& p, const qSymbol* s, int mode) { variableAction(p, s, OP_WRITE_FILE + mode, 0, 0, false); }
void emitReadInput(qParser& p, int mode) { emitFixed(p, OP_READ_INPUT + mode, 0, 0, 0); }

// ---- counted -------------------------------------------------------------------

void emitMakeBlock(qParser& p, int n)
{
    // A count that does not fit is reported by the check, and then neither depth nor code changes.
    if (checkShortCount(p, n, qCountKind::ListElements))
        emitFixed(p, OP_PUSH_ROWS, n, n, 1);
}
void emitMakeArray(qParser& p, int n)
{
    if (checkShortCount(p, n, qCountKind::ListElements))
        emitFixed(p, OP_PUSH_LIST, n, n, 1);
}
// Takes its n values off the count and pushes nothing, unlike the two list builders above.
void emitCollect(qParser& p, int n)
{
    if (checkShortCount(p, n, qCountKind::ListElements))
        emitFixed(p, OP_SET_COUNT, n, n, 0);
}

// Moves n indexes from the operand stack into one entry of the index stack. The count is the
// operand here, so the range test in emitOp is enough.
void emitMakeIndex(qParser& p, int n)
{
    popDepth(p, n);
    pushIndexDepth(p);
    emitOp(p, OP_PUSH_INDEX, n);
}

void emitCall(qParser& p, const qSymbol* function, int n)
{
    // The instruction carries the function's id, not n, so emitOp would not notice too many
    // arguments; they have to be checked here.
    if (!function || !checkShortCount(p, n, qCountKind::Items))
        return;
    popDepth(p, n);
    // The result takes the place of the arguments: a call with 3 lowers the depth by 2, one with
    // none raises it by 1.
    pushDepth(p);
    emitOp(p, OP_CALL, function->id);
}

// ---- labels and jumps -------------------------------------------------------------

void emitLabel(qParser& p, int label) { emitOp(p, OP_LABEL, label); }
void emitJump(qParser& p, int label) { emitOp(p, OP_JUMP, label); }

void emitJumpIfFalse(qParser& p, int label)
{
    // The condition is consumed whether or not the jump is taken, so both paths go on at the same
    // depth.
    popDepth(p, 1);
    emitOp(p, OP_JUMP_IF_FALSE, label);
}

void emitJumpIfTrue(qParser& p, int label)
{
    popDepth(p, 1);
    emitOp(p, OP_JUMP_IF_TRUE, label);
}

namespace {

// The fresh symbol of a label value: a name already bound elsewhere (a
// literal, a variable of the same name) is copied into a new fresh symbol.
qSymbol* freshLabelSymbol(qParser& p, qParseValue& v)
{
    qSymbol* s = v.symbol;
    if (!s)
        return nullptr;
    if (s->state != SYM_FRESH) {
        qSymbol* copy = qSymbol::create(s->name, -1);
        if (!copy)
            return nullptr;
        v.symbol = copy;
        return copy;
    }
    // Taken off the pending list because the label table will own it; the copy made above was
    // never on that list.
    p.pendingNames.remove(s);
    return s;
}

}  // namespace

// Places a label in the code. A label that a jump has named before keeps its id, so the jumps
// already emitted lead here.
void defineLabel(qParser& p, qParseValue& v)
{
    if (!v.symbol)
        return;
    // Must be noted first, since freshLabelSymbol can replace v.symbol. A null result for a bound
    // name means that the copy failed.
    bool wasBound = v.symbol->state != SYM_FRESH;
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
    if (found && found->state >= SYM_ASSIGNED) {
        reportError(p, CM_MULTIPLE_LABEL).appendText("Multiple declaration of label '").appendText(fresh->name).appendChar('\'');
        // The repeated label gets a new symbol and id, so one id does not mark two places in the
        // code.
        found = nullptr;
    }
    if (found) {
        qSymbol::destroy(fresh);
        label = found;
    } else {
        // Set back to fresh so that both paths reach the assigned state through defineStep, which
        // is what a later duplicate is recognised by.
        label->setState(SYM_FRESH);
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
    // No literal reads as 0 and so means the innermost loop, as do 0 and negative numbers; a
    // literal 2 means the second one out.
    return n <= 0 ? 1 : n;
}

}  // namespace

void emitBreak(qParser& p, const qSymbol* literal)
{
    // With no enclosing target nothing is emitted. Exit labels and loop labels are separate
    // stacks, so leaving and continuing can have different targets.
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
    // Binding gives the label its final id even when it stands further down, so the jump needs no
    // later patching.
    bindLabel(p, v);
    if (v.symbol && v.symbol->state != SYM_FRESH)
        emitJump(p, v.symbol->id);
}

void emitRouteTarget(qParser& p, qParseValue& v)
{
    // The function may still be undefined: binding declares it ahead, and its id stays valid when
    // the definition comes.
    bindCalledFunction(p, v);
    if (v.symbol && v.symbol->state != SYM_FRESH)
        emitOp(p, OP_SELECT_FUNCTION, v.symbol->id);
}

void emitRouteSource(qParser& p, qParseValue& v)
{
    bindCalledFunction(p, v);
    if (v.symbol && v.symbol->state != SYM_FRESH)
        emitOp(p, OP_BIND_FUNCTION_PARAM, v.symbol->id);
}

// The parent tells a function from the main program, whose return is the end of the run.
void emitReturn(qParser& p) { emitOp(p, p.currentFunction->parent ? OP_RETURN : OP_END, 0); }

// A function hands over the value on its stack, hence the pop; the main program just ends and its
// count is left as it is.
void emitReturnValue(qParser& p)
{
    if (p.currentFunction->parent) {
        popDepth(p, 1);
        emitOp(p, OP_RETURN_VALUE, 0);
    } else {
        emitOp(p, OP_END, 0);
    }
}

void emitComparison(qParser& p, int token)
{
    int opcode;
    switch (token) {
    case '=': opcode = OP_EQ; break;
    case TOK_NOT_EQUAL: opcode = OP_NE; break;
    case TOK_GREATER: opcode = OP_GT; break;
    case TOK_GREATER_EQUAL: opcode = OP_GE; break;
    case TOK_LESS: opcode = OP_LT; break;
    case TOK_LESS_EQUAL: opcode = OP_LE; break;
    default: reportInternalError(p); return;
    }
    // Two operands become one answer, counted as a single pop. An unknown token returns before
    // this, with the depth unchanged.
    emitFixed(p, opcode, 0, 1, 0);
}

void emitCaseCompare(qParser& p) { emitOp(p, OP_CASE_EQ, 0); }

// ---- statement lines -------------------------------------------------------------

void emitStatementMark(qParser& p)
{
    qFunction* f = p.currentFunction;
    if (!checkStatementLine(p, p.tokenLine))
        return;
    // An earlier mark still open gets the present line before it is replaced, because pendingLine
    // remembers just one. A mark set to -2 is left as it is.
    if (f->pendingLine && f->pendingLine->operand == -1)
        f->pendingLine->operand = static_cast<std::int16_t>(p.tokenLine - 1);
    // pendingLine moves just when the mark was appended; otherwise the tail would be some other
    // instruction, and its operand would later be overwritten with a line.
    if (emitOp(p, OP_LINE, -1))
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
    // For a variable x the prompt is "Input x". It becomes a pooled string and is pushed like any
    // other operand; if it cannot be interned, nothing is pushed.
    std::string text = "Input ";
    text += s->name;
    qSymbol* literal = internString(p, text.c_str(), static_cast<int>(text.size()));
    if (literal)
        emitPushOperand(p, literal);
}

void emitOutWidth(qParser& p, const qSymbol* literal)
{
    int v = literalInteger(literal);
    // Out-of-range widths are clamped silently: -4 becomes 0 and 40000 becomes 32767, so the
    // operand fits.
    v = v < 0 ? 0 : v > 32767 ? 32767 : v;
    emitOp(p, OP_SET_WIDTH, v);
}

void emitOutPrec(qParser& p, const qSymbol* literal)
{
    int v = literalInteger(literal);
    // Raised to at least 1. There is no upper clamp here, so a value too large for the operand is
    // reported by emitOp.
    if (v < 1)
        v = 1;
    emitOp(p, OP_SET_PRECISION, v);
}

void emitOutZero(qParser& p, const qSymbol* literal)
{
    int v = literalInteger(literal);
    v = v < 0 ? 0 : v > 307 ? 307 : v;
    emitOp(p, OP_SET_ZERO, v);
}

void emitFirstIndex(qParser& p, const qSymbol* literal, int sign)
{
    int v = literalInteger(literal);
    // Tested before the sign is applied: 40000 falls back to 1, and with a negative sign to -1,
    // while 5 gives 5 or -5.
    if (v > 32767)
        v = 1;
    if (sign < 0)
        v = -v;
    emitOp(p, OP_SET_FIRST_INDEX, v);
}

void emitOutFormat(qParser& p, int value) { emitOp(p, OP_SET_FORMAT, value); }

void emitMessageBox(qParser& p, int keywordToken, int asValue)
{
    // Two operands are consumed. As a value, the answer takes the place of one of them, so the
    // depth falls by 1 instead of 2; asValue also travels as the operand.
    popDepth(p, 1);
    if (!asValue)
        popDepth(p, 1);
    int opcode;
    switch (keywordToken) {
    case TOK_MESSAGE: opcode = OP_MESSAGE; break;
    case TOK_WMESSAGE: opcode = OP_WMESSAGE; break;
    case TOK_SMESSAGE: opcode = OP_SMESSAGE; break;
    case TOK_YNMESSAGE: opcode = OP_YNMESSAGE; break;
    case TOK_YNCMESSAGE: opcode = OP_YNCMESSAGE; break;
    case TOK_OCMESSAGE: opcode = OP_OCMESSAGE; break;
    default: reportInternalError(p); return;
    }
    emitOp(p, opcode, asValue);
}
