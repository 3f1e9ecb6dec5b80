// The parse tables, written at build time from the grammar
// (compiler/grammar/tavoret.y) by compiler/grammar/make_tables.py.
#pragma once

namespace parserTables {

// Blocks (-1, state) (token, action)... (-2, default action) and a trailing
// 0. Action > 0 reduces by that rule, 0 is a syntax error, -1 accepts.
extern const short exceptionTable[];
// Targets of shifts (shiftBase[state] + token) and gotos
// (gotoBase[A] + state + 1, default at gotoBase[A]).
extern const short actionTable[];
// Per state; -1000 or less: the state shifts nothing.
extern const short shiftBase[];
// Per nonterminal 1..; entry 0 (the accept symbol) is never consulted.
extern const short gotoBase[];
extern const short ruleLhs[];
extern const short ruleLength[];
// Symbol a state is entered by: a token, or minus a nonterminal; -1000 for 0.
extern const short stateSymbol[];
// Rule to reduce by for every token that does not shift; 0 syntax error;
// -2 consult exceptionTable.
extern const short defaultAction[];

// The driver's quick path: shifts (foldedShiftBase[state] + token) and
// gotos (foldedGotoBase[A] + state, else foldedGotoDefault[A]) whose
// targets pass through the states that only reduce a chain rule without
// action. An entry counts when foldedCheck holds the symbol looked up (the
// token, or minus the nonterminal). foldedRules lists the rules so skipped.
extern const short foldedTable[];
extern const short foldedCheck[];
extern const short foldedShiftBase[];
extern const short foldedGotoBase[];
extern const short foldedGotoDefault[];
extern const short foldedRules[];
// Per rule: 1 when it has an action, 0 when it only passes on the value of
// its first right-hand symbol.
extern const short ruleHasAction[];

extern const int exceptionTableSize;
extern const int actionTableSize;
extern const int stateCount;
extern const int ruleCount;
extern const int nonterminalCount;
extern const int foldedTableSize;
extern const int foldedRuleCount;
extern const int foldedStateCount;
// Conflicts of the grammar as the generator left them (shift/reduce
// conflicts are settled in favour of the shift).
extern const int shiftReduceConflicts;
extern const int reduceReduceConflicts;
// One entry per shift/reduce conflict: the state, the token it shifts and
// the rule it would otherwise have reduced.
extern const short conflictState[];
extern const short conflictToken[];
extern const short conflictRule[];

constexpr int noShifts = -1000;
constexpr int errorToken = 256;

}  // namespace parserTables
