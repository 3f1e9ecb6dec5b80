// Statements of the loop: program output into the Draft with its formats,
// WAIT, MENU, the dialogs, the Input text, and nested runs.
#include "loop_helpers.h"

#include "interp/qexstack.h"
#include "values/numlib/qcalculus.h"
#include "values/qruntimeerror.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string printProgram(const std::string& consts, const std::string& body) {
    return consts + "\nfunction MAIN -1 x y\n  LINE 1\n" + body + "\n  LINE 2\n  END\n";
}

// ------------------------------------------------------------ PRINT

TEST(Print, ExactFormatsOfWidthPrecisionFormatAndZeroThreshold) {
    // The settings run just before the value is printed. In free format the precision counts
    // significant digits, in fixed format decimals: 2.5 at precision 3 becomes 2.500. Without a
    // width a blank follows the item; with width 8 the item is padded to exactly 8 characters and
    // no blank is added. OUTZERO n sets the threshold to ten to the power -n, so 0.0001 prints as
    // 0 at n = 3 but in full at n = 5.
    struct Case {
        const char* settings;
        const char* value;
        const char* expected;
    } cases[] = {
        {"", "3.14159265", "3.142 "},                           // precision 4, free format
        {"OUTPREC 2", "3.14159265", "3.1 "},
        {"OUTWIDTH 8", "3.14159265", "   3.142"},
        {"OUTWIDTH 8\n  OUTFORMAT 2", "2.5", "2.5     "},      // left
        {"OUTFORMAT 4096\n  OUTPREC 3", "2.5", "2.500 "},       // fixed
        {"OUTFORMAT 2048\n  OUTPREC 2", "1234.5", "1.23e+03 "}, // scientific
        {"OUTFORMAT 4096\n  OUTFORMAT 2048\n  OUTPREC 1", "1234.5", "1.2e+03 "},  // only one of the two
        {"", "1e-16", "0 "},                                    // inside the default threshold
        {"OUTZERO 3", "0.0001", "0 "},
        {"OUTZERO 5", "0.0001", "0.0001 "},
        {"OUTFORMAT 256\n  OUTFORMAT -256", "2", "2 "},         // showpoint set and cleared
        {"OUTFORMAT 256", "2", "2.000 "},
    };
    for (const Case& c : cases) {
        // Every case gets its own executor, since output settings last until they are reset and
        // would carry over into the next case.
        TestRun t(printProgram(std::string("const v real ") + c.value,
                               std::string("  ") + c.settings + "\n  CONST v\n  PRINT 1"));
        EXPECT_EQ(t.run(), 0) << c.settings;
        EXPECT_EQ(t.out(), c.expected) << c.settings << " / " << c.value;
        EXPECT_EQ(t.ex.outputWritten, 1);
        EXPECT_EQ(t.draft.programOutput, 1);
    }
}

TEST(Print, ItemsGoDeepestFirstAndTheLineEndModes) {
    TestRun t(printProgram("const a real 1\nconst b string two\nconst c bool 1\nconst v reals 1 2 3",
                           "  CONST a\n  CONST b\n  CONST c\n  PRINTLN 3\n  CONST v\n  PRINTPG 1\n  PRINTLN 0"));
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.out(), "1 two T \n1 2 3 \n\f\n");
    // Three line ends split the text into four paragraphs. The form feed stands alone in the
    // third, and the last one is empty.
    ASSERT_EQ(t.draft.paragraphs().size(), 4u);
    EXPECT_EQ(t.draft.paragraphs()[2], "\f");
}

TEST(Print, AnUndefinedItemIsReportedAndTheOthersArePrinted) {
    TestRun t(R"(
const a real 1
const b real 2
function MAIN -1 u
  LINE 1
  CONST a
  LOCAL u
  CONST b
  PRINT 3
  LINE 2
  END
)");
    // The undefined u lies between two good items. The error is latched with its name, 1 and 2 are
    // still written, and all three operands are popped. The run returns the error code negated.
    EXPECT_EQ(t.run(), -RTE_UNDEFINED_VARIABLE);
    EXPECT_STREQ(t.ex.latchedVarName, "u");
    EXPECT_EQ(t.out(), "1 2 ");
    EXPECT_EQ(t.ex.operandStack->top, -1);
}

