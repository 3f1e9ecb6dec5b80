// The folded parse tables against the plain ones. The driver's quick path
// passes through the states that only reduce a chain rule without action;
// a reduction observer makes it run on the plain tables, which visit every
// state. Both must compile every module alike: the same messages at the
// same lines, the same executable module byte for byte, the same result of
// every pass, for generated programs and for the same programs broken by
// stray, dropped and doubled tokens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile_test_util.h"
#include "compiler_test_util.h"
#include "program_generator.h"
#include "compiler/qparsetables.h"

namespace {

void seeNothing(void*, int) {}

// One compilation on the folded or on the plain tables.
std::string compiledWith(const std::string& text, bool plain, bool subModule)
{
    return compiledModuleText(text, subModule, [plain](qParser& parser) {
        if (plain)
            parser.reductionObserver = &seeNothing;
    });
}

// Every parse result of one pass over the text, on either tables, with the
// stack left behind (the observer sees each reduction; the quick path none).
struct PassResults {
    std::vector<int> results;
    std::vector<std::string> messages;
};

PassResults passesWith(const std::string& text, bool plain)
{
    ParserHarness h(text);
    if (plain)
        h.parser.reductionObserver = &seeNothing;
    PassResults r;
    for (int pass = 0; pass < 3; ++pass)
        r.results.push_back(h.parse());
    r.messages = h.messages();
    return r;
}


}  // namespace

TEST(FoldedTables, ChainStatesAreFoldedAtAll)
{
    // The folding must have something to do, or the comparison below
    // compares a path with itself.
    EXPECT_GT(parserTables::foldedStateCount, 50);
    EXPECT_GT(parserTables::foldedRuleCount, 50);
}

TEST(FoldedTables, RulesSkippedAsWithoutActionHaveNone)
{
    // The driver runs no action for a rule that no case label names, and
    // the folded tables never reduce the chain rules among them: running
    // such a rule's action must change nothing, as for every rule without
    // one (its switch's default notes it), and leave the value of its
    // first symbol (or, for an empty rule, the value as it was).
    ParserHarness h("x = 1\n");
    ASSERT_EQ(h.parse(), 0);
    std::vector<int> skipped;
    for (int rule = 1; rule < parserTables::ruleCount; ++rule)
        if (!parserTables::ruleHasAction[rule])
            skipped.push_back(rule);
    for (int k = 0; k < parserTables::foldedRuleCount; ++k) {
        const int rule = parserTables::foldedRules[k];
        ASSERT_GT(rule, 0);
        EXPECT_FALSE(parserTables::ruleHasAction[rule]) << "rule " << rule;
        EXPECT_EQ(parserTables::ruleLength[rule], 1) << "rule " << rule;
    }
    EXPECT_GT(skipped.size(), 150u);
    for (int rule : skipped) {
        ASSERT_LT(rule, ruleActionTableSize);
        qParseValue rhs[12];
        for (int k = 0; k < 12; ++k) {
            rhs[k].value = 4000 + k;
            rhs[k].id = static_cast<std::int16_t>(k);
        }
        qParseValue before;
        before.value = 99;
        h.parser.ruleValue = before;
        h.parser.valueSet = 0;
        const int code = h.parser.currentFunction->code.count;
        ruleWithoutAction[rule].store(0);
        runRuleAction(h.parser, rule, &rhs[2]);
        EXPECT_EQ(ruleWithoutAction[rule].load(), 1) << "rule " << rule << " has an action";
        const qParseValue want = parserTables::ruleLength[rule] > 0 ? rhs[2] : before;
        EXPECT_EQ(h.parser.ruleValue.value, want.value) << "rule " << rule;
        EXPECT_EQ(h.parser.ruleValue.id, want.id) << "rule " << rule;
        EXPECT_EQ(h.parser.currentFunction->code.count, code) << "rule " << rule;
    }
    EXPECT_TRUE(h.messages().empty());
}

TEST(FoldedTables, GeneratedProgramsCompileAlikeOnBothTables)
{
    int clean = 0, broken = 0;
    for (unsigned seed = 1; seed <= 150; ++seed) {
        Generator g(seed);
        const std::string text = g.program();
        const std::string plain = compiledWith(text, true, false);
        EXPECT_EQ(compiledWith(text, false, false), plain) << "seed " << seed << "\n" << text;
        if (plain.find("no code") == std::string::npos)
            ++clean;
        for (int k = 0; k < 4; ++k) {
            const std::string bad = g.broken(text);
            const bool sub = k == 3;
            const std::string want = compiledWith(bad, true, sub);
            EXPECT_EQ(compiledWith(bad, false, sub), want) << "seed " << seed << " variant " << k << "\n" << bad;
            if (want.find("- Error") != std::string::npos)
                ++broken;
        }
    }
    // Both kinds are there in numbers: programs that compile and programs
    // with syntax errors.
    EXPECT_GT(clean, 50);
    EXPECT_GT(broken, 200);
}

TEST(FoldedTables, EveryPassEndsAlikeOnBothTables)
{
    // The pass results (accepted, or abandoned in recovery or on overflow)
    // and the messages of three passes over broken and deep programs.
    std::vector<std::string> texts = {"x = (\n", "x = 1 +", ")\nx = 1\n", "x = " + std::string(1021, '-') + "1\n",
                                      "x = " + std::string(1022, '-') + "1\n", "x = " + std::string(300, '(') + "1\n"};
    for (unsigned seed = 500; seed < 600; ++seed) {
        Generator g(seed);
        texts.push_back(g.broken(g.program()));
    }
    for (const std::string& text : texts) {
        const PassResults plain = passesWith(text, true);
        const PassResults folded = passesWith(text, false);
        EXPECT_EQ(folded.results, plain.results) << text;
        EXPECT_EQ(folded.messages, plain.messages) << text;
    }
}
