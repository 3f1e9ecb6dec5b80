// Pictures in a real Report pane offscreen, with the picture kind
// registered as tavoret registers it: Insert Picture from the command
// table, a cancelled one leaving the document alone; a linked sequence
// selected and started by command 8804, its frames shown in the window
// one every 32nd counted idle pass (the passes between count as no work);
// a bitmap painted at twice its pixel size writing RTF scales of 200;
// Paste Special of a recording made a picture of the clipboard's size.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "doceditor/editor/qpicturemakers.h"
#include "doceditor/qdocpane.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "docmodel/qrtfout.h"
#include "objects/window/qobjectkinds_register.h"
#include "objects/window/qpicture.h"
#include "platform/qt/zclipboard.h"
#include "program/panes/qprogcommands.h"
#include "tests/doceditor_editor/editor_fixture.h"

namespace {

std::string pictureFixture(const std::string& name) { return std::string(TAV_PICTURE_DATA) + "/" + name; }

class PicturesInDocument : public EditorTest {
protected:
    void SetUp() override {
        viewAt96(0, 0);
        registerObjectKinds();
        char tmpl[] = "/tmp/tavdocpicXXXXXX";
        dir = mkdtemp(tmpl);
        pane = std::make_unique<qDocPane>(nullptr, "Report");
        ASSERT_EQ(pane->status(), 0);
        pane->show();
        pane->setClientSize(700, 600);
        zApp::instance().processEvents();
        settle();
    }
    void TearDown() override {
        pane.reset();
        unregisterObjectKind('P');
        registerPictureMakers(qPictureMakers{});
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void settle() {
        for (int i = 0; i < 200000 && pane->idleTaskActive; ++i) pane->idleStep();
    }
    void setBody(const std::string& text) {
        pane->suspendRecording();
        pane->insertChars(pane->bodyStart(), 0, text.data(), int(text.size()));
        pane->resumeRecording();
        pane->relayoutSection(6, -1);
        settle();
    }
    void caretAt(int chr) {
        pane->clearSelection();
        pane->caretInfo.caretPara = pane->bodyStart();
        pane->caretInfo.caretChar = chr;
        pane->caretInfo.caretLine = -1;
        pane->relocateCaret();
        pane->anchorSelection();
    }
    void insertPicture(const std::string& path, int32_t button) {
        ui.answerOpenFile(path);
        ui.answerButton(button);
        pane->onCommand(qCM_INSERT_PICTURE, 0);
        settle();
    }
    qPicture* picture(int index) {
        return index < pane->objectTable.count ? dynamic_cast<qPicture*>(pane->objectTable.objectAt(index)) : nullptr;
    }
    // The caret put in front of the object after "a", which selects it.
    void selectFirstObject() {
        pane->clearSelection();
        pane->placeCaretAtPoint(pane->docInfo.leftMargin + 2, pane->paraSpec(pane->bodyStart())->bottom - 1);
        pane->syncObjectAtCaret();
    }

    std::filesystem::path dir;
    std::unique_ptr<qDocPane> pane;
};

TEST_F(PicturesInDocument, InsertPictureFromTheCommandTable) {
    setBody("xy");
    caretAt(1);
    insertPicture(pictureFixture("pic300x150.bmp"), qIDYES);
    ASSERT_EQ(pane->objectTable.count, 1);
    qPicture* p = picture(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, qPicture::BITMAP);
    EXPECT_TRUE(p->path.empty());
    EXPECT_DOUBLE_EQ(p->width(), 79.375);
    const std::string body(pane->lineAt(pane->bodyStart())->text, pane->lineLength(pane->bodyStart()));
    EXPECT_EQ(body.size(), 2u + 4u);  // the object's element between x and y
    EXPECT_EQ(body[1], char(PC_OBJECT));
    // Laid out at its size on the 96-dpi window: 300 x 150 pixels.
    EXPECT_EQ(p->pixelWidth(&pane->windowDisplay()), 300);
    EXPECT_EQ(p->pixelHeight(&pane->windowDisplay()), 150);
    // Cancel at the question: nothing more.
    insertPicture(pictureFixture("pic8bit.bmp"), qIDCANCEL);
    EXPECT_EQ(pane->objectTable.count, 1);
    EXPECT_EQ(pane->canUndo(), 1);
}

TEST_F(PicturesInDocument, ASequencePlaysInTheWindowEvery32ndCountedPass) {
    for (const char* f : {"frame1.bmp", "frame2.bmp", "frame3.bmp"})
        std::filesystem::copy_file(pictureFixture(f), dir / f);
    setBody("ab");
    caretAt(1);
    insertPicture((dir / "frame1.bmp").string(), qIDNO);
    ASSERT_EQ(pane->objectTable.count, 1);
    qPicture* p = picture(0);
    ASSERT_NE(p, nullptr);
    p->setWidth(16 * 25.4 / 96 * 4);  // 64 x 48 pixels: frames stretched
    p->setHeight(12 * 25.4 / 96 * 4);
    pane->relayoutSection(6, -1);
    settle();
    selectFirstObject();
    ASSERT_EQ(pane->selectedObject, p);
    EXPECT_EQ(p->kind, qPicture::SEQUENCE);
    pane->onCommand(qCM_RESET_COUNTER, 0);
    ASSERT_EQ(p->inOverdrawMode(), 1);
    const zRect r = pane->selectedObjectRect;
    ASSERT_GT(r.width(), 20);
    // Each counted pass repaints the object at once, which draws the
    // current frame's file and steps to the next.
    std::vector<int> drawn, worked;
    for (int pass = 0; pass < 4 * qPicture::TICKS_PER_FRAME; ++pass) {
        // The editor stays in the idle list between frames.
        ASSERT_TRUE(zApp::instance().hasIdleTask(&pane->idleTaskActive)) << pass;
        if (!pane->idleStep()) continue;
        worked.push_back(pass);
        drawn.push_back(p->currentFrame - 1);
    }
    EXPECT_EQ(worked, (std::vector<int>{0, 32, 64, 96}));
    EXPECT_EQ(drawn, (std::vector<int>{1, 2, 3, 1}));
    // A paint of the whole window shows the current frame's file,
    // stretched (frame 2's green), without stepping on.
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    EXPECT_EQ(pane->grab().pixel(cx, cy), zRGB(0, 255, 0));
    EXPECT_EQ(pane->grab().pixel(cx, cy), zRGB(0, 255, 0));
    EXPECT_EQ(p->currentFrame, 2);
    // 8804 restarts the count: the next pass draws the first frame again.
    for (int i = 0; i < 7; ++i) pane->idleStep();
    pane->onCommand(qCM_RESET_COUNTER, 0);
    EXPECT_EQ(p->currentFrame, 1);
    EXPECT_EQ(pane->idleStep(), 1);
    EXPECT_EQ(p->currentFrame, 2);
    EXPECT_EQ(pane->idleStep(), 0);
    // Deselected, it stops, and the editor leaves the idle list.
    pane->deselectObject();
    EXPECT_EQ(p->inOverdrawMode(), 0);
    settle();
    EXPECT_FALSE(zApp::instance().hasIdleTask(&pane->idleTaskActive));
}

TEST_F(PicturesInDocument, ABitmapShownAtTwiceItsSizeWritesRtfScales200) {
    setBody("ab");
    caretAt(1);
    insertPicture(pictureFixture("pic8bit.bmp"), qIDYES);
    qPicture* p = picture(0);
    ASSERT_NE(p, nullptr);
    ASSERT_DOUBLE_EQ(p->width(), 40 * 25.4 / 96);
    p->setWidth(p->width() * 2);
    p->setHeight(p->height() * 2);
    pane->relayoutSection(6, -1);
    settle();
    pane->grab();  // painted: the cache is 80 x 60
    ASSERT_TRUE(p->cachedBitmap);
    EXPECT_EQ(p->cachedBitmap->width(), 80);
    EXPECT_FALSE(p->cacheIsBitmap());
    qRtfOut out;
    p->writeRtf(out);
    const std::string& rtf = out.text();
    EXPECT_NE(rtf.find("\\picscalex200\\picscaley200"), std::string::npos) << rtf.substr(0, 200);
    // The goal is the bitmap's natural size: 40 x 30 pixels at 96 dpi.
    EXPECT_NE(rtf.find("\\picwgoal600\\pichgoal450"), std::string::npos);
}

TEST_F(PicturesInDocument, PastedRecordingsBecomePictures) {
    zMetafile mf;
    {
        zRecordDisplay rec(mf, {0, 0, 100, 50});
        rec.acquire();
        rec.fillRect({0, 0, 100, 50}, zRGB(0, 0, 200));
        rec.release();
    }
    zClipboardData data;
    ASSERT_TRUE(data.setPicture(mf, 3000, 1500));
    ASSERT_TRUE(zClipboard::set(data));
    setBody("ab");
    caretAt(1);
    pane->pasteSpecial(2);
    settle();
    ASSERT_EQ(pane->objectTable.count, 1);
    qPicture* p = picture(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, qPicture::RECORDING);
    EXPECT_NEAR(p->width(), 30.0, 1e-9);
    EXPECT_NEAR(p->height(), 15.0, 1e-9);
    const zBitmap shot = pane->grab();
    zRect r;
    selectFirstObject();
    r = pane->selectedObjectRect;
    EXPECT_EQ(shot.pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2), zRGB(0, 0, 200));
}

}  // namespace
