// The table-driven LR(1) parse driver: one pass over the module's tokens,
// running the rule actions on every reduction, with yacc-style error
// recovery. While it recovers, a look-ahead is tried on a copy of the stack
// before any reduction (so a default reduction cannot lead the parse into a
// state that takes none of the tokens still to come), and a ';' (or a line
// end where no line start is kept) that the innermost error state cannot
// take falls back to an outer one. A line that holds an error ends where it
// started: at its line end the parse goes back to the stacks kept when the
// line's first token was read (or as the error found them, less the rest of
// the line), so the next line parses as it would after a valid line of the
// same table, CASE or block, and its errors are reported. A faulty line that
// heads a block leaves a head that takes the block (its valid beginning, with
// a stand-in for the faulty part, or a stand-in statement), so the block's
// errors are reported too. The stacks and their kept copies belong to the
// parser object; nothing is allocated here.
#include "compiler/qparser.h"
#include "compiler/qparsetables.h"
#include "compiler/qsemantics.h"
#include "compiler/qtoken.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace parserTables;

// The exception table as one row of actions per exception state, indexed
// by token, built once: the table lists the tokens of a state one after
// the other, and the states that consult it are among those reduced most
// often.
struct ExceptionIndex {
    static constexpr int maxStates = 4096;
    static constexpr int maxRows = 256;
    static constexpr int tokens = 512;  // the tokens a row holds; larger ones are searched
    short rowOf[maxStates];             // -1: the state is not listed
    int offset[maxStates];              // the state's list in the table (its last list counts)
    short action[maxRows][tokens];      // a state without a row is searched in the table

    ExceptionIndex()
    {
        for (short& r : rowOf)
            r = -1;
        for (int& o : offset)
            o = -1;
        for (int i = 0; i + 1 < exceptionTableSize; i += 2)
            if (exceptionTable[i] == -1 && exceptionTable[i + 1] >= 0 && exceptionTable[i + 1] < maxStates)
                offset[exceptionTable[i + 1]] = i + 2;
        int rows = 0;
        for (int state = 0; state < maxStates; ++state) {
            if (offset[state] < 0)
                continue;
            if (rows == maxRows)
                break;
            short* row = action[rows];
            int k = offset[state];
            while (k + 1 < exceptionTableSize && exceptionTable[k] != -2)
                k += 2;
            const short fallback = k + 1 < exceptionTableSize ? exceptionTable[k + 1] : 0;
            for (int t = 0; t < tokens; ++t)
                row[t] = fallback;
            // The first pair of a token wins, as in a search of the list:
            // the pairs are laid in from the last to the first.
            for (int j = k - 2; j >= offset[state]; j -= 2)
                if (exceptionTable[j] >= 0 && exceptionTable[j] < tokens)
                    row[exceptionTable[j]] = exceptionTable[j + 1];
            rowOf[state] = static_cast<short>(rows++);
        }
    }
};

const ExceptionIndex& exceptionIndex()
{
    static const ExceptionIndex index;
    return index;
}

// Inline in the driver's loop, with the index fetched once per pass.
inline int lookUpException(const ExceptionIndex& index, int state, int token)
{
    if (state < 0 || state >= ExceptionIndex::maxStates || index.offset[state] < 0)
        return 0;
    const int row = index.rowOf[state];
    if (row >= 0 && token >= 0 && token < ExceptionIndex::tokens)
        return index.action[row][token];
    int i = index.offset[state];
    for (; exceptionTable[i] != -2; i += 2)
        if (exceptionTable[i] == token)
            return exceptionTable[i + 1];
    return exceptionTable[i + 1];
}

// What a reduction reads of its rule, side by side: the right-hand length,
// the left-hand symbol, that symbol's goto rows in the plain and in the
// folded tables with the folded default, and the group that holds the
// rule's action (null when it has none).
struct RuleShape {
    std::int16_t length;
    std::int16_t lhs;
    std::int32_t gotoRow;
    std::int32_t foldedRow;
    std::int16_t foldedDefault;
    qRuleActionGroup action;
};

