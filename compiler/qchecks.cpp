// Binding of names, inference of kinds, types and ranks (every pass), the
// descriptors of expressions, and the checks of the last pass with their
// messages.
#include <algorithm>
#include <cstring>
#include <string>

#include "compiler/qsemantics.h"

namespace {

// Relies on the numeric type constants standing next to each other from VT_INTEGER to VT_COMPLEX;
// a type placed between them would count as a number in all the checks and inference below.
bool isNumeric(int t) { return t >= VT_INTEGER && t <= VT_COMPLEX; }

// Silent cases shared by the type checks.
bool typesAgree(int a, int b) { return a <= 0 || b <= 0 || (isNumeric(a) && isNumeric(b)) || a == b; }

// Type that holds values of both numeric types. Integer or real with imaginary needs complex,
// which a plain maximum would miss: real and imaginary would give imaginary and lose the real
// part.
int widen(int current, int t)
{
    if ((current == VT_IMAGINARY && (t == VT_INTEGER || t == VT_REAL)) ||
        (t == VT_IMAGINARY && (current == VT_INTEGER || current == VT_REAL)))
        return VT_COMPLEX;
    // The remaining pairs rely on the order of the constants, the wider type having the larger
    // value.
    return current > t ? current : t;
}

// A value made from a constant is a variable.
int notConstant(int kind) { return kind == VK_CONSTANT ? VK_VARIABLE : kind; }

// The latest assignment wins: the old kind is overwritten, not compared, unlike the kind of a
// function's result in inferResultKind.
void symInferKind(qSymbol* s, int kind) { s->kind = static_cast<std::uint8_t>(notConstant(kind)); }

void symInferType(qSymbol* s, int t)
{
    // Zero (not known) and negative values (parameter placeholders) say nothing about the type and
    // must not replace one already found.
    if (t <= 0)
        return;
    // The first known type also replaces a placeholder. Numbers widen later, but a clash such as
    // integer then string keeps the first type, so that the assignment check can still see and
    // report the difference.
    if (s->typeKind <= 0)
        s->typeKind = static_cast<std::int8_t>(t);
    else if (isNumeric(s->typeKind) && isNumeric(t))
        s->typeKind = static_cast<std::int8_t>(widen(s->typeKind, t));
}

void symInferRank(qSymbol* s, int r)
{
    // -1 means no rank seen yet and -2 means the ranks differ. Rank 1 followed by 2 gives -2, and
    // no later rank brings it back.
    if (s->rank == -1)
        s->rank = static_cast<std::int8_t>(r);
    else if (s->rank != r)
        s->rank = -2;
}

// Number of parameters of a function symbol (its owner), 0 when unset.
int parameterCount(const qSymbol* f) { return f && f->owner > 0 ? f->owner : 0; }

bool isParameterOf(const qFunction* f, const qSymbol* s)
{
    // The field owner has two meanings: in a variable it is the id of the function it belongs to,
    // in a function symbol it is the number of parameters. With two parameters, the variables with
    // ids 1 and 2 qualify; the main program has no function symbol and so no parameters.
    return f->symbol && s->owner == f->functionId() && s->id >= 1 && s->id <= parameterCount(f->symbol);
}

// Gives the message builders printable text even for a missing symbol or name.
const char* nameOf(const qSymbol* s) { return s && s->name ? s->name : "?"; }

// A variable of the Extra module's main code that the main program has too:
// linked, the two are one variable (qParser::sharedMainNames).
bool sharedWithMainProgram(const qParser& p, const qSymbol* s)
{
    // The binary search needs sharedMainNames to be sorted; the test applies to variables of the
    // main code alone, whose owner is 0.
    return p.sharedMainNames && s->owner == 0 && s->name &&
           std::binary_search(p.sharedMainNames->begin(), p.sharedMainNames->end(), std::string(s->name));
}

qSymbol* takeFreshSymbol(qParser& p, qParseValue& v)
{
    // Takes a fresh name off the pending list and hands its ownership to the caller, which must
    // destroy it. The value still points at it until the caller stores the bound symbol. Null
    // means there is nothing to bind, so repeated lookups of a value are harmless.
    qSymbol* s = v.symbol;
    if (!s || s->state != SYM_FRESH)
        return nullptr;
    p.pendingNames.remove(s);
    return s;
}

// The function symbol of the current function (null in the main program).
qSymbol* currentResultSymbol(qParser& p) { return p.currentFunction->parent ? p.currentFunction->symbol : nullptr; }

}  // namespace

// ---- binding ------------------------------------------------------------------------

void lookupSymbol(qParser& p, qParseValue& v)
{
    // Replaces the temporary symbol by the one of the same name in the variable table, so that
    // changes reach the symbol that all uses of the variable share.
    if (qSymbol* fresh = takeFreshSymbol(p, v)) {
        qFunction* f = p.currentFunction;
        // A fresh name not owned by the current function belongs to the enclosing one, so the
        // search moves one level up.
        if (fresh->owner != f->functionId() && f->parent)
            f = f->parent;
        // The search needs the name held by the fresh symbol, so the symbol is destroyed only
        // afterwards.
        v.symbol = f->variables.find(fresh->name);
        qSymbol::destroy(fresh);
    }
    // Reached both when the name is not in the table and when the value had no symbol at all;
    // callers still have to test for null.
    if (!v.symbol)
        reportInternalError(p);
}

void lookupFunction(qParser& p, qParseValue& v)
{
    // Function names are kept in the main function's table whatever function is being parsed, so
    // no owner has to be chosen here.
    if (qSymbol* fresh = takeFreshSymbol(p, v)) {
        v.symbol = p.mainFunction->functions.find(fresh->name);
        qSymbol::destroy(fresh);
    }
    if (!v.symbol)
        reportInternalError(p);
}

void markAssigned(qParser& p, qParseValue& v)
{
    // Binding comes first, as the step must change the symbol in the table and not the temporary
    // one.
    lookupSymbol(p, v);
    defineStep(v.symbol);
}

