// The format dialogs on real widgets, offscreen, driven by QTest keys and
// clicks: Character Format (mixed states, name and size completion, the
// position fields, a custom colour, the centred sample), Paragraph Format
// (indents in centimetres and inches, the end-of-dialog checks, the tab
// group), Page Format (ranges, exact lengths after an untouched OK, the
// printer's page) and the style dialogs (selection, the nested format
// dialogs, style files loaded and saved through the file forms, their
// failures).
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "doceditor/editor/qdocoptions.h"
#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qformatchardlg.h"
#include "doceditor/editor/qformatpagedlg.h"
#include "doceditor/editor/qformatparadlg.h"
#include "doceditor/editor/qstyledlgs.h"
#include "docmodel/qcolortable.h"
#include "docmodel/qfacelist.h"
#include "docmodel/qfonttable.h"
#include "docmodel/qstylefile.h"
#include "foundation/qfileops.h"
#include "platform/qt/zapp.h"
#include "platform/qui.h"
#include "tests/common/settle.h"
#include "tests/common/tavtest.h"
#include "ui/qfontsizes.h"
#include "tests/common/dialogtest.h"
#include "tests/common/uirequests.h"

// Qt's own last: its qRgb function would hide the colour record.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// Opens the format dialogs on real Qt widgets, lets a callback type and click while
// dialogtest::runWith runs the dialog, and then reads the dialog's public results. The callback
// has to end the dialog, by OK, Cancel, Return or a double click. Message boxes and file forms do
// not appear: the headless interface notes them as requests and gives the answers a test has put
// in beforehand. Lengths are typed in centimetres or inches and come back in millimetres. A mixed
// value is -1 in the character dialog and a set mask bit in the paragraph dialog.
struct FormatDialogs : ::testing::Test {
    // The member initialisers copy the global face list and directory before the constructor's
    // body changes the list, and the destructor puts both back, so a test's changes do not reach
    // later ones.
    qFaceList savedFaces = g_fontComboBox;
    std::string savedDir = docEditorEnv().installDir;
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    FormatDialogs() {
        zApp::instance();
        // The order gives the indexes the tests use: Courier New 0, Arial 1, Times New Roman 2.
        // Arimo is there so that typing ar has two matches.
        g_fontComboBox.faces = {"Courier New", "Arial", "Times New Roman", "Arimo"};
    }
    ~FormatDialogs() override {
        g_fontComboBox = savedFaces;
        docEditorEnv().installDir = savedDir;
    }
    // Message boxes shown so far: caption, then text.
    std::vector<std::pair<std::string, std::string>> boxes() const { return tavBoxes(ui); }
};

// The control of a dialog window by id.
template <class W = QWidget> W* childById(QWidget* dialog, int id) {
    // A nested dialog is known here only as a QWidget, so its controls are found by the id kept in
    // the zid property. The first widget with the id decides: if it is not a W the result is null,
    // and the search does not go on.
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (w->property("zid").toInt() == id) return qobject_cast<W*>(w);
    return nullptr;
}

void clickButton(QWidget* b) {
    // A failed ASSERT in a helper ends just the helper; the test that called it goes on.
    ASSERT_NE(b, nullptr);
    if (auto* r = qobject_cast<QRadioButton*>(b)) {
        r->click();
        return;
    }
    // On the box's square or the button's middle.
    if (auto* c = qobject_cast<QCheckBox*>(b)) QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2));
    else QTest::mouseClick(b, Qt::LeftButton);
}

void clickOK(zFormDialog& d) { clickButton(d.controlWidget(zIDOK)); }

// Types into a line edit (or a combo box's edit) after clearing it.
void typeInto(QWidget* w, const char* text) {
    ASSERT_NE(w, nullptr);
    QLineEdit* line = qobject_cast<QLineEdit*>(w);
    if (!line)
        if (auto* c = qobject_cast<QComboBox*>(w)) line = c->lineEdit();
    ASSERT_NE(line, nullptr);
    line->setFocus();
    line->selectAll();
    // Backspace empties the selected text as a user would, so the edit signals fire even when the
    // new text is empty and keyClicks has nothing to send.
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
}

// ================================================================ Character Format

qFormatCharDlg* makeCharDlg(int bold, int colorIndex = 1, qColor4 colour = {0, 0, 0, 0}) {
    // The caller owns the dialog. It opens with font 2, size 12, italic off and underline on; bold
    // is 1, 0 or -1 for mixed.
    return new qFormatCharDlg(nullptr, 2, 12, colorIndex, colour, {0, 0, 0, 0}, bold, 0, 1, 0, 3, 0, 3, false);
}

TEST_F(FormatDialogs, CharMixedBoldShowsIndeterminateAndOkLeavesItAlone) {
    std::unique_ptr<qFormatCharDlg> dlg(makeCharDlg(-1));
    ASSERT_TRUE(dlg->built());
    EXPECT_EQ(dlg->resourceNumber(), 4122);
    EXPECT_EQ(dlg->widget()->windowTitle().toStdString(), "Character Format");
    auto* bold = qobject_cast<QCheckBox*>(dlg->controlWidget(qFormatCharDlg::kBold));
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(dlg->boldMixed, 1);
    EXPECT_EQ(dialogtest::runWith(*dlg, [&] { clickOK(*dlg); }), zIDOK);
    // An untouched mixed box returns the -1 it came with, so OK does not turn a mixed selection
    // into all bold or all plain.
    EXPECT_EQ(dlg->bold, -1);
    EXPECT_EQ(dlg->italic, 0);
    EXPECT_EQ(dlg->underline, 1);
    EXPECT_EQ(dlg->font, 2);
    EXPECT_EQ(dlg->size, 12);
    EXPECT_EQ(dlg->color, 1);
    EXPECT_EQ(dlg->position, qFormatCharDlg::kNormal);
}

