// The window reads its Input text through the program editor's lines, tavrun
// through a plain text. Random sequences of the input statements over random
// texts, run through each, must print the same, end with the same error at
// the same line and report the same end of text.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "editors/qprogtextinput.h"
#include "interp/qinputcursor.h"
#include "tests/common/inputtext.h"
#include "tests/common/programrun_check.h"

namespace {

// Draws one to five input lines and eight statements a round from a fixed seed, compiles the
// program once and runs it twice, with the editor's cursor and then with the plain one. Both
// cursors are built anew over the same lines, so neither run inherits a position from the other.
// The first round that differs ends the test with its text and program in the message.
struct Rng {
    uint32_t state;
    uint32_t operator()(uint32_t n) {
        // Unsigned overflow wraps here, which serves as the modulus. The lowest bits of such a
        // sequence repeat quickly, so eight are shifted out before the remainder; n must not be 0.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    }
};

tavRunEnd runOver(tavCompiledProgram& program, qInputCursor& cursor) {
    // The executor gets the address of this pointer, so it must live until the run returns.
    qInputCursor* ref = &cursor;
    tavRunOptions options;
    options.prepare = [&](qExecutor& ex) { ex.inputEditorRef = &ref; };
    return tavRunToEnd(program, options);
}

TEST(InputCursors, TheWindowsAndTavrunsInputTextReadAlike) {
    // Pieces join without separators: "-2.5" then "e3" reads as one number, and "7e" may leave an
    // exponent unfinished.
    const char* const pieces[] = {"1", "-2.5", " ", "\t", "ab", "e3", "+", ".", "x", "7e", ",", "9 8"};
    const char* const statements[] = {
        "READ INPUT a\nPRINTLN a",
        "READ INPUT s\nPRINTLN \"[\", s, \"]\"",
        "READ INPUT v\nPRINTLN v",
        "READLN INPUT l\nPRINTLN \"[\", l, \"]\"",
        "READLN INPUT",
        "READTAB INPUT c1, c2\nPRINTLN c1, \" | \", c2",
        "PRINTLN EOF(INPUT)",
    };
    Rng rng{20261218};
    int compared = 0;
    for (int round = 0; round < 5000; ++round) {
        std::vector<std::string> lines(1 + rng(5));
        for (std::string& l : lines)
            for (uint32_t k = rng(5); k > 0; --k) l += pieces[rng(std::size(pieces))];
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        std::string source = "a = 0\ns = \"\"\nl = \"\"\nARRAY v = 0, 0, 0\nARRAY c1 = 0, 0\nARRAY c2 = 0, 0\n";
        for (int k = 0; k < 8; ++k) {
            if (rng(6) == 0)
                source += "POS INPUT " + std::to_string(rng(lines.size() + 2)) + ", " + std::to_string(rng(6)) + "\n";
            else
                source += std::string(statements[rng(std::size(statements))]) + "\n";
        }
        tavCompiledProgram program(source);
        ASSERT_TRUE(program.ok()) << program.messages() << source;
        qProgText editorText(0, true);
        tavFillInputText(editorText, lines);
        qProgTextInput editorCursor(editorText);
        qLineInputCursor plainCursor(text);
        const tavRunEnd window = runOver(program, editorCursor);
        const tavRunEnd tavrun = runOver(program, plainCursor);
        const std::string where = "text [" + text + "] program [" + source + "]";
        EXPECT_EQ(window.draft, tavrun.draft) << where;
        EXPECT_EQ(window.error, tavrun.error) << where;
        EXPECT_EQ(window.line, tavrun.line) << where;
        if (::testing::Test::HasFailure()) return;
        ++compared;
    }
    EXPECT_EQ(compared, 5000);
}

}  // namespace
