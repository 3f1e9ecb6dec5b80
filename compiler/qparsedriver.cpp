// The table-driven LALR(1) parse driver: one pass over the module's tokens,
// running the rule actions on every reduction, with yacc-style error
// recovery. The stacks belong to the parser object; nothing is allocated
// here.
#include "compiler/qparser.h"
#include "compiler/qparsetables.h"
#include "compiler/qtoken.h"

namespace {

using namespace parserTables;

// The exception table as a hash of (state, token) with each exception
// state's default action beside it, built once: the table lists the
// tokens of a state one after the other, and the states that consult it
// are among those reduced most often.
struct ExceptionIndex {
    static constexpr int maxStates = 4096;
    static constexpr unsigned slots = 4096;  // a power of two, over twice the pairs
    struct Slot {
        int key = -1;  // state * 1024 + token
        short action = 0;
    };
    short fallback[maxStates];
    bool listed[maxStates] = {};
    Slot slot[slots];
    bool complete = true;  // false: a pair did not fit, search the table instead
    int offset[maxStates];

    static unsigned hash(int key) { return (static_cast<unsigned>(key) * 2654435761u) >> 20; }

    ExceptionIndex()
    {
        for (int& o : offset)
            o = -1;
        for (short& f : fallback)
            f = 0;
        int pairs = 0;
        for (int i = 0; i + 1 < exceptionTableSize; i += 2)
            if (exceptionTable[i] == -1 && exceptionTable[i + 1] >= 0 && exceptionTable[i + 1] < maxStates) {
                const int state = exceptionTable[i + 1];
                if (listed[state])
                    complete = false;  // a state listed twice: its last list counts, searched
                offset[state] = i + 2;
                listed[state] = true;
                int k = i + 2;
                for (; k + 1 < exceptionTableSize && exceptionTable[k] != -2; k += 2) {
                    const int token = exceptionTable[k];
                    if (token < 0 || token >= 1024 || ++pairs * 2 > static_cast<int>(slots)) {
                        complete = false;
                        continue;
                    }
                    const int key = state * 1024 + token;
                    for (unsigned h = hash(key) & (slots - 1);; h = (h + 1) & (slots - 1)) {
                        if (slot[h].key == key)
                            break;  // the first pair of a token wins, as in the table
                        if (slot[h].key < 0) {
                            slot[h].key = key;
                            slot[h].action = exceptionTable[k + 1];
                            break;
                        }
                    }
                }
                if (k + 1 < exceptionTableSize)
                    fallback[state] = exceptionTable[k + 1];
            }
    }
};

}  // namespace

int exceptionAction(int state, int token)
{
    static const ExceptionIndex index;
    if (state < 0 || state >= ExceptionIndex::maxStates || !index.listed[state])
        return 0;
    if (index.complete && token >= 0 && token < 1024) {
        const int key = state * 1024 + token;
        for (unsigned h = ExceptionIndex::hash(key) & (ExceptionIndex::slots - 1);;
             h = (h + 1) & (ExceptionIndex::slots - 1)) {
            if (index.slot[h].key == key)
                return index.slot[h].action;
            if (index.slot[h].key < 0)
                return index.fallback[state];
        }
    }
    int i = index.offset[state];
    for (; exceptionTable[i] != -2; i += 2)
        if (exceptionTable[i] == token)
            return exceptionTable[i + 1];
    return exceptionTable[i + 1];
}

namespace {

int readToken(qParser& p)
{
    int t = nextToken(p);
    return t < 0 ? 0 : t;
}

}  // namespace

int parseProgram(qParser& p)
{
    std::int16_t* const states = p.stateStack;
    qParseValue* const values = p.valueStack;
    int top = -1;
    int state = 0;
    p.lookahead = -1;
    p.recoveryLevel = 0;

    for (;;) {
        // Push the state and the value built for it.
        if (++top >= parseStackLimit) {
            reportInternalError(p);
            return 1;
        }
        states[top] = static_cast<std::int16_t>(state);
        copyParseValue(values[top], p.ruleValue);

        for (;;) {
            // Shift?
            int n = shiftBase[state];
            if (n > noShifts) {
                if (p.lookahead < 0)
                    p.lookahead = readToken(p);
                n += p.lookahead;
                if (n >= 0 && n < actionTableSize && stateSymbol[actionTable[n]] == p.lookahead) {
                    p.lookahead = -1;
                    copyParseValue(p.ruleValue, p.tokenValue);
                    state = actionTable[n];
                    if (p.recoveryLevel > 0)
                        --p.recoveryLevel;
                    break;  // push
                }
            }

            // Reduce, accept or fail.
            int d = defaultAction[state];
            if (d == -2) {
                if (p.lookahead < 0)
                    p.lookahead = readToken(p);
                d = exceptionAction(state, p.lookahead);
                if (d < 0)
                    return 0;
            }

            if (d > 0) {
                top -= ruleLength[d];
                qParseValue* rhs = &values[top + 1];
                copyParseValue(p.ruleValue, *rhs);
                int lhs = ruleLhs[d];
                int j = gotoBase[lhs] + states[top] + 1;
                if (j < actionTableSize && stateSymbol[actionTable[j]] == -lhs)
                    state = actionTable[j];
                else
                    state = actionTable[gotoBase[lhs]];
                runRuleAction(p, d, rhs);
                if (p.reductionObserver)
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
                // Fall back to the nearest state that can shift the error token.
                for (; top >= 0; --top) {
                    int s = states[top];
                    if (shiftBase[s] <= noShifts)
                        continue;
                    int m = shiftBase[s] + errorToken;
                    if (m >= 0 && m < actionTableSize && stateSymbol[actionTable[m]] == errorToken) {
                        state = actionTable[m];
                        break;
                    }
                }
                if (top < 0)
                    return 1;
                break;  // push the error state
            }
            // Nothing shifted since the last error: drop the look-ahead.
            if (p.lookahead == 0)
                return 1;
            p.lookahead = -1;
        }
    }
}