TEST_F(FormatDialogs, CharClicksCycleThreeStatesOnlyWhenMixed) {
    for (int entry : {-1, 1}) {
        std::unique_ptr<qFormatCharDlg> dlg(makeCharDlg(entry));
        std::vector<int> seen;
        dialogtest::runWith(*dlg, [&] {
            for (int i = 0; i < 3; ++i) {
                clickButton(dlg->controlWidget(qFormatCharDlg::kBold));
                seen.push_back(dlg->triBox(qFormatCharDlg::kBold)->state());
            }
            clickOK(*dlg);
        });
        // Opened mixed, three clicks give off, on and mixed again, so OK returns -1. Opened on,
        // the third state is left out: off, on, off, and OK returns 0.
        const std::vector<int> want = entry < 0 ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 1, 0};
        EXPECT_EQ(seen, want) << entry;
        EXPECT_EQ(dlg->bold, entry < 0 ? -1 : 0);
    }
}

TEST_F(FormatDialogs, CharFontNameCompletesOnTabAndUnknownTextRestores) {
    std::unique_ptr<qFormatCharDlg> dlg(makeCharDlg(0));
    // No selection is ever -2, so a callback that did not run cannot pass for one that found
    // nothing, which is -1.
    int afterAr = -2, afterZz = -2;
    std::string textAfterZz;
    dialogtest::runWith(*dlg, [&] {
        QWidget* box = dlg->controlWidget(qFormatCharDlg::kFontBox);
        typeInto(box, "ar");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        afterAr = dlg->fontBox()->selection();
        typeInto(box, "zz");
        // Nothing begins with zz, so leaving the box brings back the last valid choice, index 1,
        // and its full name.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        afterZz = dlg->fontBox()->selection();
        textAfterZz = dlg->fontBox()->editText();
        clickOK(*dlg);
    });
    EXPECT_EQ(afterAr, 1);  // "Arial", the first beginning so (case ignored)
    EXPECT_EQ(afterZz, 1);
    EXPECT_EQ(textAfterZz, "Arial");
    EXPECT_EQ(dlg->font, 1);
    ASSERT_NE(dlg->sample, nullptr);
    EXPECT_EQ(dlg->sample->sampleFont()->faceName(), "Arial");
}

TEST_F(FormatDialogs, CharTypedSizeWithEnterAndEmptySize) {
    {
        std::unique_ptr<qFormatCharDlg> dlg(makeCharDlg(0));
        EXPECT_EQ(dialogtest::runWith(*dlg,
                          [&] {
                              typeInto(dlg->controlWidget(qFormatCharDlg::kSizeBox), "13");
                              // Return ends the dialog like OK, and the typed size must be taken
                              // over on the way, since the focus never left the box.
                              QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                          }),
                  zIDOK);
        EXPECT_EQ(dlg->size, 13);
    }
    {
        std::unique_ptr<qFormatCharDlg> dlg(makeCharDlg(0));
        dialogtest::runWith(*dlg, [&] {
            typeInto(dlg->controlWidget(qFormatCharDlg::kSizeBox), "");
            clickOK(*dlg);
        });
        EXPECT_EQ(dlg->size, -1);
    }
    {
        // A mixed size shows no entry; an empty font box leaves the font.
        qFormatCharDlg dlg(nullptr, -1, -1, -1, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0, 0, 3, 0, 3, false);
        EXPECT_EQ(dlg.sizeBox()->editText(), "");
        EXPECT_EQ(dlg.colorBox()->selection(), -1);
        dialogtest::runWith(dlg, [&] { clickOK(dlg); });
        EXPECT_EQ(dlg.font, -1);
        EXPECT_EQ(dlg.size, -1);
        EXPECT_EQ(dlg.color, -1);
    }
}

TEST_F(FormatDialogs, CharClickIntoByChecksTheItsPosition) {
    struct Case {
        int edit, position;
    } cases[] = {{qFormatCharDlg::kSubscriptBy, qFormatCharDlg::kSubscript},
                 {qFormatCharDlg::kSuperscriptBy, qFormatCharDlg::kSuperscript}};
    for (const Case& c : cases) {
        std::unique_ptr<qFormatCharDlg> dlg(makeCharDlg(0));
        bool radioChecked = false;
        dialogtest::runWith(*dlg, [&] {
            QWidget* edit = dlg->controlWidget(c.edit);
            QTest::mouseClick(edit, Qt::LeftButton);
            QApplication::processEvents();
            radioChecked = qobject_cast<QRadioButton*>(dlg->controlWidget(c.position))->isChecked();
            typeInto(edit, "5");
            clickOK(*dlg);
        });
        EXPECT_TRUE(radioChecked) << c.edit;
        EXPECT_EQ(dlg->position, c.position);
        // Each position has an offset of its own, and the typed 5 must reach the one that belongs
        // to the checked button.
        EXPECT_EQ(c.position == qFormatCharDlg::kSubscript ? dlg->subscriptBy : dlg->superscriptBy, 5);
    }
}

