// Tabs, faces and styles as a document lays them out, on a window-less
// editor measuring with the installed fonts: a left stop at or past the
// right margin with real margins, a face that is not installed, and a style
// file that holds fewer styles than the document has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/docbody.h"
#include "docmodel/lines/qparalayout.h"
#include "docmodel/qfacelist.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparaquery.h"
#include "docmodel/qstylefile.h"
#include "docmodel/qstyletable.h"
#include "docmodel/qtabarray.h"
#include "editor_fixture.h"
#include "tests/common/tavtest.h"

namespace {

const std::string kTab("\x09\x20\x20\x20\x20\x00", 6);

class TabsFontsTest : public EditorTest {
protected:
    void SetUp() override { openEditor(); }
    void openEditor() {
        viewAt96(0, 1);
        docEditorEnv().fontListIndex = nullptr;  // the installed faces
        ed = std::make_unique<qDocEditor>(nullptr);
        ASSERT_EQ(ed->status(), 0);
        ed->clear();
        runIdle();
    }
    void runIdle(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        tavIdleSteps(*ed, 100000, file, line);
    }
    // The body made of these paragraphs, laid out whole.
    void setBody(const std::vector<std::string>& paras) {
        ASSERT_TRUE(tavSetBody(*ed, paras));
        runIdle();
    }
    void relayout() {
        ed->relayoutSection(DOC_SECTION_BODY);
        runIdle();
    }
    int lineCount(int i) {
        int n = 0;
        for (const qDocLine* l = ed->paraSpec(ed->bodyStart() + i)->lines; l; l = l->next) ++n;
        return n;
    }
    std::unique_ptr<qDocEditor> ed;
};

// "Name<tab>Value" with a left stop at the right margin, or past it: the
// tab goes to the margin and "Value" to the next line - two lines, at
// every margin.
TEST_F(TabsFontsTest, ALeftStopAtOrPastTheRightMarginAddsNoLine) {
    setBody({"Name" + kTab + "Value"});
    for (double margin : {20.0, 25.0, 25.4, 31.75}) {
        ed->docInfo.pageMargins[0] = ed->docInfo.pageMargins[2] = margin;
        ed->updatePageGeometry();
        const double room = ed->docInfo.pageWidth - 2 * margin;
        for (double stop : {room, room + 15}) {
            qParaSpec* ps = ed->paraSpec(ed->bodyStart());
            ps->para.tabs.clear();
            ASSERT_GE(ps->para.tabs.setTab(0, stop, TAB_TOLERANCE), 0);
            relayout();
            EXPECT_EQ(lineCount(0), 2) << "margin " << margin << " stop " << stop;
            const qDocLine* first = ps->lines;
            ASSERT_TRUE(first && first->next);
            EXPECT_EQ(first->next->start, 10) << margin;  // "Value" begins the second line
        }
    }
}

// A face the machine does not have - here the document's first face too,
// as in a document written elsewhere - is measured and drawn as the first
// face of the application's list at the size asked for, whatever the
// paragraph before it selected.
TEST_F(TabsFontsTest, AFaceThatIsNotInstalledIsMeasuredAsTheListsFirstFaceAtItsSize) {
    qFontTable& fonts = ed->docInfo.fontTable;
    ASSERT_GT(g_fontComboBox.count(), 0);
    fonts.items[0].name = "Gone Face Zq";
    fonts.items[0].listIndex = -1;
    const int gone = fonts.findOrAdd("Other Gone Face Zq", -1);
    const int first = fonts.findOrAdd(g_fontComboBox.at(0), 0);
    const int arial = 1;
    ASSERT_GT(gone, 0);
    ASSERT_GT(first, 0);
    auto in = [](int font, int size, const std::string& text) {
        return std::string{char(1), char(32 + font), char(0), char(2), char(32 + size), char(0)} + text;
    };
    const std::string text = "Quarterly figures";
    struct Line {
        float height;
        int32_t printerWidth, displayWidth;
    };
    auto lastLine = [&](int para) {
        const qDocLine* l = ed->paraSpec(ed->bodyStart() + para)->lines;
        return Line{l->height, l->printerWidth, l->displayWidth};
    };
    setBody({in(first, 20, text)});
    const Line want = lastLine(0);
    EXPECT_GT(want.height, 6.0f);  // 20 points, not a 13-pixel default
    for (int face : {0, gone}) {
        for (int before : {arial, first}) {
            setBody({in(before, 30, "Big"), in(face, 20, text)});
            const Line got = lastLine(1);
            EXPECT_FLOAT_EQ(got.height, want.height) << face << " after " << before;
            EXPECT_EQ(got.printerWidth, want.printerWidth) << face << " after " << before;
            EXPECT_EQ(got.displayWidth, want.displayWidth) << face << " after " << before;
        }
        setBody({in(face, 20, text)});
        EXPECT_EQ(lastLine(0).printerWidth, want.printerWidth) << face;
    }
}

// A "Default.sty" with five styles: the document's other three styles are
// its base attributes (12 points, left aligned), not inherit values, and a
// paragraph of such a style is laid out at 12 points.
TEST_F(TabsFontsTest, AStyleFileWithFewerStylesLeavesNoUnresolvedStyle) {
    const std::string dir = tavTmpPath("fivestyles") + "/";
    ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    {
        qStyleTable five;
        for (int i = 0; i < five.count; ++i) five.styles[i].copyFrom(ed->docInfo.styleTable.style(0));
        five.styles[4].chars.size = 16;
        const int16_t all = five.count;
        five.count = 5;
        const int written = writeStyleFile(five, dir + "Default.sty", ed->docInfo.fontTable, ed->docInfo.colorTable);
        five.count = all;
        ASSERT_EQ(written, 1);
    }
    docEditorEnv().installDir = dir;
    openEditor();
    const qStyleTable& styles = ed->docInfo.styleTable;
    EXPECT_EQ(styles.style(4).chars.size, 16);
    for (int i = 5; i < styles.count; ++i) {
        EXPECT_EQ(styles.style(i).chars.size, 12) << i;
        EXPECT_EQ(styles.style(i).para.base.align, 0) << i;
        EXPECT_EQ(styles.style(i).chars.fontIndex, styles.defaultStyle.chars.fontIndex) << i;
    }
    setBody({"Normal", "User3"});
    ed->paraSpec(ed->bodyStart() + 1)->styleIndex = 6;
    relayout();
    const qDocLine* normal = ed->paraSpec(ed->bodyStart())->lines;
    const qDocLine* user3 = ed->paraSpec(ed->bodyStart() + 1)->lines;
    EXPECT_FLOAT_EQ(user3->height, normal->height);
}

}  // namespace
