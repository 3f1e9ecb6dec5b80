// Building a document editor: status, the default fonts, colours and
// styles, the options it takes, "Default.sty", the failure bits and the
// readiness rule of commands.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "../common/tavtest.h"
#include "doceditor/editor/qdocruler.h"
#include "docmodel/qstylefile.h"
#include "docmodel/qstyletable.h"
#include "editor_fixture.h"
#include "ui/qpanescroller.h"

// Builds qDocEditor objects under different docEditorEnv() settings and checks the state the
// constructor leaves behind. The environment and g_styleCount are global and are read during
// construction, so each test sets what it needs first and builds the editor afterwards. The tables
// checked here depend on each other: style attributes hold indexes into the font and colour
// tables, so the order of those tables is part of what is tested. A failed construction shows in
// status(), and parts that come after the failing step stay unbuilt.
extern int16_t g_styleCount;

namespace {

using ConstructionTest = EditorTest;

TEST_F(ConstructionTest, ReadyWithTheDefaultFontsAndColours) {
    qDocEditor ed(nullptr);
    ASSERT_EQ(ed.status(), 0);
    EXPECT_EQ(ed.qTextStream::status(), 0);  // asked through the store part too
    const qFontTable& fonts = ed.docInfo.fontTable;
    ASSERT_EQ(fonts.count, 4);
    // The order matters because character attributes name a font by its place in this table.
    // Built-in styles 1 to 3 hold font index 1, which means Arial only while Arial stays second.
    const char* names[] = {"Times New Roman", "Arial", "Symbol", "Courier New"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fonts.item(i).name, names[i]);
        EXPECT_EQ(fonts.item(i).listIndex, i);
    }
    EXPECT_EQ(fonts.maxCount, 222);
    // The value is Symbol's place in the font table above, so it has to change if that order does.
    EXPECT_EQ(ed.formatBarState[BAR_SYMBOL_FONT], 2);
    const qColorTable& colors = ed.docInfo.colorTable;
    ASSERT_EQ(colors.count, 3);
    const int expect[3][3] = {{0, 0, 0}, {255, 255, 255}, {192, 192, 192}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(colors.entry(i).red, expect[i][0]);
        EXPECT_EQ(colors.entry(i).green, expect[i][1]);
        EXPECT_EQ(colors.entry(i).blue, expect[i][2]);
    }
    // Entries 0 to 2 are the fixed colours, so the first place for an added colour is 3. The test
    // of "Default.sty" relies on this when it expects its green at 3 or later.
    EXPECT_EQ(colors.firstOpen, 3);
    EXPECT_EQ(colors.maxCount, 222);
    // A colour search finds nothing among the fixed entries.
    EXPECT_EQ(ed.docInfo.colorTable.find(0, 0, 0), -1);
}

TEST_F(ConstructionTest, AFaceTheListLacksGetsMinusOne) {
    // A list without Symbol answers the previous match (Arial's) for it.
    docEditorEnv().fontListIndex = [](const std::string& face) {
        if (face == "Times New Roman") return 0;
        if (face == "Arial" || face == "Symbol") return 5;
        return 7;
    };
    qDocEditor ed(nullptr);
    ASSERT_EQ(ed.status(), 0);
    const qFontTable& fonts = ed.docInfo.fontTable;
    EXPECT_EQ(fonts.item(0).listIndex, 0);
    EXPECT_EQ(fonts.item(1).listIndex, 5);
    // Symbol's answer repeats the 5 that Arial received and is therefore taken as not found,
    // giving -1. Courier New's 7 is a new answer and is kept.
    EXPECT_EQ(fonts.item(2).listIndex, -1);
    EXPECT_EQ(fonts.item(3).listIndex, 7);
}