TEST_F(FormatDialogs, CharOtherColourShowsCustom) {
    std::unique_ptr<qFormatCharDlg> dlg(makeCharDlg(0, 4, {12, 34, 56, 0}));
    EXPECT_EQ(dlg->colorBox()->selection(), qCOLOR_CUSTOM);
    EXPECT_EQ(dlg->colorBox()->custom, (qColor4{12, 34, 56, 0}));
    EXPECT_EQ(dlg->sample->sampleColor(), zRGB(12, 34, 56));
    // A standard colour is its own entry.
    std::unique_ptr<qFormatCharDlg> red(makeCharDlg(0, 4, standardColors()[8]));
    // The list has one entry ahead of the standard colours, so standard colour 8 is entry 9. It is
    // found by its value, although the colour index passed in was 4.
    EXPECT_EQ(red->colorBox()->selection(), 9);
}

TEST_F(FormatDialogs, CharSampleCentred) {
    std::unique_ptr<qFormatCharDlg> dlg(makeCharDlg(1));
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg->widget()));
    tavSettle();
    qFontSamplePane* pane = dlg->sample;
    ASSERT_NE(pane, nullptr);
    const zBitmap shot = pane->grab();
    shot.save(tavTmpPath("format_character_sample.png"));
    dlg->grab().save(tavTmpPath("format_character.png"));
    const int w = pane->clientRect().width();
    const int textWidth = pane->sampleFont()->textWidth(qFontSamplePane::kSample);
    ASSERT_LT(textWidth, w);
    // The loop goes column by column, so the first dark pixel gives the left edge of the letters
    // and the last one the right edge. Red below 100 counts as ink, which leaves out the paler
    // edge pixels.
    int ink = -1, lastInk = -1;
    for (int x = 0; x < shot.width(); ++x)
        for (int y = 0; y < shot.height(); ++y)
            if (zRed(shot.pixel(x, y)) < 100) {
                if (ink < 0) ink = x;
                lastInk = x;
            }
    // Centred text leaves the same space on both sides: a pane 200 wide and text 120 wide give 40,
    // so the ink may start at 40 to 42 and end at 156 to 160. The slack allows for the blank space
    // fonts leave beside a letter.
    const int left = (w - textWidth) / 2;
    EXPECT_GE(ink, left);
    EXPECT_LE(ink, left + 2);
    EXPECT_LE(lastInk, left + textWidth);
    EXPECT_GE(lastInk, left + textWidth - 4);
    EXPECT_EQ(pane->sampleFont()->weight(), zFW_BOLD);
}

// ================================================================ Paragraph Format

struct ParaCase {
    qParaAttr attr;
    ParaCase() {
        // Lengths are in millimetres and shown in centimetres: the left indent of 10 appears as
        // 1.00, and the right one is 5. The 6 is the spacing before the paragraph, shown without
        // conversion.
        attr.base = qParaAttrBase{0x00, 0, 6, 3, 0, 10.f, 5.f, 0.f};
        attr.tabs.setTab(0, 20.0, 0.1);  // 2 cm
    }
};

// A4 with 31.75 mm side margins: the text is 146.5 mm wide.
qFormatParaDlg* makeParaDlg(const qParaAttr& attr, uint16_t mask, bool inches = false) {
    // The right margin is passed as a position from the left edge of the paper, 178.25, not as a
    // width. A set bit in mask says on entry that the value is mixed, and after OK that it is to
    // stay unchanged.
    return new qFormatParaDlg(nullptr, attr, mask, 31.75, 210 - 31.75, inches, false);
}

TEST_F(FormatDialogs, ParaIndentInCentimetres) {
    ParaCase c;
    std::unique_ptr<qFormatParaDlg> dlg(makeParaDlg(c.attr, 0));
    EXPECT_EQ(dlg->resourceNumber(), 4123);
    EXPECT_EQ(dlg->edit(qFormatParaDlg::kLeftIndent)->getText(), "1.00");
    EXPECT_EQ(dlg->edit(qFormatParaDlg::kBefore)->getText(), "6");
    EXPECT_EQ(dialogtest::runWith(*dlg,
                      [&] {
                          typeInto(dlg->controlWidget(qFormatParaDlg::kLeftIndent), "1.5");
                          clickOK(*dlg);
                      }),
              zIDOK);
    // 1.5 cm becomes 15 mm, and the clear bit marks it as a value to apply. The mask came in as 0,
    // so the bits found set below were set by the dialog.
    EXPECT_FLOAT_EQ(dlg->attr.base.leftIndent, 15.f);
    EXPECT_FALSE(dlg->mask & PAM_LEFT_INDENT);
    // Untouched fields stay as they came, marked unchanged.
    EXPECT_TRUE(dlg->mask & PAM_RIGHT_INDENT);
    EXPECT_FLOAT_EQ(dlg->attr.base.rightIndent, 5.f);
    EXPECT_TRUE(dlg->mask & PAM_TABS);
    EXPECT_FALSE(dlg->mask & PAM_SPACE_BEFORE);  // a spacing field shown is taken
    EXPECT_EQ(dlg->attr.base.spaceBefore, 6);
}

