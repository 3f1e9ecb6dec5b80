// The document editor's file record over its own paragraph store: the
// bytes of a cleared document and of the reduced form, a record with every
// inline code, all seven sections and objects of a test kind read and
// written back byte for byte (against the document model's own writer),
// refusals that leave the editor alone, failed reads that leave seven
// sections and undo working, the printer's page, the fixed colours from the
// options, a busy editor brought up to date by a save, and the saved mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../common/tavtest.h"
#include "doceditor/editor/qdocopcodes.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qdocrecord.h"
#include "docmodel/qdocsections.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "editor_fixture.h"
#include "foundation/qopmanager.h"
#include "foundation/qstream.h"
#include "tests/docmodel/docmodel_helpers.h"
#include "tests/docmodel_objects/boxobject.h"

namespace {

Bytes doubleBytes(double v) {
    Bytes b(8);
    std::memcpy(b.data(), &v, 8);
    return b;
}

// Every inline code the text format has, with valid operands: attributes,
// tab, hard space, line break, the four number fields, an object and an
// equation (number 2, object indexes 0 and 1), the three captions, the page number
// and the date; e-acute and the euro sign as their Windows-1252 bytes.
std::string everyCode() {
    const unsigned char b[] = {
        'A', PC_FONT, 32 + 1, 0, PC_SIZE, 32 + 14, 0, PC_BIU, 0xDA, 0, PC_VPOS, 146, 0, PC_COLOR, 32 + 3, 0,
        'b', PC_TAB, 32, 32, 32, 32, 0, 'c', PC_NBSP, 'd', PC_LINE_BREAK, 'e', PC_FIGURE_NUMBER, '1', 0,
        PC_TABLE_NUMBER, '2', 0, PC_REFERENCE_NUMBER, '3', 0, PC_EQUATION_NUMBER, '1', 0, PC_OBJECT, 32, 32, 0,
        PC_EQUATION, 34, 32, 33, 32, 0, PC_FIGURE_CAPTION, 33, 32, 0, PC_TABLE_CAPTION, 33, 32, 0,
        PC_REFERENCE_CAPTION, 33, 32, 0, PC_PAGE_NUMBER, 0, PC_DATE, 33, 0, 0xE9, 0x80, '.'};
    return std::string(reinterpret_cast<const char*>(b), sizeof b);
}

class DocFileTest : public EditorTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(registerObjectKind<qBoxObject>(qBoxObject::letter));
        docEditorEnv().options.usePrinterPage = 0;
        ed = clearedEditor();
    }
    // What a writer of the editor puts in a file.
    Bytes written(qDocEditor& e, int (qDocEditor::*write)(qFileStream&), int expect = 1) {
        const std::string path = tavTmpPath("docfile.bin");
        {
            qFileStream s(path, 'w');
            EXPECT_EQ((e.*write)(s), expect);
        }
        return tavFileBytes<Bytes>(path);
    }
    int readInto(qDocEditor& e, const Bytes& b) {
        const std::string path = tavTmpPath("docfile-in.bin");
        tavWriteFile(path, b);
        qFileStream s(path, 'r');
        return e.readDocument(s);
    }
    std::string text(qDocEditor& e, int line) {
        const qEditLine* rec = e.lineAt(line);
        return rec && rec->text ? std::string(rec->text, std::size_t(rec->length)) : std::string();
    }
    // The seven sections hold their paragraphs and their terminators, in
    // store order.
    void expectSevenSections(qDocEditor& e) {
        int terminators = 0;
        for (int line = 0; line < e.lineCount(); ++line)
            if (!e.paraSpec(line)) ++terminators;
        EXPECT_EQ(terminators, 7);
        int32_t previous = -1;
        for (int s = 0; s < 7; ++s) {
            const int32_t start = s < 6 ? e.sectionRecord(s)->firstPara : e.bodyStart();
            EXPECT_GT(start, previous) << s;
            EXPECT_NE(e.paraSpec(start), nullptr) << s;
            EXPECT_EQ(e.paraSpec(start - 1 < 0 ? e.lineCount() - 1 : start - 1), nullptr) << s;
            previous = start;
        }
        EXPECT_EQ(e.paraSpec(e.lineCount() - 1), nullptr);
    }
    std::unique_ptr<qDocEditor> ed;
};

