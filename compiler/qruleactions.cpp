// The actions of the grammar's rules, keyed by rule number and grouped by
// the part of the language they belong to. A rule whose action gives it no
// value of its own takes the value of its first right-hand symbol, read
// after the action ran (the action may have bound that symbol's name).
#include "compiler/qparsetables.h"
#include "compiler/qsemantics.h"

std::atomic<std::uint8_t> ruleWithoutAction[ruleActionTableSize];

void noteRuleWithoutAction(int rule)
{
    if (rule > 0 && rule < ruleActionTableSize)
        ruleWithoutAction[rule].store(1, std::memory_order_relaxed);
}

void runRuleAction(qParser& p, int rule, qParseValue* rhs) { dispatchRuleAction(p, rule, rhs); }