const RuleShape* ruleShapes()
{
    static const std::vector<RuleShape> shapes = [] {
        std::vector<RuleShape> v(static_cast<std::size_t>(ruleCount));
        for (int d = 0; d < ruleCount; ++d)
            v[static_cast<std::size_t>(d)] = {ruleLength[d], ruleLhs[d], gotoBase[ruleLhs[d]],
                                              foldedGotoBase[ruleLhs[d]], foldedGotoDefault[ruleLhs[d]],
                                              ruleHasAction[d] ? ruleActionGroup(d) : nullptr};
        return v;
    }();
    return shapes.data();
}

}  // namespace

int exceptionAction(int state, int token) { return lookUpException(exceptionIndex(), state, token); }

namespace {

int readToken(qParser& p)
{
    int t = nextToken(p);
    return t < 0 ? 0 : t;
}

}  // namespace

namespace {

// Shifts and gotos of the plain tables, and of the folded ones that pass
// through the states which only reduce a chain rule without action: the
// same parse without those reductions. The plain tables serve the
// reduction observer, which sees every reduction (`observed`).
struct PlainTables {
    static constexpr bool observed = true;
    static int shift(int state, int token)
    {
        const int n = shiftBase[state] + token;
        if (n >= 0 && n < actionTableSize && stateSymbol[actionTable[n]] == token)
            return actionTable[n];
        return -1;
    }
    static int go(const RuleShape& rule, int below)
    {
        const int j = rule.gotoRow + below + 1;
        if (j < actionTableSize && stateSymbol[actionTable[j]] == -rule.lhs)
            return actionTable[j];
        return actionTable[rule.gotoRow];
    }
    static bool shifts(int state) { return shiftBase[state] > noShifts; }
};

struct FoldedTables {
    static constexpr bool observed = false;
    static int shift(int state, int token)
    {
        const unsigned n = static_cast<unsigned>(foldedShiftBase[state] + token);
        if (n < static_cast<unsigned>(foldedTableSize) && foldedCheck[n] == token)
            return foldedTable[n];
        return -1;
    }
    static int go(const RuleShape& rule, int below)
    {
        const unsigned j = static_cast<unsigned>(rule.foldedRow + below);
        if (j < static_cast<unsigned>(foldedTableSize) && foldedCheck[j] == -rule.lhs)
            return foldedTable[j];
        return rule.foldedDefault;
    }
    static bool shifts(int state) { return foldedShiftBase[state] > noShifts; }
};

// A trial of the parse on a small stack of its own over the states
// stack[0..base], as LR look-ahead correction does: tokens are fed to it,
// the reductions they call for are made on its own stack, and no rule
// action runs.
class Trial {
public:
    Trial(const std::int16_t* stack, int base) : stack_(stack), base_(base) {}

    // Makes the reductions the parse makes for `token` and shifts it: false
    // when the parse reports an error first. A trial that would need a
    // deeper stack of its own than it has says yes and lets the parse find
    // out; so does one that accepts.
    bool feed(int token)
    {
        const RuleShape* const rules = ruleShapes();
        // A reduction either pops below what it pushes or grows the stack
        // of its own, which the room bounds; the count only guards against
        // a cycle.
        for (int steps = 0; steps < 100000 && !full_; ++steps) {
            const int state = top();
            if (PlainTables::shifts(state)) {
                const int target = PlainTables::shift(state, token);
                if (target >= 0) {
                    push(target);
                    return true;
                }
            }
            int d = defaultAction[state];
            if (d == -2) {
                d = lookUpException(exceptionIndex(), state, token);
                if (d < 0)
                    return true;
            }
            if (d == 0)
                return false;
            const RuleShape& rule = rules[d];
            if (rule.length <= depth_) {
                depth_ -= rule.length;
            } else {
                base_ -= rule.length - depth_;
                depth_ = 0;
                if (base_ < 0)
                    return false;
            }
            push(PlainTables::go(rule, top()));
        }
        return true;
    }