namespace {

// Binds a fresh value for reading; true when it names a symbol.
bool boundVariable(qParser& p, qParseValue& v)
{
    // A value without a symbol skips the lookup, which would report an internal error for it; it
    // is an ordinary case for the readers and checks that call this.
    if (v.symbol && v.symbol->state == SYM_FRESH)
        lookupSymbol(p, v);
    return v.symbol != nullptr;
}

bool boundFunction(qParser& p, qParseValue& v)
{
    // The same as boundVariable, but for names in the function table.
    if (v.symbol && v.symbol->state == SYM_FRESH)
        lookupFunction(p, v);
    return v.symbol != nullptr;
}

}  // namespace

// These four readers bind the value as a side effect. Without a symbol they give 0 for a type and
// -1 for a rank or id, values that the checks let pass silently.
int typeOf(qParser& p, qParseValue& v) { return boundVariable(p, v) ? v.symbol->typeKind : 0; }
int rankOf(qParser& p, qParseValue& v) { return boundVariable(p, v) ? v.symbol->rank : -1; }
int functionTypeOf(qParser& p, qParseValue& v) { return boundFunction(p, v) ? v.symbol->typeKind : 0; }
int functionIdOf(qParser& p, qParseValue& v) { return boundFunction(p, v) ? v.symbol->id : -1; }

int argumentIdOf(qParser& p, qParseValue& v)
{
    // After the first pass a reference to a function is stored under a name that also holds the
    // call it is used in: "@f" with calleeInfo 12 and argCount 2 becomes "@f:12:2". This must
    // happen before the lookup, which goes by name. checkCallbackArgument cuts the name at the
    // first colon to get the function back.
    if (!p.firstPass && v.symbol && v.symbol->state == SYM_FRESH && v.symbol->typeKind == VT_FUNCTION && v.symbol->name) {
        std::string full = v.symbol->name;
        full += ':';
        full += std::to_string(p.calleeInfo);
        full += ':';
        full += std::to_string(p.argCount);
        // The outOfMemory flag keeps the message from being given more than once.
        if (!v.symbol->setName(full.c_str()) && !p.outOfMemory) {
            p.outOfMemory = 1;
            reportOutOfMemory(p);
        }
    }
    lookupSymbol(p, v);
    return v.symbol ? v.symbol->id : -1;
}

// ---- inference on variables -------------------------------------------------------

void inferKind(qParser& p, qParseValue& v, int kind)
{
    lookupSymbol(p, v);
    if (v.symbol)
        symInferKind(v.symbol, kind);
}

void inferKindInPlace(qParser& p, qParseValue& v, int kind)
{
    lookupSymbol(p, v);
    // Elements stored or a compound assignment change the values in place:
    // the variable stays what it was made, and a vector or matrix stays one
    // for the products that follow.
    if (v.symbol && v.symbol->kind != VK_MATRIX)
        symInferKind(v.symbol, kind);
}

void setKind(qParser& p, qParseValue& v, int kind)
{
    lookupSymbol(p, v);
    // Stores the kind as given. Unlike inferKind it does not turn VK_CONSTANT into VK_VARIABLE, so
    // this is the way to mark a symbol as a constant.
    if (v.symbol)
        v.symbol->kind = static_cast<std::uint8_t>(kind);
}

void inferType(qParser& p, qParseValue& v, int type)
{
    lookupSymbol(p, v);
    if (v.symbol)
        symInferType(v.symbol, type);
}

void inferRank(qParser& p, qParseValue& v, int rank)
{
    lookupSymbol(p, v);
    if (!v.symbol)
        return;
    // Inside either branch of a where, a lower rank is raised to whereRank. With whereRank 1, a
    // scalar assigned to a vector counts as rank 1; recorded as 0 it would turn the variable's
    // rank into -2.
    if ((p.whereThen || p.whereElse) && rank < p.whereRank)
        rank = p.whereRank;
    symInferRank(v.symbol, rank);
}

void setParameterPlaceholder(qParser& p, qParseValue& v, int position)
{
    lookupSymbol(p, v);
    // The negated position stands in for a type not known yet: parameter 2 gets -2. A function
    // that returns this parameter can take over the same number, which lets bindCallArguments fill
    // in both.
    if (v.symbol)
        v.symbol->typeKind = static_cast<std::int8_t>(-position);
}

void inferFromInfo(qParser& p, qParseValue& v, const qExprInfo& info)
{
    inferKind(p, v, info.kind);
    inferType(p, v, info.type);
    inferRank(p, v, info.rank);
}

void inferCompoundTarget(qParser& p, qParseValue& v, const qExprInfo& info)
{
    lookupSymbol(p, v);
    qSymbol* s = v.symbol;
    if (!s)
        return;
    // A target without a type starts as the narrowest number, so that adding a real to it widens
    // integer to real instead of leaving it without a type.
    if (s->typeKind == VT_NONE)
        s->typeKind = VT_INTEGER;
    // A parameter placeholder is not numeric and stays as it is, still open for the type a call
    // brings.
    if (isNumeric(s->typeKind) && isNumeric(info.type))
        s->typeKind = static_cast<std::int8_t>(widen(s->typeKind, info.type));
    // A scalar or a target of unknown rank takes the rank of an array operand: 0 with 1 gives 1.
    // symInferRank would make this -2, and a target that is already an array keeps its rank.
    if (s->rank <= 0 && info.rank > 0)
        s->rank = info.rank;
}

// ---- inference on the current function's result ------------------------------------

void inferResultKind(qParser& p, int kind)
{
    qSymbol* f = currentResultSymbol(p);
    if (!f)
        return;
    // Must precede the comparison, or a function returning a constant in one place and a variable
    // in another would count as inconsistent.
    if (kind == VK_CONSTANT)
        kind = VK_VARIABLE;
    // All returned values have to agree in kind; once inconsistent, the result stays so, since no
    // returned kind restores it.
    if (f->kind == VK_NONE)
        f->kind = static_cast<std::uint8_t>(kind);
    else if (f->kind != kind)
        f->kind = VK_INCONSISTENT;
}

