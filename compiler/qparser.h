// The compiler object of one module compilation. Every part of the compiler
// keeps its state here: the lexer, the parse stacks, the message counters,
// the grammar actions' state and every compile-time table.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/qcharsource.h"
#include "compiler/qcompilemessages.h"
#include "compiler/qsymbols.h"

class qObjectList;  // a document's object table (document model)

// Expression descriptor: the four bytes of a parse value read as a type.
struct qExprInfo {
    std::uint8_t kind;  // qVarKind: 1 built-in constant, 2 ordinary value, 3 vector or matrix
    std::int8_t type;   // qTypeKind
    std::int8_t rank;   // number of dimensions
    std::uint8_t flag;  // meaning set by the rule
};

// Semantic value of the parse stack. `value` is the 32-bit word the grammar
// reads as a count, a label, a token or an expression descriptor; the
// symbol of a name or literal token travels beside it in `symbol`, since a
// reference does not fit in 32 bits here.
struct qParseValue {
    std::int32_t value = 0;
    std::int16_t id = -1;
    qSymbol* symbol = nullptr;

    qExprInfo info() const
    {
        qExprInfo i;
        std::memcpy(&i, &value, sizeof i);
        return i;
    }
    void setInfo(const qExprInfo& i) { std::memcpy(&value, &i, sizeof i); }
};
static_assert(sizeof(qExprInfo) == sizeof(std::int32_t));

// Copies a parse value field by field. The rule actions and the lexer set
// the fields one at a time; a copy as one 16-byte block right after reads
// them through a load that the processor cannot forward from those smaller
// stores, and stalls on every push and reduction of the parse driver.
inline void copyParseValue(qParseValue& to, const qParseValue& from)
{
    to.value = from.value;
    to.id = from.id;
    to.symbol = from.symbol;
}

// Sizes of the parse stacks and the token text.
constexpr int parseStackSize = 1056;
constexpr int parseStackLimit = 1025;  // entries the driver may use
constexpr int tokenTextSize = 1024;

class qParser {
public:
    // Prepares the object for compiling the module that `editor` delivers.
    // When a stack, the text buffer or the main function cannot be had, out of
    // memory (1008) is reported and the object compiles nothing
    // (isPrepared() is false).
    qParser(qCharSource* editor, qCompileMessageSink* messages, const qObjectList* documentListA,
            const qObjectList* documentListB, qModule* module, int isSubModule);
    ~qParser();
    qParser(const qParser&) = delete;
    qParser& operator=(const qParser&) = delete;

    bool isPrepared() const { return prepared_; }

    // Messages
    int stopped = 0;
    int errorCount = 0;
    int warningCount = 0;
    int noticeCount = 0;
    int isSubModule = 0;
    // Compiling the Extra module: the names of the main program's variables
    // (sorted), which the Extra module's main code shares once it is linked.
    // Reading one there is no use before a definition, assigning one no
    // variable left unused. Null for every other module.
    const std::vector<std::string>* sharedMainNames = nullptr;
    int structureOpen = 0;
    int argCount = 1;
    int calleeInfo = 0;
    qCharSource* editor = nullptr;
    qCompileMessageSink* messages = nullptr;
    const qObjectList* documentLists[2] = {nullptr, nullptr};
    qModule* module = nullptr;
    int firstPass = 0;
    int lastPass = 0;
    int passCount = 0;  // the passes made so far
    // Above 0 while a check of the last pass runs: its messages are told
    // apart from the inference's when the last pass is tried in place of an
    // inference pass (compileModule).
    int inLastPassCheck = 0;
    // Set while the last pass is tried in place of an inference pass. Its
    // checks' errors (checkErrorsHeld) may not count, so the tenth error
    // stops it only when the inference reported ten; tenthErrorHeld tells
    // that ten were reported in all.
    int tryingLastPass = 0;
    int checkErrorsHeld = 0;
    int tenthErrorHeld = 0;
    // Off: every inference pass runs on its own before the last pass (the
    // tests compare the two ways).
    bool lastPassTriedEarly = true;

