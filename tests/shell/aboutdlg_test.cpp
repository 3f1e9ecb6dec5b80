// Help About's box on real widgets offscreen: the product's picture drawn
// pixel for pixel from its bitmap at the box's first place, the name and
// the project's version (that of the top CMakeLists.txt, as the splash
// picture shows it too), the icon, the box centred on the screen, and OK,
// Esc and the close box ending it alike.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/qt/zapp.h"
#include "platform/qt/zresource.h"
#include "foundation/qversion.h"
#include "shell/qaboutdlg.h"
#include "tests/common/settle.h"
#include "tests/common/tavtest.h"

// Qt last: its qRgb would hide the documents' colour type.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// "Version " and the version of the project() line of the top CMakeLists.txt.
std::string projectVersionText() {
    std::smatch m;
    const std::string top = tavFileBytes(std::string(TAV_SOURCE_DIR) + "/CMakeLists.txt");
    if (!std::regex_search(top, m, std::regex(R"(project\(Tavoret VERSION ([0-9.]+))"))) return "no version";
    return "Version " + m[1].str();
}

}  // namespace

TEST(AboutBox, ShowsTheProductPictureNameAndVersion) {
    zApp::instance();
    ASSERT_TRUE(zHasBitmapResource(qAboutDlg::kBitmap));
    qAboutDlg about(nullptr, false);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about.widget()));
    tavSettle();
    EXPECT_EQ(about.widget()->windowTitle().toStdString(), "About Tavoret");
    EXPECT_EQ(about.resourceNumber(), 4102);
    EXPECT_FALSE(about.widget()->windowIcon().isNull());
    auto* product = qobject_cast<QLabel*>(about.controlWidget(qAboutDlg::kProduct));
    auto* version = qobject_cast<QLabel*>(about.controlWidget(qAboutDlg::kVersion));
    ASSERT_NE(product, nullptr);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(product->text().toStdString(), "Tavoret Pro");
    EXPECT_EQ(version->text().toStdString(), projectVersionText());
    EXPECT_EQ(qAboutText(), "Tavoret Pro\n" + projectVersionText());

    // The picture: 80 by 80 pixels, every one the bitmap's, in the box's
    // first place (left of the texts and the button).
    qBitmapPane* picture = about.picture();
    ASSERT_NE(picture, nullptr);
    const zBitmap& bitmap = picture->bitmap();
    ASSERT_EQ(bitmap.width(), qAboutDlg::kPictureSize);
    ASSERT_EQ(bitmap.height(), qAboutDlg::kPictureSize);
    EXPECT_EQ(picture->clientRect().width(), qAboutDlg::kPictureSize);
    EXPECT_EQ(picture->clientRect().height(), qAboutDlg::kPictureSize);
    const zBitmap shot = about.grab();
    shot.save(tavTmpPath("about_box.png"));
    const QPoint at = picture->widget()->mapTo(about.widget(), QPoint(0, 0));
    int differing = 0;
    for (int y = 0; y < qAboutDlg::kPictureSize; ++y)
        for (int x = 0; x < qAboutDlg::kPictureSize; ++x)
            if ((shot.pixel(at.x() + x, at.y() + y) & 0xFFFFFF) != (bitmap.pixel(x, y) & 0xFFFFFF)) ++differing;
    EXPECT_EQ(differing, 0);
    // The picture is not blank: its dark frame and light field both show.
    EXPECT_NE(bitmap.pixel(40, 7) & 0xFFFFFF, bitmap.pixel(30, 30) & 0xFFFFFF);
    EXPECT_LT(at.x() + qAboutDlg::kPictureSize, product->mapTo(about.widget(), QPoint(0, 0)).x());
    QWidget* ok = about.controlWidget(zIDOK);
    ASSERT_NE(ok, nullptr);
    EXPECT_LT(at.x() + qAboutDlg::kPictureSize, ok->mapTo(about.widget(), QPoint(0, 0)).x());
    // The second button is never seen.
    QWidget* hidden = about.controlWidget(zIDCANCEL);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->isVisible());
}

// The splash picture is drawn by scripts/make_shell_bitmaps.py with the
// version of the same line.
TEST(AboutBox, TheSplashShowsTheProjectsVersionToo) {
    const std::string splash = tavFileBytes(std::string(TAV_SOURCE_DIR) + "/resources/bitmaps/8003.svg");
    ASSERT_FALSE(splash.empty());
    EXPECT_NE(splash.find(">" + projectVersionText() + "<"), std::string::npos) << splash;
    // No other version is written there.
    EXPECT_EQ(splash.find(">Version "), splash.rfind(">Version "));
}

TEST(AboutBox, OkEscAndTheCloseBoxEndItCentredOnTheScreen) {
    zApp::instance();
    const zSize screen = zApp::instance().screenSize();
    // How each run is ended, from inside the modal loop.
    const std::vector<std::function<void(qAboutDlg&)>> enders = {
        [](qAboutDlg& d) { qobject_cast<QPushButton*>(d.controlWidget(zIDOK))->click(); },
        [](qAboutDlg& d) { QTest::keyClick(d.widget(), Qt::Key_Escape); },
        [](qAboutDlg& d) { QTest::keyClick(d.widget(), Qt::Key_Return); },
        [](qAboutDlg& d) { d.widget()->close(); },
    };
    for (std::size_t i = 0; i < enders.size(); ++i) {
        qAboutDlg about(nullptr, false);
        zRect placed{};
        bool wasRunning = false;
        QTimer::singleShot(50, [&] {
            wasRunning = about.isRunning();
            placed = about.frameRect();
            enders[i](about);
        });
        EXPECT_EQ(about.run(), 1) << i;
        EXPECT_TRUE(wasRunning) << i;
        EXPECT_FALSE(about.isRunning()) << i;
        EXPECT_EQ(placed.left, (screen.cx - placed.width()) / 2) << i;
        EXPECT_EQ(placed.top, (screen.cy - placed.height()) / 2) << i;
    }
}
