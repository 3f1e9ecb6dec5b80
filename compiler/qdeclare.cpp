// Declarations: named constants, COMMON variables, variables, labels,
// functions with their parameters and result variables, called functions,
// function references, formal expressions, structures of call arguments and
// the words of OUTFORMAT. The fresh names the lexer made move from the
// pending-name list into the tables here.
#include <cstring>
#include <string>

#include "compiler/qsemantics.h"
#include "interp/qmodule.h"

namespace {

// Turns a parsed name into the symbol its scope knows. A binder claims the value's fresh symbol
// with takeFresh, which also filters out values bound earlier, then searches the table of the
// right scope: on a hit adopt frees the duplicate, on a miss the symbol gets the next id and joins
// the table. Functions and their records hang from the main function, while variables and labels
// go by p.currentFunction. declareFunction or enterFunction makes a function current, and
// endFunctionCode or closeFunction steps back to its parent, so these calls have to pair up around
// a body.
qDocumentVariableQuery documentQuery = nullptr;

void outOfMemory(qParser& p)
{
    // The flag keeps a run of failed allocations down to one message; the report itself also sets
    // the parser's stop flag.
    if (p.outOfMemory)
        return;
    p.outOfMemory = 1;
    reportOutOfMemory(p);
}

// Takes the fresh symbol of a value out of the pending-name list; null when
// the value has no symbol or it is bound already.
qSymbol* takeFresh(qParser& p, qParseValue& v)
{
    qSymbol* s = v.symbol;
    if (!s || s->state != SYM_FRESH)
        return nullptr;
    // The symbol has to leave the pending list before a caller links it into a table or destroys
    // it, or two owners would hold it. From here the caller owns it.
    p.pendingNames.remove(s);
    return s;
}

// Frees the fresh symbol and lets the value refer to the found one.
void adopt(qParseValue& v, qSymbol* fresh, qSymbol* found)
{
    // found may be null, as when enterFunction meets an unknown name: the fresh symbol is still
    // freed and the value ends up without a symbol.
    if (fresh != found)
        qSymbol::destroy(fresh);
    v.symbol = found;
}

// Records are stored under the main function even when another function was open at the
// declaration, so one search by id is enough. Null when the record could not be made.
qFunction* functionRecord(qParser& p, int id) { return p.mainFunction->children.findById(id); }

// A function declared ahead of its definition: the next function id, no
// parameter count yet, no result type yet, with its record.
bool declareAhead(qParser& p, qSymbol* s, qSymbolState state)
{
    qFunction* main = p.mainFunction;
    s->setState(state);
    s->id = takeShortId(p, main->functionCount, qCountKind::Functions);
    // An owner of -1 stands for a parameter count not yet known; setParameterCount replaces it,
    // together with the negative type kind.
    s->owner = -1;
    s->typeKind = -2;
    main->functions.append(s);
    // The symbol is already in the table at this point, so after a failure it stays there without
    // a record. Callers must not destroy it, and later lookups through functionRecord have to
    // expect null.
    if (!main->children.addFunction(s)) {
        outOfMemory(p);
        return false;
    }
    return true;
}

}  // namespace

// With null, documentsUseVariable answers false for any name.
void setDocumentVariableQuery(qDocumentVariableQuery query) { documentQuery = query; }

// Tells whether a document shows the variable, so that a name read nowhere in the code can still
// count as used. Null lists are skipped, and a null function is asked about without a prefix.
bool documentsUseVariable(const qParser& p, const char* function, const char* name)
{
    if (!documentQuery)
        return false;
    // The documents bind through the main program, which knows a function
    // of a sub-module by the module's prefix: a view of M.g:ts shows the
    // variable ts of g while module M is compiled.
    std::string prefixed;
    if (function && p.isSubModule && p.module && !p.module->name.empty())
        prefixed = p.module->name + "." + function;
    for (const qObjectList* list : p.documentLists) {
        if (!list)
            continue;
        if (documentQuery(list, function, name))
            return true;
        if (!prefixed.empty() && documentQuery(list, prefixed.c_str(), name))
            return true;
    }
    return false;
}

// ---- named constants ---------------------------------------------------------------

int checkConstantScope(qParser& p)
{
    // Function ids above 0 belong to declared functions, so the main program passes. A result of 1
    // means the error has been reported already.
    if (p.currentFunction->functionId() <= 0)
        return 0;
    reportError(p, CM_CONSTANT_IN_FUNCTION).appendText("Constants cannot be declared inside a function");
    return 1;
}