TEST(Print, LongTextIsWrittenWhole) {
    // 8000 items of "1234 " (precision 4) make 40000 characters: nothing
    // is cut at 32000.
    std::string body;
    for (int i = 0; i < 8000; ++i) body += "  CONST v\n";
    body += "  PRINT 8000";
    TestRun t(printProgram("const v real 1234.5", body));
    // The 8000 operands are on the stack together before PRINT takes them, so the function's stack
    // is enlarged first. The executor then reloads its registers from the instance, to work with
    // the enlarged stack.
    t.module->functions[0]->operandStack->grow(8100);
    t.ex.loadRegisters();
    // The limit lies far above 40000 characters, so a short text could not be blamed on the Draft.
    qPlainDraft big(1000000);
    t.ex.outputDocument = &big;
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(big.text().size(), 40000u);
}

TEST(Print, ABusyDraftMakesOutputWaitAndTheDraftLimitIsItsOutputError) {
    TestRun t(printProgram("const a real 7", "  CONST a\n  PRINT 1"));
    // Two pieces of work are outstanding, so PRINT is held back twice. fetchNext stays 0, which
    // keeps PRINT as the current instruction to be dispatched again, not skipped. After the second
    // finishWork it runs and writes 7 a single time.
    t.draft.pendingWork = 2;
    EXPECT_EQ(t.step(), 1);
    EXPECT_EQ(t.ex.fetchNext, 0);
    EXPECT_EQ(t.out(), "");
    t.draft.finishWork();
    EXPECT_EQ(t.step(), 1);
    t.draft.finishWork();
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.out(), "7 ");

    TestRun full(printProgram("const a string abcdef", "  CONST a\n  PRINT 1"));
    qPlainDraft small(4);
    full.ex.outputDocument = &small;
    // The executor itself ends with 0 here. The overflow is recorded only in the Draft, and it is
    // the run step that turns it into an error of the run.
    EXPECT_EQ(full.run(), 0);
    EXPECT_EQ(small.outputError, 1);
}

TEST(Print, GraphAndTableBindVariablesAndClearEmptiesTheDraft) {
    TestRun t(R"(
const v reals 1 2 3
const a real 1
function MAIN -1 x y
  LINE 1
  CONST a
  PRINTLN 1
  CLEAROUT
  CONST v
  ASSIGN x
  CONST v
  ASSIGN y
  LOCAL x
  LOCAL y
  NULL
  NULL
  GRAPH 1
  LOCAL x
  NULL
  LOCAL y
  NULL
  TABLE 2
  LINE 2
  END
)");
    // GRAPH takes four operands for a curve and TABLE two for a column, with null shown as an
    // asterisk. The 1 printed at the start is gone because CLEAROUT ran before them.
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.draft.graphCount, 1);
    EXPECT_EQ(t.draft.tableCount, 1);
    EXPECT_EQ(t.out(), "[graph x,y,*,*]\n[table x,*; y,*]\n");
    EXPECT_EQ(t.ex.operandStack->top, -1);
}

TEST(Print, MoreThanSixteenCurvesShowTheFirstSixteen) {
    std::string body;
    // Eighteen curves of four operands are 72 values, so the stack is grown to 100 below before
    // they are pushed.
    for (int i = 0; i < 18 * 4; ++i) body += "  CONST v\n";
    body += "  GRAPH 18";
    TestRun t(printProgram("const v reals 1 2", body));
    t.module->functions[0]->operandStack->grow(100);
    t.ex.loadRegisters();
    EXPECT_EQ(t.run(), 0);
    std::string line = t.draft.paragraphs()[0];
    // Sixteen curves have 15 separators between them. The operands of the two curves left out must
    // be popped too, or the stack would not be back at -1.
    EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 15);
    EXPECT_EQ(t.ex.operandStack->top, -1);
}

