// The program editor's text read as the Input text of a run.
#include "loop_helpers.h"

#include "editors/qprogtextinput.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs a small program whose numeric, string and end-of-file reads all draw on one two-line editor
// text, then checks the variables they filled.
TEST(ProgTextInput, ReadStatementsReadTheEditorsText) {
    qProgText text(0, true);
    const std::string l0 = "a = 1.5, b = 2";
    const std::string l1 = "name line";
    text.insertLine(0, l0.data(), static_cast<int>(l0.size()));
    text.insertLine(1, l1.data(), static_cast<int>(l1.size()));
    text.deleteLine(2);
    text.rewindRead();
    // READLNIN without a variable ends the first line after 1.5 and 2 are read, so s gets "name
    // line" whole.
    TestRun t(R"(
function MAIN -1 a b s:string e
  LINE 1
  LOCAL a
  LOCAL b
  COUNT 2
  READIN
  NULL
  READLNIN
  LOCAL s
  READLNIN
  EOF -1
  ASSIGN e
  LINE 2
  END
)");
    qProgTextInput cursor(text);
    t.input = &cursor;
    EXPECT_EQ(t.run(), 0);
    // The cursor is declared after t and destroyed before it, so t must not keep its address.
    t.input = nullptr;
    EXPECT_EQ(t.real("a"), 1.5);
    EXPECT_EQ(t.real("b"), 2.0);
    EXPECT_EQ(t.var("s")->data->stringValue(), "name line");
    EXPECT_EQ(t.var("e")->data->boolValue(), 1);
}

}  // namespace