TEST_F(FormatDialogs, ParaBadIndentsKeepTheDialogOpen) {
    struct Case {
        bool inches;
        const char* text;
        const char* message;
    } cases[] = {
        {false, "1.5.2", "Invalid 'Left Indentation'"},
        {false, "150", "'Left Indentation' is out of range!\nShould be inside [-100.00..100.00]"},
        {false, "-100.1", "'Left Indentation' is out of range!\nShould be inside [-100.00..100.00]"},
        {true, "41", "'Left Indentation' is out of range!\nShould be inside [-40.00..40.00]"},
    };
    for (const Case& k : cases) {
        ParaCase c;
        ui.clearRequests();
        std::unique_ptr<qFormatParaDlg> dlg(makeParaDlg(c.attr, 0, k.inches));
        bool stayedOpen = false, focusOnField = false;
        dialogtest::runWith(*dlg, [&] {
            QWidget* left = dlg->controlWidget(qFormatParaDlg::kLeftIndent);
            typeInto(left, k.text);
            clickOK(*dlg);
            QApplication::processEvents();
            stayedOpen = dlg->isRunning();
            focusOnField = QApplication::focusWidget() == left;
            // The refused OK has left the dialog running with the focus on the wrong field. A
            // valid entry must now let it close, as 1 cm or 1 inch according to the row, without a
            // second box.
            typeInto(left, "1");
            clickOK(*dlg);
        });
        EXPECT_TRUE(stayedOpen) << k.text;
        EXPECT_TRUE(focusOnField) << k.text;
        ASSERT_EQ(boxes().size(), 1u) << k.text;
        EXPECT_EQ(boxes()[0].first, "Format");
        EXPECT_EQ(boxes()[0].second, k.message);
        EXPECT_EQ(dlg->modalResult(), zIDOK);
        EXPECT_FLOAT_EQ(dlg->attr.base.leftIndent, k.inches ? 25.4f : 10.f);
    }
}

TEST_F(FormatDialogs, ParaMixedIndentShowsEmptyAndOkKeepsIt) {
    ParaCase c;
    std::unique_ptr<qFormatParaDlg> dlg(makeParaDlg(c.attr, PAM_LEFT_INDENT | PAM_TABS | PAM_KEEP_TOGETHER));
    EXPECT_EQ(dlg->edit(qFormatParaDlg::kLeftIndent)->getText(), "");
    // Only the keep box that came in mixed may show the third state; the other one is a plain
    // on/off box.
    EXPECT_TRUE(dlg->keepBox(qFormatParaDlg::kKeepTogether)->indeterminateAllowed());
    EXPECT_FALSE(dlg->keepBox(qFormatParaDlg::kKeepWithNext)->indeterminateAllowed());
    dialogtest::runWith(*dlg, [&] { clickOK(*dlg); });
    EXPECT_TRUE(dlg->mask & PAM_LEFT_INDENT);
    EXPECT_TRUE(dlg->mask & PAM_TABS);
    EXPECT_TRUE(dlg->mask & PAM_KEEP_TOGETHER);
    // A keep box in a definite state is taken at OK even if it was not clicked, so its bit stays
    // clear.
    EXPECT_FALSE(dlg->mask & PAM_KEEP_WITH_NEXT);
    ASSERT_EQ(dlg->attr.tabs.count, 1);
    EXPECT_FLOAT_EQ(dlg->attr.tabs.stops[0].pos, 20.f);
}

TEST_F(FormatDialogs, ParaTabBeyondTheTextWidthIsRefused) {
    ParaCase c;
    std::unique_ptr<qFormatParaDlg> dlg(makeParaDlg(c.attr, 0));
    dialogtest::runWith(*dlg, [&] {
        // 15 cm is past the 146.5 mm between the margins, which is the 14.65 in the message.
        typeInto(dlg->controlWidget(qFormatParaDlg::kTabList), "15");
        clickButton(dlg->controlWidget(qFormatParaDlg::kSet));
        typeInto(dlg->controlWidget(qFormatParaDlg::kTabList), "1-2");
        clickButton(dlg->controlWidget(qFormatParaDlg::kSet));
        clickOK(*dlg);
    });
    // Both messages come from Set. OK does not complain about the text left in the tab field, so
    // there is no third box and the one stop stays.
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[0].first, "Tabs");
    EXPECT_EQ(boxes()[0].second, "Tab position is out of range!\nShould be inside [0.00..14.65]");
    EXPECT_EQ(boxes()[1].second, "Invalid tab position");
    EXPECT_EQ(dlg->attr.tabs.count, 1);
}