void inferResultType(qParser& p, int t)
{
    qSymbol* f = currentResultSymbol(p);
    if (!f)
        return;
    int c = f->typeKind;
    int n = parameterCount(f);
    // A type below the last parameter placeholder means that no value has been returned so far.
    // With two parameters, -1 and -2 stand for the parameters and -3 or less for no value. The
    // first returned value replaces this mark even if its own type is unknown.
    if (c < -n) {
        f->typeKind = static_cast<std::int8_t>(t);
        // Calls parsed earlier in this pass did not see the type, so another pass is needed.
        if (t > 0)
            p.repeatPass = 1;
        return;
    }
    if (t == 0 || t == c)
        return;
    // The function returns one of its parameters whose type is open. Taking its placeholder ties
    // the result to that parameter until a call gives the type.
    if (c == 0 && t < 0) {
        f->typeKind = static_cast<std::int8_t>(t);
    } else if (c <= 0 && t > 0) {
        // A known type replaces an unknown one or a placeholder, and expressions already parsed
        // with the old value need another pass.
        f->typeKind = static_cast<std::int8_t>(t);
        p.repeatPass = 1;
    } else if (isNumeric(c) && isNumeric(t)) {
        // Integer and real returns give real. Types that do not mix leave the first one in place,
        // for checkReturnType to compare with.
        f->typeKind = static_cast<std::int8_t>(widen(c, t));
    }
}

void inferResultRank(qParser& p, int rank)
{
    if (qSymbol* f = currentResultSymbol(p))
        symInferRank(f, rank);
}

void inferResult(qParser& p, const qExprInfo& info)
{
    qSymbol* f = currentResultSymbol(p);
    if (!f)
        return;
    inferResultKind(p, info.kind);
    inferResultType(p, info.type);
    inferResultRank(p, info.rank);
    // The result is also a variable under the function's own name in its table. It is marked as
    // assigned and given the same findings, so that reading that name inside the function agrees
    // with what callers see.
    if (qSymbol* result = p.currentFunction->variables.find(f->name)) {
        defineStep(result);
        symInferKind(result, info.kind);
        symInferType(result, info.type);
        symInferRank(result, info.rank);
    }
}

// ---- calls ---------------------------------------------------------------------------

void bindCallArguments(qParser& p, qParseValue& v, int n)
{
    if (!boundFunction(p, v))
        return;
    qSymbol* F = v.symbol;
    // Kept before anything changes, as it decides below whether the function's result type may
    // follow a parameter.
    bool defined = F->state >= SYM_ASSIGNED;
    if (!defined) {
        // The definition may still come further down in the module, so the first pass settles
        // nothing and asks for another.
        if (p.firstPass) {
            p.repeatPass = 1;
            return;
        }
        // For a function still undefined, the first call sets the parameter count;
        // checkCallArguments then holds other calls to it.
        if (F->owner < 0)
            F->owner = static_cast<std::int16_t>(n);
    }
    // With a wrong count the arguments cannot be paired with parameters; checkCallArguments
    // reports the case.
    if (n != F->owner)
        return;
    // The parameter types of a DLL function come from its declaration and are not inferred from
    // calls.
    qFunction* record = p.mainFunction->children.findById(F->id);
    if (!record || record->dllCallKind != DLL_CALL_NONE)
        return;
    // Without the result variable there is no parameter list to fill, so the argument types are
    // kept in pendingArgTypes.
    qSymbol* result = record->variables.find(F->name);
    if (!result) {
        // The last argument is on top of argTypes, so argument i lies at depth n - i + 1: of
        // three, the first is at 3. Pushing from the last to the first leaves the first argument
        // on top of the pending stack.
        for (int i = n; i >= 1; --i) {
            // An unchanged top after the push is the sign that no item could be added.
            qIntItem* before = record->pendingArgTypes.top;
            record->pendingArgTypes.push(p.argTypes.peek(n - i + 1));
            if (record->pendingArgTypes.top == before && !p.outOfMemory) {
                p.outOfMemory = 1;
                reportOutOfMemory(p);
            }
        }
        return;
    }
    // The parameters follow the result variable in the list, in the order of their positions.
    qSymbol* param = result->next;
    for (int i = 1; i <= n && param; ++i, param = param->next) {
        int t = p.argTypes.peek(n - i + 1);
        // Only a placeholder is filled in, so the first call with a known type decides; later
        // calls are compared with it by checkArgument.
        if (param->typeKind < 0 && t > 0) {
            int placeholder = param->typeKind;
            param->typeKind = static_cast<std::int8_t>(t);
            // The function returns this very parameter, so its result gets the type too: if both
            // hold -1, a string argument makes both string.
            if (defined && F->typeKind == placeholder)
                F->typeKind = static_cast<std::int8_t>(t);
            // The function's body was parsed with the placeholder and has to be read again with
            // the real type.
            p.repeatPass = 1;
        }
    }
}

// ---- descriptors ---------------------------------------------------------------------

int combineTypes(int a, int b)
{
    // An operand of unknown type counts as real at least: unknown with integer gives real, unknown
    // with complex stays complex.
    if (a == 0 || b == 0) {
        int m = a > b ? a : b;
        return m >= VT_REAL ? m : VT_REAL;
    }
    int r;
    // A negative placeholder gives real whatever the other operand is, unlike the zero case above.
    // Types on either side of VT_IMAGINARY combine to complex, as in widen.
    if (a < VT_INTEGER || b < VT_INTEGER)
        r = VT_REAL;
    else if ((a < VT_IMAGINARY && b >= VT_IMAGINARY) || (b < VT_IMAGINARY && a >= VT_IMAGINARY))
        r = VT_COMPLEX;
    else
        r = a > b ? a : b;
    // Arithmetic never yields an integer here: two integers give real.
    return r < VT_REAL ? VT_REAL : r;
}

