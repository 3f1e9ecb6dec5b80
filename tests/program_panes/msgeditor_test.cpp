// The message pane on a real widget, offscreen: lines in their sections, a
// click that selects a line and moves the module editor's error marker,
// Enter that clears it and hands the focus over, and the selected row
// painted inverted with dark red.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/qt/zapp.h"
#include "platform/qt/zbitmap.h"
#include "platform/qt/zfont.h"
#include "platform/qui.h"
#include "program/panes/qmsgeditor.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "tests/common/panefocus.h"
#include "tests/common/settle.h"

namespace {

class PaneHost : public qMsgPaneHost {
public:
    int activations = 0;
    qPane* active = nullptr;
    std::string status;
    void setActivePane(qPane* pane) override {
        ++activations;
        active = pane;
    }
    void showPaneStatus(const std::string& message) override { status = message; }
};

// The module editor the program window shows: its marker, and a real text
// editor pane that takes the focus.
class ShownModule : public qModuleEditor {
public:
    explicit ShownModule(zFont* font) : pane(nullptr, 0, 500, font) {
        pane.setClientSize(300, 100);
        pane.show();
    }
    qTextEditor pane;
    int errorLine = -1;
    int focusCalls = 0;
    int writeRecord(qFileStream&) override { return 1; }
    void markSaved() override {}
    bool isModified() const override { return false; }
    bool changedSinceCompiled() const override { return false; }
    void setCompiledModule(qProc*) override {}
    qProc* compiledModule() const override { return nullptr; }
    void setErrorLine(int line) override { errorLine = line; }
    void takeFocus() override {
        ++focusCalls;
        zPaneSurface(&pane)->window()->activateWindow();
        pane.setFocus();
    }
};

struct AppFirst {
    AppFirst() { zApp::instance(); }
};

class MsgEditorTest : public AppFirst, public ::testing::Test {
protected:
    MsgEditorTest() : font("Courier New", -13), ui(nullptr), scope(ui) {
        main = std::make_unique<qModuleEntry>(nullptr, "/p/main.tav", nullptr, 1700);
        main->subModules = std::make_unique<qModuleList>(nullptr, main.get(), 0, 1700);
        main->subModules->insertEntry(0, "Geo", "geo.tav");
        main->subModules->insertEntry(1, "Other", "other.tav");
        geo = main->subModules->entries[0];
        other = main->subModules->entries[1];
        auto shownEditor = std::make_unique<ShownModule>(&font);
        shown = shownEditor.get();
        geo->editor = std::move(shownEditor);

        pane = std::make_unique<qMsgEditor>(nullptr, &host, &font);
        pane->markEditor = shown;
        pane->setClientSize(600, 15 * 8 + 3);
        pane->show();
        tavFocusPaneOf(zPaneSurface(pane.get())->window(), *pane);
    }
    ~MsgEditorTest() override {
        pane.reset();
        main.reset();
    }

    QWidget* surface() const { return zPaneSurface(pane.get()); }
    QPoint rowPoint(int row) const {
        return QPoint(pane->textLeft + 3 * pane->charWidth, pane->textTop + row * pane->lineHeight + pane->lineHeight / 2);
    }
    void click(int row) {
        QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, rowPoint(row));
        tavSettle();
    }

    zFont font;
    qHeadlessUI ui;
    qUIScope scope;
    PaneHost host;
    std::unique_ptr<qModuleEntry> main;
    qModuleEntry* geo = nullptr;
    qModuleEntry* other = nullptr;
    ShownModule* shown = nullptr;
    std::unique_ptr<qMsgEditor> pane;
};

TEST_F(MsgEditorTest, CompilerAndLinkerMessagesLandInTheirSections) {
    qCompileMessageSink& compiler = *pane;
    qLinkMessageSink& linker = *pane;
    compiler.addNotice(1, 2, 301, geo);
    compiler.appendText("unused");
    compiler.addError(3, 4, 101, geo);
    compiler.appendText("bad ").appendLong(7);
    compiler.addWarning(5, 6, 201, nullptr);
    linker.addLinkError(-1, 2502, "Unresolved f", main.get());
    EXPECT_EQ(pane->lineText(0), "Geo - Error (line 4): bad 7");
    EXPECT_EQ(pane->lineText(1), "Main - Link Error: Unresolved f");
    EXPECT_EQ(pane->lineText(2), "Main - Warning (line 6): ");
    EXPECT_EQ(pane->lineText(3), "Geo - Notice (line 2): unused");
    EXPECT_EQ(pane->lineTotal(), 4u);
    EXPECT_EQ(pane->errorList().count, 4);
    EXPECT_EQ(pane->selectedCode(), 2502);  // the current line stands in
    EXPECT_EQ(pane->editable, 0);
    // Typing changes nothing.
    QTest::keyClicks(surface(), "xyz");
    tavSettle();
    EXPECT_EQ(pane->lineText(0), "Geo - Error (line 4): bad 7");
}