// The fixture: the document model's own writer puts a document into a
// record - every code in the body, a paragraph in each of the six header
// and footer sections, two boxes, a page setup away from every default.
struct Fixture {
    qDocInfo info;
    qObjectList objects{&info};
    qDocSections doc;
    Fixture() {
        doc.objects = &objects;
        doc.writeObjectTable = [this](qFileStream& s) { return int(objects.write(s)); };
        qPageSetup& p = doc.setup;
        p.flags = PSF_RULER | PSF_MARGINS | PSF_SPECIAL_CHARS | PSF_INCHES | PSF_AVOID_WIDOWS |
                  PSF_FIRST_PAGE_HEADER | PSF_ODD_EVEN_HEADER | PSF_FIRST_PAGE_FOOTER | PSF_ODD_EVEN_FOOTER |
                  PSF_UPDATE_FIELDS;
        p.superscriptOffset = 3;
        p.subscriptOffset = 4;
        p.tabInterval = 10;
        p.pageWidth = 200;
        p.pageHeight = 280;
        p.leftMargin = 20, p.topMargin = 21, p.rightMargin = 22, p.bottomMargin = 23;
        p.headerDistance = 15;
        p.footerDistance = 16;
        for (const char* face : {"Times New Roman", "Arial", "Symbol", "Courier New"}) doc.fonts.findOrAdd(face, -1);
        // Whole styles, as every document has: a plain one and a title.
        qStyleTable& st = doc.styles;
        st.defaultStyle.para.base = qParaAttrBase{0, 0, 0, 0, 0, 0.f, 0.f, 0.f};
        st.defaultStyle.chars = qCharAttr{0, 12, 0, 0, 0xEA};
        for (int i = 0; i < st.count; ++i) st.styles[i].copyFrom(st.defaultStyle);
        st.styles[1].chars = qCharAttr{1, 16, 0, 0, 0xDA};
        st.styles[2].para.base.spaceBefore = 6;
        doc.colors.setFixedColors(qRgb{0, 0, 0, 0}, qRgb{255, 255, 255, 0});
        doc.colors.findOrAdd(qRgb{200, 0, 0, 0});
        objects.add(new qBoxObject(&info, 4, 2, zRGB(0, 128, 0)));
        objects.add(new qBoxObject(&info, 6, 3));
        const char* names[6] = {"Header", "First header", "Even header", "Footer", "First footer", "Even footer"};
        for (int s = 0; s < 6; ++s) doc.addParagraph(s, names[s]);
        doc.addParagraph(SECTION_FOOTER, std::string("Page ") + char(PC_PAGE_NUMBER) + '\0');
        doc.addParagraph(SECTION_BODY, "Title", 1);
        qEditLine& codes = doc.addParagraph(SECTION_BODY, everyCode());
        paraSpecOf(codes)->para.tabs.setTab(2, 40.0, 0.1);
        doc.addParagraph(SECTION_BODY, "");
        doc.addParagraph(SECTION_BODY, std::string("before") + char(PC_PAGE_BREAK) + "after", 2);
    }
    Bytes bytes() {
        return writtenBytes("fixture.bin", [&](qFileStream& s) { EXPECT_EQ(writeDocumentRecord(doc, s), 1); });
    }
};