namespace {

// Binds a constant's name: false when the name is already a constant (the
// value then refers to that constant).
bool takeConstantName(qParser& p, qParseValue& name, qSymbol*& fresh)
{
    // On true the caller owns fresh and must append or destroy it. On false it must leave fresh
    // alone: it is null, or a duplicate that adopt has freed.
    fresh = takeFresh(p, name);
    if (!fresh)
        return false;
    if (qSymbol* existing = p.namedConstants.find(fresh->name)) {
        reportError(p, CM_MULTIPLE_CONSTANT)
            .appendText("Multiple declaration of constant '")
            .appendText(fresh->name)
            .appendChar('\'');
        adopt(name, fresh, existing);
        return false;
    }
    return true;
}

}  // namespace

void declareConstant(qParser& p, qParseValue& name, const qParseValue& literal, int negate)
{
    // Tested before the name is taken, so an early return leaves a fresh name in the pending list,
    // where it still has an owner.
    if (!name.symbol || name.symbol->state != SYM_FRESH || !literal.symbol)
        return;
    qSymbol* fresh;
    if (!takeConstantName(p, name, fresh))
        return;
    const qSymbol* lit = literal.symbol;
    const qSymbol* pooled = lit;
    // A sign makes a different literal: 5 with negate is interned as "-5" and the constant takes
    // that entry's id. A string ignores the sign.
    if (lit->typeKind != VT_STRING && negate) {
        std::string text = "-";
        text += lit->name ? lit->name : "";
        pooled = internLiteralOfType(p, text.c_str(), lit->typeKind);
        if (!pooled) {
            // The name has left the pending list, so it must be freed here, and the value cleared
            // so that it does not point at freed memory.
            qSymbol::destroy(fresh);
            name.symbol = nullptr;
            return;
        }
    }
    defineStep(fresh);
    fresh->typeKind = lit->typeKind;
    // The constant keeps the type and id of the pooled literal, not its text; its own name stays
    // the declared one.
    fresh->id = pooled->id;
    p.namedConstants.append(fresh);
}

void declareBooleanConstant(qParser& p, qParseValue& name, int value)
{
    if (!name.symbol || name.symbol->state != SYM_FRESH)
        return;
    qSymbol* fresh;
    if (!takeConstantName(p, name, fresh))
        return;
    defineStep(fresh);
    fresh->typeKind = VT_BOOLEAN;
    // A boolean needs no literal: the id field holds the value itself, so a value of 5 is stored
    // as 1.
    fresh->id = static_cast<std::int16_t>(value ? 1 : 0);
    p.namedConstants.append(fresh);
}

// ---- COMMON ------------------------------------------------------------------------

void declareCommon(qParser& p, qParseValue& name)
{
    // Works on the main function's tables. The name is entered among the variables and,
    // separately, in commonNames, which is what marks it as COMMON.
    qSymbol* fresh = takeFresh(p, name);
    if (!fresh)
        return;
    qFunction* main = p.mainFunction;
    qSymbol* var = main->variables.find(fresh->name);
    bool listed = false;
    if (var) {
        adopt(name, fresh, var);
        // A variable known before may or may not be COMMON yet. Looking it up keeps a repeated
        // declaration from adding the name twice and from raising commonCount again.
        listed = main->commonNames.find(var->name) != nullptr;
    } else {
        var = fresh;
        defineStep(var);
        var->id = takeShortId(p, main->variableCount, qCountKind::Variables);
        var->owner = 0;
        main->variables.append(var);
    }
    if (!listed) {
        if (main->commonNames.add(var->name, -1))
            ++main->commonCount;
        else
            outOfMemory(p);
    }
    // The declaration itself counts as a use: a new variable goes from fresh to assigned in
    // defineStep and to assigned and read here.
    readStep(var);
}

int checkCommonScope(qParser& p)
{
    if (p.currentFunction == p.mainFunction)
        return 0;
    reportError(p, CM_COMMON_IN_FUNCTION).appendText("Common variables cannot be declared inside a function");
    return 1;
}

// ---- variables ---------------------------------------------------------------------

