// Pictures in a real Report pane offscreen, with the picture kind
// registered as tavoret registers it: Insert Picture from the command
// table, a cancelled one leaving the document alone; a linked sequence
// selected and started by command 8804, its frames shown in the window
// one every 32nd counted idle pass (the passes between count as no work);
// a bitmap painted at twice its pixel size writing RTF scales of 200;
// Paste Special of a recording made a picture of the clipboard's size; a
// program file holding every object kind saved again byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/docbody.h"
#include "doceditor/editor/qpicturemakers.h"
#include "docpane/qdocpane.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "docmodel/qrtfout.h"
#include "equations/display/qeqobject.h"
#include "interp/qalloc.h"
#include "interp/qvar.h"
#include "objects/window/qobjectkinds_register.h"
#include "objects/window/qpicture.h"
#include "objects/window/qtable.h"
#include "objects/window/qtextview.h"
#include "output/qprogramobjects.h"
#include "platform/qt/zclipboard.h"
#include "tests/equations_display/eqobject_helpers.h"
#include "program/panes/qprogcommands.h"
#include "tests/common/tavtest.h"
#include "tests/doceditor_editor/editor_fixture.h"
#include "tests/program_panes/runfixture.h"
#include "views/window/qgraph.h"
#include "views/window/qimage.h"