TEST_F(DocFileTest, AClearedDocumentWritesSixHundredElevenBytes) {
    const Bytes whole = written(*ed, &qDocEditor::writeDocumentFile);
    // Page setup, styles, fonts, colours, an empty object table, seven
    // sections of one empty paragraph each.
    ASSERT_EQ(whole.size(), 611u);
    EXPECT_EQ(whole.size(), 79u + 227 + 52 + 12 + 3 + 7 * 34);
    EXPECT_EQ(whole[0], TAG_PAGE_SETUP);
    EXPECT_EQ(Bytes(whole.begin() + 7, whole.begin() + 15), (Bytes{0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x29, 0x40}));
    EXPECT_EQ(Bytes(whole.begin() + 15, whole.begin() + 23), (Bytes{0, 0, 0, 0, 0, 0x40, 0x6A, 0x40}));
    EXPECT_EQ(Bytes(whole.begin() + 23, whole.begin() + 31), doubleBytes(297));
    EXPECT_EQ(Bytes(whole.begin() + 31, whole.begin() + 39), doubleBytes(31.75));
    EXPECT_EQ(Bytes(whole.begin() + 63, whole.begin() + 71), doubleBytes(12.7));
    EXPECT_EQ(whole[79], TAG_STYLE_TABLE);
    EXPECT_EQ(whole[79 + 227], TAG_FONT_TABLE);
    EXPECT_EQ(whole[79 + 227 + 52], TAG_COLOR_TABLE);
    // Black on white, the field grey.
    EXPECT_EQ(Bytes(whole.begin() + 361, whole.begin() + 370), (Bytes{0, 0, 0, 255, 255, 255, 192, 192, 192}));
    EXPECT_EQ(Bytes(whole.begin() + 370, whole.begin() + 373), (Bytes{TAG_OBJECT_TABLE, 0, 0}));
    // The program-file form is the same record here (no objects).
    EXPECT_EQ(written(*ed, &qDocEditor::writeToProgramFile), whole);

    const Bytes reduced = written(*ed, &qDocEditor::writeFormatOnly);
    ASSERT_EQ(reduced.size(), 370u);
    EXPECT_EQ(reduced[2] & 0x20, 0x20);  // PSF_NO_BODY in the flags' high byte
    EXPECT_EQ(whole[2] & 0x20, 0);
    Bytes same = reduced;
    same[2] = whole[2];
    EXPECT_EQ(same, Bytes(whole.begin(), whole.begin() + 370));
    // Kept for the committed decoder's check.
    tavWriteFile(tavTmpPath("cleared.rec"), whole);
    tavWriteFile(tavTmpPath("format-only.rec"), reduced);
}

TEST_F(DocFileTest, EveryCodeEverySectionAndObjectsRoundTripByteForByte) {
    Fixture fx;
    const Bytes record = fx.bytes();
    ASSERT_EQ(readInto(*ed, record), 1);
    expectSevenSections(*ed);
    EXPECT_EQ(text(*ed, ed->sectionRecord(2)->firstPara), "Even header");
    EXPECT_EQ(text(*ed, ed->bodyStart() + 1), everyCode());
    EXPECT_EQ(ed->paraSpec(ed->bodyStart())->styleIndex, 1);
    EXPECT_EQ(ed->docInfo.pageWidth, 200);
    EXPECT_EQ(ed->docInfo.pageMargins[3], 23);
    EXPECT_EQ(ed->firstFooterSection.distance, 16);
    EXPECT_EQ(ed->leftHeaderSection.enabled, 1);
    EXPECT_EQ(ed->formatBarState[BAR_SUBSCRIPT_OFFSET], 4);
    EXPECT_EQ(ed->rulerShown, 1);
    EXPECT_EQ(ed->marginsShown, 1);
    ASSERT_EQ(ed->objectTable.count, 2);
    EXPECT_NE(dynamic_cast<qBoxObject*>(ed->objectTable.objectAt(1)), nullptr);
    EXPECT_FALSE(ed->isModified());

    // Written back it is the record again, with what layout keeps in it
    // (the paragraphs' attributes in force, the measured tab widths, the
    // objects' refresh state) brought up to date; from then on it comes
    // back byte for byte, in both forms.
    const Bytes first = written(*ed, &qDocEditor::writeToProgramFile);
    ASSERT_EQ(first.size(), record.size());
    tavWriteFile(tavTmpPath("every-code.rec"), first);
    auto other = clearedEditor();
    ASSERT_EQ(readInto(*other, first), 1);
    EXPECT_EQ(written(*other, &qDocEditor::writeToProgramFile), first);
    const Bytes file = written(*ed, &qDocEditor::writeDocumentFile);
    ASSERT_EQ(readInto(*other, file), 1);
    EXPECT_EQ(written(*other, &qDocEditor::writeDocumentFile), file);
    EXPECT_EQ(text(*other, other->bodyStart() + 3), std::string("before") + char(PC_PAGE_BREAK) + "after");
    // The reduced form keeps the format records and reads as seven empty
    // sections, no object table read.
    const Bytes reduced = written(*ed, &qDocEditor::writeFormatOnly);
    EXPECT_EQ(Bytes(reduced.begin() + 3, reduced.end()), Bytes(record.begin() + 3, record.begin() + long(reduced.size())));
    ASSERT_EQ(readInto(*other, reduced), 1);
    EXPECT_EQ(other->lineCount(), 14);
    EXPECT_EQ(other->objectTable.count, 0);
    EXPECT_EQ(other->docInfo.pageWidth, 200);
    for (int line = 0; line < 14; line += 2) EXPECT_EQ(other->lineLength(line), 0);
}