    // Lexer
    int pushback[10] = {};
    int pushbackIndex = 0;
    int pushbackCount = 0;
    // Characters read from the source ahead of the lexer: sourceData points
    // at sourceBuffer, or into sourceCache.
    static constexpr int sourceBufferSize = 256;
    unsigned char sourceBuffer[sourceBufferSize] = {};
    const unsigned char* sourceData = sourceBuffer;
    int sourcePos = 0;
    int sourceEnd = 0;
    // Every pass reads the same characters from the rewound source: the
    // first pass keeps what it read here, and the later passes read the
    // kept characters (then, should they read further, the source past
    // them). Without memory for it the source is read every pass.
    unsigned char* sourceCache = nullptr;
    int sourceCacheSize = 0;
    int sourceCacheCapacity = 0;
    enum SourceCacheState : int { SOURCE_CACHE_FILLING, SOURCE_CACHE_COMPLETE, SOURCE_CACHE_GIVEN_UP };
    int sourceCacheState = SOURCE_CACHE_FILLING;
    bool sourceFromCache = false;  // this pass reads the kept characters
    int current = 0;
    int lastToken = 0;
    int tokenLine = 1;
    int scanLine = 0;
    int pendingLines = 0;
    // The 1-based line of the last line end read after text: the end of the
    // text is reported there, not on the line after the blank ones that end it.
    int lastTextLine = 0;
    int repeatPass = 0;
    int lastStatementKeyword = 0;
    int inFormalExpression = 0;
    int declaringConstant = 0;

    // Grammar state
    int assignOperator = 0;
    int whereThen = 0;
    int whereElse = 0;
    int whereRank = 0;
    qIntStack exitLabels;
    qIntStack loopLabels;
    qIntStack caseEndLabels;
    qIntStack caseTestLabels;
    qIntStack argTypes;
    qIntStack listTypes;
    // Depth of argTypes below the element types of the table being compiled
    // (-1: no table). A table's rows leave their types on argTypes, so that
    // each row is typed with all rows before it; the assignment that ends
    // the table takes them off again, or a complex table would type every
    // later list of the pass as complex.
    int tableTypesBase = -1;
    qIntStack argSymbols;
    qIntStack indexRanks;

    // Tables
    qSymbolList pendingNames;
    qFunction* currentFunction = nullptr;
    qFunction* mainFunction = nullptr;
    qSymbolList literalPool;
    qSymbolList namedConstants;
    qFuncRouteList routes;
    qSymbolList dllNames;
    qFunction* dllFunction = nullptr;  // the DLL function being declared
    int dllNameCount = 0;
    int constantCount = 0;
    // Index of each formal expression whose built-in has not been emitted
    // yet, the innermost on top: a formal built-in in an ordinary argument
    // of another opens its own while the outer one still waits for its
    // instruction.
    qIntStack formalIndexes;

    // Parse driver
    qParseValue* valueStack = nullptr;
    qParseValue tokenValue;
    qParseValue ruleValue;
    std::int16_t* stateStack = nullptr;
    // The stacks as they stood when the first token of the current line was
    // read, and as the line's first syntax error found them (the second and
    // third parts of the stacks' blocks).
    qParseValue* lineValueStack = nullptr;
    std::int16_t* lineStateStack = nullptr;
    qParseValue* errorValueStack = nullptr;
    std::int16_t* errorStateStack = nullptr;
    char* text = nullptr;
    int lookahead = -1;
    int recoveryLevel = 0;
    // Set by the lexer as it reads a line end or a block's start or end: the
    // parse driver follows the lines at that token and at the next, and
    // looks at nothing else for them.
    bool linesToFollow = true;