#include <QTest>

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
        tavSettle(*pane);
    }
    void setBody(const std::string& text) {
        pane->suspendRecording();
        pane->insertChars(pane->bodyStart(), 0, text.data(), int(text.size()));
        pane->resumeRecording();
        pane->relayoutSection(DOC_SECTION_BODY);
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
    pane->relayoutSection(DOC_SECTION_BODY);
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

// Left alone, a playing sequence goes on through its frames: the loop's
// idle rounds alone drive it, with no input arriving.
TEST_F(PicturesInDocument, ASequencePlaysOnWhileTheUserIsIdle) {
    for (const char* f : {"frame1.bmp", "frame2.bmp"}) std::filesystem::copy_file(pictureFixture(f), dir / f);
    setBody("ab");
    caretAt(1);
    insertPicture((dir / "frame1.bmp").string(), qIDNO);
    qPicture* p = picture(0);
    ASSERT_NE(p, nullptr);
    settle();
    selectFirstObject();
    ASSERT_EQ(pane->selectedObject, p);
    pane->onCommand(qCM_RESET_COUNTER, 0);
    ASSERT_EQ(p->inOverdrawMode(), 1);
    // Frames drawn: the frame number steps at every draw and wraps from
    // the last file back to the first.
    int draws = 0, last = p->currentFrame;
    auto stepped = [&] {
        if (p->currentFrame != last) {
            ++draws;
            last = p->currentFrame;
        }
        return draws >= 4;
    };
    tavWaitFor(stepped);
    EXPECT_GE(draws, 4);
    EXPECT_EQ(p->inOverdrawMode(), 1);
    EXPECT_TRUE(zApp::instance().hasIdleTask(&pane->idleTaskActive));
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
    pane->relayoutSection(DOC_SECTION_BODY);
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

// ------------------------------------------------- a program file of them

namespace {


struct EveryKindFiles : ProgFixture {
    std::string dir = tavTestTmp() + "/picturefiles/";
    EveryKindFiles() {
        registerViewKinds();
        registerObjectKinds();
        registerEquationKind();
        eqStartService();
        installDocumentEditorPanes();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~EveryKindFiles() {
        uninstallDocumentEditorPanes();
        unregisterProgramObjectKind('G');
        unregisterProgramObjectKind('I');
        unregisterProgramObjectKind('T');
        for (char k : {'G', 'I', 'T', 'X', 'P', 'E'}) unregisterObjectKind(k);
        eqStopService();
        registerPictureMakers(qPictureMakers{});
    }
};

// Graphs live and frozen, an image, a table, a variable view, a numbered
// equation and pictures of every kind - bitmaps of 24, 8 and 4 bits and a
// recording embedded, a bitmap linked - in a Report: opened and saved once, the program file is saved again byte for
// byte.
TEST(PicturesInProgramFiles, AProgramFileWithEveryObjectKindIsSavedAgainUnchanged) {
    EveryKindFiles f;
    qHeadlessUI ui(nullptr);
    qUIScope scope(ui);
    const std::string path = f.dir + "kinds.tav";
    std::filesystem::copy_file(pictureFixture("frame1.bmp"), f.dir + "linked.bmp");
    {
        qProgram& p = f.open(20, 35, false, 800, 600, path, 0);
        qDocPane* report = static_cast<qDocPane*>(p.report);
        ASSERT_NE(report, nullptr);
        qDocInfo* info = &report->docInfo;
        qVar* y = qVar::allocate();
        int err = 0;
        uint32_t n = 4;
        y->initShaped(VK_VARIABLE, VT_REAL, 1, &n, &err);
        for (uint32_t i = 0; i < n; ++i) y->data->realData()[i] = 0.25 * i;
        y->name = qStrDup("y");
        y->flags = VF_PROGRAM;
        qVar* ys[] = {y};
        std::vector<qObject*> objects = {new qGraph(info, ys, nullptr, nullptr, nullptr, 1), new qGraph(info, 1),
                                         new qImage(info, 1), new qTable(info, 1), new qText(info, 1)};
        // A numbered equation: a over b.
        auto* equation = new qEquation(info);
        equation->init(1, 12);
        const std::vector<uint8_t> fraction = eqobj::recordOf(info, eqobj::fraction);
        equation->record.writeBytes(fraction.data(), uint32_t(fraction.size()));
        objects.push_back(equation);
        qVar::destroy(y);
        for (const char* file : {"pic300x150.bmp", "pic8bit.bmp", "pic4bit.bmp"}) {
            ui.answerOpenFile(pictureFixture(file));
            ui.answerButton(qIDYES);
            objects.push_back(new qPicture(nullptr, info));
        }
        ui.answerOpenFile(f.dir + "linked.bmp");
        ui.answerButton(qIDNO);
        objects.push_back(new qPicture(nullptr, info));
        zMetafile mf;
        {
            zRecordDisplay rec(mf, {0, 0, 50, 40});
            zFont font("Arial", -12);
            rec.acquire();
            rec.selectFont(&font);
            rec.ellipse({2, 2, 48, 38});
            rec.textOut(5, 10, "Picture");
            rec.release();
        }
        auto record = std::make_unique<qMetafilePict>();
        record->xExt = 2000;
        record->yExt = 1600;
        record->metafile = std::make_unique<zMetafile>();
        ASSERT_TRUE(record->metafile->readBytes(mf.bytes().data(), mf.bytes().size()));
        objects.push_back(new qPicture(info, std::move(record)));
        std::string text;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            ASSERT_EQ(report->objectTable.add(objects[i]), int(i));
            text += std::string{char(PC_OBJECT), char(32 + i), 32, 0} + " ";
        }
        report->suspendRecording();
        report->insertChars(report->bodyStart(), 0, text.data(), int(text.size()));
        report->resumeRecording();
        ASSERT_EQ(p.saveProgram(), 1);
        f.program.reset();
    }
    qProgramBars bars{f.toolBar.get(), f.statusBar.get(), &f.windowMenu, {&f.editMenu}};
    {
        auto once = qProgram::openFile(f.frame.get(), bars, path, false, nullptr);
        ASSERT_NE(once, nullptr);
        ASSERT_EQ(once->saveProgram(), 1);
    }
    const std::vector<uint8_t> first = tavFileBytes<std::vector<uint8_t>>(path);
    auto w = qProgram::openFile(f.frame.get(), bars, path, false, nullptr);
    ASSERT_NE(w, nullptr);
    qDocPane* report = static_cast<qDocPane*>(w->report);
    ASSERT_EQ(report->objectTable.count, 11);
    std::string letters;
    for (int i = 0; i < 11; ++i) letters += report->objectTable.objectAt(i)->kindLetter();
    EXPECT_EQ(letters, "GGITXEPPPPP");
    auto* equation = dynamic_cast<qEquation*>(report->objectTable.objectAt(5));
    ASSERT_NE(equation, nullptr);
    EXPECT_GT(equation->recordLength(), qEquation::MIN_RECORD);
    EXPECT_EQ(equation->isNumbered(), 1);
    auto* linked = dynamic_cast<qPicture*>(report->objectTable.objectAt(9));
    ASSERT_NE(linked, nullptr);
    EXPECT_TRUE(linked->bitmap);  // reloaded from its file
    auto* recording = dynamic_cast<qPicture*>(report->objectTable.objectAt(10));
    ASSERT_NE(recording, nullptr);
    ASSERT_TRUE(recording->cachedMetafile);
    EXPECT_EQ(recording->cachedMetafile->xExt, 2000);
    EXPECT_GT(recording->cachedMetafile->metafile->recordCount(), 2u);
    ASSERT_EQ(w->saveProgram(), 1);
    const std::vector<uint8_t> second = tavFileBytes<std::vector<uint8_t>>(path);
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(second[i], first[i]) << "byte " << i;
    for (const qUIRequest& r : ui.requests()) EXPECT_EQ(r.text.find("Error in picture"), std::string::npos);
}

}  // namespace