TEST_F(DocFileTest, AnObjectNoParagraphNamesIsDroppedOnReading) {
    Fixture fx;
    fx.objects.add(new qBoxObject(&fx.info, 1, 1));  // index 2, never named
    ASSERT_EQ(readInto(*ed, fx.bytes()), 1);
    ASSERT_EQ(ed->objectTable.count, 3);
    EXPECT_EQ(ed->objectTable.objectAt(2), nullptr);
    EXPECT_NE(ed->objectTable.objectAt(0), nullptr);
}

TEST_F(DocFileTest, AWrongFirstByteOrAShortPageSetupChangesNothing) {
    ASSERT_TRUE(ed->insertChars(ed->bodyStart(), 0, "kept", 4));
    const int lines = ed->lineCount();
    const Bytes record = Fixture().bytes();
    Bytes wrongTag = record, zeroTag = record, hugePage = record, marginsOver = record;
    Bytes subnormalTab = record, tinyTab = record;
    wrongTag[0] = 12;
    zeroTag[0] = 0;
    // A default tab interval that is subnormal (the line engine divides by
    // it), or normal and far below any real interval.
    const Bytes subnormal = doubleBytes(1.78e-313), tiny = doubleBytes(1e-200);
    std::copy(subnormal.begin(), subnormal.end(), subnormalTab.begin() + 7);
    std::copy(tiny.begin(), tiny.end(), tinyTab.begin() + 7);
    // Lengths no page can have: a page height of 1e154 mm, margins wider
    // than the page.
    const Bytes huge = doubleBytes(1e154), wide = doubleBytes(150);
    std::copy(huge.begin(), huge.end(), hugePage.begin() + 23);
    std::copy(wide.begin(), wide.end(), marginsOver.begin() + 31);
    std::copy(wide.begin(), wide.end(), marginsOver.begin() + 47);
    for (const Bytes& bad : {wrongTag, zeroTag, hugePage, marginsOver, subnormalTab, tinyTab,
                             Bytes(record.begin(), record.begin() + 40), Bytes()}) {
        EXPECT_EQ(readInto(*ed, bad), 0);
        EXPECT_EQ(ed->lineCount(), lines);
        EXPECT_EQ(text(*ed, ed->bodyStart()), "kept");
        EXPECT_EQ(ed->docInfo.pageWidth, 210);
    }
}