qExprInfo operatorResultInfo(const qExprInfo& left, const qExprInfo& right, int op)
{
    qExprInfo out = makeInfo(VK_NONE, combineTypes(left.type, right.type), 0, 0);
    // An outer operation on two arrays gives rank 2, on an array and a scalar 1, on two scalars 0.
    // Other operations take the larger rank, or -2 if either is not known. The matrix cases below
    // correct this.
    bool outer = op == OPERATOR_OUTER;
    if (outer)
        out.rank = static_cast<std::int8_t>(left.rank == 0 && right.rank == 0 ? 0 : left.rank != 0 && right.rank != 0 ? 2 : 1);
    else
        out.rank = static_cast<std::int8_t>(left.rank < 0 || right.rank < 0 ? -2 : left.rank > right.rank ? left.rank : right.rank);
    // An operand without a kind makes the result's kind undecidable, whatever the other one is.
    if (left.kind == VK_NONE || right.kind == VK_NONE) {
        out.kind = VK_INCONSISTENT;
    } else if (left.kind == VK_MATRIX) {
        // A matrix on the left keeps the result a matrix even with a plain variable on the right;
        // the reverse order ends in the last branch and gives a variable.
        out.kind = VK_MATRIX;
        if (right.kind == VK_MATRIX) {
            // The product of two vectors is a scalar, so its rank drops from 1 to 0; an outer
            // operation keeps the 2 set above.
            if (left.rank == 1 && right.rank == 1) {
                out.kind = VK_VARIABLE;
                if (op == OPERATOR_MULTIPLY)
                    out.rank = 0;
                else if (!outer)
                    out.rank = 1;
            } else if ((left.rank == 1 || right.rank == 1) && op == OPERATOR_MULTIPLY) {
                // Matrix times vector is a vector: ranks 2 and 1 give 1, not the larger 2.
                out.rank = 1;
            }
        }
    } else if (left.kind == VK_CONSTANT) {
        // A constant adds nothing to the kind, so the right side decides; two constants give a
        // variable.
        out.kind = static_cast<std::uint8_t>(notConstant(right.kind));
    } else {
        out.kind = right.kind == VK_CONSTANT ? int(left.kind) : VK_VARIABLE;
    }
    return out;
}

qExprInfo comparisonResultInfo(int rankA, int rankB)
{
    // The comparison works on elements, so a scalar with a vector gives rank 1; a negative rank on
    // either side leaves the result at -2.
    return makeInfo(VK_VARIABLE, VT_BOOLEAN, rankA < 0 || rankB < 0 ? -2 : rankA > rankB ? rankA : rankB, 0);
}

qExprInfo concatResultInfo(int rankA, int rankB)
{
    return makeInfo(VK_VARIABLE, VT_STRING, rankA < 0 || rankB < 0 ? -2 : rankA > rankB ? rankA : rankB, 0);
}

qExprInfo realResultInfo(const qExprInfo& first, const qExprInfo& second)
{
    // The operands contribute different parts: the kind comes from the first and the rank from the
    // second, while both types are ignored.
    return makeInfo(first.kind, VT_REAL, second.rank, 0);
}

void infoOfVariable(qParser& p, qParseValue& v, qParseValue& out)
{
    lookupSymbol(p, v);
    if (const qSymbol* s = v.symbol) {
        out.setInfo(makeInfo(s->kind, s->typeKind, s->rank, 0));
        out.id = s->id;
        out.symbol = v.symbol;
    } else {
        // An unresolved name gets no type, which the type checks let pass, so lookupSymbol's
        // report is not followed by a mismatch message.
        out.setInfo(makeInfo(VK_NONE, VT_NONE, 0, 0));
        out.id = -1;
    }
}

void infoOfFunctionCall(qParser& p, qParseValue& v, qParseValue& out)
{
    if (v.symbol && v.symbol->state == SYM_FRESH)
        lookupFunction(p, v);
    out.id = -1;
    const qSymbol* s = v.symbol;
    if (!s) {
        out.setInfo(makeInfo(VK_NONE, VT_NONE, 0, 0));
        return;
    }
    const qFunction* record = p.mainFunction->children.findById(s->id);
    // A DLL function hands on a real scalar if its declared type is above DLL_VOID. Otherwise the
    // last field is 1, which checkValueReturned turns into an error when the call is used as a
    // value.
    if (record && record->dllCallKind != DLL_CALL_NONE) {
        if (s->typeKind > DLL_VOID)
            out.setInfo(makeInfo(VK_VARIABLE, VT_REAL, 0, 0));
        else
            out.setInfo(makeInfo(VK_NONE, VT_NONE, -1, 1));
        return;
    }
    // Same test as in inferResultType: with two parameters a type of -3 means nothing is returned,
    // while -2 means the second parameter is. It counts only once the function is defined.
    int flag = s->state >= SYM_ASSIGNED && s->typeKind < -parameterCount(s) ? 1 : 0;
    // A function not defined here (yet) has no result type to hand on: its
    // placeholder would pass for the caller's own and make a function that
    // returns its value look like one that returns nothing.
    int type = s->state < SYM_ASSIGNED && s->typeKind < 0 ? int(VT_NONE) : s->typeKind;
    out.setInfo(makeInfo(s->kind, type, s->rank, flag));
}

// ---- type checks ------------------------------------------------------------------------

int checkTypeMatch(qParser& p, int found, int expected)
{
    // The checks return 1 when they have reported something and 0 otherwise; unknown types and
    // placeholders pass in silence.
    if (typesAgree(found, expected))
        return 0;
    reportError(p, CM_TYPE_NOT_EXPECTED);
    appendTypeName(p, found);
    p.messages->appendText(" used where ");
    appendTypeName(p, expected);
    p.messages->appendText(" is expected");
    return 1;
}

