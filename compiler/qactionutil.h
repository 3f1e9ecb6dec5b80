// Shorthands of the rule actions: the right-hand values of a rule ($k is
// S(k), counted from 1; a mark's $0, $-1 ... are S(0), S(-1) ...) and the
// setters of the rule's own value.
#pragma once

#include "compiler/qsemantics.h"

#define S(k) (rhs[(k) - 1])
#define V(k) (rhs[(k) - 1].value)
#define I(k) (rhs[(k) - 1].info())
#define SYM(k) (rhs[(k) - 1].symbol)
#define FIRST if (p.firstPass)
// A check of the last pass: the guard marks its messages as the checks'
// (qParser::inLastPassCheck) for as long as the statement runs.
#define LAST if (qLastPassCheck lastPassCheck_{p}; p.lastPass)

// value = a whole slot (with its symbol).
inline void setValue(qParser& p, const qParseValue& v)
{
    p.ruleValue = v;
    p.valueSet = 1;
}
// value = a number (counts, labels, tokens, type codes).
inline void setValueInt(qParser& p, int n)
{
    p.ruleValue.value = n;
    p.valueSet = 1;
}
// value = a descriptor; the id is kept unless one is given.
inline void setValueDescriptor(qParser& p, const qExprInfo& i)
{
    p.ruleValue.setInfo(i);
    p.valueSet = 1;
}
inline void setValueDescriptor(qParser& p, const qExprInfo& i, int id)
{
    p.ruleValue.setInfo(i);
    p.ruleValue.id = static_cast<std::int16_t>(id);
    p.valueSet = 1;
}
// value = a reference to a symbol (null for none).
inline void setValueSymbol(qParser& p, qSymbol* s)
{
    p.ruleValue = qParseValue{};
    p.ruleValue.symbol = s;
    p.valueSet = 1;
}
// value = $k with one descriptor byte changed.
inline qExprInfo withRank(qExprInfo i, int r)
{
    i.rank = static_cast<std::int8_t>(r);
    return i;
}
inline qExprInfo withType(qExprInfo i, int t)
{
    i.type = static_cast<std::int8_t>(t);
    return i;
}
inline qExprInfo withFlag(qExprInfo i, int f)
{
    i.flag = static_cast<std::uint8_t>(f);
    return i;
}