TEST_F(DocFileTest, AFailedReadLeavesSevenSectionsAndUndoWorking) {
    const Bytes record = Fixture().bytes();
    // A paragraph at the store's limit reads; one byte more fails the read
    // (its length field says 32,668 and the byte is there).
    Fixture limit;
    limit.doc.sections[SECTION_BODY].clear();
    limit.doc.addParagraph(SECTION_BODY, std::string(32667, 'y'));
    const Bytes atLimit = limit.bytes();
    ASSERT_EQ(readInto(*ed, atLimit), 1);
    EXPECT_EQ(ed->lineLength(ed->bodyStart()), 32667);
    Bytes tooLong = atLimit;
    const Bytes head{TAG_PARA_SPEC, 0x9B, 0x7F};
    const auto para = std::search(tooLong.begin(), tooLong.end(), head.begin(), head.end());
    ASSERT_NE(para, tooLong.end());
    para[1] = 0x9C;
    tooLong.insert(para + 31, 'y');

    Fixture farIndent, subnormalIndent, subnormalStop;
    paraSpecOf(*farIndent.doc.sections[SECTION_BODY][1])->para.base.leftIndent = 1e30f;
    paraSpecOf(*subnormalIndent.doc.sections[SECTION_BODY][1])->para.base.firstIndent = 1e-40f;
    paraSpecOf(*subnormalStop.doc.sections[SECTION_BODY][1])->para.tabs.setTab(0, 1e-41f, 0);
    // Texts the readers could not walk: an element cut off at the
    // paragraph's end, codes without their operand or terminator, a code
    // without meaning, a number field of letters.
    auto badText = [&](const Bytes& tail) {
        Fixture f;
        f.doc.addParagraph(SECTION_BODY, "x" + std::string(tail.begin(), tail.end()));
        f.doc.addParagraph(SECTION_BODY, "after");
        return f.bytes();
    };
    struct Case {
        const char* what;
        Bytes bytes;
        const char* firstHeader;  // what the first section holds after the failure
    };
    const std::size_t afterColours = 79 + 227 + 52 + 3 + 3 * 4;
    auto at = [&](const std::string& what) {
        const auto i = std::search(record.begin(), record.end(), what.begin(), what.end());
        EXPECT_NE(i, record.end()) << what;
        return i;
    };
    const Case cases[] = {
        {"cut in the style table", Bytes(record.begin(), record.begin() + 100), ""},
        {"cut in the object table", Bytes(record.begin(), record.begin() + long(afterColours) + 5), ""},
        {"cut in the second section", Bytes(record.begin(), at("First header") + 3), "Header"},
        {"cut in the body", Bytes(record.begin(), at("before") + 2), "Header"},
        {"cut before the last end record", Bytes(record.begin(), record.end() - 1), "Header"},
        {"a paragraph over the limit", tooLong, "Header"},
        {"an indent no page can have", farIndent.bytes(), "Header"},
        {"a subnormal indent", subnormalIndent.bytes(), "Header"},
        {"a subnormal tab stop", subnormalStop.bytes(), "Header"},
        {"an object cut off at the end", badText({PC_OBJECT, 32}), "Header"},
        {"a tab cut off at the end", badText({PC_TAB, 32, 32, 32, 32}), "Header"},
        {"an attribute code without its operand", badText({PC_BIU, 0, 0, 'y'}), "Header"},
        {"an attribute code without its terminator", badText({PC_FONT, 33, 'y'}), "Header"},
        {"a code without meaning", badText({7, 'y', 0}), "Header"},
        {"a number field of letters", badText({PC_FIGURE_NUMBER, 'a', 0}), "Header"},
        {"a number field without its text", badText({PC_TABLE_NUMBER, 0}), "Header"},
        {"a page number with an operand", badText({PC_PAGE_NUMBER, 33, 0}), "Header"},
    };
    for (const Case& c : cases) {
        auto e = clearedEditor();
        EXPECT_EQ(readInto(*e, c.bytes), 0) << c.what;
        expectSevenSections(*e);
        EXPECT_EQ(text(*e, 0), c.firstHeader) << c.what;
        // Recording runs again: an edit can be taken back.
        ASSERT_TRUE(e->ops && e->ops->isRecording()) << c.what;
        e->finishPendingWork();
        const int body = e->bodyStart();
        ASSERT_TRUE(e->insertChars(body, 0, "z", 1)) << c.what;
        e->closeGroup();
        EXPECT_TRUE(e->ops->canUndo()) << c.what;
    }
}