TEST_F(MsgEditorTest, AClickSelectsTheLineAndMovesTheMarker) {
    pane->addError(4, 5, 0, 11, geo);
    pane->addError(9, 10, 0, 12, geo);
    pane->addError(2, 3, 0, 13, other);
    host.activations = 0;
    click(1);
    EXPECT_EQ(pane->selectedLine(), 1);
    EXPECT_EQ(shown->errorLine, 9);
    EXPECT_GE(host.activations, 1);
    EXPECT_EQ(host.active, pane.get());
    EXPECT_EQ(host.status, "Message");
    // The selection's idle task has run and left the idle list.
    EXPECT_FALSE(zApp::instance().hasIdleTask(&pane->idleTaskSet));

    // A module the window does not show: selected, nothing marked.
    click(2);
    EXPECT_EQ(pane->selectedLine(), 2);
    EXPECT_EQ(shown->errorLine, 9);
    EXPECT_EQ(pane->selectedCode(), 13);

    // The arrow keys move the caret and so the selection; below the last
    // message the caret stays on it.
    QTest::keyClick(surface(), Qt::Key_Up);
    tavSettle();
    EXPECT_EQ(pane->selectedLine(), 1);
    QTest::keyClick(surface(), Qt::Key_Down);
    QTest::keyClick(surface(), Qt::Key_Down);
    QTest::keyClick(surface(), Qt::Key_Down);
    tavSettle();
    EXPECT_EQ(pane->selectedLine(), 2);

    // Enter clears the marker and hands the focus to the module's editor.
    click(0);
    EXPECT_EQ(shown->errorLine, 4);
    QTest::keyClick(surface(), Qt::Key_Return);
    tavSettle();
    EXPECT_EQ(shown->errorLine, -1);
    EXPECT_EQ(shown->focusCalls, 1);
    EXPECT_TRUE(shown->pane.paneHasFocus());
    EXPECT_FALSE(pane->paneHasFocus());
    QTest::keyClick(surface(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(shown->focusCalls, 1);
}

TEST_F(MsgEditorTest, TheSelectedRowIsInvertedWithDarkRed) {
    pane->addError(0, 1, 0, 1, geo);
    pane->appendText("first");
    pane->addError(1, 2, 0, 2, geo);
    pane->appendText("second");
    pane->addError(2, 3, 0, 3, geo);
    click(1);
    ASSERT_EQ(pane->selectedLine(), 1);
    pane->repaintAll();
    tavSettle();
    const zBitmap b = pane->grab();
    b.save(std::string(TAV_TEST_TMP) + "/message_pane.png");  // for a person to look at
    const zColor back = pane->backColor;
    const zColor inverted = zRGB(zRed(back) ^ 128, zGreen(back), zBlue(back));
    auto at = [&](int x, int row) { return b.pixel(x, pane->textTop + row * pane->lineHeight); };
    // Background cells of the selected row, past its text and at the far
    // right of the pane: inverted; the rows around it: not.
    const int farRight = b.width() - 30;
    for (int x : {pane->textLeft + 40 * pane->charWidth, farRight}) {
        EXPECT_EQ(at(x, 1), inverted) << x;
        EXPECT_EQ(at(x, 0), back) << x;
        EXPECT_EQ(at(x, 2), back) << x;
    }
    // Ink of the selected row is inverted too: black text becomes red 128.
    bool redInk = false;
    for (int x = pane->textLeft; x < pane->textLeft + 6 * pane->charWidth; ++x)
        for (int y = pane->textTop + pane->lineHeight; y < pane->textTop + 2 * pane->lineHeight; ++y)
            if (b.pixel(x, y) == zRGB(128, 0, 0)) redInk = true;
    EXPECT_TRUE(redInk);

    // Removing a module's lines keeps the rest and their selection in step.
    pane->addNotice(0, 1, 0, 9, other);
    pane->removeModuleMessages(geo);
    EXPECT_EQ(pane->lineTotal(), 1u);
    EXPECT_EQ(pane->lineText(0), "Other - Notice (line 1): ");
    EXPECT_EQ(pane->selectedLine(), -1);
}

TEST_F(MsgEditorTest, LeftAndRightScrollByAColumn) {
    pane->addError(0, 1, 0, 1, geo);
    pane->appendText(std::string(300, 'x').c_str());
    ASSERT_EQ(pane->firstColumn(), 0);
    QTest::keyClick(surface(), Qt::Key_Right);
    QTest::keyClick(surface(), Qt::Key_Right);
    tavSettle();
    EXPECT_EQ(pane->firstColumn(), 2);
    QTest::keyClick(surface(), Qt::Key_Left);
    tavSettle();
    EXPECT_EQ(pane->firstColumn(), 1);
}

TEST_F(MsgEditorTest, TheProgramWindowSelectsAndClears) {
    for (int i = 0; i < 3; ++i) pane->addError(i + 10, i + 11, 0, int16_t(i), geo);
    pane->selectFirst(false);  // after a compile: selected, nothing marked yet
    EXPECT_EQ(pane->selectedLine(), 0);
    EXPECT_EQ(shown->errorLine, -1);
    pane->selectMessage(2, true);
    EXPECT_EQ(shown->errorLine, 12);
    pane->clearMessages();
    EXPECT_EQ(pane->lineTotal(), 0u);
    EXPECT_EQ(pane->selectedLine(), -1);
    EXPECT_EQ(pane->selectedCode(), -1);
    EXPECT_EQ(pane->errorList().count, 0);
}

}  // namespace