void bindVariable(qParser& p, qParseValue& name, int parameter)
{
    // Binds a name to a variable of the current function or, when the symbol's owner id is lower
    // than the function's, to one of its parent. With parameter set, finding the name in the table
    // is an error, because a parameter has to be new there.
    qSymbol* fresh = takeFresh(p, name);
    if (!fresh)
        return;
    qFunction* current = p.currentFunction;
    qFunction* scope = current;
    if (fresh->owner < current->functionId() && current->parent) {
        if (parameter) {
            // The parameter is moved into the function's own scope before the error is reported,
            // so that binding can go on and the rest of the list is still checked.
            fresh->owner = static_cast<std::int16_t>(current->functionId());
            reportError(p, CM_ILLEGAL_PARAMETER).appendText("Illegal parameter '%").appendText(fresh->name).appendChar('\'');
        } else {
            scope = current->parent;
        }
    }
    if (qSymbol* found = scope->variables.find(fresh->name)) {
        adopt(name, fresh, found);
        bool result = found->id < 0 || found->id == 0;
        // An id of -1 marks the result variable that declareFunction made and the body has not
        // named yet. Its first mention gives it slot 0, which is how handOverResult later
        // recognises it.
        if (found->id < 0)
            found->id = 0;
        // For a function F, the list (F) finds the result variable and gets the first wording; (x,
        // x) finds x with an id above 0 and gets the second. In the main program id 0 is an
        // ordinary variable, hence the scope test.
        if (parameter) {
            reportError(p, CM_ILLEGAL_PARAMETER)
                .appendText("Illegal parameter name '")
                .appendText(found->name)
                .appendChar('\'')
                .appendText(result && scope != p.mainFunction ? " (cannot be the same as the function name)"
                                                               : " (cannot appear more than once)");
        }
        return;
    }
    fresh->setState(SYM_KNOWN);
    fresh->id = takeShortId(p, scope->variableCount, qCountKind::Variables);
    scope->variables.append(fresh);
}

// Resolves the name first, since the read has to be noted on the bound symbol; a failed lookup
// passes null, which readStep accepts.
void markRead(qParser& p, qParseValue& name)
{
    lookupSymbol(p, name);
    readStep(name.symbol);
}

// ---- labels ------------------------------------------------------------------------

void bindLabel(qParser& p, qParseValue& label)
{
    qSymbol* s = label.symbol;
    if (!s)
        return;
    qSymbol* fresh;
    // A bound symbol belongs to another table, for instance as a variable with the label's
    // spelling. The label gets its own copy, because linking the original here would tie one
    // symbol to two lists.
    if (s->state != SYM_FRESH) {
        fresh = qSymbol::create(s->name, -1);
        if (!fresh)
            return;
        label.symbol = fresh;
    } else {
        p.pendingNames.remove(s);
        fresh = s;
    }
    qFunction* f = p.currentFunction;
    if (qSymbol* found = f->labels.find(fresh->name)) {
        adopt(label, fresh, found);
        return;
    }
    // The label is known but not assigned, so a jump can come before the label: defineLabel later
    // finds this entry, keeps its id and raises no duplicate error.
    fresh->setState(SYM_KNOWN);
    fresh->id = takeShortId(p, f->labelCount, qCountKind::Labels);
    f->labels.append(fresh);
}

// ---- functions ---------------------------------------------------------------------

void declareFunction(qParser& p, qParseValue& name)
{
    // Opens a function definition: finds or makes its symbol, makes its record current and sets up
    // the result variable. A failure before the switch leaves the enclosing function current.
    qSymbol* fresh = takeFresh(p, name);
    if (!fresh)
        return;
    qFunction* main = p.mainFunction;
    qSymbol* s = main->functions.find(fresh->name);
    // A function that was merely called or referenced is below SYM_ASSIGNED and is completed here.
    // At or above it, a definition was seen before.
    if (s && s->state >= SYM_ASSIGNED) {
        reportError(p, CM_MULTIPLE_FUNCTION)
            .appendText("Multiple declaration of function '")
            .appendText(fresh->name)
            .appendChar('\'');
        // The second definition goes on with its own symbol and record, so its body does not mix
        // with the variables and labels of the first.
        s = nullptr;
    }
    if (s) {
        adopt(name, fresh, s);
    } else {
        s = fresh;
        if (!declareAhead(p, s, SYM_FRESH))
            return;
    }
    defineStep(s);
    qFunction* f = functionRecord(p, s->id);
    if (!f) {
        outOfMemory(p);
        return;
    }
    // The parent link must be set before the switch: besides leading back at the end, it is what
    // makes the emitters choose a function return over a program end.
    f->parent = p.currentFunction;
    p.currentFunction = f;
    qSymbol* result = f->variables.find(s->name);
    if (!result) {
        // The result variable carries the function's name and must be first in the list:
        // setParameterCount types the head, and closeFunction starts the parameters right after
        // it.
        result = f->variables.add(s->name, -1);
        if (!result) {
            outOfMemory(p);
            return;
        }
        result->setState(SYM_READ);
        result->owner = s->id;
        result->id = -1;
        // Slot 0 is reserved for the result even while its id is -1, so parameters and locals are
        // numbered from 1.
        f->variableCount = 1;
    }
}

