// The Picture dialog on real widgets, offscreen, driven by QTest inside
// its modal loop where a user would type and click: the sizes shown in
// centimetres and inches, Original Size, the range check of OK with its
// warning and the focus it leaves, an untouched field keeping the exact
// size, and Play shown only for a sequence, starting it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "foundation/qstream.h"
#include "objects/window/qpicture.h"
#include "objects/window/qpicturedlg.h"
#include "platform/qt/zapp.h"
#include "platform/qui.h"
#include "tests/objects_window/picture_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "tests/common/dialogtest.h"
#include "tests/common/uirequests.h"

namespace {

using namespace picturetest;

void click(QWidget* dialog, int id) {
    QWidget* b = dialogtest::control(dialog, id);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
}

struct PictureDialog : ::testing::Test {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    PictureDoc doc;
    ScratchDir dir;
    PictureDialog() { zApp::instance(); }
    std::unique_ptr<qPicture> bitmap300x150() {
        qUIAnswer a;
        a.kind = qUIRequestKind::OpenFile;
        a.accepted = true;
        a.text = fixture("pic300x150.bmp");
        ui.answer(a);
        ui.answerButton(qIDYES);
        return std::make_unique<qPicture>(nullptr, &doc.info);
    }
    int edit(qPicture& p) {
        qTape before, after;
        return p.editInDialog(nullptr, before, after, nullptr, 0);
    }
    std::vector<qUIRequest> messages() const { return tavBoxRequests(ui); }
};

TEST_F(PictureDialog, OriginalSizeAndTheLimitsInCentimetres) {
    auto p = bitmap300x150();
    p->setWidth(50);
    p->setHeight(25);
    ui.clearRequests();
    std::string shown[4];
    bool playShown = true;
    dialogtest::whenModal([&](QWidget* w) {
        shown[0] = dialogtest::editText(w, qPictureEditDlg::kWidth);
        shown[1] = dialogtest::editText(w, qPictureEditDlg::kHeight);
        playShown = dialogtest::control(w, qPictureEditDlg::kPlay)->isVisible();
        click(w, qPictureEditDlg::kOriginal);
        shown[2] = dialogtest::editText(w, qPictureEditDlg::kWidth);
        shown[3] = dialogtest::editText(w, qPictureEditDlg::kHeight);
        dialogtest::retype(w, qPictureEditDlg::kWidth, "100.00");
        click(w, 1);
    });
    EXPECT_EQ(edit(*p), 1);
    EXPECT_EQ(shown[0], "5.00");
    EXPECT_EQ(shown[1], "2.50");
    EXPECT_FALSE(playShown);  // an embedded picture does not play
    EXPECT_EQ(shown[2], "7.94");
    EXPECT_EQ(shown[3], "3.97");
    EXPECT_TRUE(messages().empty());
    EXPECT_DOUBLE_EQ(p->width(), 1000.0);
    EXPECT_DOUBLE_EQ(p->height(), 39.7);
    EXPECT_FALSE(p->cachedBitmap);  // a new size drops the cache

    // 100.01 is refused with the warning, the focus on the field; the
    // dialog stays until Cancel.
    bool stayed = false, focused = false;
    dialogtest::whenModal([&](QWidget* w) {
        dialogtest::retype(w, qPictureEditDlg::kHeight, "100.01");
        click(w, 1);
        stayed = QApplication::activeModalWidget() == w;
        focused = QApplication::focusWidget() == dialogtest::control(w, qPictureEditDlg::kHeight);
        click(w, 2);
    });
    EXPECT_EQ(edit(*p), 0);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(focused);
    const auto m = messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, "'Height' is out of range!\nShould be inside [0.01..100.00]");
    EXPECT_EQ(m[0].caption, "Picture");
    EXPECT_DOUBLE_EQ(p->height(), 39.7);
}

TEST_F(PictureDialog, InchesAndUntouchedFieldsKeepTheExactSize) {
    doc.info.useInches = 1;
    auto p = bitmap300x150();
    const double w = p->width(), h = p->height();
    ui.clearRequests();
    std::string label;
    dialogtest::whenModal([&](QWidget* dlg) {
        label = dialogtest::control(dlg, qPictureEditDlg::kLabel)->property("text").toString().toStdString();
        dialogtest::retype(dlg, qPictureEditDlg::kWidth, "40.01");
        click(dlg, 1);
        dialogtest::retype(dlg, qPictureEditDlg::kWidth, "3.13");  // as it opened
        click(dlg, 1);
    });
    EXPECT_EQ(edit(*p), 1);
    EXPECT_EQ(label, " [Bitmap]");
    const auto m = messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, "'Width' is out of range!\nShould be inside [0.01..40.00]");
    EXPECT_EQ(p->width(), w);  // not 3.13 inches: the field was left as shown
    EXPECT_EQ(p->height(), h);
    EXPECT_TRUE(p->cacheIsBitmap());  // nothing changed: the cache stays
}

TEST_F(PictureDialog, PlayIsOfferedForASequenceAndStartsIt) {
    for (const char* f : {"frame1.bmp", "frame2.bmp"}) std::filesystem::copy_file(fixture(f), dir.file(f));
    qUIAnswer a;
    a.kind = qUIRequestKind::OpenFile;
    a.accepted = true;
    a.text = dir.file("frame1.bmp");
    ui.answer(a);
    ui.answerButton(qIDNO);
    qPicture p(nullptr, &doc.info);
    p.select();
    ASSERT_EQ(p.isPlayable(), 1);
    bool playShown = false;
    std::string label;
    dialogtest::whenModal([&](QWidget* w) {
        playShown = dialogtest::control(w, qPictureEditDlg::kPlay)->isVisible();
        label = dialogtest::control(w, qPictureEditDlg::kLabel)->property("text").toString().toStdString();
        click(w, qPictureEditDlg::kPlay);
    });
    EXPECT_EQ(edit(p), 1);
    EXPECT_TRUE(playShown);
    EXPECT_EQ(label, dir.file("frame1.bmp") + " [Bitmap]");
    EXPECT_EQ(p.inOverdrawMode(), 1);
    EXPECT_EQ(p.currentFrame, 1);
}

}  // namespace