// ------------------------------------------------------------ settings

TEST(Settings, OutputFormatBitsAndZeroThreshold) {
    TestRun t("function MAIN -1\n  OUTFORMAT 4096\n  OUTFORMAT 2048\n  OUTFORMAT 256\n  OUTFORMAT 4\n"
              "  OUTFORMAT -256\n  OUTZERO 10\n  FIRSTINDEX 0\n  END\n");
    t.run();
    // (checked before the end resets nothing: settings live until reset)
    EXPECT_EQ(t.ex.outFormat, 0x800 | 0x4);
    EXPECT_DOUBLE_EQ(t.ex.outZero, 1e-10);
    EXPECT_EQ(t.ex.firstIndex, 0);
}

// ------------------------------------------------------------ WAIT, BEEP

TEST(Wait, WaitsOnTheClockAndShortWaitsDoNot) {
    TestRun t("const s real 0.5\nfunction MAIN -1\n  LINE 1\n  CONST s\n  WAIT\n  BEEP\n  LINE 2\n  END\n");
    // The clock counts milliseconds: 0.5 s from 5000 gives a deadline of 5500. At 5499 the loop is
    // still waiting, and reaching 5500 exactly is enough to go on.
    t.clock.t = 5000;
    EXPECT_EQ(t.step(), 1);
    EXPECT_EQ(t.ex.waiting, 1);
    t.clock.t = 5499;
    EXPECT_EQ(t.step(), 1);
    t.clock.t = 5500;
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.state, 3);
    ASSERT_EQ(t.ui.requests().size(), 1u);
    EXPECT_EQ(t.ui.requests()[0].kind, qUIRequestKind::Beep);

    // Zero, half a millisecond and a negative time do not hold the program up, and the run goes
    // straight through to its end.
    for (const char* s : {"0", "0.0005", "-3"}) {
        TestRun z(std::string("const s real ") + s + "\nfunction MAIN -1\n  LINE 1\n  CONST s\n  WAIT\n  LINE 2\n  END\n");
        EXPECT_EQ(z.run(), 0) << s;
        EXPECT_EQ(z.state, 3) << s;
    }
    // A string is not a time: the operand is refused with a type error, not converted.
    TestRun bad("const s string x\nfunction MAIN -1\n  LINE 1\n  CONST s\n  WAIT\n  LINE 2\n  END\n");
    EXPECT_EQ(bad.run(), -RTE_TYPE);
}

// ------------------------------------------------------------ MENU

const char* kMenuProgram = R"(
const x real 10
const y real 20
const items strings alpha beta gamma
function MAIN -1 k
  LINE 1
  CONST x
  CONST y
  CONST items
  MENU
  ASSIGN k
  LINE 2
  END
)";

TEST(Menu, TheChosenEntryIsPushedOnTheNextDispatch) {
    // The menu answers with a position counted from 0 and the program receives it counted from 1,
    // so 1 becomes 2. The answer -1, nothing chosen, becomes 0.
    for (int choice : {1, -1}) {
        TestRun t(kMenuProgram);
        t.ui.answerMenu(choice);
        EXPECT_EQ(t.step(), 1);
        // The first dispatch only shows the menu and stores the choice. With fetchNext at 0 the
        // same instruction is dispatched again, and that second pass pushes the value for ASSIGN.
        EXPECT_EQ(t.ex.fetchNext, 0);
        EXPECT_EQ(t.run(), 0);
        EXPECT_EQ(t.real("k"), choice < 0 ? 0.0 : choice + 1.0);
        // The stored choice is cleared once it is used; a leftover would be taken for the answer
        // to the next MENU.
        EXPECT_EQ(t.ex.menuChoiceField(), 0);
        ASSERT_EQ(t.ui.requests().size(), 1u);
        EXPECT_EQ(t.ui.requests()[0].items, (std::vector<std::string>{"alpha", "beta", "gamma"}));
        EXPECT_EQ(t.ui.requests()[0].x, 10);
    }
}