// Makes a function that is already in the table current again. Unlike declareFunction it creates
// nothing, and an unknown name or missing record leaves the current function as it was.
void enterFunction(qParser& p, qParseValue& name)
{
    qSymbol* fresh = takeFresh(p, name);
    if (!fresh)
        return;
    qSymbol* s = p.mainFunction->functions.find(fresh->name);
    adopt(name, fresh, s);
    if (!s)
        return;
    if (qFunction* f = functionRecord(p, s->id))
        p.currentFunction = f;
}

// Stores the parameter count in the symbol's owner field and a negative type kind in both the
// symbol and the result variable. With 2 parameters the kind is -3; from 127 on it stays at -128,
// the lowest value the field holds.
void setParameterCount(qParser& p, qSymbol* function, int n)
{
    if (!function)
        return;
    function->owner = static_cast<std::int16_t>(n);
    // Negative: the result type is still to be inferred (clamped so that a
    // long parameter list never wraps into a type kind).
    function->typeKind = static_cast<std::int8_t>(-((n < 127 ? n : 127) + 1));
    qFunction* f = functionRecord(p, function->id);
    if (f && f->variables.head)
        f->variables.head->typeKind = function->typeKind;
    if (n > 0)
        emitOp(p, OP_BIND_PARAMS, n);
}

namespace {

void handOverResult(qParser& p)
{
    qFunction* f = p.currentFunction;
    if (!f->parent)
        return;
    // Slot 0 exists once the body has named the result variable. Otherwise nothing is handed over
    // and the inferred result stays as it is.
    if (const qSymbol* result = f->variables.findById(0)) {
        inferResultKind(p, result->kind);
        inferResultType(p, result->typeKind);
        inferResultRank(p, result->rank);
    }
}

void leaveFunction(qParser& p)
{
    // The main function has no parent and stays current, so p.currentFunction does not become
    // null.
    if (p.currentFunction->parent)
        p.currentFunction = p.currentFunction->parent;
}

}  // namespace

// Ends a body with code. Without a block the value of the expression is on the stack and is
// returned; with one, the result comes from the result variable. Both need the function still
// current, so leaving it comes last.
void endFunctionCode(qParser& p, int block)
{
    qFunction* f = p.currentFunction;
    if (!block) {
        emitReturnValue(p);
    } else {
        if (f->pendingLine && f->pendingLine->operand < 0 && checkStatementLine(p, p.tokenLine))
            f->pendingLine->operand = static_cast<std::int16_t>(p.tokenLine - 1);
        emitReturn(p);
        handOverResult(p);
    }
    leaveFunction(p);
}

// Ends a function without emitting code, and in the last pass looks for parameters that were not
// read.
void closeFunction(qParser& p, int block)
{
    qFunction* f = p.currentFunction;
    if (block)
        handOverResult(p);
    // The check object is declared in the if itself, so it lives through the loop and covers the
    // notices and read marks made there.
    if (qLastPassCheck check{p}; p.lastPass && f->symbol) {
        int n = f->symbol->owner;
        qSymbol* param = f->variables.head ? f->variables.head->next : nullptr;
        // Both limits are needed: locals follow the parameters in the same list, and the list can
        // be shorter than the count. A count of -1 runs no round.
        for (int i = 0; i < n && param; ++i, param = param->next)
            noteUnusedParameter(p, param);
    }
    leaveFunction(p);
}

void noteUnusedParameter(qParser& p, qSymbol* parameter)
{
    if (!parameter || parameter->state >= SYM_READ)
        return;
    const qFunction* f = p.currentFunction;
    const char* functionName = f->symbol ? f->symbol->name : nullptr;
    if (documentsUseVariable(p, functionName, parameter->name))
        return;
    reportNotice(p, CM_PARAMETER_NOT_USED)
        .appendText("Parameter ")
        .appendText("'")
        .appendText(parameter->name)
        .appendText("' is not used");
    // Marking the parameter as read keeps a second call from repeating the notice.
    readStep(parameter);
}

// A call may come before the definition. An unknown name is then declared ahead, already in the
// read state, so its id can be used in code at once.
void bindCalledFunction(qParser& p, qParseValue& name)
{
    qSymbol* fresh = takeFresh(p, name);
    if (!fresh)
        return;
    if (qSymbol* found = p.mainFunction->functions.find(fresh->name)) {
        adopt(name, fresh, found);
        readStep(found);
        return;
    }
    declareAhead(p, fresh, SYM_READ);
}

