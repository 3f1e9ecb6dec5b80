/*
 * Checks how a message box style becomes buttons, and how a user interface without a screen
 * answers the program's questions. Answers are queued first, and a dialog call then takes the one
 * at the front if it fits; otherwise it returns a default and counts a mismatch. Dialog calls are
 * also recorded as requests, which the tests read back afterwards. A scope object swaps the
 * interface that qUI() returns, and a plain menu object is tested by item id.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/qui.h"

namespace {

// The low hex digit of the style picks the button set and the default-button bits pick a position
// in it. So 0x24 gives Yes and No through its 4, and adding qMB_DEFBUTTON2 moves the default from
// Yes to No.
TEST(MessageStyle, ButtonsAndDefaults) {
    struct Case { uint32_t style; std::vector<int32_t> buttons; int32_t def; };
    const Case cases[] = {
        {0x40, {qIDOK}, qIDOK},
        {0x24, {qIDYES, qIDNO}, qIDYES},
        {0x23, {qIDYES, qIDNO, qIDCANCEL}, qIDYES},
        {0x21, {qIDOK, qIDCANCEL}, qIDOK},
        {0x15, {qIDRETRY, qIDCANCEL}, qIDRETRY},
        {0x12, {qIDABORT, qIDRETRY, qIDIGNORE}, qIDABORT},
        {0x24 | qMB_DEFBUTTON2, {qIDYES, qIDNO}, qIDNO},
        {0x23 | qMB_DEFBUTTON3, {qIDYES, qIDNO, qIDCANCEL}, qIDCANCEL},
        {0x24 | qMB_DEFBUTTON3, {qIDYES, qIDNO}, qIDYES},  // no third button: the first
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qMessageButtons(c.style), c.buttons) << std::hex << c.style;
        EXPECT_EQ(qDefaultButton(c.style), c.def) << std::hex << c.style;
    }
    EXPECT_STREQ(qButtonName(qIDRETRY), "Retry");
    EXPECT_STREQ(qButtonName(99), "?");
}

// With nothing queued, a box returns its default button and an input is accepted with its text
// unchanged, while a menu gives -1 and a file dialog is cancelled. The cancelled dialog also
// empties the path, so a stale value can't be taken for a choice. An empty script is no mismatch.
TEST(HeadlessUI, DefaultsWithoutScript) {
    qHeadlessUI ui(nullptr);
    EXPECT_EQ(ui.messageBox("t", "c", 0x23, nullptr), qIDYES);
    std::string text = "3.5";
    EXPECT_TRUE(ui.inputText("Input", "x =", text, 80, nullptr));
    EXPECT_EQ(text, "3.5");
    EXPECT_EQ(ui.popupMenu(10, 20, {"a", "b"}, nullptr), -1);
    std::string path = "stale";
    EXPECT_FALSE(ui.fileDialog(qFileDialogKind::Open, "Open", "x.txt", {}, path, nullptr));
    EXPECT_EQ(path, "");
    EXPECT_EQ(ui.requests().size(), 4u);
    EXPECT_EQ(ui.mismatches(), 0);
}

// The calls below must come in the order of these answers. An empty file name means the dialog was
// cancelled.
TEST(HeadlessUI, ScriptedAnswersInOrder) {
    qHeadlessUI ui(nullptr);
    ui.answerButton(qIDNO);
    ui.answerInput("42");
    ui.answerMenu(1);
    ui.answerOpenFile("/data/in.dat");
    ui.answerSaveFile("");
    ui.cancelInput();

    EXPECT_EQ(ui.messageBox("Continue?", "Tavoret", 0x24, nullptr), qIDNO);
    std::string text = "0";
    EXPECT_TRUE(ui.inputText("Input", "n =", text, 80, nullptr));
    EXPECT_EQ(text, "42");
    EXPECT_EQ(ui.popupMenu(10, 20, {"one", "two", "three"}, nullptr), 1);
    std::string path;
    std::vector<qFileFilter> filters = {{"Data files", "*.dat"}, {"All files", "*.*"}};
    EXPECT_TRUE(ui.fileDialog(qFileDialogKind::Open, "Open data", "in.dat", filters, path, nullptr));
    EXPECT_EQ(path, "/data/in.dat");
    EXPECT_FALSE(ui.fileDialog(qFileDialogKind::Save, "Save", "", filters, path, nullptr));
    EXPECT_EQ(path, "");
    // Unlike a cancelled file dialog, which empties its path, a cancelled input leaves the
    // caller's text alone.
    text = "keep";
    EXPECT_FALSE(ui.inputText("Input", "m =", text, 80, nullptr));
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(ui.pendingAnswers(), 0u);
    EXPECT_EQ(ui.mismatches(), 0);

    // Requests stay in call order, so r[0] is the message box and r[4] the save dialog.
    const auto& r = ui.requests();
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].caption, "Tavoret");
    EXPECT_EQ(r[0].text, "Continue?");
    EXPECT_EQ(r[0].style, 0x24u);
    EXPECT_TRUE(r[0].scripted);
    EXPECT_EQ(r[2].x, 10);
    EXPECT_EQ(r[2].y, 20);
    EXPECT_EQ(r[2].items.size(), 3u);
    EXPECT_EQ(r[3].kind, qUIRequestKind::OpenFile);
    ASSERT_EQ(r[3].filters.size(), 2u);
    EXPECT_EQ(r[3].filters[0].pattern, "*.dat");
    EXPECT_EQ(r[4].kind, qUIRequestKind::SaveFile);
}

TEST(HeadlessUI, MismatchedScriptFallsBackToDefault) {
    qHeadlessUI ui(nullptr);
    ui.answerMenu(0);
    // A message box meets a menu answer: default, answer stays queued.
    EXPECT_EQ(ui.messageBox("t", "c", 0x21, nullptr), qIDOK);
    EXPECT_EQ(ui.mismatches(), 1);
    EXPECT_EQ(ui.pendingAnswers(), 1u);
    // The menu answer kept from the failed box is used here: 0 is the scripted choice, where an
    // unscripted menu would give -1.
    EXPECT_EQ(ui.popupMenu(0, 0, {"x"}, nullptr), 0);
    // A button the box does not show.
    ui.answerButton(qIDYES);
    // Style 0x21 shows OK and Cancel, so a queued Yes can't be pressed and the default OK is
    // returned.
    EXPECT_EQ(ui.messageBox("t", "c", 0x21, nullptr), qIDOK);
    EXPECT_EQ(ui.mismatches(), 2);
    // A menu choice past the items.
    ui.answerMenu(5);
    // Two items allow the indexes 0 and 1, so 5 is refused and not clamped to the last item.
    EXPECT_EQ(ui.popupMenu(0, 0, {"x", "y"}, nullptr), -1);
    EXPECT_EQ(ui.mismatches(), 3);
}

// The limit of 3 applies to scripted text too; the input still counts as accepted after the cut.
TEST(HeadlessUI, InputLimitedToMaxLength) {
    qHeadlessUI ui(nullptr);
    ui.answerInput("abcdefgh");
    std::string text;
    EXPECT_TRUE(ui.inputText("c", "p", text, 3, nullptr));
    EXPECT_EQ(text, "abc");
}

TEST(HeadlessUI, NullOwnerMeansMainFrame) {
    qHeadlessUI ui(nullptr);
    // These made-up addresses are only compared, so the interface must not dereference an owner it
    // records.
    qWindow* frame = reinterpret_cast<qWindow*>(0x1000);
    qWindow* dialog = reinterpret_cast<qWindow*>(0x2000);
    ui.setMainWindow(frame);
    ui.messageBox("a", "b", 0, nullptr);
    ui.messageBox("a", "b", 0, dialog);
    ASSERT_EQ(ui.requests().size(), 2u);
    EXPECT_EQ(ui.requests()[0].owner, frame);
    EXPECT_EQ(ui.requests()[1].owner, dialog);
}

TEST(HeadlessUI, EchoWritesCaptionTextAndAnswer) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    qHeadlessUI ui(f);
    ui.answerButton(qIDCANCEL);
    ui.messageBox("Save changes?", "Tavoret", 0x23, nullptr);
    // A stream open for both needs repositioning between writing and reading, and the read has to
    // start at the first byte.
    std::rewind(f);
    char buf[256] = {};
    std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf, n), "[Tavoret] Save changes?\n  style 0x23 -> Cancel\n");
}

TEST(UIService, ScopeInstallsAndRestores) {
    // Taken before the scope exists, so that the last check can tell whether leaving the block put
    // the same object back.
    qUserInterface* builtIn = &qUI();
    qHeadlessUI mine(nullptr);
    {
        qUIScope scope(mine);
        EXPECT_EQ(&qUI(), &mine);
        mine.answerButton(qIDNO);
        EXPECT_EQ(qUI().messageBox("q", "c", 0x24, nullptr), qIDNO);
        // A beep needs no answer but is still recorded as a request.
        qUI().beep();
        EXPECT_EQ(mine.requests().back().kind, qUIRequestKind::Beep);
    }
    EXPECT_EQ(&qUI(), builtIn);
}

TEST(HeadlessMenu, ItemsById) {
    qHeadlessMenu m;
    m.appendItem(1, "&New");
    m.appendSeparator();
    m.appendItem(200, "&1 a");
    EXPECT_TRUE(m.hasItem(200));
    EXPECT_FALSE(m.hasItem(201));
    m.deleteItem(200);
    EXPECT_FALSE(m.hasItem(200));
    // Deleting id 200, the third entry, leaves "&New" and the separator in their places.
    ASSERT_EQ(m.items().size(), 2u);
    EXPECT_TRUE(m.items()[1].separator);
}

}  // namespace