int checkInfoType(qParser& p, const qParseValue& d, int expected)
{
    if (!checkTypeMatch(p, d.info().type, expected))
        return 0;
    // Continues the message that checkTypeMatch has just begun, so no other report may come
    // between the two.
    appendVariableName(p, d.id, true);
    return 1;
}

int checkVariableType(qParser& p, qParseValue& v, int expected)
{
    qParseValue d;
    infoOfVariable(p, v, d);
    return checkInfoType(p, d, expected);
}

int checkFileVariable(qParser& p, qParseValue& v)
{
    qParseValue d;
    infoOfVariable(p, v, d);
    // Types below VT_BOOLEAN, placeholders among them, pass here; the rest is left to
    // checkFileOperand.
    if (d.info().type < VT_BOOLEAN)
        return 0;
    return checkFileOperand(p, d);
}

namespace {

void assignMessage(qParser& p, const qParseValue& target, const qParseValue* value, int targetType, int valueType)
{
    reportError(p, CM_ASSIGN_TYPE_MISMATCH).appendText("Type mismatch in assignment: ");
    appendVariableName(p, target.id, false);
    // Without a value, as from checkAssignType, a question mark takes the place of the right-hand
    // name: "x = ?".
    if (value) {
        p.messages->appendText(" = ");
        appendVariableName(p, value->id, false);
    } else {
        p.messages->appendText(" = ?");
    }
    p.messages->appendText(" (");
    appendTypeName(p, targetType);
    p.messages->appendText(" <- ");
    appendTypeName(p, valueType);
    p.messages->appendText(")");
}

void compareMessage(qParser& p, const char* head, const qParseValue& a, const qParseValue& b)
{
    reportError(p, CM_COMPARE_TYPE_MISMATCH).appendText(head);
    appendVariableName(p, a.id, false);
    p.messages->appendText(" <=> ");
    appendVariableName(p, b.id, false);
    p.messages->appendText(" (");
    appendTypeName(p, a.info().type);
    p.messages->appendText(" <=> ");
    appendTypeName(p, b.info().type);
    p.messages->appendText(")");
}

}  // namespace

int checkAssignType(qParser& p, const qParseValue& target, int type)
{
    int t = target.info().type;
    if (typesAgree(t, type))
        return 0;
    assignMessage(p, target, nullptr, t, type);
    return 1;
}

int checkAssign(qParser& p, const qParseValue& target, const qParseValue& value)
{
    int t = target.info().type, v = value.info().type;
    if (typesAgree(t, v))
        return 0;
    assignMessage(p, target, &value, t, v);
    return 1;
}

int checkCompare(qParser& p, const qParseValue& a, const qParseValue& b)
{
    if (typesAgree(a.info().type, b.info().type))
        return 0;
    compareMessage(p, "Type mismatch in comparison: ", a, b);
    return 1;
}

int checkIn(qParser& p, const qParseValue& a, const qParseValue& b)
{
    if (typesAgree(a.info().type, b.info().type))
        return 0;
    compareMessage(p, "Type mismatch in 'IN' statement: ", a, b);
    return 1;
}

int checkListTypes(qParser& p, int n, int expected)
{
    int reported = 0;
    // The walk starts at the top of the stack, with the last item, and pops nothing. Each
    // unfitting item gets its own message.
    p.argTypes.cursor = p.argTypes.top;
    for (int i = 0; i < n && p.argTypes.cursor; ++i) {
        int t = p.argTypes.cursor->value;
        if (checkTypeMatch(p, t, expected))
            reported = 1;
        p.argTypes.cursor = p.argTypes.cursor->next;
    }
    // The cursor is shared through the parser, so it is cleared rather than left on an item that
    // may be popped later.
    p.argTypes.cursor = nullptr;
    return reported;
}

int checkReturnType(qParser& p, int type)
{
    const qSymbol* f = currentResultSymbol(p);
    if (!f)
        return 0;
    int c = f->typeKind;
    // inferResultType keeps the first type when two do not mix, so a later return of another type
    // shows up here. Numbers may differ, as the result has been widened to hold them.
    if (c <= 0 || type <= 0 || (isNumeric(c) && isNumeric(type)) || c == type)
        return 0;
    reportError(p, CM_DIFFERENT_RETURN_TYPES)
        .appendText("Different return types in function '")
        .appendText(nameOf(f))
        .appendChar('\'');
    return 1;
}

int checkValueReturned(qParser& p, int flag)
{
    if (!flag)
        return 0;
    reportError(p, CM_NO_RETURN_VALUE).appendText("Function with no return value is used in expression");
    return 1;
}

// ---- call checks ---------------------------------------------------------------------------

int checkCallArguments(qParser& p, qParseValue& v, int n)
{
    if (!boundFunction(p, v))
        return 0;
    const qSymbol* F = v.symbol;
    // The count may come from the definition or, for an undefined function, from an earlier call
    // or a reroute.
    if (n != F->owner) {
        reportError(p, CM_ARGUMENT_COUNT)
            .appendText("Inconsistent number of arguments - calling '")
            .appendText(nameOf(F))
            .appendChar('\'');
        return 1;
    }
    // Without a definition there are no parameter types to compare with.
    if (F->state < SYM_ASSIGNED)
        return 0;
    const qFunction* record = p.mainFunction->children.findById(F->id);
    if (!record) {
        reportInternalError(p);
        return 0;
    }
    int reported = 0;
    if (record->dllCallKind != DLL_CALL_NONE) {
        const qDParam* param = record->paramHead;
        // The declared parameters are walked along with the arguments; a list shorter than the
        // agreed count is an internal error and ends the check.
        for (int i = 1; i <= n; ++i, param = param->next) {
            if (!param) {
                reportInternalError(p);
                return reported;
            }
            int t = p.argTypes.peek(n - i + 1);
            int r = checkDllArgument(p, t, param, i, nameOf(F));
            // Looks into the referenced function only if the type itself was accepted, so one
            // argument does not give two errors.
            if (t == VT_FUNCTION && !r)
                r = checkCallbackArgument(p, p.argSymbols.peek(n - i + 1), param);
            reported |= r;
        }
        return reported;
    }
    // The head of the variable list is the function's result, so the first parameter is the one
    // after it.
    const qSymbol* param = record->variables.head ? record->variables.head->next : nullptr;
    for (int i = 1; i <= n; ++i, param = param->next) {
        if (!param) {
            reportInternalError(p);
            return reported;
        }
        // The results are collected instead of returned at once, so each unfitting argument is
        // reported.
        reported |= checkArgument(p, p.argTypes.peek(n - i + 1), param->typeKind, i, nameOf(param), nameOf(F));
    }
    return reported;
}