TEST_F(ConstructionTest, ColourTableFollowsTheOptions) {
    // expect1 is table entry 1, the background, and expect2 is entry 2, the grey. When text and
    // background are equal, the background becomes the inverse: {10, 20, 30} gives 255-10, 255-20,
    // 255-30, which is {245, 235, 225}. When the background is itself 192 grey, entry 2 moves to
    // 128 so that the two stay distinct.
    struct Case {
        qRgb text, back;
        qRgb expect1, expect2;
    } cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {255, 255, 255, 0}, {192, 192, 192, 0}},       // black on black
        {{0, 0, 0, 0}, {192, 192, 192, 0}, {192, 192, 192, 0}, {128, 128, 128, 0}},  // grey background
        {{10, 20, 30, 0}, {10, 20, 30, 0}, {245, 235, 225, 0}, {192, 192, 192, 0}},
        {{0, 0, 128, 0}, {255, 255, 0, 0}, {255, 255, 0, 0}, {192, 192, 192, 0}},
    };
    for (const Case& c : cases) {
        docEditorEnv().options.foreground = c.text;
        docEditorEnv().options.background = c.back;
        qDocEditor ed(nullptr);
        ASSERT_EQ(ed.status(), 0);
        const qColorTable& t = ed.docInfo.colorTable;
        ASSERT_EQ(t.count, 3);
        EXPECT_EQ(t.entry(0).red, c.text.red);
        EXPECT_EQ(t.entry(0).blue, c.text.blue);
        EXPECT_EQ(t.entry(1).red, c.expect1.red);
        EXPECT_EQ(t.entry(1).green, c.expect1.green);
        EXPECT_EQ(t.entry(1).blue, c.expect1.blue);
        EXPECT_EQ(t.entry(2).red, c.expect2.red);
        EXPECT_EQ(t.entry(2).blue, c.expect2.blue);
        // The editor's background comes from table entry 1 and not straight from the option, so in
        // the rows with equal colours it is the inverted one.
        EXPECT_EQ(ed.backgroundColor(), zRGB(c.expect1.red, c.expect1.green, c.expect1.blue));
    }
}

TEST_F(ConstructionTest, BuiltInStyles) {
    qDocEditor ed(nullptr);
    ASSERT_EQ(ed.status(), 0);
    const qStyleTable& st = ed.docInfo.styleTable;
    ASSERT_EQ(st.count, g_styleCount);
    const qStyleAttr& def = st.defaultStyle;
    EXPECT_EQ(def.para.base.keep, 0x00);
    EXPECT_EQ(def.para.base.align, 0);
    // The fields are font index, size, colour index, vertical position and style byte. In 0xEA
    // each of the three two-bit style fields holds 2, which is off.
    EXPECT_EQ(def.chars, (qCharAttr{0, 12, 0, 0, 0xEA}));
    const qStyleAttr& s0 = st.style(0);
    EXPECT_EQ(s0.para.base, def.para.base);
    EXPECT_EQ(s0.chars, def.chars);
    const qStyleAttr& s1 = st.style(1);
    EXPECT_EQ(s1.para.base.keep, 0x05);
    EXPECT_EQ(s1.para.base.spaceBefore, 10);
    EXPECT_EQ(s1.para.base.spaceAfter, 2);
    // 0xDA differs from the default 0xEA only in bits 4-5, where 1 instead of 2 turns bold on.
    // Style 1 is thus font 1 at size 12 in bold, and style 2 the same at size 10.
    EXPECT_EQ(s1.chars, (qCharAttr{1, 12, 0, 0, 0xDA}));
    const qStyleAttr& s2 = st.style(2);
    EXPECT_EQ(s2.para.base.keep, 0x05);
    EXPECT_EQ(s2.para.base.spaceBefore, 4);
    EXPECT_EQ(s2.para.base.spaceAfter, 0);
    EXPECT_EQ(s2.chars, (qCharAttr{1, 10, 0, 0, 0xDA}));
    const qStyleAttr& s3 = st.style(3);
    EXPECT_EQ(s3.para.base.keep, 0x01);
    EXPECT_EQ(s3.chars, (qCharAttr{1, 10, 0, 0, 0xEA}));
    for (int i = 4; i < st.count; ++i) EXPECT_EQ(st.style(i).chars, def.chars) << i;
    // The caret starts with style 0's attributes.
    EXPECT_EQ(ed.caretInfo.caretCharAttr, s0.chars);
    EXPECT_EQ(ed.caretInfo.caretParaAttr.base, s0.para.base);
}

TEST_F(ConstructionTest, TitleStylesByTableSize) {
    // The count is global and sizes the style table of every editor built after it is set, so it
    // is saved here and put back at the end for the tests that follow.
    const int16_t keep = g_styleCount;
    struct Case {
        int16_t count;
        bool title, subtitle, caption;
    } cases[] = {{2, true, false, false}, {3, true, true, false}, {4, true, true, true}};
    for (const Case& c : cases) {
        g_styleCount = c.count;
        {
            // The inner block ends this editor's life before the next count is set, so no editor
            // lives on with a table sized by another count.
            qDocEditor ed(nullptr);
            ASSERT_EQ(ed.status(), 0);
            const qStyleTable& st = ed.docInfo.styleTable;
            ASSERT_EQ(st.count, c.count);
            EXPECT_EQ(st.style(1).chars.styleBits == 0xDA, c.title);
            // A table of 2 holds only styles 0 and 1, so style 2 may be read from a count of 3 on,
            // and style 3 from a count of 4.
            if (c.count > 2) {
                EXPECT_EQ(st.style(2).chars.size == 10, c.subtitle);
            }
            if (c.count > 3) {
                EXPECT_EQ(st.style(3).para.base.keep == 0x01, c.caption);
            }
        }
    }
    g_styleCount = keep;
}

