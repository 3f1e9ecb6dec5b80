/*
 * Checks message boxes and range warnings without a screen. A qUIScope puts a headless UI in
 * place, and each message shown is recorded there as a request with its style, text, caption and
 * owner. Its answer comes from a queue filled by answerButton, or from a default that depends on
 * the style once the queue is empty, so a test must queue its answers before it shows the message.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/qmessage.h"

namespace {

class Messages : public ::testing::Test {
protected:
    qHeadlessUI ui{nullptr};
    // Declared after ui because members are built in this order and destroyed in reverse, so the
    // scope ends while ui still exists.
    qUIScope scope{ui};
};

TEST_F(Messages, EveryKindShowsItsStyle) {
    struct Case { uint32_t style; int32_t defaultAnswer; };
    int32_t results[7];
    results[0] = qIMessage("i", "Tavoret").result;
    results[1] = qEMessage("e", "Tavoret").result;
    results[2] = qHMessage("h", "Tavoret").result;
    results[3] = qYNMessage("yn", "Tavoret").result;
    results[4] = qYNCMessage("ync", "Tavoret").result;
    results[5] = qOKCMessage("okc", "Tavoret").result;
    results[6] = qRCMessage("rc", "Tavoret").result;
    const Case cases[] = {{0x40, qIDOK}, {0x30, qIDOK}, {0x10, qIDOK}, {0x24, qIDYES},
                          {0x23, qIDYES}, {0x21, qIDOK}, {0x15, qIDRETRY}};
    // Stops here on a wrong count, since the loop below indexes seven requests and could read past
    // the end.
    ASSERT_EQ(ui.requests().size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(ui.requests()[i].style, cases[i].style) << i;
        EXPECT_EQ(ui.requests()[i].caption, "Tavoret") << i;
        EXPECT_EQ(results[i], cases[i].defaultAnswer) << i;
    }
    qMessage custom(std::string("any"), "Cap", 0x33);
    EXPECT_EQ(ui.requests().back().style, 0x33u);
    EXPECT_EQ(ui.requests().back().text, "any");
    EXPECT_EQ(custom.result, qIDYES);
}

TEST_F(Messages, AnswersAreKept) {
    // Answers are taken in the order queued: No goes to the yes/no box, and the three Cancels to
    // the boxes after it.
    ui.answerButton(qIDNO);
    ui.answerButton(qIDCANCEL);
    ui.answerButton(qIDCANCEL);
    ui.answerButton(qIDCANCEL);
    qYNMessage yn("Interrupt Process?", "Tavoret");
    EXPECT_TRUE(yn.no());
    EXPECT_EQ(yn.result, 7);
    EXPECT_EQ(qYNCMessage("Save?", "Tavoret").result, 2);
    EXPECT_EQ(qOKCMessage("Go?", "Tavoret").result, 2);
    EXPECT_TRUE(qRCMessage("Cannot save", "Tavoret").cancelled());
    EXPECT_EQ(ui.mismatches(), 0);
}

TEST_F(Messages, NullOwnerGoesToTheMainFrame) {
    qWindow* frame = reinterpret_cast<qWindow*>(0x4000);
    ui.setMainWindow(frame);
    qIMessage m("text", "Tavoret");
    EXPECT_EQ(ui.requests().back().owner, frame);
    qWindow* dialog = reinterpret_cast<qWindow*>(0x8000);
    qEMessage e("text", "Tavoret", dialog);
    EXPECT_EQ(ui.requests().back().owner, dialog);
}

TEST_F(Messages, NullTextReadsEmpty) {
    const char* none = nullptr;
    qIMessage m(none, none);
    EXPECT_EQ(ui.requests().back().text, "");
    EXPECT_EQ(ui.requests().back().caption, "");
}

TEST(OutRange, Texts) {
    // The type of the bounds picks the format: doubles are rounded to two decimals, so 123.456
    // becomes 123.46, while integers get none.
    EXPECT_EQ(qOutRangeString("'Left'", 0.0, 123.456),
              "'Left' is out of range!\nShould be inside [0.00..123.46]");
    EXPECT_EQ(qOutRangeString("", 1, 10), "Value is out of range!\nShould be inside [1..10]");
    EXPECT_EQ(qOutRangeString(nullptr, -5, INT32_MAX),
              "Value is out of range!\nShould be inside [-5..2147483647]");
    // The double nearest to 0.005 lies slightly above it, so two decimals give -0.01 rather than
    // -0.00.
    EXPECT_EQ(qOutRangeString("Tab position", -0.005, 1e3),
              "Tab position is out of range!\nShould be inside [-0.01..1000.00]");
    // A huge bound is written whole.
    std::string big = qOutRangeString("x", 0.0, 1e300);
    // 1e300 has 301 digits before the point, and ".00" adds the other 3 characters.
    EXPECT_EQ(big.size(), std::string("x is out of range!\nShould be inside [0.00..]").size() + 301 + 3);
}

TEST_F(Messages, RangeWarnings) {
    ui.answerButton(qIDOK);
    qMessage m;
    EXPECT_EQ(m.result, 0);
    showRealRangeWarning(m, "'Top'", "Tavoret", 0.0, 99.5);
    EXPECT_EQ(m.result, qIDOK);
    const qUIRequest& r = ui.requests().back();
    EXPECT_EQ(r.style, 0x30u);
    EXPECT_EQ(r.caption, "Tavoret");
    EXPECT_EQ(r.text, "'Top' is out of range!\nShould be inside [0.00..99.50]");
    qMessage n;
    qWindow* dialog = reinterpret_cast<qWindow*>(0x10);
    // The single queued answer went to the first warning, so this OK is the default for style
    // 0x30.
    showIntRangeWarning(n, "Columns", "Table", 1, 255, dialog);
    EXPECT_EQ(n.result, qIDOK);
    EXPECT_EQ(ui.requests().back().text, "Columns is out of range!\nShould be inside [1..255]");
    EXPECT_EQ(ui.requests().back().owner, dialog);
    EXPECT_EQ(ui.requests().back().style, 0x30u);
}

}  // namespace

namespace {

TEST(MessagesResultWord, AnswerGoesToTheCallersWord) {
    qHeadlessUI ui(nullptr);
    qUIScope scope(ui);
    ui.answerButton(qIDYES);
    ui.answerButton(qIDCANCEL);
    int32_t answer = 0;
    qYNMessage(answer, "Interrupt Process?", "Tavoret", nullptr);
    EXPECT_EQ(answer, qIDYES);
    qOKCMessage(answer, "Proceed?", "Tavoret");
    EXPECT_EQ(answer, qIDCANCEL);
    // The queue is empty by now, so the default OK overwrites the Cancel left in answer.
    qIMessage(answer, "Not a module text", "Tavoret");
    EXPECT_EQ(answer, qIDOK);
    EXPECT_EQ(ui.requests().back().style, 0x40u);
}

}  // namespace
