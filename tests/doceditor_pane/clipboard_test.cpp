// Cut, Copy and Paste on real Report panes offscreen, through the desktop
// clipboard: the record's bytes against the ones the committed script
// builds (fixtures/clip_record.py), text line ends, fonts and colours
// remapped between documents, outside fields, Cut and Paste giving back the
// same objects, a failed Cut that keeps every object, and the numbers of
// captions and fields kept in step by the renumbering passes (bytes, caret
// and selection exact after each step).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "doceditor/editor/qdocopcodes.h"
#include "docpane/qdocpane.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparaquery.h"
#include "docmodel/qparatext.h"
#include "fixtures/clip_record_expected.h"
#include "foundation/qstream.h"
#include "platform/qt/zclipboard.h"
#include "tests/common/tavtest.h"
#include "tests/docmodel_objects/boxobject.h"
#include "tests/doceditor_editor/editor_fixture.h"
#include "tests/common/docbody.h"
#include "ui/qpanescroller.h"

namespace {

// Caption and field elements as the text holds them.
std::string caption(uint8_t code, int number) {
    uint8_t b[2];
    encodeBase223(number, b);
    return std::string{char(code), char(b[0]), char(b[1]), '\0'};
}
std::string field(uint8_t code, const std::string& text) { return std::string(1, char(code)) + text + '\0'; }
std::string object(int index) {
    uint8_t b[2];
    encodeBase223(index, b);
    return std::string{char(PC_OBJECT), char(b[0]), char(b[1]), '\0'};
}

std::vector<std::string> bodyTexts(qDocEditor& ed) {
    std::vector<std::string> out;
    for (int p = ed.bodyStart(); ed.paraSpec(p); ++p) out.emplace_back(ed.lineAt(p)->text, ed.lineLength(p));
    return out;
}

class ClipboardPaneTest : public EditorTest {
protected:
    void SetUp() override {
        viewAt96(0, 0);
        registerObjectKind<qBoxObject>(qBoxObject::letter);
        a = openPane("Report");
        b = openPane("Report");
    }
    std::unique_ptr<qDocPane> openPane(const std::string& title) {
        auto p = std::make_unique<qDocPane>(nullptr, title);
        EXPECT_EQ(p->status(), 0);
        p->show();
        p->setClientSize(700, 600);
        zApp::instance().processEvents();
        settle(*p);
        return p;
    }
    static void settle(qDocEditor& ed) {
        tavSettle(ed);
    }
    // Replaces the body by these paragraphs (no undo step) and lays it out.
    static void setBody(qDocEditor& ed, const std::vector<std::string>& paras) {
        tavSetBody(ed, paras);
        settle(ed);
    }
    static void select(qDocEditor& ed, int sp, int sc, int ep, int ec) {
        const int base = ed.bodyStart();
        ed.caretInfo.caretPara = base + sp;
        ed.caretInfo.caretChar = sc;
        ed.caretInfo.caretLine = -1;
        ed.relocateCaret();
        ed.anchorSelection();
        ed.caretInfo.caretPara = base + ep;
        ed.caretInfo.caretChar = ec;
        ed.caretInfo.caretLine = -1;
        ed.relocateCaret();
        ed.setMovingEnd();
        ed.updateSelection();
    }
    static void caretAt(qDocEditor& ed, int para, int chr) {
        ed.clearSelection();
        ed.caretInfo.caretPara = ed.bodyStart() + para;
        ed.caretInfo.caretChar = chr;
        ed.caretInfo.caretLine = -1;
        ed.relocateCaret();
        ed.anchorSelection();
    }
    // Caret and selection as (paragraph of the body, character).
    static std::pair<int, int> caret(qDocEditor& ed) {
        return {ed.caretInfo.caretPara - ed.bodyStart(), ed.caretInfo.caretChar};
    }
    static std::vector<int> selection(qDocEditor& ed) {
        const int base = ed.bodyStart();
        return {ed.selInfo.selStart->para - base, ed.selInfo.selStart->chr, ed.selInfo.selEnd->para - base,
                ed.selInfo.selEnd->chr};
    }
    // The record on the clipboard as a seed of the paste fuzz target (first
    // byte: the path), under TAV_CLIP_SEEDS=<folder>.
    static void seed(const std::string& name) {
        const char* folder = std::getenv("TAV_CLIP_SEEDS");
        if (!folder) return;
        const std::string record = zClipboard::privateData(zCF_DOCUMENT);
        for (char path : {'\0', '\1'}) {
            std::FILE* f = std::fopen((std::string(folder) + "/" + name + (path ? "-own" : "")).c_str(), "wb");
            if (!f) return;
            std::fputc(path, f);
            std::fwrite(record.data(), 1, record.size(), f);
            std::fclose(f);
        }
    }
    static int undo(qDocEditor& ed) {
        const int r = ed.undoCommand(0);
        settle(ed);
        return r;
    }