TEST_F(ConstructionTest, DefaultStyFromTheInstallFolder) {
    std::string dir = tavTestTmp() + "/";
    {
        // A style file naming a font and a colour the document does not
        // hold at those places.
        qStyleTable styles;
        // The file gets font and colour tables of its own, so its indexes mean something else than
        // the document's. Index 0 is Courier New and the green here, but Times New Roman and the
        // text colour in a new editor.
        qFontTable fonts;
        qColorTable colors;
        fonts.findOrAdd("Courier New", 3);
        colors.findOrAdd(qRgb{10, 200, 30, 0});
        for (int i = 0; i < styles.count; ++i) {
            // Each style gets its own size, 20 + i, so that styles read back in the wrong order
            // would show.
            styles.styles[i].para.base = qParaAttrBase{0x0A, 2, 3, 4, 5, 1.f, 2.f, 3.f};
            styles.styles[i].chars = qCharAttr{0, uint8_t(20 + i), 0, 0, 0xEA};
        }
        ASSERT_EQ(writeStyleFile(styles, dir + "Default.sty", fonts, colors), 1);
    }
    docEditorEnv().installDir = dir;
    qDocEditor ed(nullptr);
    ASSERT_EQ(ed.status(), 0);
    const qStyleTable& st = ed.docInfo.styleTable;
    int courier = ed.docInfo.fontTable.findByName("Courier New");
    int green = ed.docInfo.colorTable.find(10, 200, 30);
    // Loading has to translate indexes by name and by colour value. The file's font 0 becomes 3,
    // where the document already holds Courier New, and its colour 0 becomes a new entry after the
    // three fixed ones.
    ASSERT_EQ(courier, 3);
    ASSERT_GE(green, 3);
    for (int i = 0; i < st.count; ++i) {
        EXPECT_EQ(st.style(i).para.base, (qParaAttrBase{0x0A, 2, 3, 4, 5, 1.f, 2.f, 3.f})) << i;
        EXPECT_EQ(st.style(i).chars, (qCharAttr{uint8_t(courier), uint8_t(20 + i), uint8_t(green), 0, 0xEA})) << i;
    }
    // A missing file leaves the built-in styles, without a message.
    std::filesystem::remove(dir + "Default.sty");
    qDocEditor plain(nullptr);
    EXPECT_EQ(plain.docInfo.styleTable.style(1).chars.styleBits, 0xDA);
    EXPECT_TRUE(ui.requests().empty());
}

TEST_F(ConstructionTest, OptionsAndGeometry) {
    qDocumentOptions& o = docEditorEnv().options;
    o.viewRuler = 0;
    o.viewMargins = 1;
    o.avoidWidows = 0;
    o.updateFields = 0;
    o.units = 1;
    o.undoLevels = 40;
    qDocEditor ed(nullptr);
    ASSERT_EQ(ed.status(), 0);
    EXPECT_EQ(ed.rulerShown, 0);
    EXPECT_EQ(ed.marginsShown, 1);
    EXPECT_EQ(ed.avoidWidows, 0);
    EXPECT_EQ(ed.avoidOrphans, 1);
    EXPECT_EQ(ed.autoUpdateFields, 0);
    // Units 1 selects centimetres, which the document stores as useInches 0.
    EXPECT_EQ(ed.docInfo.useInches, 0);  // centimetres
    EXPECT_EQ(ed.selUndo.highestIndex, 40);
    EXPECT_EQ(ed.editable, 1);
    EXPECT_EQ(ed.paintEnabled, 1);
    EXPECT_EQ(ed.layoutPending, 0);
    EXPECT_EQ(ed.relayoutFrom, -1);
    EXPECT_EQ(ed.formatBarState[BAR_SUPERSCRIPT_OFFSET], 2);
    EXPECT_EQ(ed.formatBarState[BAR_STYLE], -1);
    // 96 dpi offscreen: half and quarter inch scroll units.
    EXPECT_EQ(ed.vertScrollUnit, ed.display().logPixelsY() / 2);
    EXPECT_EQ(ed.horzScrollUnit, ed.display().logPixelsX() / 4);
    // Lengths are kept in millimetres and xScale is pixels per millimetre: at 96 dpi 96 / 25.4 is
    // about 3.78, so the left margin of 31.75 mm is 120 pixels.
    EXPECT_DOUBLE_EQ(ed.docInfo.xScale, ed.display().logPixelsX() / 25.4);
    EXPECT_DOUBLE_EQ(ed.docInfo.pageWidth, 210);
    EXPECT_DOUBLE_EQ(ed.docInfo.pageHeight, 297);
    EXPECT_DOUBLE_EQ(ed.docInfo.leftMargin, 31.75);
    EXPECT_DOUBLE_EQ(ed.docInfo.topMargin, 25.4);
    // The document info and the object table, both parts of the editor, point at each other, so
    // the constructor has to link both directions.
    EXPECT_EQ(ed.docInfo.objectList, &ed.objectTable);
    EXPECT_EQ(ed.objectTable.docInfo, &ed.docInfo);
    EXPECT_EQ(ed.objectTable.maximum, 10000);
    EXPECT_EQ(ed.pages.pageCount, 1);
    EXPECT_EQ(ed.headerSection.enabled, 1);
    EXPECT_EQ(ed.footerSection.enabled, 1);
    EXPECT_EQ(ed.firstHeaderSection.enabled, 0);
    EXPECT_DOUBLE_EQ(ed.leftFooterSection.distance, 12.7);
    ASSERT_TRUE(ed.ruler);
    EXPECT_FALSE(ed.ruler->shown());
    // A hidden ruler still exists and keeps its height and margins; only shown() differs.
    EXPECT_EQ(ed.ruler->height(), 23);
    EXPECT_DOUBLE_EQ(ed.ruler->margins()[2], 31.75);
    EXPECT_EQ(ed.lineCount(), 0);  // no paragraphs before a clear or a read

    docEditorEnv().options = qDocumentOptions{};
    qDocEditor shown(nullptr);
    EXPECT_TRUE(shown.ruler->shown());
    // What scrolls starts at the text origin, below the ruler and the
    // blank row under it.
    EXPECT_EQ(shown.docInfo.deviceY, 24);
    EXPECT_EQ(shown.scroller().topMargin, 24);
}