TEST_F(FormatDialogs, ParaTabNearAStopChangesItsKindAndSetAddsInOrder) {
    ParaCase c;
    std::unique_ptr<qFormatParaDlg> dlg(makeParaDlg(c.attr, PAM_TABS));
    std::vector<std::string> listed;
    dialogtest::runWith(*dlg, [&] {
        // 2.005 cm is 20.05 mm, only 0.05 mm from the stop at 20. Set treats it as that stop: the
        // position stays, and the kind changes to 2, a right tab.
        typeInto(dlg->controlWidget(qFormatParaDlg::kTabList), "2.005");
        clickButton(dlg->controlWidget(qFormatParaDlg::kTabRight));
        clickButton(dlg->controlWidget(qFormatParaDlg::kSet));
        typeInto(dlg->controlWidget(qFormatParaDlg::kTabList), "1.25");
        clickButton(dlg->controlWidget(qFormatParaDlg::kTabCenter));
        clickButton(dlg->controlWidget(qFormatParaDlg::kSet));
        for (int i = 0; i < dlg->tabList()->count(); ++i) listed.push_back(dlg->tabList()->itemText(i));
        clickOK(*dlg);
    });
    // The stop entered last comes first: the list is kept by position, not by order of entry.
    EXPECT_EQ(listed, (std::vector<std::string>{"1.25", "2.00"}));
    EXPECT_FALSE(dlg->mask & PAM_TABS);
    ASSERT_EQ(dlg->attr.tabs.count, 2);
    EXPECT_FLOAT_EQ(dlg->attr.tabs.stops[0].pos, 12.5f);
    EXPECT_EQ(dlg->attr.tabs.stops[0].kind, 1);
    EXPECT_FLOAT_EQ(dlg->attr.tabs.stops[1].pos, 20.f);
    EXPECT_EQ(dlg->attr.tabs.stops[1].kind, 2);
}

// The stop array grows by five up to its 127 slots, so it holds at most
// 125 stops: the next Set is refused.
TEST_F(FormatDialogs, ParaTheStopAfterTheLastRoomIsRefused) {
    qParaAttr attr;
    attr.base = qParaAttrBase{0, 0, 0, 0, 0, 0.f, 0.f, 0.f};
    // The stops are 1 mm apart, so none falls on another and each call adds one, up to 125 mm.
    for (int i = 0; i < 125; ++i) ASSERT_GE(attr.tabs.setTab(0, 1.0 + i, 0.1), 0);
    ASSERT_EQ(attr.tabs.count, 125);
    std::unique_ptr<qFormatParaDlg> dlg(makeParaDlg(attr, 0));
    dialogtest::runWith(*dlg, [&] {
        // 14 cm lies behind the last stop at 125 mm and inside the text width of 146.5 mm, so the
        // refusal can only come from the full list.
        typeInto(dlg->controlWidget(qFormatParaDlg::kTabList), "14");
        clickButton(dlg->controlWidget(qFormatParaDlg::kSet));
        clickOK(*dlg);
    });
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].first, "Tabs");
    EXPECT_EQ(boxes()[0].second, "Cannot insert more tabs");
    EXPECT_EQ(dlg->attr.tabs.count, 125);
}

TEST_F(FormatDialogs, ParaClearAndClearAll) {
    ParaCase c;
    c.attr.tabs.setTab(2, 40.0, 0.1);
    std::unique_ptr<qFormatParaDlg> dlg(makeParaDlg(c.attr, 0));
    int afterClear = -1;
    dialogtest::runWith(*dlg, [&] {
        dlg->tabList()->setSelection(1);
        clickButton(dlg->controlWidget(qFormatParaDlg::kClear));
        afterClear = dlg->tabList()->count();
        clickButton(dlg->controlWidget(qFormatParaDlg::kClearAll));
        clickOK(*dlg);
    });
    EXPECT_EQ(afterClear, 1);
    EXPECT_EQ(dlg->attr.tabs.count, 0);
    // The clear bit matters with an empty list: it says that the tabs are to go, while a set bit
    // would leave them as they were.
    EXPECT_FALSE(dlg->mask & PAM_TABS);
}

// ================================================================ Page Format

qFormatPageDlg::Values pageValues() {
    // A4 in millimetres, with a printer page of 8.5 by 11 inches. The two differ so that a test
    // can see which one the dialog took.
    qFormatPageDlg::Values v;
    v.width = 210;
    v.height = 297;
    v.left = v.right = 31.75;
    v.top = v.bottom = 25.4;
    v.headerDistance = v.footerDistance = 12.7;
    v.avoidWidows = 1;
    v.printer = true;
    v.printerWidth = 215.9;
    v.printerHeight = 279.4;
    return v;
}

TEST_F(FormatDialogs, PageRangesRefused) {
    struct Case {
        int edit;
        const char* text;
        const char* message;
        int focus;
    } cases[] = {
        {qFormatPageDlg::kRight, "9", "'Right' is out of range!\nShould be inside [0.00..8.50]", qFormatPageDlg::kRight},
        {qFormatPageDlg::kHeaderDistance, "3", "'Header-Distance' is out of range!\nShould be inside [0.00..2.54]",
         qFormatPageDlg::kHeaderDistance},
        {qFormatPageDlg::kWidth, "1", "'Width' is out of range!\nShould be inside [2.50..100.00]",
         qFormatPageDlg::kWidth},
    };
    for (const Case& k : cases) {
        ui.clearRequests();
        qFormatPageDlg::Values v = pageValues();
        // With 210 mm of paper and 100 on the left, the largest right margin of 85 leaves 25 mm
        // for the text. The header distance may reach the top margin of 25.4.
        v.left = 100;
        qFormatPageDlg dlg(nullptr, v, false);
        EXPECT_EQ(dlg.resourceNumber(), 4124);
        bool open = false, focused = false;
        dialogtest::runWith(dlg, [&] {
            typeInto(dlg.controlWidget(k.edit), k.text);
            clickOK(dlg);
            QApplication::processEvents();
            open = dlg.isRunning();
            focused = QApplication::focusWidget() == dlg.controlWidget(k.focus);
            dlg.onCancel();
        });
        EXPECT_TRUE(open) << k.text;
        EXPECT_TRUE(focused) << k.text;
        // The width row too shows a single box, although a page 10 mm wide could not hold the left
        // margin of 100 either: the first wrong field ends the check.
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].first, "Format");
        EXPECT_EQ(boxes()[0].second, k.message);
    }
}