    std::unique_ptr<qDocPane> a, b;
};

// Five figures with fields pointing at each, one paragraph apiece.
std::vector<std::string> fiveFigures() {
    std::vector<std::string> out;
    for (int n = 1; n <= 5; ++n) out.push_back("F" + caption(PC_FIGURE_CAPTION, n) + "x");
    for (int n = 1; n <= 5; ++n) out.push_back("see " + field(PC_FIGURE_NUMBER, std::to_string(n)));
    return out;
}
std::vector<std::string> fieldTexts(qDocEditor& ed) {
    std::vector<std::string> out;
    for (const std::string& t : bodyTexts(ed))
        for (std::size_t at = t.find(char(PC_FIGURE_NUMBER)); at != std::string::npos;
             at = t.find(char(PC_FIGURE_NUMBER), at + 1))
            out.push_back(t.substr(at + 1, t.find('\0', at) - at - 1));
    return out;
}
std::vector<int> captionNumbers(qDocEditor& ed) {
    std::vector<int> out;
    for (const std::string& t : bodyTexts(ed)) {
        const qParaText pt(t.data(), int32_t(t.size()));
        for (int32_t i = 0; i < pt.length; i = pt.next(i))
            if (pt.at(i) == PC_FIGURE_CAPTION) out.push_back(pt.numberAt(i + 1));
    }
    return out;
}
void countCaptions(qDocEditor& ed) {
    // As reading the document counts them.
    ed.fieldCounters[0] = int32_t(captionNumbers(ed).size());
}

TEST_F(ClipboardPaneTest, TheRecordOfAFixtureHasTheBytesOfItsLayout) {
    a->objectTable.add(new qBoxObject(&a->docInfo, 12.5, 7.25, zRGB(1, 2, 3)));
    setBody(*a, {"ab" + std::string("\x03\xDF\0", 3) + "cd" + std::string("\x03\xFF\0", 3) + "e",
                 "F" + caption(PC_FIGURE_CAPTION, 1) + object(0) + "z"});
    a->autoUpdateFields = 1;
    select(*a, 0, 1, 1, 10);
    a->copy();
    settle(*a);
    const std::string record = zClipboard::privateData(zCF_DOCUMENT);
    seed("fixture");
    EXPECT_EQ(tavHex(record), kClipRecordExpectedHex);
    EXPECT_EQ(zClipboard::text(), "bcde\r\nFFigure 1#z");
    // Copy leaves text and selection as they were.
    EXPECT_EQ(selection(*a), (std::vector<int>{0, 1, 1, 10}));
}

TEST_F(ClipboardPaneTest, TextLineEndsAndControlBytesPasteAsTheRulesSay) {
    struct Case {
        std::string text;
        std::vector<std::string> paras;
    } cases[] = {
        // A lone LF comes off the desktop as CR LF: Unix text keeps its
        // empty lines as CR LF text does.
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\x01z", {"a z"}},                    // a control byte is a blank
        {"one\rtwo\r", {"one", "two", ""}},
    };
    for (const Case& c : cases) {
        a->clear();
        settle(*a);
        ASSERT_TRUE(zClipboard::setText(c.text));
        a->paste(-1);
        settle(*a);
        EXPECT_EQ(bodyTexts(*a), c.paras) << tavHex(c.text);
        const int last = int(c.paras.size()) - 1;
        EXPECT_EQ(caret(*a), (std::pair<int, int>{last, int(c.paras[last].size())}));
        EXPECT_EQ(undo(*a), 1);
        EXPECT_EQ(bodyTexts(*a), std::vector<std::string>{""});
    }
    // Bytes as they stand: LF LF is one break.
    a->insertClipText("a\n\nb");
    settle(*a);
    EXPECT_EQ(bodyTexts(*a), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ClipboardPaneTest, CopyInTwoDocumentsThenPasteRemapsFontsColoursAndOutsideFields) {
    // B's font 5 and colour 4 are faces and colours A has at other places.
    b->docInfo.fontTable.findOrAdd("Georgia", 8);
    const int bArial = b->docInfo.fontTable.findOrAdd("Verdana", 7);
    const int aArial = a->docInfo.fontTable.findOrAdd("Verdana", 7);
    ASSERT_NE(bArial, aArial);
    const int bRed = b->docInfo.colorTable.findOrAdd(qRgb{200, 10, 10, 0});
    b->docInfo.colorTable.findOrAdd(qRgb{1, 1, 1, 0});
    const int bGreen = b->docInfo.colorTable.findOrAdd(qRgb{10, 200, 10, 0});
    const int aGreen = a->docInfo.colorTable.findOrAdd(qRgb{10, 200, 10, 0});
    ASSERT_NE(bGreen, aGreen);
    (void)bRed;
    const std::string code = std::string{char(PC_FONT), char(bArial + 32), '\0', char(PC_COLOR), char(bGreen + 32), '\0'};
    setBody(*b, {"x" + code + "y" + field(PC_FIGURE_NUMBER, "7") + field(PC_FIGURE_NUMBER, "-2")});
    setBody(*a, {"q", "r"});
    select(*a, 0, 0, 0, 1);
    a->copy();
    settle(*a);
    select(*b, 0, 0, 0, b->lineLength(b->bodyStart()));
    b->copy();
    settle(*b);
    seed("codes-fields");
    caretAt(*a, 1, 1);
    a->paste(-1);
    settle(*a);
    const std::string want = "r" + std::string("x") + std::string{char(PC_FONT), char(aArial + 32), '\0'} +
                             std::string{char(PC_COLOR), char(aGreen + 32), '\0'} + "y" + field(PC_FIGURE_NUMBER, "_") +
                             field(PC_FIGURE_NUMBER, "_");
    EXPECT_EQ(tavHex(bodyTexts(*a)[1]), tavHex(want));
    EXPECT_EQ(caret(*a), (std::pair<int, int>{1, int(want.size())}));
    EXPECT_TRUE(a->selInfo.empty());
}

// The document's file record (what a save writes).
std::string documentFileBytes(qDocEditor& ed, const std::string& name) {
    const std::string path = tavTmpPath(name);
    {
        qFileStream out(path, 'w');
        EXPECT_TRUE(ed.writeDocumentFile(out));
    }
    return tavFileBytes(path);
}

// A paste from another document adds the face and the colour its text
// names to this document's tables: Undo of everything gives the opening
// file byte for byte (the tables without them), Redo the pasted one.
TEST_F(ClipboardPaneTest, UndoOfAPasteTakesBackTheFaceAndColourItAdded) {
    const int face = b->docInfo.fontTable.findOrAdd("Georgia", 8);
    const int colour = b->docInfo.colorTable.findOrAdd(qRgb{7, 77, 177, 0});
    ASSERT_LT(a->docInfo.fontTable.findByFontIndex(8), 0);
    ASSERT_LT(a->docInfo.colorTable.find(7, 77, 177), 0);
    const std::string code = std::string{char(PC_FONT), char(face + 32), '\0', char(PC_COLOR), char(colour + 32), '\0'};
    setBody(*b, {"x" + code + "y"});
    select(*b, 0, 0, 0, b->lineLength(b->bodyStart()));
    b->copy();
    settle(*b);
    setBody(*a, {"q", "r"});
    const std::string opening = documentFileBytes(*a, "w46-paste-open.rep");
    caretAt(*a, 1, 1);
    a->paste(-1);
    settle(*a);
    ASSERT_GE(a->docInfo.fontTable.findByFontIndex(8), 0);
    ASSERT_GE(a->docInfo.colorTable.find(7, 77, 177), 0);
    const std::string pasted = documentFileBytes(*a, "w46-paste-done.rep");
    while (a->canUndo()) ASSERT_EQ(undo(*a), 1);
    EXPECT_EQ(tavHex(documentFileBytes(*a, "w46-paste-undone.rep")), tavHex(opening));
    while (a->canRedo()) {
        ASSERT_EQ(a->redoCommand(0), 1);
        settle(*a);
    }
    EXPECT_EQ(tavHex(documentFileBytes(*a, "w46-paste-redone.rep")), tavHex(pasted));
}

TEST_F(ClipboardPaneTest, CutThenPasteGivesBackTheSameObjectsAndASecondPasteCopies) {
    a->objectTable.add(new qBoxObject(&a->docInfo, 5, 5));
    a->objectTable.add(new qBoxObject(&a->docInfo, 6, 6));
    setBody(*a, {"a" + object(0) + "b" + object(1) + "c", "end"});
    select(*a, 0, 1, 0, 10);
    a->cut();
    settle(*a);
    seed("two-objects");
    EXPECT_EQ(bodyTexts(*a)[0], "ac");
    EXPECT_EQ(caret(*a), (std::pair<int, int>{0, 1}));
    EXPECT_EQ(a->objectTable.count, 2);
    EXPECT_FALSE(a->objectTable.entryAt(0).flags & OBJENTRY_LIVE);
    caretAt(*a, 1, 3);
    a->paste(-1);
    settle(*a);
    EXPECT_EQ(tavHex(bodyTexts(*a)[1]), tavHex("end" + object(0) + "b" + object(1)));
    EXPECT_EQ(a->objectTable.count, 2);
    EXPECT_TRUE(a->objectTable.entryAt(0).flags & OBJENTRY_LIVE);
    EXPECT_EQ(caret(*a), (std::pair<int, int>{1, 12}));
    a->paste(-1);
    settle(*a);
    EXPECT_EQ(a->objectTable.count, 4);
    EXPECT_EQ(tavHex(bodyTexts(*a)[1]), tavHex("end" + object(0) + "b" + object(1) + object(2) + "b" + object(3)));
    EXPECT_DOUBLE_EQ(a->objectTable.objectAt(3)->width(), 6.0);
}

TEST_F(ClipboardPaneTest, ADeletedObjectKeepsItsEntryWithoutItsMarkAndUndoBringsItBack) {
    a->objectTable.add(new qBoxObject(&a->docInfo, 5, 5));
    setBody(*a, {"a" + object(0) + "b", "c"});
    ASSERT_TRUE(a->objectTable.entryAt(0).flags & OBJENTRY_LIVE);
    select(*a, 0, 1, 1, 0);
    a->deleteSelection();
    settle(*a);
    EXPECT_EQ(bodyTexts(*a), (std::vector<std::string>{"ac"}));
    EXPECT_EQ(a->objectTable.count, 1);
    ASSERT_NE(a->objectTable.objectAt(0), nullptr);
    EXPECT_FALSE(a->objectTable.entryAt(0).flags & OBJENTRY_LIVE);
    EXPECT_EQ(undo(*a), 1);
    EXPECT_EQ(tavHex(bodyTexts(*a)[0]), tavHex("a" + object(0) + "b"));
    EXPECT_TRUE(a->objectTable.entryAt(0).flags & OBJENTRY_LIVE);
}

TEST_F(ClipboardPaneTest, AFailedCutKeepsEveryObjectThroughSaveAndRead) {
    a->objectTable.add(new qBoxObject(&a->docInfo, 5, 5));
    setBody(*a, {"a" + object(0) + "b"});
    a->checkAfterRead();
    select(*a, 0, 0, 0, 6);
    a->clipWriteFaults = 1;
    a->cut();
    settle(*a);
    EXPECT_EQ(messages(), std::vector<std::string>{"Insufficient memory to complete Copy operation"});
    EXPECT_EQ(tavHex(bodyTexts(*a)[0]), tavHex("a" + object(0) + "b"));
    EXPECT_TRUE(a->objectTable.entryAt(0).flags & OBJENTRY_LIVE);
    const std::string path = tavTmpPath("w48-failedcut.rep");
    {
        qFileStream out(path, 'w');
        ASSERT_TRUE(a->writeDocumentFile(out));
    }
    qFileStream in(path, 'r');
    ASSERT_TRUE(b->readDocument(in));
    EXPECT_EQ(tavHex(bodyTexts(*b)[0]), tavHex("a" + object(0) + "b"));
    ASSERT_NE(b->objectTable.objectAt(0), nullptr);
}

TEST_F(ClipboardPaneTest, PasteSpecialListsOnlyTheFormatsPresent) {
    zClipboard::clear();
    EXPECT_EQ(a->pasteSpecialChoices(), std::vector<int>{});
    EXPECT_EQ(a->canPasteDocument(), 0);
    ASSERT_TRUE(zClipboard::setText("t"));
    EXPECT_EQ(a->pasteSpecialChoices(), std::vector<int>{1});
    setBody(*a, {"abc"});
    select(*a, 0, 0, 0, 2);
    a->copy();
    settle(*a);
    EXPECT_EQ(a->pasteSpecialChoices(), (std::vector<int>{0, 1}));
    // Unformatted text of a bold run comes without its codes.
    setBody(*b, {"z"});
    caretAt(*b, 0, 1);
    b->pasteSpecial(1);
    settle(*b);
    EXPECT_EQ(bodyTexts(*b)[0], "zab");
}

// ---- numbering: before/after tables

TEST_F(ClipboardPaneTest, FiguresPastedBeforeTheFirstCaptionTakeItsNumbers) {
    // Source B: figures 1-4, fields to 3 and 4 inside the copied part.
    std::vector<std::string> src;
    for (int n = 1; n <= 4; ++n) src.push_back("G" + caption(PC_FIGURE_CAPTION, n));
    src.push_back("ref " + field(PC_FIGURE_NUMBER, "3") + field(PC_FIGURE_NUMBER, "4"));
    setBody(*b, src);
    countCaptions(*b);
    b->autoUpdateFields = 1;
    select(*b, 2, 0, 5, 0);  // figures 3 and 4 with their field paragraph
    b->copy();
    settle(*b);
    seed("two-figures");
    setBody(*a, fiveFigures());
    countCaptions(*a);
    a->autoUpdateFields = 1;
    caretAt(*a, 0, 0);
    a->paste(-1);
    settle(*a);
    EXPECT_EQ(captionNumbers(*a), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(fieldTexts(*a), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(a->fieldCounters[0], 7);
    EXPECT_EQ(caret(*a), (std::pair<int, int>{3, 0}));
    // One Undo takes back the text and the numbers.
    EXPECT_EQ(undo(*a), 1);
    EXPECT_EQ(bodyTexts(*a), fiveFigures());
    EXPECT_EQ(a->fieldCounters[0], 5);
}

TEST_F(ClipboardPaneTest, CuttingFiguresTwoAndThreeLeavesPendingFieldsThatReadBackUnresolved) {
    setBody(*a, fiveFigures());
    countCaptions(*a);
    a->autoUpdateFields = 1;
    select(*a, 1, 0, 3, 0);
    a->cut();
    settle(*a);
    EXPECT_EQ(captionNumbers(*a), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(fieldTexts(*a), (std::vector<std::string>{"1", "-2", "-3", "2", "3"}));
    EXPECT_EQ(a->fieldCounters[0], 3);
    EXPECT_EQ(caret(*a), (std::pair<int, int>{1, 0}));
    const std::string path = tavTmpPath("w48-pending.rep");
    {
        qFileStream out(path, 'w');
        ASSERT_TRUE(a->writeDocumentFile(out));
    }
    qFileStream in(path, 'r');
    ASSERT_TRUE(b->readDocument(in));
    EXPECT_EQ(fieldTexts(*b), (std::vector<std::string>{"1", "_", "_", "2", "3"}));
    EXPECT_EQ(b->fieldCounters[0], 3);
    // Pasted back where they were, the pending fields follow them.
    caretAt(*a, 1, 0);
    a->paste(-1);
    settle(*a);
    EXPECT_EQ(captionNumbers(*a), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(fieldTexts(*a), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST_F(ClipboardPaneTest, DeletingCaptionsRenumbersTheRestAndOneUndoRestores) {
    struct Case {
        int from, to;         // paragraphs of the captions deleted
        int update;           // automatic field update
        std::vector<int> captions;
        std::vector<std::string> fields;
    } cases[] = {
        {1, 3, 1, {1, 2, 3}, {"1", "_", "_", "2", "3"}},
        {3, 5, 1, {1, 2, 3}, {"1", "2", "3", "4", "5"}},  // the last two: fields stay
        {1, 3, 0, {1, 2, 3}, {"1", "2", "3", "4", "5"}},  // update off: fields keep their numbers
    };
    for (const Case& c : cases) {
        setBody(*a, fiveFigures());
        countCaptions(*a);
        a->autoUpdateFields = c.update;
        select(*a, c.from, 0, c.to, 0);
        a->deleteSelection();
        settle(*a);
        EXPECT_EQ(captionNumbers(*a), c.captions) << c.from;
        EXPECT_EQ(fieldTexts(*a), c.fields) << c.from;
        EXPECT_EQ(a->fieldCounters[0], 3);
        EXPECT_EQ(caret(*a), (std::pair<int, int>{c.from, 0}));
        EXPECT_TRUE(a->selInfo.empty());
        EXPECT_EQ(undo(*a), 1);
        EXPECT_EQ(bodyTexts(*a), fiveFigures());
        EXPECT_EQ(a->fieldCounters[0], 5);
    }
}

TEST_F(ClipboardPaneTest, NumbersStopAt9999) {
    setBody(*a, {"F" + caption(PC_FIGURE_CAPTION, 9999), "see " + field(PC_FIGURE_NUMBER, "9999")});
    countCaptions(*a);
    a->autoUpdateFields = 1;
    caretAt(*a, 0, 0);
    ASSERT_EQ(a->insertCaption(PC_FIGURE_CAPTION), 1);
    settle(*a);
    EXPECT_EQ(captionNumbers(*a), (std::vector<int>{1, 9999}));
    EXPECT_EQ(fieldTexts(*a), std::vector<std::string>{"9999"});
}

TEST_F(ClipboardPaneTest, AFigureCaptionInsertedBeforeCaptionTwoRenumbersTheRest) {
    setBody(*a, fiveFigures());
    countCaptions(*a);
    a->autoUpdateFields = 1;
    caretAt(*a, 1, 0);
    ASSERT_EQ(a->insertCaption(PC_FIGURE_CAPTION), 1);
    settle(*a);
    EXPECT_EQ(captionNumbers(*a), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(fieldTexts(*a), (std::vector<std::string>{"1", "3", "4", "5", "6"}));
    // The caption takes the Caption style's font (1) and size (10) in codes,
    // and the text after it goes back to inherit.
    const std::string codes{char(PC_FONT), char(32 + 1), 0, char(PC_SIZE), char(32 + 10), 0};
    const std::string back{char(PC_FONT), char(0xFF), 0, char(PC_SIZE), char(0xFF), 0};
    EXPECT_EQ(tavHex(bodyTexts(*a)[1]),
              tavHex(codes + caption(PC_FIGURE_CAPTION, 2) + ". " + back + "F" + caption(PC_FIGURE_CAPTION, 3) + "x"));
    EXPECT_EQ(a->paraSpec(a->bodyStart() + 1)->styleIndex, 3);
    EXPECT_EQ(caret(*a), (std::pair<int, int>{1, 12}));
    EXPECT_EQ(undo(*a), 1);
    EXPECT_EQ(bodyTexts(*a), fiveFigures());
}

// The layout a session of pastes and Undos left against the layout of the
// same paragraphs from scratch in a pane of the same size: page starts,
// each paragraph's lines and place, and the scroll range.
void expectLaidOutAsFromScratch(qDocEditor& ed, qDocEditor& fresh, const std::string& step) {
    SCOPED_TRACE(step);
    const std::vector<std::string> texts = bodyTexts(ed);
    tavSetBody(fresh, texts);
    tavSettle(fresh);
    ASSERT_EQ(bodyTexts(fresh), texts);
    ASSERT_EQ(ed.pages.pageCount, fresh.pages.pageCount);
    const int base = ed.bodyStart(), freshBase = fresh.bodyStart();
    for (int k = 0; k < ed.pages.pageCount; ++k) {
        EXPECT_EQ(ed.pages.pageAt(k).firstPara - base, fresh.pages.pageAt(k).firstPara - freshBase) << "page " << k;
        EXPECT_EQ(ed.pages.pageAt(k).firstLine, fresh.pages.pageAt(k).firstLine) << "page " << k;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const qEditLine& mine = *ed.lineAt(base + int(i));
        const qEditLine& theirs = *fresh.lineAt(freshBase + int(i));
        ASSERT_EQ(paraLineCount(mine), paraLineCount(theirs)) << "paragraph " << i;
        EXPECT_EQ(ed.paraSpec(base + int(i))->top, fresh.paraSpec(freshBase + int(i))->top) << "paragraph " << i;
        EXPECT_EQ(ed.paraSpec(base + int(i))->bottom, fresh.paraSpec(freshBase + int(i))->bottom) << "paragraph " << i;
    }
    EXPECT_EQ(ed.scroller().lineCount, fresh.scroller().lineCount);
}

std::string documentBytes(qDocEditor& ed, const std::string& name) {
    const std::string path = tavTmpPath(name);
    {
        qFileStream out(path, 'w');
        EXPECT_EQ(ed.writeBinary(out), 1);
    }
    return tavFileBytes(path);
}

// Random texts of up to 500 lines (empty lines, lone CR, LF and CR LF ends,
// a last line with and without its end) pasted at random places of a
// document of several pages, with Undo and Redo between: after every step
// the layout is the one the same paragraphs get from scratch, and Undo of
// everything gives the opening document byte for byte.
TEST_F(ClipboardPaneTest, RandomPastesAndUndosLayOutAsFromScratch) {
    static const char* const words[] = {"heat", "diffusion", "of", "a", "rod", "boundary", "values", "t", "=", "0.25"};
    std::mt19937 rng(20261217);
    auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    auto line = [&] {
        std::string l;
        for (int w = pick(18); w > 0; --w) l += std::string(words[pick(10)]) + (w > 1 ? " " : "");
        return l;
    };
    std::vector<std::string> opening;
    for (int i = 0; i < 200; ++i) opening.push_back(i % 9 == 4 ? "" : line());
    setBody(*a, opening);
    const std::string openingBytes = documentBytes(*a, "paste-session-opening.doc");
    expectLaidOutAsFromScratch(*a, *b, "opening");
    int pastes = 0, mostPages = 0;
    for (int step = 0; step < 40; ++step) {
        const int what = pick(10);
        std::string name;
        if (what < 7) {
            std::string text;
            static const char* const ends[] = {"\n", "\r\n", "\r"};
            for (int n = 1 + pick(500); n > 0; --n) {
                // One draw after the other: the order of a sum's operands is
                // the compiler's, and both builds must play the same session.
                text += line();
                text += ends[pick(3)];
            }
            if (pick(2)) text += line();
            const int paras = int(bodyTexts(*a).size());
            ASSERT_GT(paras, 0);
            const int para = pick(paras);
            caretAt(*a, para, pick(a->lineLength(a->bodyStart() + para) + 1));
            ASSERT_TRUE(zClipboard::setText(text));
            a->paste(-1);
            settle(*a);
            ++pastes;
            name = "paste at " + std::to_string(para);
        } else if (what < 9) {
            undo(*a);
            name = "undo";
        } else {
            a->redoCommand(0);
            settle(*a);
            name = "redo";
        }
        ASSERT_EQ(a->waitCursor, 0) << name;
        expectLaidOutAsFromScratch(*a, *b, "step " + std::to_string(step) + ": " + name);
        if (HasFatalFailure()) return;
        mostPages = std::max(mostPages, int(a->pages.pageCount));
    }
    EXPECT_GE(pastes, 15);
    EXPECT_GE(mostPages, 15);
    for (int k = 0; k < 200 && a->canUndo(); ++k) undo(*a);
    EXPECT_EQ(bodyTexts(*a), opening);
    EXPECT_TRUE(documentBytes(*a, "paste-session-undone.doc") == openingBytes);
    expectLaidOutAsFromScratch(*a, *b, "all undone");
}

}  // namespace