// Makes a variable of the main function that stands for a function passed as an argument. Its name
// is built from the reference, the callee and the argument position: f with callee 12 and argument
// 2 becomes "f:12:2", so the same function in another position gets a variable of its own.
void bindFunctionRef(qParser& p, qParseValue& name)
{
    qSymbol* fresh = takeFresh(p, name);
    if (!fresh)
        return;
    qFunction* main = p.mainFunction;
    std::string full = fresh->name;
    full += ':';
    full += std::to_string(p.calleeInfo);
    full += ':';
    full += std::to_string(p.argCount);
    if (qSymbol* found = main->variables.find(full.c_str())) {
        adopt(name, fresh, found);
        return;
    }
    // A leading '@' stays in the variable's name but is dropped for the function lookup. The
    // pointer reaches into fresh->name, so it must not be used once setName has replaced that
    // text.
    const char* target = fresh->name[0] == '@' ? fresh->name + 1 : fresh->name;
    qSymbol* function = main->functions.find(target);
    if (!function) {
        function = qSymbol::create(target, -1);
        if (!function || !declareAhead(p, function, SYM_KNOWN)) {
            // declareAhead reports its own failure and its symbol stays in the function table, so
            // a report is due just for a failed create, and the function symbol is not freed.
            if (!function)
                outOfMemory(p);
            qSymbol::destroy(fresh);
            name.symbol = nullptr;
            return;
        }
    }
    readStep(function);
    if (!fresh->setName(full.c_str())) {
        outOfMemory(p);
        qSymbol::destroy(fresh);
        name.symbol = nullptr;
        return;
    }
    fresh->id = takeShortId(p, main->variableCount, qCountKind::Variables);
    fresh->owner = 0;
    fresh->typeKind = VT_FUNCTION;
    fresh->targetFunction = function->id;
    fresh->refCallee = static_cast<std::int16_t>(p.calleeInfo);
    fresh->refArgument = static_cast<std::int16_t>(p.argCount);
    defineStep(fresh);
    main->variables.append(fresh);
}

// ---- formal expressions and structures -----------------------------------------------

void beginFormalExpression(qParser& p)
{
    // Formal expressions are numbered per function; the number goes both into the instruction and
    // onto formalIndexes for later use.
    const int index = takeShortId(p, p.currentFunction->formalCount, qCountKind::FormalExpressions);
    p.formalIndexes.push(index);
    emitOp(p, OP_FORMAL_BEGIN, index);
}

int checkFormalNesting(qParser& p, const char* builtinName)
{
    if (!p.inFormalExpression)
        return 0;
    reportError(p, CM_NESTED_FORMAL_EXPRESSION)
        .appendText(builtinName)
        .appendText(" - Nested formal expression is not allowed");
    return 1;
}

void endFormalExpression(qParser& p) { emitOp(p, OP_NESTED_END, 0); }

// Follows the braces of a statement: state 1 for '{', 0 for '}', negative to ask whether one is
// still open. A brace that changes structureOpen is accepted; one that repeats the present state
// is an error.
int checkStructureNesting(qParser& p, int state)
{
    if (state < 0) {
        if (!p.structureOpen)
            return 0;
        reportError(p, CM_STRUCTURE_BRACES).appendText("Unterminated '{'");
        p.structureOpen = 0;
        return 1;
    }
    if (state != p.structureOpen) {
        p.structureOpen = state;
        return 0;
    }
    qCompileMessageSink& m = reportError(p, CM_STRUCTURE_BRACES).appendText("Unexpected ");
    if (state == 1) {
        m.appendText("'{' - structures cannot be nested");
        p.structureOpen = 0;
    } else {
        m.appendText("'}' - no open structure");
        p.structureOpen = 1;
    }
    return 1;
}

// Maps a format word to its number by exact, case-sensitive comparison. An unknown word is
// reported and gives 0, the same number as "auto", so the caller cannot tell them apart by the
// result.
int outFormatValue(qParser& p, const qSymbol* word)
{
    if (!word || !word->name) {
        reportInternalError(p);
        return 0;
    }
    static const struct {
        const char* word;
        int value;
    } formats[] = {{"auto", 0},   {"left", 2},          {"right", 4},    {"point", 256},
                   {"sci", 2048}, {"scientific", 2048}, {"fixed", 4096}};
    for (const auto& f : formats)
        if (std::strcmp(word->name, f.word) == 0)
            return f.value;
    reportError(p, CM_UNEXPECTED_TOKEN).appendText("Unexpected '").appendText(word->name).appendChar('\'');
    return 0;
}
