/*
 * Sets up and releases the state of one module's compilation, and builds the wording of type
 * errors about file operands. The constructor acquires the parse stacks, the token text and the
 * main function, and isPrepared() turns true only when it got all of them. The destructor gives
 * them back. The checks return 1 after reporting, so a caller can add to the message still being
 * built, as checkFileOperand does with the variable's name.
 */
#include "compiler/qparser.h"

#include <new>

#include "foundation/qmemory.h"
#include "values/qtypes.h"

qParser::qParser(qCharSource* editor_, qCompileMessageSink* messages_, const qObjectList* documentListA,
                 const qObjectList* documentListB, qModule* module_, int isSubModule_)
    : isSubModule(isSubModule_), editor(editor_), messages(messages_), module(module_)
{
    documentLists[0] = documentListA;
    documentLists[1] = documentListB;

    // Each stack's block holds after it the copies kept at the start of a
    // line and at a line's first syntax error.
    void* values = qAlloc(sizeof(qParseValue) * parseStackSize * 3);
    if (values) {
        valueStack = static_cast<qParseValue*>(values);
        for (int i = 0; i < parseStackSize * 3; ++i)
            new (&valueStack[i]) qParseValue();
        // With parseStackSize 1056, the live stack starts at entry 0, the line copy at 1056 and
        // the error copy at 2112 of 3168 entries.
        lineValueStack = valueStack + parseStackSize;
        errorValueStack = lineValueStack + parseStackSize;
    }
    stateStack = static_cast<std::int16_t*>(qAlloc(sizeof(std::int16_t) * parseStackSize * 3, true));
    if (stateStack) {
        lineStateStack = stateStack + parseStackSize;
        errorStateStack = lineStateStack + parseStackSize;
    }
    text = static_cast<char*>(qAlloc(tokenTextSize, true));
    mainFunction = qFunction::create(nullptr);
    currentFunction = mainFunction;
    // A partial failure frees nothing here: the constructor still returns normally, so the
    // destructor runs later and releases whatever was obtained.
    if (!valueStack || !stateStack || !text || !mainFunction) {
        reportOutOfMemory(*this);
        return;
    }
    prepared_ = true;
}

qParser::~qParser()
{
    // The main function takes every function of the module with it; the
    // remaining tables die with the members, in reverse order of declaration.
    qFunction::destroy(mainFunction);
    mainFunction = currentFunction = nullptr;
    qFree(sourceCache);
    qFree(text);
    qFree(stateStack);
    qFree(valueStack);  // qParseValue is trivially destructible
}

void appendTypeName(qParser& parser, int typeKind)
{
    const char* name;
    switch (typeKind) {
    case VT_FILE: name = "File"; break;
    case VT_STRING: name = "String"; break;
    case VT_BOOLEAN: name = "Boolean"; break;
    // Integer and real share one name, as do imaginary and complex, so a message can't tell them
    // apart.
    case VT_INTEGER:
    case VT_REAL: name = "Numeric"; break;
    case VT_IMAGINARY:
    case VT_COMPLEX: name = "Complex"; break;
    case VT_FUNCTION: name = "Function"; break;
    case VT_STRUCTURE: name = "Structure"; break;
    default: name = "???"; break;
    }
    parser.messages->appendText(name);
}

void appendVariableName(qParser& parser, int id, bool parenthesized)
{
    if (parenthesized)
        parser.messages->appendText(" (");
    const qSymbol* symbol = nullptr;
    // A value without a variable keeps the default id -1 and ends up as "?".
    if (id >= 0 && parser.currentFunction)
        symbol = parser.currentFunction->variables.findById(id);
    parser.messages->appendText(symbol && symbol->name ? symbol->name : "?");
    if (parenthesized)
        parser.messages->appendChar(')');
}

int checkFileKind(qParser& parser, int typeKind)
{
    // Kinds at or below VT_NONE pass silently, negative ones included.
    if (typeKind == VT_FILE || typeKind <= VT_NONE)
        return 0;
    // The report must come first, since the pieces after it extend its text: a string operand adds
    // "String used where File is expected".
    reportError(parser, CM_TYPE_NOT_EXPECTED);
    appendTypeName(parser, typeKind);
    parser.messages->appendText(" used where ");
    appendTypeName(parser, VT_FILE);
    parser.messages->appendText(" is expected");
    return 1;
}

int checkFileOperand(qParser& parser, const qParseValue& value)
{
    if (!checkFileKind(parser, value.info().type))
        return 0;
    appendVariableName(parser, value.id, true);
    return 1;
}