// A section stored without any paragraph gets its empty one: the caret
// and typing find a paragraph in every section, and the section is written
// back with it.
TEST_F(DocFileTest, ASectionStoredWithoutParagraphsGetsAnEmptyOne) {
    for (int empty : {SECTION_HEADER, SECTION_FOOTER, SECTION_BODY}) {
        Fixture fx;
        fx.doc.sections[empty].clear();
        auto e = clearedEditor();
        ASSERT_EQ(readInto(*e, fx.bytes()), 1) << empty;
        expectSevenSections(*e);
        const int start = empty == SECTION_BODY ? e->bodyStart() : e->sectionRecord(empty)->firstPara;
        EXPECT_EQ(e->lineLength(start), 0) << empty;
        EXPECT_EQ(e->paraSpec(start + 1), nullptr) << empty;
        e->finishPendingWork();
        // Typing goes into the body, wherever the empty section lies.
        ASSERT_TRUE(e->placeCaretAt(e->bodyStart(), 0)) << empty;
        EXPECT_EQ(e->caretInfo.caretInHeader + e->caretInfo.caretInFooter, 0) << empty;
        ASSERT_EQ(e->typeText("Z", 1), 1) << empty;
        e->finishPendingWork();
        EXPECT_EQ(text(*e, e->bodyStart()).substr(0, 1), "Z") << empty;
        // In a header, the caret stays in the header.
        if (empty == SECTION_HEADER) {
            e->marginsShown = 1;
            ASSERT_TRUE(e->placeCaretAt(start, 0));
            EXPECT_EQ(e->caretInfo.caretInHeader, 1);
            EXPECT_EQ(e->caretInfo.caretPara, start);
        }
    }
}

TEST_F(DocFileTest, ThePrinterPageFlagTakesThePrintersPage) {
    // A Letter page at 600 dpi with a quarter inch unprintable all round.
    docEditorEnv().printerFacts = [] {
        qPrinterFacts p;
        p.ready = 1;
        p.dpiX = p.dpiY = 600;
        p.pageWidth = 5100, p.pageHeight = 6600;
        p.printableWidth = 4800, p.printableHeight = 6300;
        p.offsetX = p.offsetY = 150;
        p.name = "Letter printer";
        return p;
    };
    Fixture fx;
    fx.doc.setup.flags |= PSF_PRINTER_PAGE;
    fx.doc.setup.pageWidth = 0;  // whatever was stored
    ASSERT_EQ(readInto(*ed, fx.bytes()), 1);
    EXPECT_EQ(ed->usePrinterPage, 1);
    EXPECT_NEAR(ed->docInfo.pageWidth, 215.9, 1e-9);
    EXPECT_NEAR(ed->docInfo.pageHeight, 279.4, 1e-9);
    EXPECT_NEAR(ed->printerPage[4], 6.35, 1e-9);
    const Bytes withFlag = fx.bytes();
    // Without the flag the stored page stands and the printer's minimum
    // margins are zero.
    Fixture plain;
    ASSERT_EQ(readInto(*ed, plain.bytes()), 1);
    EXPECT_EQ(ed->usePrinterPage, 0);
    EXPECT_EQ(ed->docInfo.pageWidth, 200);
    EXPECT_EQ(ed->printerPage[4], 0);
    EXPECT_EQ(ed->printerPage[5], 0);
    // No printer: the flag gives A4.
    docEditorEnv().printerFacts = nullptr;
    ASSERT_EQ(readInto(*ed, withFlag), 1);
    EXPECT_EQ(ed->docInfo.pageWidth, 210);
    EXPECT_EQ(ed->docInfo.pageHeight, 297);
}