TEST(Menu, BadItemsStillGiveTheExpressionItsValue) {
    std::string text = kMenuProgram;
    // The 24 characters replaced are the type word and the three entries, which turns the items
    // constant into a real that MENU cannot list.
    text.replace(text.find("strings alpha beta gamma"), 24, "real 3");
    TestRun t(text);
    // With stopOnError off, the run goes on past the failed MENU to ASSIGN. That instruction needs
    // an operand, so MENU has to push 0 even on error. The run still returns the type error.
    t.ex.stopOnError = 0;
    EXPECT_EQ(t.run(), -RTE_TYPE);
    EXPECT_EQ(t.real("k"), 0.0);
}

// ------------------------------------------------------------ dialogs

const char* kInputProgram = R"(
const p1 string First
const p2 string Second
const p3 string Third
function MAIN -1 a b:string c
  LINE 1
  CONST p1
  LOCAL a
  CONST p2
  LOCAL b
  CONST p3
  LOCAL c
  INPUT 3
  LINE 2
  END
)";

TEST(Dialogs, InputRunsModallyAndCancelIsAUserBreak) {
    // The three answers are queued in the order of the dialogs and all used within one step, which
    // returns 3 once the last dialog has closed. Each text is converted to the type of its
    // variable: a and c become numbers, b keeps its characters.
    TestRun t(kInputProgram);
    t.ui.answerInput("2.5");
    t.ui.answerInput("hello");
    t.ui.answerInput("7");
    EXPECT_EQ(t.step(), 3);
    EXPECT_EQ(t.real("a"), 2.5);
    EXPECT_EQ(t.var("b")->data->stringValue(), "hello");
    EXPECT_EQ(t.real("c"), 7.0);
    EXPECT_EQ(t.ui.requests()[0].caption, "First");
    EXPECT_EQ(t.run(), 0);

    // Without an answer the dialog is confirmed with what it proposed: the
    // value of the empty Real that the undefined variable received.
    TestRun d(kInputProgram);
    EXPECT_EQ(d.step(), 3);
    ASSERT_EQ(d.ui.requests().size(), 3u);
    EXPECT_EQ(d.ui.requests()[0].answerText, "0");
    EXPECT_EQ(d.real("a"), 0.0);

    TestRun c(kInputProgram);
    c.ui.answerInput("4");
    c.ui.cancelInput();
    // The cancelled step still returns 3, since a dialog was shown and closed; the user break
    // comes with the next step. The value confirmed before the cancel stays in a.
    EXPECT_EQ(c.step(), 3);
    EXPECT_EQ(c.step(), -RTE_USER_BREAK);
    EXPECT_EQ(c.real("a"), 4.0);
    EXPECT_EQ(c.ui.requests().size(), 2u);  // the third was not asked
}

TEST(Dialogs, ACallWhileTheDialogIsOpenReturns2AndChangesNothing) {
    TestRun t(kInputProgram);
    // As if the window's message processing called the run step while the
    // dialog of the current instruction is open.
    t.ex.fetchNext = 0;
    t.ex.opcode = 112;
    t.ex.operand = 3;
    // Result 2 tells the caller that nothing was done: no second dialog is requested while the
    // first is open.
    EXPECT_EQ(t.step(), 2);
    EXPECT_TRUE(t.ui.requests().empty());
    EXPECT_EQ(t.draft.graphCount, 0);
}