int checkArgument(qParser& p, int argType, int paramType, int position, const char* paramName,
                  const char* functionName)
{
    if (typesAgree(argType, paramType))
        return 0;
    reportError(p, CM_CALL_TYPE_MISMATCH)
        .appendText("Type mismatch in a call to '")
        .appendText(functionName)
        .appendText("': argument ")
        .appendLong(position)
        .appendText(" (");
    appendTypeName(p, argType);
    p.messages->appendText(") doesn't match parameter '").appendText(paramName).appendText("' (");
    appendTypeName(p, paramType);
    p.messages->appendText(")");
    return 1;
}

int checkDllArgument(qParser& p, int t, const qDParam* param, int position, const char* functionName)
{
    int native = param->nativeType;
    // Unknown types pass unless a function is expected. A string needs a character array (dims
    // above 0), while a boolean also fits a single character. Integer and real go to any type from
    // DLL_CHAR to DLL_ADDRESS or to a pointer.
    bool ok = (t <= VT_NONE && native != DLL_FUNCTION) ||
              (t == VT_STRING && (native == DLL_CHAR || native == DLL_UCHAR) && param->dims > 0) ||
              (t == VT_BOOLEAN && (native == DLL_CHAR || native == DLL_UCHAR)) ||
              ((t == VT_INTEGER || t == VT_REAL) && ((native >= DLL_CHAR && native <= DLL_ADDRESS) || native == DLL_PTR)) ||
              (t == VT_COMPLEX && native == DLL_COMPLEX) ||
              (t == VT_FUNCTION && (native == DLL_FUNCTION || native == DLL_PTR || native == DLL_UINT)) ||
              (t == VT_STRUCTURE && native == DLL_STRUCTURE);
    if (ok)
        return 0;
    qCompileMessageSink& m = reportError(p, CM_CALL_TYPE_MISMATCH)
                                 .appendText("Type mismatch in a call to DLL function '")
                                 .appendText(functionName);
    if (t == VT_STRUCTURE || native == DLL_STRUCTURE) {
        m.appendText("': unmatched structure");
    } else {
        m.appendText("': argument ").appendLong(position).appendText(" (");
        appendTypeName(p, t);
        m.appendText(")");
    }
    return 1;
}

int checkCallbackArgument(qParser& p, int argumentId, const qDParam* param)
{
    // References to functions are kept as variables of the main program, with names such as
    // "@f:12:2" made in argumentIdOf. Anything else gives nothing to check and returns 0.
    const qSymbol* arg = p.mainFunction->variables.findById(argumentId);
    if (argumentId < 0 || !arg || arg->typeKind != VT_FUNCTION || !arg->name || arg->name[0] != '@')
        return 0;
    std::string target = arg->name + 1;
    std::size_t colon = target.find(':');
    if (colon != std::string::npos)
        target.resize(colon);
    const qSymbol* fs = p.mainFunction->functions.find(target.c_str());
    if (!fs)
        return 0;
    const qFunction* f = p.mainFunction->children.findById(fs->id);
    if (!f)
        return 0;
    // Structure entries are left out of the count. The first counted entry describes the return
    // value, so a function with two parameters needs three.
    int count = 0;
    for (const qDParamFuncParam* e = param->subHead; e; e = e->next)
        if (e->nativeType != DLL_STRUCTURE)
            ++count;
    if (count == fs->owner + 1) {
        // The function's list starts with its result variable and goes on with the parameters,
        // which lines up with the entries: position 0 is the return value and 1 the first
        // parameter.
        const qSymbol* var = f->variables.head;
        int j = 0;
        for (const qDParamFuncParam* e = param->subHead; e && var; e = e->next) {
            if (e->nativeType == DLL_STRUCTURE)
                continue;
            // The first mismatch ends the check, so a callback gives at most one such error.
            if (checkCallbackParam(p, var->typeKind, e, j, nameOf(fs)))
                return 1;
            var = var->next;
            ++j;
        }
        return 0;
    }
    reportError(p, CM_WRONG_PARAMETER_COUNT)
        .appendText("Wrong number of parameters - function '")
        .appendText(nameOf(fs))
        .appendText("' has ")
        .appendLong(count)
        .appendText(" paramater");
    if (count > 1)
        p.messages->appendText("s");
    return 1;
}

int checkCallbackParam(qParser& p, int t, const qDParamFuncParam* entry, int position, const char* functionName)
{
    int native = entry->nativeType;
    // Wider than checkDllArgument: a number fits any native type from DLL_CHAR upwards, and an
    // unknown type always passes.
    bool ok = t <= VT_NONE || (t == VT_STRING && (native == DLL_CHAR || native == DLL_UCHAR) && entry->dims > 0) ||
              (t == VT_BOOLEAN && (native == DLL_CHAR || native == DLL_UCHAR)) ||
              ((t == VT_INTEGER || t == VT_REAL) && native >= DLL_CHAR);
    if (ok)
        return 0;
    qCompileMessageSink& m = reportError(p, CM_CALL_TYPE_MISMATCH)
                                 .appendText("Type mismatch referring to function '")
                                 .appendText(functionName);
    if (position > 0)
        m.appendText("': argument ").appendLong(position).appendText(" (");
    else
        m.appendText("': return value (");
    appendTypeName(p, t);
    p.messages->appendText(")");
    return 1;
}

