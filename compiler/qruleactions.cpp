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

void runRuleAction(qParser& p, int rule, qParseValue* rhs)
{
    p.valueSet = 0;
    if (rule <= 188)
        runDeclarationAndControlAction(p, rule, rhs);
    else if (rule <= 381)
        runSimpleStatementAction(p, rule, rhs);
    else if (rule <= 430 || (rule >= 605 && rule <= 680))
        runExpressionAction(p, rule, rhs);
    else if (rule <= 604)
        runBuiltinAction(p, rule, rhs);
    else
        runFunctionAction(p, rule, rhs);
    if (!p.valueSet && rule > 0 && rule < parserTables::ruleCount && parserTables::ruleLength[rule] > 0)
        copyParseValue(p.ruleValue, rhs[0]);
}
