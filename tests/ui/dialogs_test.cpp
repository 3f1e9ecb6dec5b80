// The colour and number boxes and the Font dialog on real dialogs: the
// colour mapping, the number test, the picture that undoes a breaking
// keystroke, loading a double, the custom-colour dialog that refuses a
// second opening, and the Font dialog's name completion, results, Cancel
// and the centred sample.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <string>
#include <vector>

#include "pane_test_util.h"
#include "platform/qt/zapp.h"
#include "ui/qcolorbox.h"
#include "ui/qdoublecombobox.h"
#include "ui/qfontdlg.h"
#include "ui/qfontsizes.h"

namespace {

TEST(ColorBox, IndexMapping) {
    // Entry 0 is the automatic colour, 1 to 16 are fixed and 17 is the custom one. The fourth
    // bytes 7 and 9 are there to show whose byte comes back.
    qColorPalette pal;
    pal.automatic = {10, 20, 30, 7};
    pal.custom = {0, 0, 0, 9};
    EXPECT_EQ(colorToIndex(pal, {128, 0, 128, 55}), 6);  // the fourth byte is ignored
    EXPECT_EQ(pal.custom, (qColor4{0, 0, 0, 9}));
    // No fixed entry has this colour, so it is put into pal.custom and 17 comes back; a match such
    // as the one above leaves pal.custom alone.
    EXPECT_EQ(colorToIndex(pal, {1, 2, 3, 4}), 17);
    EXPECT_EQ(pal.custom, (qColor4{1, 2, 3, 9}));  // its own fourth byte stays
    qColor4 out;
    EXPECT_EQ(colorFromIndex(out, pal, 17), (qColor4{1, 2, 3, 9}));
    EXPECT_EQ(colorFromIndex(out, pal, 40), (qColor4{1, 2, 3, 9}));
    EXPECT_EQ(colorFromIndex(out, pal, -5), (qColor4{10, 20, 30, 7}));
    EXPECT_EQ(colorFromIndex(out, pal, 0), (qColor4{10, 20, 30, 7}));
    EXPECT_EQ(colorFromIndex(out, pal, 15), (qColor4{192, 192, 192, 0}));
    EXPECT_EQ(colorToIndex(pal, {0, 0, 0, 0}), 1);
    EXPECT_EQ(colorToIndex(pal, {255, 255, 255, 0}), 16);
    EXPECT_STREQ(colorEntryName(6), "Dark Megenta");
    EXPECT_STREQ(colorEntryName(13), "Light Magenta");
    EXPECT_STREQ(colorEntryName(0), "Auto");
    EXPECT_STREQ(colorEntryName(17), "Custom");
}

TEST(NumberText, Table) {
    struct Case {
        const char* text;
        int expected;
    };
    // The test has to let through text that is still being typed, so an empty string, a lone sign
    // and a bare e pass. Refused are a second point, a point or second e after the exponent has
    // begun, two signs in a row, and characters such as a blank, a comma or a byte above 127.
    const Case cases[] = {
        {"-1.5e+3", 1}, {"1e5", 1}, {".", 1}, {"", 1}, {"+", 1}, {"e", 1}, {"1.5E-2", 1}, {"-", 1},
        {"1.2.3", 0},   {"1e5.0", 0}, {"1e2e3", 0}, {"12a", 0}, {"1e+-2", 0}, {"--1", 0}, {" 1", 0},
        {"1\xE9", 0},   {"1,5", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(isNumberText(c.text), c.expected) << c.text;
}

TEST(NumberPicture, PartialTextsThatCanComplete) {
    const std::string p = qDoubleComboBox::kDefaultPicture;
    EXPECT_TRUE(pictureAccepts(p, ""));
    EXPECT_TRUE(pictureAccepts(p, "12"));
    EXPECT_TRUE(pictureAccepts(p, "12."));
    EXPECT_TRUE(pictureAccepts(p, "12.5"));
    EXPECT_TRUE(pictureAccepts(p, ".5"));
    EXPECT_FALSE(pictureAccepts(p, "12.5."));
    EXPECT_FALSE(pictureAccepts(p, "1a"));
    EXPECT_FALSE(pictureAccepts(p, "-1"));
    // Up to 13 digits fit on either side of the point; a fourteenth before it fails.
    EXPECT_TRUE(pictureAccepts(p, std::string(13, '9') + "." + std::string(13, '9')));
    EXPECT_FALSE(pictureAccepts(p, std::string(14, '9')));
    // The quoted colon stands for itself: after two digits it has to come next, so 12:3 can still
    // be completed and 123 cannot.
    EXPECT_TRUE(pictureAccepts("99':'99", "12:3"));
    EXPECT_FALSE(pictureAccepts("99':'99", "123"));
}

const zDlgResource kBoxes{9998, "Boxes", {
    {10, zCtlKind::ComboDropDown, "", 0, 0},
    {11, zCtlKind::ComboDropList, "", 1, 0},
    {12, zCtlKind::PushButton, "&Custom...", 1, 1},
}};

TEST(NumberBox, LoadsUndoesAndStores) {
    zApp::instance();
    zFormDialog dlg(nullptr, kBoxes);
    // One digit more than the box shows: a double is loaded with six significant digits, so
    // 1234567 becomes 1.23457e+06.
    double value = 1234567;
    qDoubleComboBox box(&dlg, 10, &value, nullptr, 256);
    int events = 0;
    box.setChangeHandler([&](int) { ++events; });
    dlg.loadData();
    EXPECT_EQ(box.editText(), "1.23457e+06");
    // The box was given the address of value, so a second loadData picks up the change.
    value = 0.001;
    dlg.loadData();
    EXPECT_EQ(box.editText(), "0.001");
    dlg.show();
    QLineEdit* edit = static_cast<QComboBox*>(box.widget())->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClicks(edit, "12.5");
    EXPECT_EQ(box.editText(), "12.5");
    EXPECT_EQ(box.text(), "12.5");
    QTest::keyClick(edit, Qt::Key_Period);  // a second point breaks the picture
    EXPECT_EQ(box.editText(), "12.5");
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(box.editText(), "12.5");
    // At least one event for each of the four characters of 12.5; how many the clearing and the
    // undone keys add is left open.
    EXPECT_GE(events, 4);
    dlg.storeData();
    EXPECT_DOUBLE_EQ(value, 12.5);
    // A selection from the list becomes the text.
    box.addString("42");
    QComboBox* c = static_cast<QComboBox*>(box.widget());
    // setCurrentIndex from code does not emit activated, which Qt sends only for a user's choice,
    // so the test emits it.
    c->setCurrentIndex(0);
    Q_EMIT c->activated(0);
    EXPECT_EQ(box.text(), "42");
    dlg.storeData();
    EXPECT_DOUBLE_EQ(value, 42);
}

TEST(ColorBoxDialog, SecondCustomClickBeepsAndConfirmedColourSelectsCustom) {
    zApp::instance();
    zFormDialog dlg(nullptr, kBoxes);
    int entry = 3;
    zPushButton custom(&dlg, 12);
    qColorComboBox box(&dlg, 11, &entry, 256, &custom);
    EXPECT_EQ(box.count(), 18);
    EXPECT_EQ(box.itemText(6), "Dark Megenta");
    std::vector<int> events;
    box.setChangeHandler([&](int e) { events.push_back(e); });
    box.setChangeHandler(nullptr);  // ignored: the first stays
    dlg.loadData();
    EXPECT_EQ(box.selection(), 3);
    dlg.show();
    // The count belongs to the one application object, so only the difference from here matters.
    const int beeps = zApp::instance().beepCount();
    bool sawDialog = false;
    // custom.click() below does not return until the colour dialog is closed, so the timer is
    // started first and its code runs inside the dialog's event loop.
    QTimer::singleShot(50, [&] {
        auto* cd = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        sawDialog = cd != nullptr;
        EXPECT_TRUE(box.colorDialogOpen());
        custom.click();  // open already: only a beep
        if (cd) {
            cd->setCurrentColor(QColor(1, 2, 3));
            cd->accept();
        }
    });
    custom.click();
    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(zApp::instance().beepCount(), beeps + 1);
    EXPECT_FALSE(box.colorDialogOpen());
    EXPECT_EQ(box.selection(), 17);
    EXPECT_EQ(box.custom, (qColor4{1, 2, 3, 0}));
    // One event for the accepted colour; the click that only beeped sent none.
    EXPECT_EQ(events, (std::vector<int>{0}));
    dlg.storeData();
    EXPECT_EQ(entry, 17);
    box.selectColor(17, {9, 8, 7, 0});
    EXPECT_EQ(box.custom, (qColor4{9, 8, 7, 0}));
}

// ---- Font dialog ----

struct FontDlgFixture : ::testing::Test, AppFirst {
    // Arial and Arimo both begin with ar, so the completion has to choose between them.
    zStringVector fonts{{"Courier New", "Arial", "Times New Roman", "Arimo"}};
    // 0x1 is bold and 0x2 italic; 0x18 is set to check that the dialog keeps the other bits. The
    // font index counts from 0.
    qFontRecord record{0x18 | 0x1, 2, 12, 3};  // bold, Times New Roman, 12 pt, Dark Green
    qColor4 color{50, 60, 70, 0}, custom{1, 1, 1, 0};
};

TEST_F(FontDlgFixture, ControlsLoadedFromTheRecord) {
    qFontDlg dlg(nullptr, record, color, custom, &fonts, false);
    EXPECT_EQ(dlg.resourceNumber(), 4201);
    EXPECT_EQ(dlg.widget()->windowTitle().toStdString(), "Font");
    EXPECT_EQ(dlg.fontBox()->editText(), "Times New Roman");
    EXPECT_EQ(dlg.sizeBox()->editText(), "12");
    EXPECT_TRUE(dlg.checkBox(qFontDlg::kBold)->isChecked());
    EXPECT_FALSE(dlg.checkBox(qFontDlg::kItalic)->isChecked());
    EXPECT_EQ(dlg.colorBox()->selection(), 3);
    EXPECT_EQ(dlg.samplePane()->sampleColor(), zRGB(0, 128, 0));
    ASSERT_NE(dlg.samplePane()->sampleFont(), nullptr);
    EXPECT_EQ(dlg.samplePane()->sampleFont()->weight(), zFW_BOLD);
    EXPECT_EQ(dlg.samplePane()->sampleFont()->faceName(), "Times New Roman");
}

TEST_F(FontDlgFixture, NameCompletionOnLeavingTheBox) {
    qFontDlg dlg(nullptr, record, color, custom, &fonts, false);
    dlg.show();
    QApplication::setActiveWindow(dlg.widget());
    // Focus moves within a window only give focus events while it is active, and the completion
    // hangs on leaving the box.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.widget()));
    dlg.fontBox()->setFocus();
    dlg.fontBox()->setEditText("ar");
    dlg.sizeBox()->setFocus();  // leaving the box
    tavSettle();
    // Case does not count and the first match wins: Arial at 1 before Arimo at 3.
    EXPECT_EQ(dlg.fontBox()->selection(), 1);
    EXPECT_EQ(dlg.fontBox()->editText(), "Arial");
    EXPECT_EQ(dlg.samplePane()->sampleFont()->faceName(), "Arial");
    dlg.fontBox()->setFocus();
    dlg.fontBox()->setEditText("Zapf");
    dlg.sizeBox()->setFocus();
    tavSettle();
    EXPECT_EQ(dlg.fontBox()->selection(), 1);  // nothing matches: restored
    EXPECT_EQ(dlg.fontBox()->editText(), "Arial");
    dlg.sizeBox()->setEditText("7");
    dlg.fontBox()->setFocus();
    tavSettle();
    EXPECT_EQ(dlg.sizeBox()->editText(), "7");
    EXPECT_EQ(dlg.sizeBox()->selection(), 3);
}

TEST_F(FontDlgFixture, CancelLeavesEverythingAndOkWritesBack) {
    // Copies, because the dialog gets the variables themselves and writes to them on OK.
    const qFontRecord before = record;
    const qColor4 c0 = color, k0 = custom;
    {
        qFontDlg dlg(nullptr, record, color, custom, &fonts, false);
        // run() blocks until the dialog ends, so the timer is queued before it and fires in the
        // dialog's own loop.
        QTimer::singleShot(0, [&] {
            dlg.checkBox(qFontDlg::kItalic)->setChecked(true);
            dlg.colorBox()->setSelection(0);
            dlg.onCancel();
        });
        EXPECT_EQ(dlg.run(), zIDCANCEL);
    }
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    EXPECT_EQ(color, c0);
    EXPECT_EQ(custom, k0);
    {
        qFontDlg dlg(nullptr, record, color, custom, &fonts, false);
        QTimer::singleShot(0, [&] {
            dlg.checkBox(qFontDlg::kItalic)->setChecked(true);
            dlg.checkBox(qFontDlg::kBold)->setChecked(false);
            dlg.colorBox()->setSelection(0);
            dlg.sizeBox()->setSelection(fontSizeToIndex(20));
            dlg.onOK();
        });
        EXPECT_EQ(dlg.run(), zIDOK);
    }
    // 0x19 becomes 0x1A: bold is cleared, italic set.
    EXPECT_EQ(record.style, 0x18 | 0x2);  // other bits kept
    EXPECT_EQ(record.pointSize, 20);
    EXPECT_EQ(record.fontIndex, 2);
    EXPECT_EQ(record.colorEntry, 0);
    EXPECT_EQ(color, c0);  // Auto: the automatic colour passed in
    EXPECT_EQ(custom, k0);
}

TEST_F(FontDlgFixture, SampleCentredAndAtTheLeftWhenWider) {
    record.colorEntry = 1;  // black
    qFontDlg dlg(nullptr, record, color, custom, &fonts, false);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.widget()));
    tavSettle();
    qFontSamplePane* pane = dlg.samplePane();
    // The first column from the left with a pixel dark enough to be text: red under 100, where the
    // white field has 255. -1 means no text at all.
    auto firstInkColumn = [&](const zBitmap& shot) {
        for (int x = 0; x < shot.width(); ++x)
            for (int y = 0; y < shot.height(); ++y)
                if (zRed(shot.pixel(x, y)) < 100) return x;
        return -1;
    };
    zBitmap shot = pane->grab();
    shot.save(std::string(TAV_TEST_TMP) + "/font_dialog_sample.png");
    const int w = pane->clientRect().width();
    const int textWidth = pane->sampleFont()->textWidth(qFontSamplePane::kSample);
    // The centring formula below holds only while the text is narrower than the pane.
    ASSERT_LT(textWidth, w);
    EXPECT_EQ(pane->samplePosition().x, (w - textWidth) / 2);
    const int ink = firstInkColumn(shot);
    EXPECT_GE(ink, (w - textWidth) / 2);
    // Two pixels of slack, since a glyph may start a little right of its origin and its soft edge
    // can stay above the limit of 100.
    EXPECT_LE(ink, (w - textWidth) / 2 + 2);
    // The whole dialog, kept as a screenshot: the sample's white field
    // under the controls, OK right of the font box, the text black.
    const zBitmap whole = dlg.grab();
    whole.save(std::string(TAV_TEST_TMP) + "/font_dialog.png");
    // The pane's corner in dialog coordinates, so that a pixel of the whole picture can be
    // compared with the same one in the pane's own.
    const QPoint at = pane->widget()->mapTo(dlg.widget(), QPoint(0, 0));
    const int sx = at.x(), sy = at.y();
    EXPECT_EQ(whole.pixel(sx + 2, sy + 2), zApp::instance().sysColor(zCOLOR_WINDOW));
    EXPECT_EQ(whole.pixel(sx + ink + 1, sy + pane->clientRect().height() / 2) & 0xFFFFFF,
              shot.pixel(ink + 1, pane->clientRect().height() / 2) & 0xFFFFFF);
    EXPECT_GT(dlg.controlWidget(1)->x(), dlg.controlWidget(100)->x() + dlg.controlWidget(100)->width());
    EXPECT_GT(sy, dlg.controlWidget(102)->mapTo(dlg.widget(), QPoint(0, 0)).y());
    // 127 points: wider than the pane, so it starts at the left edge.
    dlg.sizeBox()->setSelection(fontSizeToIndex(127));
    dlg.refreshSample();
    tavSettle();
    ASSERT_GT(pane->sampleFont()->textWidth(qFontSamplePane::kSample), w);
    // Centring would give a negative start here, for example (200 - 500) / 2 = -150; the position
    // stops at 0 instead.
    EXPECT_EQ(pane->samplePosition().x, 0);
    shot = pane->grab();
    const int ink2 = firstInkColumn(shot);
    // Also fails on -1, when no text was painted.
    EXPECT_GE(ink2, 0);
    EXPECT_LE(ink2, 3);
}

}  // namespace