TEST_F(FormatDialogs, PageUntouchedOkGivesTheExactLengths) {
    qFormatPageDlg::Values v = pageValues();
    v.width = 210.004;
    qFormatPageDlg dlg(nullptr, v, false);
    // 31.75 mm shows as 3.18, which read back would be 31.8. An untouched field therefore has to
    // give the length it was opened with, and the checks below compare doubles for exact equality.
    EXPECT_EQ(dlg.edit(qFormatPageDlg::kLeft)->getText(), "3.18");
    EXPECT_EQ(dialogtest::runWith(dlg, [&] { clickOK(dlg); }), zIDOK);
    EXPECT_EQ(dlg.paperWidth, 210.004);
    EXPECT_EQ(dlg.leftMargin, 31.75);
    EXPECT_EQ(dlg.rightMargin, 31.75);
    EXPECT_EQ(dlg.topMargin, 25.4);
    EXPECT_EQ(dlg.headerDistance, 12.7);
    EXPECT_EQ(dlg.avoidWidows, 1);
    // A typed length comes back in mm; inches are 25.4 mm.
    v.useInches = true;
    qFormatPageDlg inches(nullptr, v, false);
    dialogtest::runWith(inches, [&] {
        typeInto(inches.controlWidget(qFormatPageDlg::kLeft), "1.5");
        clickOK(inches);
    });
    // A typed field is converted, 1.5 times 25.4, so this check allows for rounding.
    EXPECT_DOUBLE_EQ(inches.leftMargin, 38.1);
    EXPECT_EQ(inches.rightMargin, 31.75);
}

TEST_F(FormatDialogs, PageTypingWidthUnchecksThePrinterPage) {
    qFormatPageDlg::Values v = pageValues();
    v.usePrinterPage = 1;
    qFormatPageDlg dlg(nullptr, v, false);
    // The starting values are the opposite of what is expected, so the checks fail if the callback
    // does not run.
    bool afterTyping = true, afterClick = false;
    std::string width, height;
    dialogtest::runWith(dlg, [&] {
        typeInto(dlg.controlWidget(qFormatPageDlg::kWidth), "20");
        afterTyping = dlg.checkBox(qFormatPageDlg::kPrinterPage)->isChecked();
        // Checking the box again replaces the typed 20 with the printer's own page, 215.9 by 279.4
        // mm.
        clickButton(dlg.controlWidget(qFormatPageDlg::kPrinterPage));
        afterClick = dlg.checkBox(qFormatPageDlg::kPrinterPage)->isChecked();
        width = dlg.edit(qFormatPageDlg::kWidth)->getText();
        height = dlg.edit(qFormatPageDlg::kHeight)->getText();
        clickOK(dlg);
    });
    EXPECT_FALSE(afterTyping);
    EXPECT_TRUE(afterClick);
    EXPECT_EQ(width, "21.59");
    EXPECT_EQ(height, "27.94");
    EXPECT_EQ(dlg.usePrinterPage, 1);
    EXPECT_DOUBLE_EQ(dlg.paperWidth, 215.9);
    // Without a printer the box is off and cannot be checked.
    v.printer = false;
    qFormatPageDlg none(nullptr, v, false);
    EXPECT_FALSE(none.checkBox(qFormatPageDlg::kPrinterPage)->isEnabled());
    EXPECT_FALSE(none.checkBox(qFormatPageDlg::kPrinterPage)->isChecked());
}

// ================================================================ Style dialogs

struct StyleTables {
    qStyleTable table;
    qFontTable fonts;
    qColorTable colors;
    StyleTables() {
        fonts.maxCount = colors.maxCount = 222;
        // The second argument is the face's place in g_fontComboBox, while the styles use the
        // order of adding: Times New Roman is 0 in this table and 2 in the list.
        fonts.findOrAdd("Times New Roman", 2);
        fonts.findOrAdd("Arial", 1);
        colors.findOrAdd({0, 0, 0});
        colors.findOrAdd({255, 0, 0});
        table.defaultStyle.para.base = qParaAttrBase{0, 0, 0, 0, 0, 0.f, 0.f, 0.f};
        table.defaultStyle.chars = qCharAttr{0, 12, 0, 0, 0x2A};
        for (int i = 0; i < table.count; ++i) table.styles[i].copyFrom(table.defaultStyle);
    }
};

QWidget* activeDialog() { return dialogtest::modalDialog(); }

// Runs f on the modal dialog the next step opens.
void onNextDialog(std::function<void(QWidget*)> f) {
    // The timer fires when events are next handled, which is inside the nested dialog's own loop.
    // So this is called before the click that opens the dialog: that click does not return until
    // the dialog is closed, and f has to close it.
    QTimer::singleShot(0, [f] { f(activeDialog()); });
}

