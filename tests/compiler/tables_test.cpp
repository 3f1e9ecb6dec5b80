// The generated automaton: its size, its conflicts, its default reductions
// and the packing of shifts and gotos.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "compiler/qparser.h"
#include "compiler/qparsetables.h"

using namespace parserTables;

namespace {

struct Block {
    int state;
    std::vector<std::pair<int, int>> pairs;  // (token, action)
    int closing;
};

std::vector<Block> exceptionBlocks()
{
    std::vector<Block> blocks;
    int i = 0;
    while (i + 1 < exceptionTableSize && exceptionTable[i] == -1) {
        Block b{exceptionTable[i + 1], {}, 0};
        i += 2;
        while (exceptionTable[i] != -2) {
            b.pairs.emplace_back(exceptionTable[i], exceptionTable[i + 1]);
            i += 2;
        }
        b.closing = exceptionTable[i + 1];
        i += 2;
        blocks.push_back(b);
    }
    EXPECT_EQ(i, exceptionTableSize - 1) << "table must end with one 0 after the last block";
    EXPECT_EQ(exceptionTable[exceptionTableSize - 1], 0);
    return blocks;
}

}  // namespace

TEST(ParseTables, AutomatonHasTheGrammarsShape)
{
    // Rules 0 to 805, and 806 to 822 (three nonterminals of their own) that
    // read operands in further parentheses; without those the automaton has
    // 1738 states, 835 of them without a default reduction, 68 with an
    // exception block (615 pairs) and 679 without shifts.
    EXPECT_EQ(stateCount, 1791);
    EXPECT_EQ(ruleCount, 823);
    EXPECT_EQ(nonterminalCount, 269);
    EXPECT_EQ(shiftReduceConflicts, 10);
    EXPECT_EQ(reduceReduceConflicts, 0);

    int errorDefaults = 0, exceptionDefaults = 0, withoutShifts = 0;
    for (int s = 0; s < stateCount; ++s) {
        errorDefaults += defaultAction[s] == 0;
        exceptionDefaults += defaultAction[s] == -2;
        withoutShifts += shiftBase[s] <= noShifts;
    }
    EXPECT_EQ(errorDefaults, 850);
    EXPECT_EQ(exceptionDefaults, 88);
    EXPECT_EQ(withoutShifts, 706);

    auto blocks = exceptionBlocks();
    EXPECT_EQ(blocks.size(), 88u);
    int pairs = 0;
    for (const Block& b : blocks) {
        pairs += 2 + static_cast<int>(b.pairs.size());
        EXPECT_EQ(defaultAction[b.state], -2) << "state " << b.state;
    }
    EXPECT_EQ(pairs, 801);
    EXPECT_EQ(exceptionTableSize, 1603);
}

TEST(ParseTables, TheTenConflictsShiftAsIntended)
{
    // After a CASE test or ELSE mark a line end opens the block body (4); the
    // dangling ELSE of IF and WHERE (2); the error token after ',' in an
    // argument list (1); the ';' after a DLL alias (3).
    std::multiset<std::pair<int, int>> got;
    for (int i = 0; i < shiftReduceConflicts; ++i) {
        int s = conflictState[i], t = conflictToken[i];
        got.insert({t, conflictRule[i]});
        // The state shifts the token: the shift won.
        int n = shiftBase[s] + t;
        ASSERT_TRUE(shiftBase[s] > noShifts && n >= 0 && n < actionTableSize) << s;
        EXPECT_EQ(stateSymbol[actionTable[n]], t) << s;
    }
    std::multiset<std::pair<int, int>> want = {
        {10, 68}, {10, 68}, {10, 68}, {10, 68}, {271, 88}, {271, 98}, {256, 424}, {';', 701}, {';', 701}, {';', 701}};
    EXPECT_EQ(got, want);
}

TEST(ParseTables, TiesGoToRule395AndRule726)
{
    int plainTargetTies = 0, returnTypeTies = 0;
    for (const Block& b : exceptionBlocks()) {
        std::set<int> rules;
        for (auto [token, action] : b.pairs)
            rules.insert(action);
        if (rules.count(273)) {
            EXPECT_EQ(b.closing, 395) << "state " << b.state;
            ++plainTargetTies;
        }
        if (rules.count(729)) {
            EXPECT_EQ(b.closing, 726) << "state " << b.state;
            ++returnTypeTies;
        }
        // A default never reappears among the explicit pairs.
        EXPECT_EQ(rules.count(b.closing), 0u);
    }
    EXPECT_GT(plainTargetTies, 0);
    EXPECT_GT(returnTypeTies, 0);
}