int checkReroute(qParser& p, qParseValue& f, qParseValue& g)
{
    if (!boundFunction(p, f) || !boundFunction(p, g))
        return 0;
    qSymbol* F = f.symbol;
    qSymbol* G = g.symbol;
    if (F->owner == G->owner) {
        // Equal negative counts mean that neither function's count is known. There is nothing to
        // compare yet, so the pair is recorded with its line in routes.
        if (F->owner < 0 && !p.routes.add(F->id, G->id, p.tokenLine - 1) && !p.outOfMemory) {
            p.outOfMemory = 1;
            reportOutOfMemory(p);
        }
        return 0;
    }
    // One known count is taken over by the other function: if G has 2 parameters, F gets 2 as
    // well, and later calls of F are checked against it.
    if (F->owner < 0) {
        F->owner = G->owner;
        return 0;
    }
    if (G->owner < 0) {
        G->owner = F->owner;
        return 0;
    }
    reportError(p, CM_REROUTE_PARAMETER_COUNT)
        .appendText("Inconsistent number of parameters - rerouting ")
        .appendChar('"')
        .appendText(nameOf(F))
        .appendText("(")
        .appendLong(F->owner)
        .appendText(")")
        .appendText(" -> ")
        .appendText(nameOf(G))
        .appendText("(")
        .appendLong(G->owner)
        .appendText(")")
        .appendChar('"');
    return 1;
}

// ---- dimension checks ----------------------------------------------------------------------

int checkIndexCount(qParser& p, int n)
{
    if (n <= qMaxRank)
        return 0;
    reportError(p, CM_TOO_MANY_DIMENSIONS)
        .appendText("Number of dimensions cannot exceed ")
        .appendLong(qMaxRank)
        .appendText(" (")
        .appendLong(n)
        .appendText(")");
    return 1;
}

namespace {

int rankWarning(qParser& p, int code, const char* text, int rank)
{
    // Dimension findings that go through here are warnings, unlike the type mismatches, which are
    // errors. The constant result lets callers return it directly.
    reportWarning(p, code).appendText(text).appendText(" (").appendLong(rank).appendText(")");
    return 1;
}

}  // namespace

int checkScalar(qParser& p, int r) { return r > 0 ? rankWarning(p, CM_EXPECTING_SCALAR, "Expecting a scalar", r) : 0; }

int checkAtMostOneDim(qParser& p, int r)
{
    return r >= 2 ? rankWarning(p, CM_DIMENSION_ABOVE_ONE, "Dimension greater than 1", r) : 0;
}

int checkVector(qParser& p, int r)
{
    // A known scalar (0) is warned about as well as rank 2; only negative ranks, which are not
    // known for certain, pass.
    return r >= 0 && r != 1 ? rankWarning(p, CM_VECTOR_NOT_1D, "Vector must be 1-dimensional", r) : 0;
}

int checkMatrix(qParser& p, int r)
{
    return r >= 0 && r != 2 ? rankWarning(p, CM_MATRIX_NOT_2D, "Matrix must be 2-dimensional", r) : 0;
}

int checkLengthScalar(qParser& p, int r)
{
    if (r <= 0)
        return 0;
    // A size whose rank varies (a parameter's, such as n in m[n, n] inside
    // a function) is not known to be an array: nothing to say.
    if (r > qMaxRank)
        return 1;
    reportWarning(p, CM_EXPECTING_SCALAR).appendText("Expecting a scalar for array length specifier");
    return 1;
}

int checkSecondScalar(qParser& p, const char* name, const qExprInfo& d)
{
    if (d.rank <= 0)
        return 0;
    reportWarning(p, CM_EXPECTING_SCALAR)
        .appendText(name)
        .appendText(" - Second argument must be a scalar (")
        .appendLong(d.rank)
        .appendText(")");
    return 1;
}

int checkOperandDims(qParser& p, const qExprInfo& left, const qExprInfo& right, int op)
{
    // A rank above the limit returns 1 without a message, here and in several checks below.
    if (left.rank > qMaxRank || right.rank > qMaxRank)
        return 1;
    if (op == OPERATOR_OUTER) {
        if (left.rank <= 1 && right.rank <= 1)
            return 0;
        reportWarning(p, CM_OUTER_OPERANDS_NOT_1D).appendText("Operands of outer operation should be 1-dimensional");
        return 1;
    }
    // Scalars and unknown ranks combine with anything, and equal ranks fit.
    if (left.rank <= 0 || right.rank <= 0 || left.rank == right.rank)
        return 0;
    // Matrix times vector has ranks 2 and 1 and is still valid, so products of two matrix kinds
    // are let through, as are operands whose kind is not known.
    if (op == OPERATOR_MULTIPLY && (left.kind == VK_NONE || right.kind == VK_NONE || (left.kind == VK_MATRIX && right.kind == VK_MATRIX)))
        return 0;
    reportWarning(p, CM_OPERATION_DIMENSION_MISMATCH)
        .appendText("Dimension mismatch in operation (")
        .appendLong(left.rank)
        .appendText(" <> ")
        .appendLong(right.rank)
        .appendText(")");
    return 1;
}

int checkForDims(qParser& p, int start, int end, int step)
{
    if (start > qMaxRank || end > qMaxRank || step > qMaxRank)
        return 1;
    int ranks[3] = {start, end, step};
    // Compares each pair but skips scalars and unknown ranks: 0, 1, 1 passes, while 0, 1, 2 warns.
    // One warning covers the whole loop, and the result stays 0 even then.
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (ranks[i] > 0 && ranks[j] > 0 && ranks[i] != ranks[j]) {
                reportWarning(p, CM_FOR_DIMENSION_MISMATCH).appendText("Dimension mismatch in for-loop");
                return 0;
            }
    return 0;
}