TEST_F(FormatDialogs, StyleDialogDoubleClickChoosesAtOnce) {
    qFormatStyleDlg dlg(nullptr, 1, false);
    EXPECT_EQ(dlg.resourceNumber(), 4125);
    EXPECT_EQ(dlg.list()->count(), 8);
    EXPECT_EQ(dlg.list()->itemText(7), "User4");
    EXPECT_EQ(dlg.list()->selection(), 1);
    EXPECT_EQ(dialogtest::runWith(dlg,
                      [&] {
                          auto* list = qobject_cast<QListWidget*>(dlg.controlWidget(qFormatStyleDlg::kList));
                          const QRect r = list->visualItemRect(list->item(3));
                          QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
                          QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
                      }),
              zIDOK);
    EXPECT_EQ(dlg.styleIndex, 3);
    qFormatStyleDlg mixed(nullptr, -1, false);
    EXPECT_EQ(mixed.list()->selection(), -1);
}

TEST_F(FormatDialogs, DefineStylesMixedEditsNormalAndShowsSubscript) {
    StyleTables t;
    // A positive vpos is a subscript and a negative one a superscript, so 5 must open as Subscript
    // by 5, while the superscript field shows 3.
    t.table.styles[0].chars.vpos = 5;
    qFormatDefStyleDlg dlg(nullptr, -1, t.table, &t.fonts, &t.colors, false, false);
    EXPECT_EQ(dlg.resourceNumber(), 4126);
    // Nothing is selected in the list, yet the Character button then works on style 0.
    EXPECT_EQ(dlg.list()->selection(), -1);
    bool subscript = false;
    std::string by, superBy;
    dialogtest::runWith(dlg, [&] {
        onNextDialog([&](QWidget* w) {
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->windowTitle().toStdString(), "Character Format");
            subscript = childById<QRadioButton>(w, qFormatCharDlg::kSubscript)->isChecked();
            by = childById<QLineEdit>(w, qFormatCharDlg::kSubscriptBy)->text().toStdString();
            superBy = childById<QLineEdit>(w, qFormatCharDlg::kSuperscriptBy)->text().toStdString();
            clickButton(childById(w, qFormatCharDlg::kBold));  // off -> on
            clickButton(childById(w, qFormatCharDlg::kSuperscript));
            typeInto(childById(w, qFormatCharDlg::kSizeBox), "20");
            clickButton(childById(w, zIDOK));
        });
        clickButton(dlg.controlWidget(qFormatDefStyleDlg::kCharacter));
        clickOK(dlg);
    });
    EXPECT_TRUE(subscript);
    EXPECT_EQ(by, "5");
    EXPECT_EQ(superBy, "3");
    const qCharAttr& c = dlg.styles.styles[0].chars;
    EXPECT_EQ(c.bold(), 1);
    EXPECT_EQ(c.italic(), 2);
    EXPECT_EQ(c.size, 20);
    // Superscript was chosen with its field left at 3, so the stored value is -3 and replaces the
    // subscript of 5.
    EXPECT_EQ(c.vpos, -3);
    // The document's own table is untouched.
    EXPECT_EQ(t.table.styles[0].chars.vpos, 5);
}

TEST_F(FormatDialogs, DefineStylesParagraphAndNewFontAndColour) {
    StyleTables t;
    qFormatDefStyleDlg dlg(nullptr, 2, t.table, &t.fonts, &t.colors, false, false);
    dialogtest::runWith(dlg, [&] {
        auto* paragraph = qobject_cast<QAbstractButton*>(dlg.controlWidget(qFormatDefStyleDlg::kParagraph));
        ASSERT_NE(paragraph, nullptr);
        EXPECT_EQ(paragraph->text().toStdString(), "&Paragraph...");
        onNextDialog([&](QWidget* w) {
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->windowTitle().toStdString(), "Paragraph Format");
            typeInto(childById(w, qFormatParaDlg::kLeftIndent), "2.5");
            typeInto(childById(w, qFormatParaDlg::kTabList), "50");  // beyond a page, inside 100 cm
            clickButton(childById(w, qFormatParaDlg::kSet));
            clickButton(childById(w, zIDOK));
        });
        clickButton(dlg.controlWidget(qFormatDefStyleDlg::kParagraph));
        onNextDialog([&](QWidget* w) {
            ASSERT_NE(w, nullptr);
            // No Tab follows: OK itself has to complete cour to Courier New.
            typeInto(childById(w, qFormatCharDlg::kFontBox), "cour");
            auto* colors = childById<QComboBox>(w, qFormatCharDlg::kColorBox);
            // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the
            // signal is emitted by hand for the dialog to notice.
            colors->setCurrentIndex(3);  // Dark Green, not in the table
            Q_EMIT colors->activated(3);
            clickButton(childById(w, zIDOK));
        });
        clickButton(dlg.controlWidget(qFormatDefStyleDlg::kCharacter));
        clickOK(dlg);
    });
    const qStyleAttr& s = dlg.styles.styles[2];
    EXPECT_FLOAT_EQ(s.para.base.leftIndent, 25.f);
    ASSERT_EQ(s.para.tabs.count, 1);
    EXPECT_FLOAT_EQ(s.para.tabs.stops[0].pos, 500.f);
    // The dialog adds new fonts and colours to the tables it was given by pointer, while the
    // styles stay in its own copy. Both tables had two entries, so each new one is number 2.
    ASSERT_EQ(t.fonts.count, 3);
    EXPECT_EQ(t.fonts.item(2).name, "Courier New");
    EXPECT_EQ(s.chars.fontIndex, 2);
    ASSERT_EQ(t.colors.count, 3);
    EXPECT_EQ(t.colors.entry(2).green, standardColors()[2].green);
    EXPECT_EQ(s.chars.colorIndex, 2);
}

