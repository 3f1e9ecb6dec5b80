// The table-driven LR(1) parse driver: one pass over the module's tokens,
// running the rule actions on every reduction, with yacc-style error
// recovery. While it recovers, a look-ahead is tried on a copy of the stack
// before any reduction (so a default reduction cannot lead the parse into a
// state that takes none of the tokens still to come), and a line end or ';'
// that the innermost error state cannot take falls back to an outer one:
// an error inside brackets ends with its line, and the next line's errors
// are reported. The stacks belong to the parser object; nothing is
// allocated here.
#include "compiler/qparser.h"
#include "compiler/qparsetables.h"
#include "compiler/qsemantics.h"
#include "compiler/qtoken.h"

#include <cstdint>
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

// Whether the parse, from the states stack[0..base] with `extra` on top
// (none when -1), shifts or accepts the token after reductions alone: the
// reductions are tried on a small stack of their own, as LR look-ahead
// correction does, and no rule action runs. A trial that would need a
// deeper stack of its own than it has says yes and lets the parse find out.
bool tokenFits(const std::int16_t* stack, int base, int extra, int token)
{
    constexpr int room = 64;
    std::int16_t pushed[room];
    int depth = 0;
    if (extra >= 0)
        pushed[depth++] = static_cast<std::int16_t>(extra);
    const RuleShape* const rules = ruleShapes();
    // A reduction either pops below what it pushes or grows the stack of its
    // own, which the room bounds; the count only guards against a cycle.
    for (int steps = 0; steps < 100000; ++steps) {
        const int state = depth > 0 ? pushed[depth - 1] : stack[base];
        if (PlainTables::shifts(state) && PlainTables::shift(state, token) >= 0)
            return true;
        int d = defaultAction[state];
        if (d == -2) {
            d = lookUpException(exceptionIndex(), state, token);
            if (d < 0)
                return true;
        }
        if (d == 0)
            return false;
        const RuleShape& rule = rules[d];
        if (rule.length <= depth) {
            depth -= rule.length;
        } else {
            base -= rule.length - depth;
            depth = 0;
            if (base < 0)
                return false;
        }
        const int below = depth > 0 ? pushed[depth - 1] : stack[base];
        if (depth == room)
            return true;
        pushed[depth++] = static_cast<std::int16_t>(PlainTables::go(rule, below));
    }
    return true;
}

// A token that ends a statement: an error before it belongs to its
// statement alone.
bool endsStatement(int token) { return token == TOK_NEWLINE || token == ';'; }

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
    int errorTop = -1;  // where the last error token was pushed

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
                if (p.lookahead < 0)
                    p.lookahead = readToken(p);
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
                if (p.lookahead < 0)
                    p.lookahead = readToken(p);
                d = lookUpException(exceptions, state, p.lookahead);
                if (d < 0)
                    return 0;
            }
            if (d > 0 && p.recoveryLevel == 3) {
                // Nothing shifted since the error: reduce only towards a
                // state that takes the look-ahead.
                if (p.lookahead < 0)
                    p.lookahead = readToken(p);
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
                    continue;
                }
                top -= rule.length;
                qParseValue* rhs = &values[top + 1];
                copyParseValue(p.ruleValue, *rhs);
                state = Tables::go(rule, states[top]);
                if (rule.action)
                    runActionOfGroup(p, rule.action, d, rule.length, rhs);
                if (Tables::observed)
                    p.reductionObserver(p.observerContext, d);
                break;  // push
            }

            // Syntax error.
            if (p.recoveryLevel == 0)
                reportSyntaxError(p, p.lookahead);
            if (p.recoveryLevel < 3) {
                p.recoveryLevel = 3;
                // The error token carries no value of its own.
                p.ruleValue = qParseValue{};
                // Fall back to the nearest state that can shift the error
                // token (by the plain tables: where the error token leads
                // is then reduced like any state).
                for (; top >= 0; --top) {
                    const int s = states[top];
                    if (!PlainTables::shifts(s))
                        continue;
                    const int target = PlainTables::shift(s, errorToken);
                    if (target >= 0) {
                        state = target;
                        break;
                    }
                }
                if (top < 0)
                    return 1;
                errorTop = top + 1;
                break;  // push the error state
            }
            // Nothing shifted since the last error.
            if (p.lookahead == 0)
                return 1;
            if (endsStatement(p.lookahead)) {
                // The statement ends here, inside brackets the error left
                // open: go on from an outer state that takes the error token
                // and then the line end, below the one that took the last
                // error. None: the line end is dropped like any token.
                int below = (top < errorTop ? top : errorTop) - 2;
                int target = -1;
                for (; below >= 0; --below) {
                    const int s = states[below];
                    if (!PlainTables::shifts(s))
                        continue;
                    target = PlainTables::shift(s, errorToken);
                    if (target >= 0 && tokenFits(states, below, target, p.lookahead))
                        break;
                    target = -1;
                }
                if (target >= 0) {
                    top = below;
                    state = target;
                    p.ruleValue = qParseValue{};
                    errorTop = top + 1;
                    break;  // push the error state
                }
            }
            p.lookahead = -1;
        }
    }
}

}  // namespace

int parseProgram(qParser& p)
{
    return p.reductionObserver ? parseWith<PlainTables>(p) : parseWith<FoldedTables>(p);
}