TEST_F(ConstructionTest, FailureBits) {
    docEditorEnv().dpiX = -1;
    docEditorEnv().dpiY = -1;
    {
        qDocEditor ed(nullptr);
        // 0x1000 is set in both failures, and the low bit tells the step: 0x1 for the resolution,
        // 0x2 for the ruler. This one stops before the ruler and the pages are made.
        EXPECT_EQ(ed.status(), 0x1000 | 0x1);
        EXPECT_FALSE(ed.ruler);
        EXPECT_EQ(ed.pages.pageCount, 0);
    }
    docEditorEnv().dpiX = docEditorEnv().dpiY = 0;
    int made = 0;
    // An empty pointer from the factory stands for a ruler that could not be made. The counter
    // shows that construction got as far as asking for one, and asked once.
    docEditorEnv().makeRuler = [&made](qDocEditor&, qDocInfo&, int) {
        ++made;
        return std::unique_ptr<qDocRuler>();
    };
    {
        qDocEditor ed(nullptr);
        EXPECT_EQ(made, 1);
        EXPECT_EQ(ed.status(), 0x1000 | 0x2);
        // A ready editor has one page, so 0 shows that the pages are set up only after the ruler
        // succeeded.
        EXPECT_EQ(ed.pages.pageCount, 0);
    }
}

TEST_F(ConstructionTest, ReadinessRule) {
    qDocEditor ed(nullptr);
    ASSERT_EQ(ed.status(), 0);
    EXPECT_EQ(ed.canRunCommand(), 1);
    int32_t qDocEditor::*blocking[] = {&qDocEditor::mouseSelecting, &qDocEditor::autoScroll,
                                       &qDocEditor::objectSizing, &qDocEditor::objectMoving,
                                       &qDocEditor::waitCursor};
    // Each flag is raised alone and cleared again, so a refusal can only come from that flag.
    for (auto f : blocking) {
        ed.*f = 1;
        EXPECT_EQ(ed.canRunCommand(), 0);
        ed.*f = 0;
    }
    ed.editable = 0;
    EXPECT_EQ(ed.canRunCommand(), 0);
    ed.editable = 1;
    // Pending layout or queued work blocks only while the idle task runs.
    for (auto f : {&qDocEditor::layoutPending, &qDocEditor::relayoutRequested}) {
        ed.*f = 1;
        EXPECT_EQ(ed.canRunCommand(), 1);
        ed.idleTaskActive = 1;
        EXPECT_EQ(ed.canRunCommand(), 0);
        ed.idleTaskActive = 0;
        ed.*f = 0;
    }
    // A queued entry follows the same rule as the two flags above: it is no obstacle by itself,
    // and refuses commands once the idle task is active.
    ASSERT_TRUE(ed.opQueue.append(5, 0, 0));
    EXPECT_EQ(ed.canRunCommand(), 1);
    ed.idleTaskActive = 1;
    EXPECT_EQ(ed.canRunCommand(), 0);
    ed.idleTaskActive = 0;
}

}  // namespace
