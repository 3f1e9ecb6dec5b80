// The Image dialog and the image's Scales dialog on real widgets,
// offscreen, driven by QTest inside their modal loops where a user would
// type and click: the zoom steps and their window sizes, the zoom text, a
// zoom typed into its field, a typed window for a bound matrix, turning by
// a quarter, the name rule, RGB and the colour-table field, the
// stand-alone form, the Scales dialog's
// automatic and typed states, its checks and its All buttons (closing the
// Image dialog too), and editInDialog's parts with their undo and redo.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qnumtext.h"
#include "foundation/qstream.h"
#include "platform/qt/zapp.h"
#include "platform/qui.h"
#include "tests/views_window/image_fixture.h"
#include "views/window/qgraphscalesdlg.h"
#include "views/window/qgraphtitlesdlg.h"
#include "views/window/qimageeditdlg.h"
#include "views/window/qimagescalesdlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "tests/common/dialogtest.h"
#include "tests/common/uirequests.h"

namespace {

struct ImageDialog : ::testing::Test {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    ImageDoc d;
    ImageVars v;
    ImageDialog() { zApp::instance(); }
    std::vector<std::pair<std::string, std::string>> boxes() const { return tavBoxes(ui); }
    int beeps() const { return tavBeeps(ui); }
};

void typeText(QWidget* w, const char* text) {
    auto* line = qobject_cast<QLineEdit*>(w);
    ASSERT_NE(line, nullptr);
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
}


TEST_F(ImageDialog, MagnifiersStepTheZoomAndTheWindow) {
    qImage im(&d.info, 1);
    im.zoom = 2;
    im.windowWidth = 200;
    im.windowHeight = 100;
    im.windowWidthD = 200;
    im.windowHeightD = 100;
    qImageEditDlg dlg(nullptr, &im, nullptr, false, false);
    ASSERT_TRUE(dlg.built());
    EXPECT_EQ(dlg.edit(qImageEditDlg::kZoom)->getText(), "2");
    dlg.magnifier(true)->fire();
    EXPECT_EQ(dlg.zoom(), 3);
    EXPECT_EQ(dlg.windowWidthPx(), 300);
    EXPECT_EQ(dlg.windowHeightPx(), 150);
    EXPECT_EQ(dlg.edit(qImageEditDlg::kZoom)->getText(), "3");
    EXPECT_EQ(dlg.edit(qImageEditDlg::kPixelWidth)->getText(), "300");
    // Down to 1, then 1/2 halves the window and back doubles it.
    dlg.onZoomOut();
    dlg.onZoomOut();
    EXPECT_EQ(dlg.zoom(), 1);
    EXPECT_EQ(dlg.windowWidthPx(), 100);
    dlg.magnifier(false)->fire();
    EXPECT_EQ(dlg.zoom(), -2);
    EXPECT_EQ(dlg.windowWidthPx(), 50);
    EXPECT_EQ(dlg.windowHeightPx(), 25);
    EXPECT_EQ(dlg.edit(qImageEditDlg::kZoom)->getText(), "1/2");
    dlg.onZoomIn();
    EXPECT_EQ(dlg.zoom(), 1);
    EXPECT_EQ(dlg.windowWidthPx(), 100);
    EXPECT_EQ(dlg.windowHeightPx(), 50);
    for (int i = 0; i < 3; ++i) dlg.onZoomOut();
    EXPECT_EQ(dlg.edit(qImageEditDlg::kZoom)->getText(), "1/4");
    EXPECT_EQ(dlg.windowWidthPx(), 25);
    // The working copy follows: its zoom and its pixels per element.
    EXPECT_EQ(dlg.workingCopy()->zoom, -4);
    EXPECT_DOUBLE_EQ(dlg.workingCopy()->pixelsPerElement, 0.25);
    EXPECT_EQ(beeps(), 0);
}

TEST_F(ImageDialog, ZoomLimitsBeep) {
    qImage im(&d.info, 1);
    im.zoom = 99;
    qImageEditDlg dlg(nullptr, &im, nullptr, false, false);
    dlg.onZoomIn();
    EXPECT_EQ(dlg.zoom(), 99);
    EXPECT_EQ(beeps(), 1);
    // A window that would fall below a pixel keeps its zoom, silently.
    im.zoom = -2;
    im.windowWidth = im.windowHeight = 1;
    im.windowWidthD = im.windowHeightD = 1;
    qImageEditDlg small(nullptr, &im, nullptr, false, false);
    small.onZoomOut();
    EXPECT_EQ(small.zoom(), -2);
    EXPECT_EQ(beeps(), 1);
}

TEST_F(ImageDialog, ATypedWindowTakesTheMatrixZoom) {
    qImage im(&d.info, 1);
    im.binding.bound[qImageTrace::IMAGE] = v.shaped(100, 100);
    im.adoptDataExtent();
    ASSERT_EQ(im.zoom, 3);
    im.zoom = 1;
    im.windowWidth = im.windowHeight = 100;
    im.windowWidthD = im.windowHeightD = 100;
    qTape before(64), after(64);
    dialogtest::whenModal([](QWidget* w) {
        typeText(dialogtest::control(w, qImageEditDlg::kPixelWidth), "256");
        typeText(dialogtest::control(w, qImageEditDlg::kPixelHeight), "256");
        QTest::mouseClick(dialogtest::control(w, 1), Qt::LeftButton);
    });
    ASSERT_EQ(im.editInDialog(nullptr, before, after, nullptr, 0), 1);
    EXPECT_EQ(im.zoom, 3);
    EXPECT_EQ(im.windowWidth, 300);
    EXPECT_EQ(im.windowHeight, 300);
    // The record holds the window and the zoom, nothing else.
    qTape t(before.buffer(), before.position());
    uint16_t parts = 0;
    t.readRaw(parts);
    EXPECT_EQ(parts, qImage::PART_WINDOW | qImage::PART_ZOOM);
    // Undo and redo.
    im.loadSettings(before.buffer(), int(before.position()), nullptr);
    EXPECT_EQ(im.zoom, 1);
    EXPECT_EQ(im.windowWidth, 100);
    im.loadSettings(after.buffer(), int(after.position()), nullptr);
    EXPECT_EQ(im.zoom, 3);
    EXPECT_EQ(im.windowWidth, 300);
}

// A zoom typed into its field is taken when the field is left (or with
// Enter): the window follows it as with the magnifiers, and OK keeps it;
// a text that is no zoom, or one beyond 99 or 1/99, beeps and shows the
// zoom again.
TEST_F(ImageDialog, ATypedZoomIsTaken) {
    qImage im(&d.info, 1);
    im.binding.bound[qImageTrace::IMAGE] = v.shaped(40, 60);
    im.adoptDataExtent();
    const int first = im.zoom;
    ASSERT_GT(first, 2);
    ASSERT_EQ(im.windowWidth, 60 * first);
    qTape before(64), after(64);
    std::string shown[4];
    int beepsSeen[2] = {-1, -1};
    dialogtest::whenModal([&](QWidget* w) {
        QWidget* zoomField = dialogtest::control(w, qImageEditDlg::kZoom);
        // 1/2: the field is left for the pixel width.
        typeText(zoomField, "1/2");
        dialogtest::control(w, qImageEditDlg::kPixelWidth)->setFocus();
        QApplication::processEvents();
        shown[0] = qobject_cast<QLineEdit*>(dialogtest::control(w, qImageEditDlg::kPixelWidth))->text().toStdString();
        shown[1] = qobject_cast<QLineEdit*>(zoomField)->text().toStdString();
        // Beyond 99: a beep, the zoom shown again.
        typeText(zoomField, "150");
        dialogtest::control(w, qImageEditDlg::kPixelHeight)->setFocus();
        QApplication::processEvents();
        beepsSeen[0] = beeps();
        shown[2] = qobject_cast<QLineEdit*>(zoomField)->text().toStdString();
        // 2 with Enter: taken, and OK closes the dialog with it.
        typeText(zoomField, "2");
        QTest::keyClick(zoomField, Qt::Key_Return);
        beepsSeen[1] = beeps();
    });
    ASSERT_EQ(im.editInDialog(nullptr, before, after, nullptr, 0), 1);
    EXPECT_EQ(shown[0], "30");
    EXPECT_EQ(shown[1], "1/2");
    EXPECT_EQ(beepsSeen[0], 1);
    EXPECT_EQ(shown[2], "1/2");
    EXPECT_EQ(beepsSeen[1], 1);
    EXPECT_EQ(im.zoom, 2);
    EXPECT_EQ(im.windowWidth, 120);
    EXPECT_EQ(im.windowHeight, 80);
    // Undo gives the first zoom and its window back.
    im.loadSettings(before.buffer(), int(before.position()), nullptr);
    EXPECT_EQ(im.zoom, first);
    EXPECT_EQ(im.windowWidth, 60 * first);
}

TEST(ImageZoomText, TypedZoomsAndTheirValues) {
    const struct {
        const char* text;
        int zoom;  // 0: no zoom
    } cases[] = {{"1", 1}, {"7", 7}, {"99", 99}, {"0", 1}, {"1/1", 1}, {"1/2", -2}, {"1/99", -99},
                 {"", 0},  {"100", 0}, {"1/100", 0}, {"2/3", 0}, {"1/", 0}, {"/2", 0}, {"1/0", 0}};
    for (const auto& c : cases) EXPECT_EQ(qImageEditDlg::parseZoom(c.text), c.zoom) << c.text;
}

TEST_F(ImageDialog, BorderAloneWritesTheStylePart) {
    qImage im(&d.info, 1);
    qTape before(64), after(64);
    dialogtest::whenModal([](QWidget* w) {
        auto* combo = dialogtest::control(w, qImageEditDlg::kBorder);
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::mouseClick(dialogtest::control(w, 1), Qt::LeftButton);
    });
    ASSERT_EQ(im.editInDialog(nullptr, before, after, nullptr, 0), 1);
    EXPECT_EQ(im.style.frameBorder, 1);
    qTape t(before.buffer(), before.position());
    uint16_t parts = 0;
    t.readRaw(parts);
    EXPECT_EQ(parts, qImage::PART_STYLE);
    // Cancel changes nothing and writes nothing.
    qTape b2(64), a2(64);
    dialogtest::whenModal([](QWidget* w) { QTest::mouseClick(dialogtest::control(w, 2), Qt::LeftButton); });
    EXPECT_EQ(im.editInDialog(nullptr, b2, a2, nullptr, 0), 0);
    EXPECT_EQ(b2.position(), 0u);
}

// A title typed in the Titles dialog and OK in both dialogs: the undo and
// redo records carry the titles part alone, the old titles and the new.
TEST_F(ImageDialog, TitlesAloneWriteTheTitlesPart) {
    qImage im(&d.info, 1);
    qTape before(64), after(64);
    dialogtest::whenModal([](QWidget* w) {
        dialogtest::whenModal([](QWidget* titles) {
            typeText(dialogtest::control(titles, qGraphTitlesDlg::kLeft + 1), "Depth");
            QTest::mouseClick(dialogtest::control(titles, 1), Qt::LeftButton);
        });
        QTest::mouseClick(dialogtest::control(w, qImageEditDlg::kTitles), Qt::LeftButton);
        QTest::mouseClick(dialogtest::control(w, 1), Qt::LeftButton);
    });
    ASSERT_EQ(im.editInDialog(nullptr, before, after, nullptr, 0), 1);
    EXPECT_EQ(im.titles.left, "Depth");
    EXPECT_TRUE(im.titles.flags & 0x01);
    for (qTape* record : {&before, &after}) {
        qTape t(record->buffer(), record->position());
        uint16_t parts = 0;
        t.readRaw(parts);
        EXPECT_EQ(parts, qImage::PART_TITLES);
    }
    // Undo brings the empty titles back, redo the typed one.
    im.loadSettings(before.buffer(), int(before.position()), nullptr);
    EXPECT_EQ(im.titles.left, "");
    EXPECT_EQ(im.titles.flags, 0);
    im.loadSettings(after.buffer(), int(after.position()), nullptr);
    EXPECT_EQ(im.titles.left, "Depth");
    EXPECT_EQ(beeps(), 0);
}

TEST_F(ImageDialog, AQuarterTurnSwapsSizesNamesAndScales) {
    qImage im(&d.info, 1);
    im.binding.setXName("xs");
    im.binding.setYName("ys");
    im.windowWidth = 300;
    im.windowHeight = 100;
    im.windowWidthD = 300;
    im.windowHeightD = 100;
    im.xAxes.scale.flags = 0;
    im.xAxes.scale.fromText = "1";
    qImageEditDlg dlg(nullptr, &im, nullptr, false, false);
    dlg.orientationBox()->setSelection(2);
    dlg.onOrientationChanged();
    EXPECT_EQ(dlg.windowWidthPx(), 300);
    EXPECT_EQ(dlg.nameEdit(qImageEditDlg::kXName)->getText(), "xs");
    dlg.orientationBox()->setSelection(1);
    dlg.onOrientationChanged();
    EXPECT_EQ(dlg.windowWidthPx(), 100);
    EXPECT_EQ(dlg.windowHeightPx(), 300);
    EXPECT_EQ(dlg.nameEdit(qImageEditDlg::kXName)->getText(), "ys");
    EXPECT_EQ(dlg.nameEdit(qImageEditDlg::kYName)->getText(), "xs");
    EXPECT_EQ(dlg.workingCopy()->yAxes.scale.fromText, "1");
    EXPECT_TRUE(dlg.workingCopy()->xAxes.scale.flags & qGraphScale::AUTOMATIC);
    EXPECT_EQ(dlg.workingCopy()->orientation, 1);
}

// The names are typed key by key, as a user types them, into the four
// fields: each field shows what was typed and OK takes it.
TEST_F(ImageDialog, NamesAreTypedIntoTheirFields) {
    qImage im(&d.info, 1);
    qTape before(64), after(64);
    dialogtest::whenModal([](QWidget* w) {
        const std::pair<int, const char*> typed[] = {{qImageEditDlg::kImageName, "main:m.3"},
                                                      {qImageEditDlg::kXName, "xs"},
                                                      {qImageEditDlg::kYName, "f.g:y_2"},
                                                      {qImageEditDlg::kTableName, "grey"}};
        for (const auto& [id, text] : typed) {
            typeText(dialogtest::control(w, id), text);
            EXPECT_EQ(qobject_cast<QLineEdit*>(dialogtest::control(w, id))->text().toStdString(), text) << id;
        }
        QTest::mouseClick(dialogtest::control(w, 1), Qt::LeftButton);
    });
    ASSERT_EQ(im.editInDialog(nullptr, before, after, nullptr, 0), 1);
    EXPECT_EQ(im.binding.names[qImageTrace::IMAGE], "main:m.3");
    EXPECT_EQ(im.binding.names[qImageTrace::X], "xs");
    EXPECT_EQ(im.binding.names[qImageTrace::Y], "f.g:y_2");
    EXPECT_EQ(im.binding.names[qImageTrace::TABLE], "grey");
    EXPECT_EQ(beeps(), 0);
}

TEST_F(ImageDialog, TheNameRule) {
    qImage im(&d.info, 1);
    qImageEditDlg dlg(nullptr, &im, nullptr, false, false);
    for (const char* good : {"X1", "_a", "f:x", "f.g:x.3", "x.12", ""}) {
        dlg.nameEdit(qImageEditDlg::kXName)->setEditText(good);
        EXPECT_TRUE(dlg.validateNames()) << good;
    }
    EXPECT_TRUE(boxes().empty());
    for (const char* bad : {"1x", "a.b", "f:", "x.1a"}) {
        dlg.nameEdit(qImageEditDlg::kYName)->setEditText(bad);
        EXPECT_FALSE(dlg.validateNames()) << bad;
        ASSERT_FALSE(boxes().empty());
        EXPECT_EQ(boxes().back(), (std::pair<std::string, std::string>{"Image", std::string("Illegal variable name: ") + bad}));
    }
}

TEST_F(ImageDialog, RgbEmptiesAndRestoresTheColourTable) {
    qImage im(&d.info, 1);
    im.binding.setColorTableName("map");
    qImageEditDlg dlg(nullptr, &im, nullptr, false, false);
    zPictureEdit* table = dlg.nameEdit(qImageEditDlg::kTableName);
    EXPECT_EQ(table->getText(), "map");
    dlg.box(qImageEditDlg::kRgb)->setChecked(true);
    dlg.onRgb();
    EXPECT_EQ(table->getText(), "");
    EXPECT_FALSE(table->isEnabled());
    dlg.box(qImageEditDlg::kRgb)->setChecked(false);
    dlg.onRgb();
    EXPECT_EQ(table->getText(), "map");
    EXPECT_TRUE(table->isEnabled());
}

TEST_F(ImageDialog, TheStandAloneForm) {
    qImage im(&d.info, 1);
    qImageEditDlg dlg(nullptr, &im, nullptr, true, false);
    EXPECT_FALSE(dlg.box(qImageEditDlg::kFreeze)->isEnabled());
    for (int id : {qImageEditDlg::kXName, qImageEditDlg::kYName, qImageEditDlg::kImageName,
                   qImageEditDlg::kTableName, qImageEditDlg::kPixelWidth, qImageEditDlg::kPixelHeight,
                   qImageEditDlg::kPrintWidth, qImageEditDlg::kPrintHeight, qImageEditDlg::kZoom})
        EXPECT_FALSE(dlg.edit(id)->isEnabled()) << id;
    qImageEditDlg normal(nullptr, &im, nullptr, false, false);
    EXPECT_TRUE(normal.box(qImageEditDlg::kFreeze)->isEnabled());
    EXPECT_TRUE(normal.edit(qImageEditDlg::kImageName)->isEnabled());
}

TEST_F(ImageDialog, TheGraphAttributeButtonsOpenTheGraphsDialogsOnTheCopy) {
    // Each of the five buttons opens its graph dialog; All beside Cancel
    // there closes the Image dialog as Cancel, and the image keeps its titles.
    for (int id = qImageEditDlg::kTitles; id <= qImageEditDlg::kGrid; ++id) {
        qImage im(&d.info, 1);
        qTape before(64), after(64);
        dialogtest::whenModal([id](QWidget* w) {
            dialogtest::whenModal([](QWidget* sub) { QTest::mouseClick(dialogtest::control(sub, kAllCancel), Qt::LeftButton); });
            QTest::mouseClick(dialogtest::control(w, id), Qt::LeftButton);
        });
        EXPECT_EQ(im.editInDialog(nullptr, before, after, nullptr, 0), 0) << id;
        EXPECT_EQ(before.position(), 0u) << id;
        EXPECT_EQ(after.position(), 0u) << id;
    }
    // A title typed in the Titles dialog and All beside OK reach the image.
    qImage im(&d.info, 1);
    qTape before(64), after(64);
    dialogtest::whenModal([](QWidget* w) {
        dialogtest::whenModal([](QWidget* titles) {
            typeText(dialogtest::control(titles, qGraphTitlesDlg::kTop + 1), "Field");
            QTest::mouseClick(dialogtest::control(titles, kAllAccept), Qt::LeftButton);
        });
        QTest::mouseClick(dialogtest::control(w, qImageEditDlg::kTitles), Qt::LeftButton);
    });
    EXPECT_EQ(im.editInDialog(nullptr, before, after, nullptr, 0), 1);
    EXPECT_EQ(im.titles.top, "Field");
    EXPECT_TRUE(im.titles.flags & 0x08);
    EXPECT_EQ(beeps(), 0);
}

TEST_F(ImageDialog, AllInTheScalesDialogClosesTheImageDialog) {
    for (int all : {1, -1}) {
        qImage im(&d.info, 1);
        qTape before(64), after(64);
        dialogtest::whenModal([all](QWidget* w) {
            dialogtest::whenModal([all](QWidget* scales) {
                QTest::mouseClick(dialogtest::control(scales, all > 0 ? qImageScalesDlg::kAllOk : qImageScalesDlg::kAllCancel),
                                  Qt::LeftButton);
            });
            QTest::mouseClick(dialogtest::control(w, qImageEditDlg::kScales), Qt::LeftButton);
        });
        EXPECT_EQ(im.editInDialog(nullptr, before, after, nullptr, 0), all > 0 ? 1 : 0) << all;
    }
}

struct ScalesDialog : ImageDialog {};

TEST_F(ScalesDialog, AutomaticAndTypedStates) {
    qImage im(&d.info, 1);
    im.binding.bound[qImageTrace::IMAGE] = v.shaped(10, 20);
    im.adoptDataExtent();
    int result = 7;
    qImageScalesDlg dlg(nullptr, im, im.xAxes.scale, im.yAxes.scale, im.valueScale, result, false);
    // Automatic: the computed range shows and the step box is off.
    EXPECT_EQ(dlg.edit(0, 0)->getText(), "0");
    EXPECT_EQ(dlg.edit(0, 1)->getText(), "20");
    EXPECT_FALSE(dlg.autoByBox(0)->isEnabled());
    // Typing into From unchecks Automatic.
    typeText(dlg.edit(1, 0)->widget(), "2");
    EXPECT_FALSE(dlg.automaticBox(1)->isChecked());
    EXPECT_TRUE(dlg.autoByBox(1)->isEnabled());
    // Checking it again brings the computed values back.
    QTest::mouseClick(dlg.automaticBox(1)->widget(), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_TRUE(dlg.automaticBox(1)->isChecked());
    EXPECT_EQ(dlg.edit(1, 0)->getText(), "0");
    // The step proposed for 0 to 10.
    typeText(dlg.edit(0, 0)->widget(), "0");
    typeText(dlg.edit(0, 1)->widget(), "10");
    typeText(dlg.edit(0, 2)->widget(), "3");  // a typed step clears Auto
    EXPECT_FALSE(dlg.autoByBox(0)->isChecked());
    QTest::mouseClick(dlg.autoByBox(0)->widget(), Qt::LeftButton, {}, QPoint(6, 6));
    ASSERT_TRUE(dlg.autoByBox(0)->isChecked());
    const long double expected = im.suggestXStep(0, 10);
    std::string text;
    EXPECT_EQ(dlg.edit(0, 2)->getText(), longDoubleToString(text, expected, 4));
    // A value From that is no number is refused.
    typeText(dlg.edit(2, 0)->widget(), "1e5e5");
    EXPECT_FALSE(dlg.validate());
    EXPECT_EQ(boxes().back(), (std::pair<std::string, std::string>{"Scales", "Illegal Constant (From:)"}));
    typeText(dlg.edit(2, 0)->widget(), "1");
    EXPECT_TRUE(dlg.validate());
}

TEST_F(ScalesDialog, RgbShowsTheFixedRangeAndKeepsTheValueScale) {
    qImage im(&d.info, 1);
    im.imageFlags = qImage::RGB;
    im.valueScale.fromText = "3";
    int result = 0;
    qImageScalesDlg dlg(nullptr, im, im.xAxes.scale, im.yAxes.scale, im.valueScale, result, false);
    dialogtest::whenModal([](QWidget* w) { QTest::mouseClick(dialogtest::control(w, 1), Qt::LeftButton); });
    EXPECT_EQ(dlg.edit(2, 0)->getText(), "0");
    EXPECT_EQ(dlg.edit(2, 1)->getText(), "65535");
    EXPECT_FALSE(dlg.edit(2, 0)->isEnabled());
    EXPECT_EQ(dlg.run(), zIDOK);
    EXPECT_EQ(im.valueScale.fromText, "3");
    EXPECT_EQ(result, 0);
}

// Limits typed into the image's scales are kept as typed: after OK the
// records hold the texts and their values, and the dialog opened again
// shows the same texts, for the X, Y and value scales alike.
TEST_F(ScalesDialog, TypedLimitsReadBackUnchanged) {
    const char* const typed[][2] = {{"0.001", "100"}, {"0.01", "1000"},  {"0.1", "1e6"},
                                    {"1", "10"},      {"10", "1e+06"},  {"1E-3", "1000.000"},
                                    {"0.002", "999"}, {"-1000", "0.01"}, {"1e-300", "1e300"}};
    for (const auto& t : typed) {
        SCOPED_TRACE(std::string(t[0]) + " to " + t[1]);
        qImage im(&d.info, 1);
        im.binding.bound[qImageTrace::IMAGE] = v.shaped(10, 20);
        im.adoptDataExtent();
        int result = 0;
        {
            qImageScalesDlg dlg(nullptr, im, im.xAxes.scale, im.yAxes.scale, im.valueScale, result, false);
            dialogtest::whenModal([&](QWidget* w) {
                for (int side = 0; side < 3; ++side) {
                    typeText(dlg.edit(side, 0)->widget(), t[0]);
                    typeText(dlg.edit(side, 1)->widget(), t[1]);
                }
                QTest::mouseClick(dialogtest::control(w, zIDOK), Qt::LeftButton);
            });
            ASSERT_EQ(dlg.run(), zIDOK);
        }
        for (const qGraphScale* s : {&im.xAxes.scale, &im.yAxes.scale, &im.valueScale}) {
            EXPECT_EQ(s->flags & qGraphScale::AUTOMATIC, 0);
            EXPECT_EQ(s->fromText, t[0]);
            EXPECT_EQ(s->toText, t[1]);
            EXPECT_EQ(s->from, std::strtold(t[0], nullptr));
            EXPECT_EQ(s->to, std::strtold(t[1], nullptr));
        }
        qImageScalesDlg again(nullptr, im, im.xAxes.scale, im.yAxes.scale, im.valueScale, result, false);
        for (int side = 0; side < 3; ++side) {
            EXPECT_EQ(again.edit(side, 0)->getText(), t[0]);
            EXPECT_EQ(again.edit(side, 1)->getText(), t[1]);
        }
    }
}

TEST_F(ScalesDialog, AllButtonsGiveTheirResults) {
    for (int all : {1, -1}) {
        qImage im(&d.info, 1);
        int result = 0;
        qImageScalesDlg dlg(nullptr, im, im.xAxes.scale, im.yAxes.scale, im.valueScale, result, false);
        dialogtest::whenModal([all](QWidget* w) {
            typeText(dialogtest::control(w, qImageScalesDlg::kXFrom), "5");
            QTest::mouseClick(dialogtest::control(w, all > 0 ? qImageScalesDlg::kAllOk : qImageScalesDlg::kAllCancel),
                              Qt::LeftButton);
        });
        EXPECT_EQ(dlg.run(), all > 0 ? zIDOK : zIDCANCEL);
        EXPECT_EQ(result, all);
        EXPECT_EQ(im.xAxes.scale.fromText == "5", all > 0);
        EXPECT_EQ(bool(im.xAxes.scale.flags & qGraphScale::AUTOMATIC), all < 0);
    }
}

}  // namespace