TEST(ParseTables, ExactlyOneStateAcceptsOnTheEndOfTheModule)
{
    int accepting = 0;
    for (const Block& b : exceptionBlocks())
        for (auto [token, action] : b.pairs)
            if (action == -1) {
                EXPECT_EQ(token, 0);
                ++accepting;
            }
    EXPECT_EQ(accepting, 1);
}

TEST(ParseTables, RulesMatchTheGrammar)
{
    // Spot checks of the numbering: rule lengths and shared left sides.
    EXPECT_EQ(ruleLength[1], 1);    // program : programItem
    EXPECT_EQ(ruleLength[2], 3);    // program : program newline programItem
    EXPECT_EQ(ruleLhs[1], ruleLhs[2]);
    EXPECT_EQ(ruleLength[68], 0);   // optStatement : (empty)
    EXPECT_EQ(ruleLength[170], 12); // forToStatement
    EXPECT_EQ(ruleLength[554], 16); // __HFDI with seven arguments
    EXPECT_EQ(ruleLength[805], 1);  // newline : '\n'
    EXPECT_NE(ruleLhs[273], ruleLhs[395]);
    // The rules of further parentheses come after, on the left sides they
    // extend: varName, compareName, indexedVariable, callOrBuiltin.
    EXPECT_EQ(ruleLhs[808], ruleLhs[394]);
    EXPECT_EQ(ruleLhs[809], ruleLhs[668]);
    EXPECT_EQ(ruleLhs[814], ruleLhs[398]);
    EXPECT_EQ(ruleLhs[822], ruleLhs[411]);
    EXPECT_EQ(ruleLength[822], 3);
    for (int r = 1; r < ruleCount; ++r) {
        EXPECT_GE(ruleLhs[r], 1);
        EXPECT_LT(ruleLhs[r], nonterminalCount);
    }
}

TEST(ParseTables, PackedEntriesAreUnambiguous)
{
    // Every state other than the start is entered by one symbol, and every
    // in-range shift slot names a state entered by that slot's token only for
    // the state whose base it belongs to.
    EXPECT_EQ(stateSymbol[0], -1000);
    std::map<int, std::vector<int>> statesByBase;
    for (int s = 0; s < stateCount; ++s) {
        if (s > 0) {
            EXPECT_TRUE((stateSymbol[s] >= 0 && stateSymbol[s] <= 491) ||
                        (stateSymbol[s] < 0 && -stateSymbol[s] < nonterminalCount))
                << s;
        }
        if (shiftBase[s] > noShifts)
            statesByBase[shiftBase[s]].push_back(s);
    }
    // States that share a base must shift exactly the same tokens to the
    // same targets.
    for (const auto& [base, states] : statesByBase) {
        for (std::size_t k = 1; k < states.size(); ++k)
            for (int t = 0; t <= 491; ++t) {
                auto target = [&](int s) {
                    int n = shiftBase[s] + t;
                    return n >= 0 && n < actionTableSize && stateSymbol[actionTable[n]] == t ? actionTable[n] : -1;
                };
                EXPECT_EQ(target(states[0]), target(states[k]));
            }
    }
    for (int a = 1; a < nonterminalCount; ++a) {
        ASSERT_GE(gotoBase[a], 0);
        ASSERT_LT(gotoBase[a], actionTableSize);
        EXPECT_EQ(stateSymbol[actionTable[gotoBase[a]]], -a) << "default goto of " << a;
    }
}

TEST(ParseTables, ExceptionLookupAgreesWithTheTableForEveryStateAndToken)
{
    // The driver looks exception states up through a hash; the table read
    // in order is the reference, for every token of every state, listed or
    // not (an unlisted state is a syntax error).
    std::map<int, const Block*> byState;
    const std::vector<Block> blocks = exceptionBlocks();
    for (const Block& b : blocks)
        byState[b.state] = &b;
    for (int state = 0; state < stateCount; ++state) {
        for (int token = 0; token < 600; ++token) {
            int want = 0;
            if (auto it = byState.find(state); it != byState.end()) {
                want = it->second->closing;
                for (const auto& [t, action] : it->second->pairs)
                    if (t == token) {
                        want = action;
                        break;
                    }
            }
            ASSERT_EQ(exceptionAction(state, token), want) << "state " << state << ", token " << token;
        }
    }
}