TEST(Dialogs, FileDialogsPushThePathOrAnEmptyString) {
    const char* text = R"(
const title string Pick
const name string a.txt
const filters smatrix 2 2 Text *.txt All *.*
function MAIN -1 p q
  LINE 1
  CONST title
  CONST name
  CONST filters
  FOPEN
  ASSIGN p
  LINE 2
  CONST title
  CONST name
  CONST filters
  FSAVE
  ASSIGN q
  LINE 3
  END
)";
    TestRun t(text);
    t.ui.answerOpenFile("/tmp/x.txt");
    // An empty path is what a dismissed dialog gives. The program gets an empty string and no
    // error, so it has to test for that itself.
    t.ui.answerSaveFile("");
    EXPECT_EQ(t.step(), 3);
    EXPECT_EQ(t.step(), 3);
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.var("p")->data->stringValue(), "/tmp/x.txt");
    EXPECT_EQ(t.var("q")->data->stringValue(), "");
    ASSERT_EQ(t.ui.requests().size(), 2u);
    // Each row of the 2 by 2 string matrix is one filter, name first and pattern second, so row
    // two gives the pattern *.* for All. The second operand, a.txt, is the file name the dialog
    // proposes.
    ASSERT_EQ(t.ui.requests()[0].filters.size(), 2u);
    EXPECT_EQ(t.ui.requests()[0].filters[1].pattern, "*.*");
    EXPECT_EQ(t.ui.requests()[0].text, "a.txt");
}

// ------------------------------------------------------------ Input text

TEST(InputText, ReadReadlnSeekAndEnd) {
    TestRun t(R"(
const two real 2
const one real 1
function MAIN -1 a b s:string e1 e2
  LINE 1
  LOCAL a
  LOCAL b
  COUNT 2
  READIN
  LOCAL s
  READLNIN
  CONST two
  CONST one
  SEEKIN
  NULL
  READLNIN
  EOF -1
  ASSIGN e1
  CONST one
  CONST one
  SEEKIN
  EOF -1
  ASSIGN e2
  LINE 2
  END
)");
    t.setInput("x = 3  y = 4 rest of line\nsecond\nthird");
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.real("a"), 3.0);
    EXPECT_EQ(t.real("b"), 4.0);
    EXPECT_EQ(t.var("s")->data->stringValue(), " rest of line");
    EXPECT_EQ(t.var("e1")->data->boolValue(), 0);  // on "third"
    EXPECT_EQ(t.var("e2")->data->boolValue(), 0);
}

TEST(InputText, NoInputTextIsAFileOpenErrorNamingInput) {
    TestRun t("function MAIN -1 a\n  LINE 1\n  LOCAL a\n  COUNT 1\n  READIN\n  LINE 2\n  END\n");
    // No text was set, which differs from an empty or exhausted text: reading fails as a file that
    // could not be opened. As there is no file name, the error name is Input.
    EXPECT_EQ(t.run(), -RTE_FILE_OPEN);
    EXPECT_STREQ(t.ex.latchedVarName, "Input");
}

TEST(InputText, RunningOutOfTextIsAReadError) {
    TestRun t("function MAIN -1 a b\n  LINE 1\n  LOCAL a\n  LOCAL b\n  COUNT 2\n  READIN\n  LINE 2\n  END\n");
    t.setInput("5");
    // The 5 goes to a and stays there although the instruction fails. The error names b, the
    // variable that found no number.
    EXPECT_EQ(t.run(), -RTE_FILE_READ);
    EXPECT_EQ(t.real("a"), 5.0);
    EXPECT_STREQ(t.ex.latchedVarName, "b");
}

TEST(InputText, ReadTabReadsColumnsUntilTheRowsEnd) {
    TestRun t(R"(
const z reals 0 0 0 0 0
const zero real 0
function MAIN -1 v s
  LINE 1
  CONST z
  ASSIGN v
  CONST zero
  ASSIGN s
  LOCAL v
  LOCAL s
  COUNT 2
  READTABIN
  LINE 2
  END
)");
    // The columns go to v and s in parallel. v has room for five values but the text has three
    // rows, so reading stops there without an error and the rest of v keeps its zeros. The scalar
    // s takes the 10 of the first row and is not overwritten by 20 or 30.
    t.setInput("1 10\n2 20\n3 30");
    EXPECT_EQ(t.run(), 0);
    qVar* v = t.var("v");
    EXPECT_EQ(v->data->realAt(0), 1.0);
    EXPECT_EQ(v->data->realAt(2), 3.0);
    EXPECT_EQ(v->data->realAt(3), 0.0);
    EXPECT_EQ(t.real("s"), 10.0);  // first row only
}