int checkCompareDims(qParser& p, int a, int b)
{
    if (a > qMaxRank || b > qMaxRank)
        return 1;
    if (a <= 0 || b <= 0 || a == b)
        return 0;
    reportWarning(p, CM_COMPARE_DIMENSION_MISMATCH)
        .appendText("Dimension mismatch in comparison (")
        .appendLong(a)
        .appendText(" <=> ")
        .appendLong(b)
        .appendText(")");
    return 1;
}

int checkAssignDims(qParser& p, int a, int b)
{
    if (a > qMaxRank || b > qMaxRank)
        return 1;
    // Stricter than checkCompareDims: a scalar counts as a known rank here, so 0 against 1 warns.
    // Only negative ranks are left alone.
    if (a < 0 || b < 0 || a == b)
        return 0;
    reportWarning(p, CM_DIMENSION_MISMATCH)
        .appendText("Dimension mismatch (")
        .appendLong(b)
        .appendText(" <> ")
        .appendLong(a)
        .appendText(")");
    return 1;
}

int checkIndexItem(qParser& p, int r)
{
    if (r > qMaxRank)
        return 1;
    // Scalars and vectors may serve as index items, and a negative rank passes too.
    if (r < 2)
        return 0;
    reportWarning(p, CM_INDEX_ITEM_DIMENSIONS)
        .appendText("An index item cannot be ")
        .appendLong(r)
        .appendText("-dimensional");
    return 1;
}

int checkRangeDims(qParser& p, int a, int b, int c)
{
    if (a <= 0 && b <= 0 && c <= 0)
        return 0;
    reportWarning(p, CM_RANGE_HAS_DIMENSIONS).appendText("Expressions in Range definition cannot have dimensions");
    return 1;
}

int checkIndexedRank(qParser& p, qParseValue& v, int r)
{
    if (!boundVariable(p, v))
        return 0;
    const qSymbol* s = v.symbol;
    int b = s->rank;
    // A parameter's rank depends on the call, so it is not judged. A variable known as a scalar
    // does go on: rank 0 gets the second message, and rank 2 with r of 1 the first.
    if (b < 0 || b == r || b > qMaxRank || r > qMaxRank || isParameterOf(p.currentFunction, s))
        return 0;
    qCompileMessageSink& m = reportWarning(p, b > 0 ? CM_INDEX_DIMENSIONS : CM_SCALAR_INDEXED).appendText("'").appendText(nameOf(s));
    if (b > 0)
        m.appendText("' seems to be ").appendLong(b).appendText("-dimensional but its index does not match");
    else
        m.appendText("' seems to be a scalar but is indexed");
    return 1;
}

// ---- use of variables ------------------------------------------------------------------------

int checkUsedBeforeDefined(qParser& p, qParseValue& v)
{
    if (!boundVariable(p, v))
        return 0;
    qSymbol* s = v.symbol;
    const qFunction* f = p.currentFunction;
    // Only the current function's own variables that were seen but not assigned are meant.
    // Parameters get their value from the call, and a shared main variable may be set by the main
    // program.
    if ((s->state != SYM_KNOWN && s->state != SYM_READ) || s->owner != f->functionId() || isParameterOf(f, s) ||
        sharedWithMainProgram(p, s))
        return 0;
    reportWarning(p, CM_USED_BEFORE_DEFINED)
        .appendText("It looks like '")
        .appendText(nameOf(s))
        .appendText("' is used before it is defined");
    // Counts the variable as defined from here on, so that further uses do not repeat the warning.
    defineStep(s);
    return 1;
}

int checkNeverRead(qParser& p, qParseValue& v)
{
    if (!boundVariable(p, v))
        return 0;
    qSymbol* s = v.symbol;
    // The assignment is recorded before the test, so it holds whether or not a notice follows.
    defineStep(s);
    const qFunction* f = p.currentFunction;
    if (s->state == SYM_READ || s->state == SYM_ASSIGNED_READ || isParameterOf(f, s))
        return 0;
    bool mainVariable = s->owner == 0;
    // In a submodule, variables of the main code or of a function with a lower id are not
    // reported.
    if (p.isSubModule && (mainVariable || s->owner < f->functionId()))
        return 0;
    if (sharedWithMainProgram(p, s))
        return 0;
    // A null function name stands for the main program in the search through the documents; a use
    // found there counts as a read.
    const char* functionName = mainVariable ? nullptr : (f->symbol ? f->symbol->name : nullptr);
    if (documentsUseVariable(p, functionName, s->name))
        return 0;
    reportNotice(p, CM_NOT_USED).appendText("'").appendText(nameOf(s)).appendText("' is not used");
    // Marks the variable as read, so the notice is not repeated at its next assignment.
    readStep(s);
    return 1;
}

// ---- labels and loops --------------------------------------------------------------------------

int checkBreak(qParser& p)
{
    // break needs an open entry in exitLabels and next one in loopLabels; the stacks are separate,
    // so one statement can be allowed where the other is not.
    if (p.exitLabels.top)
        return 0;
    reportError(p, CM_UNEXPECTED_BREAK).appendText("Unexpected 'break'");
    return 1;
}

int checkNext(qParser& p)
{
    if (p.loopLabels.top)
        return 0;
    reportError(p, CM_UNEXPECTED_NEXT).appendText("Unexpected 'next'");
    return 1;
}

int checkLabelDefined(qParser& p, qParseValue& v)
{
    // The label is looked up by name without binding the value, as labels have their own table in
    // each function.
    if (!v.symbol || !v.symbol->name)
        return 0;
    const qSymbol* label = p.currentFunction->labels.find(v.symbol->name);
    // An entry below SYM_ASSIGNED has been mentioned but not placed, so being in the table is not
    // enough.
    if (label && label->state >= SYM_ASSIGNED)
        return 0;
    reportError(p, CM_UNDEFINED_LABEL).appendText("Undefined label '").appendText(v.symbol->name).appendChar('\'');
    return 1;
}