TEST_F(FormatDialogs, DefineStylesLoadAndSaveThroughTheFileForms) {
    docEditorEnv().installDir = tavTmpPath("install/");
    StyleTables t;
    // A style file whose MainTitle uses Courier New, which the document lacks.
    StyleTables fileSide;
    fileSide.fonts.findOrAdd("Courier New", 0);
    // Font 2 is an index into the file side's own table. Loading has to look the face up in the
    // document's table, add it if it is not there, and give the style the index it has in that
    // table.
    fileSide.table.styles[1].chars.fontIndex = 2;
    fileSide.table.styles[1].chars.size = 18;
    const std::string path = tavTmpPath("courier.sty");
    ASSERT_EQ(writeStyleFile(fileSide.table, path, fileSide.fonts, fileSide.colors), 1);

    qFormatDefStyleDlg dlg(nullptr, 0, t.table, &t.fonts, &t.colors, false, false);
    // The directory and the file name are joined as they stand, so installDir has to end in a
    // slash.
    EXPECT_EQ(dlg.startFileName(), tavTmpPath("install/") + "Default.sty");
    ui.answerOpenFile(path);
    const std::string saved = tavTmpPath("saved.sty");
    ui.answerSaveFile(saved);
    dialogtest::runWith(dlg, [&] {
        clickButton(dlg.controlWidget(qFormatDefStyleDlg::kLoad));
        clickButton(dlg.controlWidget(qFormatDefStyleDlg::kSave));
        // Cancel does not take back the font that loading added to the document's table, as the
        // count of 3 below shows.
        dlg.onCancel();
    });
    std::vector<qUIRequest> files;
    for (const qUIRequest& r : ui.requests())
        if (r.kind == qUIRequestKind::OpenFile || r.kind == qUIRequestKind::SaveFile) files.push_back(r);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].caption, "Load Styles From");
    EXPECT_EQ(files[0].text, tavTmpPath("install/") + "Default.sty");
    ASSERT_EQ(files[0].filters.size(), 1u);
    EXPECT_EQ(files[0].filters[0].description, "Styles (*.sty)");
    EXPECT_EQ(files[0].filters[0].pattern, "*.sty");
    EXPECT_EQ(files[1].caption, "Save Styles In");
    EXPECT_EQ(files[1].text, path);  // the file chosen last in this dialog
    // The font came into the document's table; the loaded style names it.
    ASSERT_EQ(t.fonts.count, 3);
    EXPECT_EQ(t.fonts.item(2).name, "Courier New");
    EXPECT_EQ(dlg.styles.styles[1].chars.fontIndex, 2);
    EXPECT_EQ(dlg.styles.styles[1].chars.size, 18);
    EXPECT_EQ(t.table.styles[1].chars.size, 12);  // the document's styles are the caller's business
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(tavFileBytes(saved).empty());
}

// File operations whose flush fails as a failing disk's does.
struct FailingSync : qFileOps {
    bool sync(qFileStream&) override {
        // The message box ends with the system's text for errno, so EIO gives the Input/output
        // error line checked below.
        errno = EIO;
        return false;
    }
};

TEST_F(FormatDialogs, DefineStylesFileErrorsLeaveStylesAndFile) {
    StyleTables t;
    const std::string broken = tavTmpPath("broken_styles.sty");
    {
        std::ofstream(broken, std::ios::binary) << "not a style file";
    }
    const std::string kept = tavTmpPath("kept.sty");
    ASSERT_EQ(writeStyleFile(t.table, kept, t.fonts, t.colors), 1);
    const std::string before = tavFileBytes(kept);
    qFormatDefStyleDlg dlg(nullptr, 0, t.table, &t.fonts, &t.colors, false, false);
    // This edit serves both halves of the test: a failed load must not lose it, and a save that
    // did go through would change the file.
    dlg.styles.styles[4].chars.size = 40;
    ui.answerOpenFile(broken);
    ui.answerSaveFile(kept);
    FailingSync failing;
    dialogtest::runWith(dlg, [&] {
        clickButton(dlg.controlWidget(qFormatDefStyleDlg::kLoad));
        // The failing operations are in place just for the Save click, and the former ones return
        // before failing goes out of scope.
        qFileOps* previous = qSetModuleFileOps(&failing);
        clickButton(dlg.controlWidget(qFormatDefStyleDlg::kSave));
        qSetModuleFileOps(previous);
        clickOK(dlg);
    });
    const std::vector<std::pair<std::string, std::string>> want{
        {"Styles", "File read error - styles not loaded"},
        {"Styles", "File write error - styles not saved\n" + kept + "\nInput/output error"}};
    EXPECT_EQ(boxes(), want);
    EXPECT_EQ(dlg.styles.styles[4].chars.size, 40);
    // The flush failed before the new file could replace the old one, so the bytes are the same as
    // before.
    EXPECT_EQ(tavFileBytes(kept), before);
    EXPECT_EQ(t.fonts.count, 2);
}

}  // namespace