TEST_F(DocFileTest, ColoursZeroToTwoFollowTheOptions) {
    struct Case {
        qRgb text, background, expect1, expect2;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {255, 255, 255, 0}, {255, 255, 255, 0}, {192, 192, 192, 0}},
        {{0, 0, 128, 0}, {192, 192, 192, 0}, {192, 192, 192, 0}, {128, 128, 128, 0}},
        {{10, 20, 30, 0}, {10, 20, 30, 0}, {245, 235, 225, 0}, {192, 192, 192, 0}},  // equal: inverted
    };
    Fixture fx;
    // The file holds other colours there.
    for (int i = 0; i < 3; ++i) fx.doc.colors.entries[i] = qColorEntry{1, 7, 8, 9, 0};
    const Bytes record = fx.bytes();
    for (const Case& c : cases) {
        docEditorEnv().options.foreground = c.text;
        docEditorEnv().options.background = c.background;
        auto e = clearedEditor();
        ASSERT_EQ(readInto(*e, record), 1);
        const qColorTable& t = e->docInfo.colorTable;
        const qRgb want[3] = {c.text, c.expect1, c.expect2};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(t.entry(i).red, want[i].red) << i;
            EXPECT_EQ(t.entry(i).green, want[i].green) << i;
            EXPECT_EQ(t.entry(i).blue, want[i].blue) << i;
        }
        EXPECT_EQ(t.entry(3).red, 200);  // the document's own colour stays
        EXPECT_EQ(t.firstOpen, 3);
    }
}

// A read table's colours start unused; those the text and the styles name
// are in use after reading, so a colour chosen afterwards takes an entry
// nothing names, never one that text or a style shows.
TEST_F(DocFileTest, ColoursTheTextOrAStyleNamesStayInUseAfterReading) {
    Fixture fx;
    ASSERT_EQ(fx.doc.colors.find(200, 0, 0), 3);  // the body's colour code
    const int styleColour = fx.doc.colors.findOrAdd(qRgb{0, 0, 200, 0});
    const int unnamed = fx.doc.colors.findOrAdd(qRgb{9, 9, 9, 0});
    ASSERT_EQ(styleColour, 4);
    ASSERT_EQ(unnamed, 5);
    fx.doc.styles.styles[2].chars.colorIndex = uint8_t(styleColour);
    ASSERT_EQ(readInto(*ed, fx.bytes()), 1);
    const qColorTable& t = ed->docInfo.colorTable;
    EXPECT_EQ(t.entry(3).used, 1);
    EXPECT_EQ(t.entry(4).used, 1);
    EXPECT_EQ(t.entry(5).used, 0);
    const qRgb chosen[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    for (const qRgb& c : chosen) {
        int mask = 0;
        ASSERT_EQ(ed->setFormatColor(17, c, mask), 1);
    }
    EXPECT_EQ(t.find(200, 0, 0), 3);
    EXPECT_EQ(t.find(0, 0, 200), 4);
    EXPECT_EQ(t.find(1, 2, 3), 5);  // the entry nothing named
    EXPECT_EQ(t.find(4, 5, 6), 6);
}

TEST_F(DocFileTest, ABusyEditorIsBroughtUpToDateBeforeASave) {
    ASSERT_TRUE(ed->insertChars(ed->bodyStart(), 0, "text", 4));
    ed->relayoutAll(0);
    ASSERT_TRUE(ed->isBusy());
    // The format records alone are refused while busy, nothing written.
    {
        const std::string path = tavTmpPath("busy.bin");
        qFileStream s(path, 'w');
        EXPECT_EQ(ed->writeDocument(s, 0), 0);
        s.close();
        EXPECT_EQ(tavFileBytes<Bytes>(path).size(), 0u);
    }
    const Bytes b = written(*ed, &qDocEditor::writeDocumentFile);
    EXPECT_FALSE(ed->isBusy());
    EXPECT_EQ(b.size(), 611u + 4);
}

TEST_F(DocFileTest, TheSavedMarkFollowsEditsAndSaves) {
    ASSERT_EQ(readInto(*ed, Fixture().bytes()), 1);
    ed->finishPendingWork();
    EXPECT_FALSE(ed->isModified());
    setCaret(*ed, ed->bodyStart(), 0, 0, 0);
    ASSERT_EQ(ed->typeText("x", 1), 1);
    EXPECT_TRUE(ed->isModified());
    // A write alone is no save: the caller marks it once the file is in place.
    written(*ed, &qDocEditor::writeDocumentFile);
    EXPECT_TRUE(ed->isModified());
    ed->markSaved();
    EXPECT_FALSE(ed->isModified());
}

}  // namespace
