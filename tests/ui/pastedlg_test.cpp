// The Paste Special dialog on a real dialog offscreen: only the formats
// present are listed, in their fixed order, the first selected (a grab
// shows the highlight on that line and on no other); OK, a double click on
// a line and Cancel give the caller the chosen format, and with nothing
// listed OK chooses nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPalette>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "dialog_test_util.h"
#include "pane_test_util.h"
#include "platform/qt/zapp.h"
#include "ui/qpastedlg.h"

namespace {

class PasteSpecialDialog : public AppFirst, public ::testing::Test {
protected:
    static int runWithAction(qPasteSpecialDlg& dlg, std::function<void(qPasteSpecialDlg&)> act) {
        QTimer::singleShot(0, [&] { act(dlg); });
        return dlg.run();
    }
    static std::vector<std::string> lines(const qPasteSpecialDlg& dlg) {
        std::vector<std::string> out;
        for (int i = 0; i < dlg.list()->count(); ++i) out.push_back(dlg.list()->itemText(i));
        return out;
    }
};

TEST_F(PasteSpecialDialog, ListsOnlyThePresentFormatsInTheirOrder) {
    struct Case {
        std::vector<int> present;
        std::vector<std::string> shown;
    } cases[] = {
        {{0, 1, 2, 3}, {"Tavoret-Document", "Unformatted Text", "Picture", "Bitmap"}},
        {{3, 1}, {"Unformatted Text", "Bitmap"}},
        {{2}, {"Picture"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        qPasteSpecialDlg dlg(nullptr, "Tavoret-Document", c.present, false);
        EXPECT_EQ(dlg.resourceNumber(), 4121);
        EXPECT_EQ(lines(dlg), c.shown);
        EXPECT_EQ(dlg.list()->selection(), c.shown.empty() ? -1 : 0);
    }
}

TEST_F(PasteSpecialDialog, AGrabShowsTheFirstLineSelected) {
    qPasteSpecialDlg dlg(nullptr, "Tavoret-Document", {0, 1, 3}, false);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.widget()));
    QApplication::processEvents();
    auto* list = qobject_cast<QListWidget*>(dlg.controlWidget(qPasteSpecialDlg::kList));
    ASSERT_NE(list, nullptr);
    const zBitmap shot = dlg.grab();
    shot.save(std::string(TAV_TEST_TMP) + "/paste_special.png");
    const QPoint at = list->mapTo(dlg.widget(), QPoint(0, 0));
    // A pixel right of each line's text, where only the line's background
    // shows: the highlight on the first line, the list's base on the rest.
    const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
    const QColor base = list->palette().color(QPalette::Active, QPalette::Base);
    for (int row = 0; row < 3; ++row) {
        const zRect r = dlg.list()->itemRect(row);
        ASSERT_FALSE(r.isEmpty());
        const zColor c = shot.pixel(at.x() + r.right - 4, at.y() + (r.top + r.bottom) / 2);
        // The style shades its highlight by a unit or two.
        const QColor want = row == 0 ? highlight : base;
        EXPECT_NEAR(zRed(c), want.red(), 3) << row;
        EXPECT_NEAR(zGreen(c), want.green(), 3) << row;
        EXPECT_NEAR(zBlue(c), want.blue(), 3) << row;
    }
    // Below the last line only the base.
    const zRect last = dlg.list()->itemRect(2);
    const zColor below = shot.pixel(at.x() + last.right - 4, at.y() + last.bottom + 3);
    EXPECT_EQ(zRed(below), base.red());
    EXPECT_GT(std::abs(highlight.red() - base.red()) + std::abs(highlight.blue() - base.blue()), 60);
    dlg.endDialog(zIDCANCEL);
}

TEST_F(PasteSpecialDialog, OkDoubleClickAndCancelGiveTheChoice) {
    {
        qPasteSpecialDlg dlg(nullptr, "Tavoret-Document", {0, 1}, false);
        EXPECT_EQ(runWithAction(dlg, [](qPasteSpecialDlg& d) { buttonOf(d, zIDOK)->click(); }), zIDOK);
        EXPECT_TRUE(dlg.ok());
        EXPECT_EQ(dlg.choice(), 0);
    }
    {
        qPasteSpecialDlg dlg(nullptr, "Tavoret-Document", {1, 3}, false);
        const int code = runWithAction(dlg, [](qPasteSpecialDlg& d) {
            auto* list = qobject_cast<QListWidget*>(d.controlWidget(qPasteSpecialDlg::kList));
            const QRect r = list->visualItemRect(list->item(1));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
        });
        EXPECT_EQ(code, zIDOK);
        EXPECT_EQ(dlg.choice(), 3);
    }
    {
        qPasteSpecialDlg dlg(nullptr, "Tavoret-Document", {0, 1}, false);
        EXPECT_EQ(runWithAction(dlg, [](qPasteSpecialDlg& d) { buttonOf(d, zIDCANCEL)->click(); }), zIDCANCEL);
        EXPECT_FALSE(dlg.ok());
    }
    {
        qPasteSpecialDlg dlg(nullptr, "Tavoret-Document", {}, false);
        EXPECT_EQ(runWithAction(dlg, [](qPasteSpecialDlg& d) { buttonOf(d, zIDOK)->click(); }), zIDOK);
        EXPECT_EQ(dlg.choice(), -1);
    }
}

}  // namespace