    // Puts a state on the trial's stack as a shift would. Without room the
    // trial knows no more, and every later token fits.
    void push(int state)
    {
        if (depth_ == room)
            full_ = true;
        else
            pushed_[depth_++] = static_cast<std::int16_t>(state);
    }

    // The highest entry of the stack under trial that no reduction has
    // taken yet.
    int base() const { return base_; }
private:
    int top() const { return depth_ > 0 ? pushed_[depth_ - 1] : stack_[base_]; }

    static constexpr int room = 64;
    const std::int16_t* stack_;
    int base_;
    std::int16_t pushed_[room];
    int depth_ = 0;
    bool full_ = false;
};

// Whether the parse, from the states stack[0..base] with `extra` on top
// (none when -1), shifts or accepts the token after reductions alone.
bool tokenFits(const std::int16_t* stack, int base, int extra, int token)
{
    Trial trial(stack, base);
    if (extra >= 0)
        trial.push(extra);
    return trial.feed(token);
}

// A token that ends a statement: an error before it belongs to its
// statement alone.
bool endsStatement(int token) { return token == TOK_NEWLINE || token == ';'; }

// A token that ends a line: an error before it belongs to its line alone.
bool endsLine(int token) { return token == TOK_NEWLINE || token == TOK_END_BLOCK; }

// Keeps the compiler from vectorizing the loop it stands in, whose few
// rounds cost less than a vectorized loop's checks.
inline void noVectorizing() { asm volatile(""); }

// Where the parse stood when the first token of the current line was read.
// An error in the line goes on from there at the line's end, as though the
// line had been empty, or the error token where a line of its kind cannot be
// empty: the next line then parses as it would after a valid line of the same
// block, table or CASE. Whatever the error left open in the line (brackets,
// the head of a statement, a part of a row) ends with it. The line after a
// block's end (an UNTIL, an ELSE or a line end) belongs to the statement
// that heads the block, and so goes back to the start of that statement's
// line.
//
// The line's start is kept lazily: only its top is noted, and `unchanged`
// marks the entries that still stand as they did then. An entry above it and
// up to the line's top is copied when the parse first goes below it, before
// anything overwrites it (once or twice a line, as the statement before is
// reduced); the entries still standing are copied only when an error is
// found in the line. The driver's loop looks at the lines only when a line
// end or a block's start or end is read, and at the token after it.
struct LineStart {
    static constexpr int maxOpenBlocks = 400;  // more than the parse stack can nest

    explicit LineStart(qParser& p)
        : states(p.lineStateStack), values(p.lineValueStack), errorStates(p.errorStateStack),
          errorValues(p.errorValueStack)
    {
    }

    std::int16_t* states;
    qParseValue* values;
    std::int16_t* errorStates;   // the stacks as the line's first error found them
    qParseValue* errorValues;
    int top = -1;                // the line start's top; -1: none
    int unchanged = -1;          // the entries up to here stand as at the line's start
    int stackTop = -1;           // the stacks' top handed to and from lineEvent
    int errorShifted = -1;       // where the last error token was pushed
    bool faulty = false;         // an error was detected in the line
    int errorTop = -1;           // the top of the stacks at the line's first error
    // A rule's action ran since the line's first error (or the line's blocks
    // were dropped). The actions bind the names of the values below them and
    // free the records they replace: the stacks kept at the error would then
    // name freed records, and are not gone back to.
    bool acted = false;
    int first = 0;               // the line's first token
    int previous = TOK_NEWLINE;  // the token read before the look-ahead
    int openBlocks = 0;
    int outer[maxOpenBlocks];    // the start of the line that heads each open block

    // Copies entries from..to of the stacks into the line start's copy: one
    // to three entries as a line starts, whole values (they were written
    // long before), one entry at a time (a vectorized copy's checks of
    // overlap and length cost more than such a copy).
    void save(const std::int16_t* stack, const qParseValue* stackValues, int from, int to)
    {
        for (int i = to; i >= from; --i) {
            states[i] = stack[i];
            values[i] = stackValues[i];
            noVectorizing();
        }
    }