// ------------------------------------------------------------ nested runs

// A stand-in for the ROOT built-in: points the instance at its formal
// expression, lets the numerical routine evaluate it through the nested
// run, and puts the reader back.
void rootHandler(qExecutor& ex) {
    qExFunction* f = ex.currentInstance;
    qExOpList& code = f->code;
    // The reader's place is saved in full, because each evaluation of the formal expression moves
    // it. Without the restore below, the main program would not go on after ROOT.
    qExOpArray* savedFirst = code.first;
    qExOpArray* savedCurrent = code.current;
    int16_t savedPosition = code.position;
    code.first = code.current = code.formalLists[ex.operand];
    code.position = 0;
    const uint8_t savedNested = f->nested;
    // The nested flag makes output, menu and dialog instructions inside the expression pop their
    // operands without acting, and lets queryInterrupt ask the user.
    f->nested = 1;
    // The start value is only looked at here and stays on the stack beneath the evaluations; it is
    // popped once the search is over. Without data the search starts at 0.
    qVar* start = ex.operandStack->peek();
    double x0 = start && start->data ? start->data->realValue() : 0.0;
    qNestedEvaluator evaluator(ex);
    // A failure, a user break included, arrives in the executor's errorCode. The routine still
    // returns normally, so the lines below run and restore the instance in that case too.
    double root = findFunctionRoot(nullptr, evaluator, x0, 1e-12, &ex.errorCode);
    f->nested = savedNested;
    code.first = savedFirst;
    code.current = savedCurrent;
    code.position = savedPosition;
    ex.operandStack->pop();
    // One operand was popped and one is pushed, so the built-in leaves the stack as high as it
    // found it.
    qVar* r = qVar::allocate();
    int e = 0;
    r->initShaped(VK_VARIABLE, VT_REAL, 0, nullptr, &e);
    r->data->setReal(root);
    ex.operandStack->push(r);
}

struct HandlerScope {
    explicit HandlerScope(int op, qBuiltinHandler h) : op_(op), installed_(qExecutor::builtinHandler(op)) {
        qExecutor::setBuiltinHandler(op, h);
    }
    ~HandlerScope() { qExecutor::setBuiltinHandler(op_, installed_); }
    int op_;
    qBuiltinHandler installed_;
};

// The formal expression computes x * x - 2, with SAMPLES giving the current x, and the search
// starts from 1, so the root is the square root of 2. Both tests that use this text replace the
// PRINT and GRAPH lines first, since those stand here without operands of their own.
const char* kRootProgram = R"(
const two real 2
const one real 1
function MAIN -1 r
  HIDEERR
  LINE 1
  FORMAL 0
  SAMPLES
  SAMPLES
  MUL
  CONST two
  SUB
  PRINT 1
  GRAPH 1
  NEND
  CONST one
  ROOT 0
  ASSIGN r
  LINE 2
  END
)";

TEST(Nested, ARootOfAProgramExpressionIsFoundThroughTheNestedRun) {
    HandlerScope scope(223, rootHandler);
    // The output statements inside the formal expression pop their operands
    // and do nothing there.
    // Those that give a value push a neutral one: the file dialog an empty
    // string, MENU 0; the stack stays balanced.
    std::string text = kRootProgram;
    // The 20 characters replaced are the two output lines. In the new text PRINT pops one operand,
    // GRAPH four, and FOPEN three with one pushed, which POP removes. MENU pops three and pushes
    // 0, and ADD adds that to x * x - 2. The value of the expression is unchanged, so the root
    // must still come out right.
    text.replace(text.find("  PRINT 1\n  GRAPH 1\n"), 20,
                 "  CONST one\n  PRINT 1\n  CONST one\n  NULL\n  NULL\n  NULL\n  GRAPH 1\n"
                 "  CONST one\n  CONST one\n  CONST one\n  FOPEN\n  POP\n"
                 "  CONST one\n  CONST one\n  CONST one\n  MENU\n  ADD\n");
    TestRun t(text);
    EXPECT_EQ(t.run(), 0);
    EXPECT_NEAR(t.real("r"), std::sqrt(2.0), 1e-9);
    EXPECT_EQ(t.out(), "");
    EXPECT_TRUE(t.ui.requests().empty());
    EXPECT_EQ(t.ex.operandStack->top, -1);
    EXPECT_EQ(t.ex.currentInstance, t.module->functions[0]);
}