    // Set once out of memory has been reported, so that a failing run of
    // allocations gives one message.
    int outOfMemory = 0;
    // Set while the callback parameter being declared was refused, so that
    // its description does not attach to the parameter before it.
    int dllParamRefused = 0;
    // Set by a rule action that gave the rule its own value.
    int valueSet = 0;

    // Called after every reduction with the rule's number (diagnostics and
    // tests); null when nobody listens.
    void (*reductionObserver)(void* context, int rule) = nullptr;
    void* observerContext = nullptr;

private:
    bool prepared_ = false;
};

// Marks the statement it guards as a check of the last pass (see
// qParser::inLastPassCheck).
struct qLastPassCheck {
    explicit qLastPassCheck(qParser& parser) : p(parser), aside(parser.tryingLastPass != 0)
    {
        ++p.inLastPassCheck;
        if (aside)
            ++qStepsOfChecks;
    }
    ~qLastPassCheck()
    {
        --p.inLastPassCheck;
        if (aside)
            --qStepsOfChecks;
    }
    qLastPassCheck(const qLastPassCheck&) = delete;
    qLastPassCheck& operator=(const qLastPassCheck&) = delete;
    qParser& p;
    const bool aside;
};

// File-kind checks of the operands of READ and WRITE. checkFileKind reports
// error 1000 unless the type kind is File or not yet known, and returns 1
// when it reported. checkFileOperand does the same for an expression value
// and then names the value's variable in parentheses ("?" when it has none).
int checkFileKind(qParser& parser, int typeKind);
int checkFileOperand(qParser& parser, const qParseValue& value);

// Message pieces shared by the checks: the name of a type kind, and the name
// of a variable of the current function (optionally in parentheses).
void appendTypeName(qParser& parser, int typeKind);
void appendVariableName(qParser& parser, int id, bool parenthesized);

// ---- Lexer ------------------------------------------------------------------

struct qKeyword {
    const char* word;
    int token;
};
// 225 keywords and the end row {"", 0}.
extern const qKeyword keywordTable[226];

// Resets the lexer for a new pass and loads the first character.
void resetLexer(qParser& parser);
// The next token; sets tokenValue for name and literal tokens.
int nextToken(qParser& parser);
// The keyword token of a word (any case, first 13 characters), or TOK_NAME.
int lookupKeyword(const char* word);
// Whether a word is PTR or POINTER (any case), the pointer-sized native type
// that shares UINT's token.
bool isPointerKeyword(const char* word);
// The text by which a token is named in messages.
const char* tokenName(qParser& parser, int token);
// The parse driver's report of a token that no rule accepts.
void reportSyntaxError(qParser& parser, int token);
// Whether the line after the line end just read opens a block.
bool nextLineOpensBlock(const qParser& parser);

// ---- Parse driver -------------------------------------------------------------

// One pass of the table-driven parser over the module. 0 when the module was
// accepted (possibly after recovered syntax errors), 1 when parsing was
// abandoned.
int parseProgram(qParser& parser);
// The action of a state whose default action says "consult the exception
// table" for a look-ahead token: > 0 reduce by that rule, 0 syntax error,
// -1 accept; 0 for a state the table does not list.
int exceptionAction(int state, int token);

// The action of a rule, run on each reduction. rhs points at the value of the
// rule's first right-hand symbol ($1 is rhs[0], $0 is rhs[-1]); the result is
// built in parser.ruleValue.
void runRuleAction(qParser& parser, int rule, qParseValue* rhs);

// Rules whose reduction ran no action (the rule's value is its first
// symbol's, as the driver leaves it): an action's switch notes the rule
// when it falls through to its default. The driver skips the rules that no
// case label names (parserTables::ruleHasAction, read from the actions'
// sources when the tables are made); the tests hold the two records
// against each other. Indexed by rule number below ruleActionTableSize.
constexpr int ruleActionTableSize = 1024;
extern std::atomic<std::uint8_t> ruleWithoutAction[ruleActionTableSize];
void noteRuleWithoutAction(int rule);