    // Notes an error in the line, and keeps the stacks as the first one
    // found them. The line start's copy is completed with the entries that
    // still stand as they did (after which it needs no more).
    [[gnu::noinline]] void fault(const std::int16_t* stack, const qParseValue* stackValues, int stackTop)
    {
        if (faulty || top < 0)
            return;
        faulty = true;
        acted = false;
        errorTop = stackTop;
        std::memcpy(errorStates, stack, sizeof *stack * static_cast<std::size_t>(stackTop + 1));
        for (int i = 0; i <= stackTop; ++i)
            copyParseValue(errorValues[i], stackValues[i]);
        save(stack, stackValues, 0, unchanged < top ? unchanged : top);
        unchanged = -1;
    }

    // Copies the entries above `stackTop` that stand as at the line's start,
    // before a push overwrites them.
    [[gnu::noinline]] void popTo(const std::int16_t* stack, const qParseValue* stackValues, int stackTop)
    {
        if (stackTop < unchanged) {
            save(stack, stackValues, stackTop + 1, unchanged);
            unchanged = stackTop;
        }
    }

    // Follows the lines and blocks as the tokens are read, before `token`
    // is looked at.
    void follow(int stackTop, int recoveryLevel, int token)
    {
        if (token == TOK_BLOCK) {
            if (openBlocks < maxOpenBlocks)
                outer[openBlocks] = top;
            ++openBlocks;
        } else if (previous == TOK_NEWLINE || previous == TOK_BLOCK) {
            // A new line: its start is the stacks as they stand. A line
            // that starts while nothing has been shifted since an error
            // starts inside the recovery: there is nothing to go back to.
            faulty = false;
            first = token;
            top = recoveryLevel == 3 ? -1 : stackTop;
            unchanged = top;
        }
        if (previous == TOK_END_BLOCK) {
            // The heading line's entries stay as they were while its
            // statement is open, that is while the parse stands above them.
            faulty = false;
            const int heading = openBlocks > 0 && openBlocks <= maxOpenBlocks ? outer[openBlocks - 1] : -1;
            if (openBlocks > 0)
                --openBlocks;
            top = heading >= 0 && stackTop > heading ? heading : -1;
            unchanged = top;
        }
        previous = token;
    }
};

// A token that ends a line or a block, or starts a block: the line start is
// looked at then and at the next token.
inline bool marksLines(int token) { return token == TOK_NEWLINE || token == TOK_BLOCK || token == TOK_END_BLOCK; }

// The statement keyword whose block may be followed by a word that goes on
// with it (ELSE after IF and WHERE, WHILE and UNTIL after REPEAT).
int continuedBy(int first)
{
    return first == TOK_IF || first == TOK_WHERE || first == TOK_REPEAT ? first : 0;
}

// Whether the parse, having taken a line end, can go on with a token other
// than a block's start: a line end that the parse can only take as the
// start of a block body (after a CASE test, a loop head or `name =`) is
// no end of a line when no block follows.
bool takesALine(const Trial& trial)
{
    for (int token = 0; token < ExceptionIndex::tokens; ++token) {
        if (token == TOK_BLOCK || token == errorToken)
            continue;
        Trial next = trial;
        if (next.feed(token))
            return true;
    }
    return false;
}

// Sets the stacks to entries 0..to of the given ones, and the error state
// on top when there is one.
void setStacks(std::int16_t* states, qParseValue* values, int& top, const std::int16_t* fromStates,
               const qParseValue* fromValues, int to, int errorState)
{
    top = to;
    std::memcpy(states, fromStates, sizeof *states * static_cast<std::size_t>(to + 1));
    for (int i = 0; i <= to; ++i)
        copyParseValue(values[i], fromValues[i]);
    if (errorState >= 0) {
        states[++top] = static_cast<std::int16_t>(errorState);
        values[top] = qParseValue{};
    }
}

// Feeds a token to the parse on the stacks, making the reductions it calls
// for (their actions run) and shifting it with an empty value: false, the
// stacks untouched, when the parse would report an error or would need more
// room.
bool feedStandIn(qParser& p, std::int16_t* states, qParseValue* values, int& top, int token)
{
    if (!tokenFits(states, top, -1, token))
        return false;
    const RuleShape* const rules = ruleShapes();
    for (;;) {
        if (top + 1 >= parseStackLimit)
            return false;
        const int state = states[top];
        if (PlainTables::shifts(state)) {
            const int target = PlainTables::shift(state, token);
            if (target >= 0) {
                states[++top] = static_cast<std::int16_t>(target);
                values[top] = qParseValue{};
                return true;
            }
        }
        int d = defaultAction[state];
        if (d == -2)
            d = lookUpException(exceptionIndex(), state, token);
        if (d <= 0)
            return false;
        const RuleShape& rule = rules[d];
        top -= rule.length;
        qParseValue* rhs = &values[top + 1];
        copyParseValue(p.ruleValue, *rhs);
        const int next = PlainTables::go(rule, states[top]);
        if (rule.action)
            runActionOfGroup(p, rule.action, d, rule.length, rhs);
        if (p.reductionObserver)
            p.reductionObserver(p.observerContext, d);
        states[++top] = static_cast<std::int16_t>(next);
        copyParseValue(values[top], p.ruleValue);
    }
}

// Sets the stacks to the line's start with a head in the place of the faulty
// line's, one that takes the block that follows: a statement of the line's
// own kind where the statement goes on after the block (IF, WHERE, REPEAT),
// else a LOOP; where no statement starts (a CASE alternative), the error
// token, as a faulty test whose body is the block. A CASE's block holds
// alternatives, which no statement's block takes.
bool standInHead(qParser& p, LineStart& line, std::int16_t* states, qParseValue* values, int& top)
{
    int own[2] = {TOK_LOOP, -1};
    if (line.first == TOK_IF || line.first == TOK_WHERE)
        own[0] = line.first, own[1] = errorToken;
    else if (line.first == TOK_REPEAT)
        own[0] = TOK_REPEAT;
    const int loop[2] = {TOK_LOOP, -1};
    const int error[2] = {errorToken, -1};
    const int* const heads[] = {own, loop, error};
    for (const int* head : heads) {
        if (line.first == TOK_CASE && head != error)
            continue;
        Trial trial(line.states, line.top);
        bool fits = trial.feed(head[0]) && (head[1] < 0 || trial.feed(head[1]));
        if (!fits || !trial.feed(TOK_NEWLINE) || !trial.feed(TOK_BLOCK))
            continue;
        setStacks(states, values, top, line.states, line.values, line.top, -1);
        line.acted = true;
        if (feedStandIn(p, states, values, top, head[0]) && (head[1] < 0 || feedStandIn(p, states, values, top, head[1])))
            return true;
        // The trial said yes where it ran out of room: the line counts as
        // empty.
        setStacks(states, values, top, line.states, line.values, line.top, -1);
        return false;
    }
    return false;
}

// At the end of a line that holds an error (the look-ahead, a line end or
// a block's end), sets the parse where a valid line would have left it,
// trying in turn:
// - the line's start with the error token standing for the line (a program
//   item, a table row after the first);
// - the stacks as the line's first error found them, less what the error's
//   token and the rest of the line would have made of them: the line's
//   valid beginning kept (a first table row, the head of a loop whose block
//   follows);
// - the line's start with the line as an empty one.
// A line that heads a block keeps it when the parse takes the line end and
// the block before the statement begun in the line ends; else the line's
// valid beginning, that beginning with a stand-in for its faulty part, or a
// stand-in head at the line's start takes the block, whose lines are then
// parsed and their errors reported; only where none does, the blocks, and
// whatever continues the statement after them, go with the faulty line. A
// further error at the line's end is reported first. Returns whether the
// stacks were set: the parse goes on from the state now on top.
[[gnu::noinline]] bool endFaultyLine(qParser& p, LineStart& line, std::int16_t* states, qParseValue* values, int& top,
                                     bool reportRefusal)
{
    int token = p.lookahead;
    line.faulty = false;
    if (line.top < 0)
        return false;
    // The stacks as the error found them name freed records once an action
    // has run since.
    const int errorTop = line.acted ? -1 : line.errorTop;
    if (reportRefusal && p.recoveryLevel == 0 && !tokenFits(states, top, -1, token))
        reportSyntaxError(p, token);
    if (token == TOK_NEWLINE && nextLineOpensBlock(p)) {
        Trial body(states, top);
        if (body.feed(TOK_NEWLINE) && body.feed(TOK_BLOCK) && body.base() > line.top)
            return false;
        // The head's valid beginning takes the block as its body; else that
        // beginning with the error token, or a constant, standing for the
        // faulty part (a loop's condition or limit, a CASE's selector).
        for (int k = errorTop; k > line.top; --k) {
            const int s = line.errorStates[k];
            const bool shifts = PlainTables::shifts(s);
            const int standIns[] = {-1, shifts ? PlainTables::shift(s, errorToken) : -1,
                                    shifts ? PlainTables::shift(s, TOK_PI) : -1};
            for (int i = 0; i < 3; ++i) {
                if (i > 0 && standIns[i] < 0)
                    continue;
                Trial head(line.errorStates, k);
                if (i > 0)
                    head.push(standIns[i]);
                if (head.feed(TOK_NEWLINE) && head.feed(TOK_BLOCK) && head.base() > line.top) {
                    setStacks(states, values, top, line.errorStates, line.errorValues, k, standIns[i]);
                    line.unchanged = -1;
                    p.recoveryLevel = 0;
                    return true;
                }
            }
        }
        // A stand-in head at the line's start: the block's lines are parsed
        // and their errors reported, and an ELSE, WHILE or UNTIL after the
        // block goes on with the head.
        if (standInHead(p, line, states, values, top)) {
            line.unchanged = -1;
            p.recoveryLevel = 0;
            return true;
        }
        // Drop the blocks, and whatever else continues the statement after
        // them (an ELSE, say), up to a line end outside them. The word that
        // goes on with the statement after its first block is read as such,
        // as the statement's own rule would have had the lexer read it.
        int depth = 0;
        int continued = continuedBy(line.first);
        for (;;) {
            token = readToken(p);
            if (token == 0)
                break;
            if (token == TOK_BLOCK) {
                ++depth;
            } else if (token == TOK_END_BLOCK) {
                if (depth == 0)
                    break;
                if (--depth == 0) {
                    p.lastStatementKeyword = continued;
                    continued = 0;
                }
            } else if (token == TOK_NEWLINE && depth == 0 && !nextLineOpensBlock(p)) {
                break;
            }
        }
        line.previous = token;
        p.lookahead = token;
        if (!endsLine(token))
            return false;
        // The line's beginning went with its blocks.
        line.acted = true;
    }
    const bool needsLine = token == TOK_NEWLINE;
    const int s = line.states[line.top];
    const int errorState = PlainTables::shifts(s) ? PlainTables::shift(s, errorToken) : -1;
    if (errorState >= 0) {
        Trial error(line.states, line.top);
        error.push(errorState);
        if (error.feed(token) && (!needsLine || takesALine(error))) {
            setStacks(states, values, top, line.states, line.values, line.top, errorState);
            line.unchanged = line.top;
            p.recoveryLevel = 0;
            return true;
        }
    }
    for (int k = line.acted ? -1 : errorTop; k >= 0 && k >= line.top - 1; --k) {
        Trial kept(line.errorStates, k);
        if (kept.feed(token) && (!needsLine || takesALine(kept))) {
            setStacks(states, values, top, line.errorStates, line.errorValues, k, -1);
            line.unchanged = -1;
            p.recoveryLevel = 0;
            return true;
        }
    }
    Trial empty(line.states, line.top);
    if (empty.feed(token) && (!needsLine || takesALine(empty))) {
        setStacks(states, values, top, line.states, line.values, line.top, -1);
        line.unchanged = line.top;
        p.recoveryLevel = 0;
        return true;
    }
    return false;
}

// Follows the lines and blocks as a token that marks them, or the token
// after one, is read (the look-ahead; the lexer flags them), and ends a
// faulty line there. Out of the driver's loop, which hands its top in
// `line.stackTop`: true when the stacks were set, their top then there, and
// the parse goes on from the state on top.
[[gnu::noinline]] bool lineEvent(qParser& p, LineStart& line)
{
    const int token = p.lookahead;
    int top = line.stackTop;
    if (marksLines(line.previous) || token == TOK_BLOCK)
        line.follow(top, p.recoveryLevel, token);
    else
        line.previous = token;
    bool set = false;
    if (line.faulty && endsLine(token))
        set = endFaultyLine(p, line, p.stateStack, p.valueStack, top, true);
    p.linesToFollow = marksLines(line.previous);
    line.stackTop = top;
    return set;
}

// What the driver does after a syntax error.
struct ErrorStep {
    enum Outcome { push, resume, fail, drop };
    int top;
    int state;
    Outcome outcome;  // push `state`; go on from the state on top; stop; drop the look-ahead
};

// Reports a syntax error and recovers from it, out of the driver's loop:
// yacc-style, the parse falls back to the nearest state that shifts the
// error token, and while nothing has been shifted since, a ';' or a line end
// the innermost error state cannot take falls back to an outer one; an
// error at a line's end ends the faulty line there.
[[gnu::noinline]] ErrorStep recover(qParser& p, LineStart& line, std::int16_t* states, qParseValue* values, int top)
{
    if (p.recoveryLevel == 0)
        reportSyntaxError(p, p.lookahead);
    if (p.recoveryLevel < 3) {
        line.fault(states, values, top);
        if (line.faulty && endsLine(p.lookahead)) {
            const bool set = endFaultyLine(p, line, states, values, top, false);
            p.linesToFollow = marksLines(line.previous);
            if (set)
                return {top, 0, ErrorStep::resume};
        }
        p.recoveryLevel = 3;
        // The error token carries no value of its own.
        p.ruleValue = qParseValue{};
        // Fall back to the nearest state that can shift the error token (by
        // the plain tables: where the error token leads is then reduced like
        // any state).
        for (; top >= 0; --top) {
            const int s = states[top];
            if (!PlainTables::shifts(s))
                continue;
            const int target = PlainTables::shift(s, errorToken);
            if (target >= 0) {
                line.popTo(states, values, top);
                line.errorShifted = top + 1;
                return {top, target, ErrorStep::push};
            }
        }
        return {top, 0, ErrorStep::fail};
    }
    // Nothing shifted since the last error.
    if (p.lookahead == 0)
        return {top, 0, ErrorStep::fail};
    if (endsStatement(p.lookahead)) {
        // The statement ends here, inside brackets the error left open: go
        // on from an outer state that takes the error token and then the
        // line end, below the one that took the last error. None: the line
        // end is dropped like any token.
        for (int below = (top < line.errorShifted ? top : line.errorShifted) - 2; below >= 0; --below) {
            const int s = states[below];
            if (!PlainTables::shifts(s))
                continue;
            const int target = PlainTables::shift(s, errorToken);
            if (target >= 0 && tokenFits(states, below, target, p.lookahead)) {
                line.popTo(states, values, below);
                p.ruleValue = qParseValue{};
                line.errorShifted = below + 1;
                return {below, target, ErrorStep::push};
            }
        }
    }
    return {top, 0, ErrorStep::drop};
}

template <class Tables>
int parseWith(qParser& p)
{
    const ExceptionIndex& exceptions = exceptionIndex();
    const RuleShape* const rules = ruleShapes();
    std::int16_t* const states = p.stateStack;
    qParseValue* const values = p.valueStack;
    int top = -1;
    int state = 0;
    p.lookahead = -1;
    p.recoveryLevel = 0;
    p.linesToFollow = true;
    LineStart line(p);

    for (;;) {
        // Push the state and the value built for it.
        if (++top >= parseStackLimit) {
            reportNestedTooDeeply(p);
            return 1;
        }
        states[top] = static_cast<std::int16_t>(state);
        copyParseValue(values[top], p.ruleValue);

        for (;;) {
            // Shift?
            if (Tables::shifts(state)) {
                if (p.lookahead < 0) {
                    p.lookahead = readToken(p);
                    if (p.linesToFollow) [[unlikely]] {
                        line.stackTop = top;
                        if (lineEvent(p, line)) {
                            top = line.stackTop;
                            state = states[top];
                            continue;
                        }
                    }
                }
                const int target = Tables::shift(state, p.lookahead);
                if (target >= 0) {
                    // Push the token's value straight from the lexer: no
                    // reduction reads the rule value before it builds its own.
                    p.lookahead = -1;
                    state = target;
                    if (p.recoveryLevel > 0)
                        --p.recoveryLevel;
                    if (++top >= parseStackLimit) {
                        reportNestedTooDeeply(p);
                        return 1;
                    }
                    states[top] = static_cast<std::int16_t>(state);
                    copyParseValue(values[top], p.tokenValue);
                    continue;
                }
            }

            // Reduce, accept or fail.
            int d = defaultAction[state];
            if (d == -2) {
                if (p.lookahead < 0) {
                    p.lookahead = readToken(p);
                    if (p.linesToFollow) [[unlikely]] {
                        line.stackTop = top;
                        if (lineEvent(p, line)) {
                            top = line.stackTop;
                            state = states[top];
                            continue;
                        }
                    }
                }
                d = lookUpException(exceptions, state, p.lookahead);
                if (d < 0)
                    return 0;
            }
            if (d > 0 && p.recoveryLevel == 3) {
                // Nothing shifted since the error: reduce only towards a
                // state that takes the look-ahead.
                if (p.lookahead < 0) {
                    p.lookahead = readToken(p);
                    if (p.linesToFollow) [[unlikely]] {
                        line.stackTop = top;
                        if (lineEvent(p, line)) {
                            top = line.stackTop;
                            state = states[top];
                            continue;
                        }
                    }
                }
                if (!tokenFits(states, top, -1, p.lookahead))
                    d = 0;
            }

            if (d > 0) {
                const RuleShape rule = rules[d];
                if (!Tables::observed && !rule.action && rule.length == 1) {
                    // A chain rule without action that the folded tables
                    // could not skip (its state also shifts): its value is
                    // its one right-hand value, which stays where it is;
                    // only the state on top changes.
                    state = Tables::go(rule, states[top - 1]);
                    states[top] = static_cast<std::int16_t>(state);
                    if (top <= line.unchanged) [[unlikely]]
                        line.popTo(states, values, top - 1);
                    continue;
                }
                top -= rule.length;
                // The entries popped that stood as at the line's start go to
                // its copy before anything overwrites them.
                if (top < line.unchanged) [[unlikely]]
                    line.popTo(states, values, top);
                qParseValue* rhs = &values[top + 1];
                copyParseValue(p.ruleValue, *rhs);
                state = Tables::go(rule, states[top]);
                if (rule.action) {
                    runActionOfGroup(p, rule.action, d, rule.length, rhs);
                    line.acted = true;
                }
                if (Tables::observed)
                    p.reductionObserver(p.observerContext, d);
                break;  // push
            }

            // Syntax error.
            const ErrorStep e = recover(p, line, states, values, top);
            top = e.top;
            if (e.outcome == ErrorStep::push) {
                state = e.state;
                break;
            }
            if (e.outcome == ErrorStep::resume) {
                state = states[top];
                continue;
            }
            if (e.outcome == ErrorStep::fail)
                return 1;
            p.lookahead = -1;
        }
    }
}

}  // namespace

int parseProgram(qParser& p)
{
    return p.reductionObserver ? parseWith<PlainTables>(p) : parseWith<FoldedTables>(p);
}