// Plays the window during a long calculation: a pumped message leads to a stop request while the
// nested run is still active. The counter proves that the nested run really came to pump messages.
struct StopOnPump : qRunHost {
    qExecutor* ex = nullptr;
    int pumps = 0;
    void pumpOneMessage() override {
        ++pumps;
        // The user presses Stop: the window asks the executor.
        ex->queryInterrupt(nullptr, "Stop");
    }
};

TEST(Nested, AStopRequestEndsANestedRunWithUserBreakEvenUnderHideError) {
    HandlerScope scope(223, rootHandler);
    std::string text = kRootProgram;
    // Without the two output lines the expression is plain arithmetic, so the result can only come
    // from the stop request.
    text.replace(text.find("  PRINT 1\n  GRAPH 1\n"), 20, "");
    TestRun t(text);
    StopOnPump host;
    host.ex = &t.ex;
    t.ex.host = &host;
    t.clock.step = 300;  // every evaluation finds its deadline passed
    int r = t.run();
    EXPECT_EQ(r, -RTE_USER_BREAK);
    EXPECT_GE(host.pumps, 1);
    // The request is used up by ending the run. The nested flag is back at 0 because the handler
    // restores the instance after a break as well.
    EXPECT_EQ(t.ex.stopRequest, 0);
    EXPECT_EQ(t.ex.currentInstance, t.module->functions[0]);
    EXPECT_EQ(t.ex.currentInstance->nested, 0);
}

TEST(Nested, QueryInterruptAsksOnlyDuringANestedRun) {
    TestRun t("function MAIN -1\n  END\n");
    // Outside a nested run the call returns 0 at once and shows nothing. The flag is set by hand
    // below to reach the question, and Yes makes the call return 1.
    EXPECT_EQ(t.ex.queryInterrupt("Running process.", "Pause"), 0);
    EXPECT_TRUE(t.ui.requests().empty());
    t.ex.currentInstance->nested = 1;
    t.ui.answerButton(qIDYES);
    EXPECT_EQ(t.ex.queryInterrupt("Running process.", "Pause"), 1);
    ASSERT_EQ(t.ui.requests().size(), 1u);
    EXPECT_EQ(t.ui.requests()[0].text, "Running process. Interrupt Process?");
    t.ex.currentInstance->nested = 0;
}

TEST(Nested, ACallbackRunsTheFunctionToItsReturnAndRecursesInACopy) {
    TestRun t(R"(
const three real 3
function MAIN -1 r
  LINE 1
  END
function TWICE 1 TWICE:real y
  BIND 1
  LINE 10
  LOCAL y
  LOCAL y
  ADD
  RETV
)");
    qExFunction* main = t.module->functions[0];
    qExFunction* twice = t.module->functions[1];
    // The bridge pushes the converted argument and reads the result.
    main->operandStack->push(t.module->constants[0]);
    twice->borrowed = 1;  // as if TWICE were running: the callback gets a copy
    EXPECT_EQ(t.ex.runCallback(twice), 0);
    twice->borrowed = 0;
    EXPECT_EQ(t.ex.currentInstance, main);
    ASSERT_EQ(main->operandStack->top, 0);
    EXPECT_EQ(main->operandStack->peek()->data->realValue(), 6.0);
    main->operandStack->pop();
}

}  // namespace
