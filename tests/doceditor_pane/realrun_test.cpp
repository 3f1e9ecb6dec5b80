// A program window with document editors as its Report and Draft: programs
// compiled, linked and run in slices from the idle list (the toolkit's own
// loop) into a Draft shown at 800x600, checked in the document and in
// grabs of what the pane shows.
#include <string>
#include <vector>

#include "docpane/qdocpane.h"
#include "output/qprogramobjects.h"
#include "docmodel/objects/qobjectkinds.h"
#include "tests/docmodel_objects/boxobject.h"
#include "tests/program_panes/runfixture.h"
#include "platform/qt/zbitmap.h"
#include "tests/common/tavtest.h"
#include "ui/qpanescroller.h"
#include "values/qruntimeerror.h"

namespace {

qObject* makeTestGraph(qDocInfo* info, qVar* const* const* tables, int count) {
    for (int i = 0; i < count; ++i)
        if (!tables[0][i]) return nullptr;
    return new qBoxObject(info, 30, 20);
}

// Installed before the window is built, removed after it went.
struct EditorPanes {
    EditorPanes() { installDocumentEditorPanes(); }
    ~EditorPanes() { uninstallDocumentEditorPanes(); }
};

struct DraftRun : EditorPanes, RunFixture {
    qDocPane* draft() const { return static_cast<qDocPane*>(p->draft); }

    DraftRun() {
        // The Draft shown alone in the document area, 800x600.
        p->bottomFraction = 0;
        p->upperFraction = 1;
        p->documentFraction = 1;
        p->moduleFraction = 0;
        // The client size that leaves the Draft 800x600 beside the tabs
        // and the frame around the area.
        p->relayout();
        const zRect g = p->draft->geometry();
        const int w = p->clientWidth() + 800 - (g.right - g.left), h = p->clientHeight() + 600 - (g.bottom - g.top);
        p->setClientSize(w, h);
        tavSettle();
        p->onClientSize(w, h);
        p->relayout();
        p->onDocumentTabSelected(1);
        tavSettle();
    }

    std::vector<std::string> body() {
        std::vector<std::string> out;
        qDocPane* d = draft();
        for (int para = d->bodyStart(); d->paraSpec(para); ++para)
            out.emplace_back(d->lineLength(para) ? std::string(d->charPtr(para, 0), std::size_t(d->lineLength(para))) : "");
        return out;
    }

    // Runs the loop until the run rests; calls each once per loop turn.
    bool runLoop(const std::function<void()>& each = nullptr, int maxTurns = 400000) {
        for (int i = 0; i < maxTurns; ++i) {
            if (!p->running && !p->requestPending && !draft()->isBusy()) return true;
            zApp::instance().processEvents();
            if (each) each();
        }
        return false;
    }

    // Whether the grab shows text (dark pixels) on paper (mostly light
    // pixels) in the band of client rows just above the caret's bottom: the
    // last line written.
    static bool inkAbove(const zBitmap& b, int bottom, int height) {
        int dark = 0, light = 0;
        for (int y = std::max(0, bottom - height); y < std::min(b.height(), bottom); ++y)
            for (int x = 0; x < b.width() - 20; ++x) {
                const int red = zRed(b.pixel(x, y));
                if (red < 100) ++dark;
                if (red > 200) ++light;
            }
        return dark > 0 && light > 4 * dark;
    }
};

TEST(RealRun, FiveThousandLinesIntoAShownDraft) {
    DraftRun f;
    qDocPane* d = f.draft();
    ASSERT_EQ(d->paneStatus(), 0u);
    EXPECT_EQ(f.p->shownDocument, f.p->draft);
    const zRect shown = d->geometry();
    EXPECT_EQ(shown.right - shown.left, 800);
    EXPECT_EQ(shown.bottom - shown.top, 600);
    f.setMain("FOR i = 1 TO 5000 DO PRINTLN \"line \", i");
    f.p->runProgram();
    int grabs = 0;
    const int marks[3] = {1500, 3500, 5001};
    bool ok = f.runLoop([&] {
        if (grabs >= 3) return;
        const int written = d->caretInfo.caretPara - d->bodyStart();
        if (written < marks[grabs] - 1 || d->isBusy()) return;
        // The view follows the last line: the caret's line is on screen
        // and text shows just above it.
        zBitmap b = d->grab();
        if (std::getenv("TAV_SAVE_GRABS")) b.save(tavTmpPath("realrun-" + std::to_string(grabs) + ".png"));
        const int caretTop = d->caretInfo.caretY;
        EXPECT_GE(caretTop, 0) << "grab " << grabs;
        EXPECT_LT(caretTop, 600) << "grab " << grabs;
        EXPECT_TRUE(DraftRun::inkAbove(b, caretTop, 40)) << "grab " << grabs;
        ++grabs;
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(grabs, 3);
    auto paras = f.body();
    ASSERT_EQ(paras.size(), 5001u);
    EXPECT_EQ(paras[0].substr(0, 5), "line ");
    EXPECT_NE(paras[0].find('1'), std::string::npos);
    EXPECT_NE(paras[4999].find("5000"), std::string::npos);
    EXPECT_EQ(paras[5000], "");
    EXPECT_EQ(d->canUndo(), 0);
    EXPECT_EQ(d->caretInfo.caretPara, d->bodyStart());
    EXPECT_EQ(d->caretInfo.caretChar, 0);
    EXPECT_EQ(d->editable, 1);
    EXPECT_TRUE(f.boxes().empty());
}

TEST(RealRun, PagesMatricesBytesAndLongText) {
    DraftRun f;
    qDocPane* d = f.draft();
    // Bytes 1, 9 and 21 inside a string literal (0 cannot be written in
    // one); a string of 40,000 bytes.
    f.setMain(std::string("PRINTPG \"first\"\nPRINTLN \"second\"\nPRINTLN IDENT(2)\n") + "PRINTLN \"a\x01" + "b\x09" +
              "c\x15" + "d\"\ns = \"xxxxxxxxxx\"\nFOR k = 1 TO 12 DO STRINS(s, 1, s)\ns = STRSUB(s, 1, 40000)\nPRINTLN s");
    f.p->runProgram();
    ASSERT_TRUE(f.runLoop());
    EXPECT_TRUE(f.boxes().empty()) << f.lastBox() << (f.messageLines().empty() ? "" : f.messageLines()[0]);
    auto paras = f.body();
    ASSERT_GE(paras.size(), 7u);
    // A printed string is followed by a blank.
    EXPECT_EQ(paras[0], "first ");
    // PRINTPG: the next output follows a page break, on the next page.
    EXPECT_EQ(paras[1], "\fsecond ");
    EXPECT_GE(d->pages.pageCount, 2);
    EXPECT_EQ(d->pages.pageAt(1).firstPara, d->bodyStart() + 1);
    // A matrix: its rows are line breaks of one paragraph.
    EXPECT_NE(paras[2].find('\r'), std::string::npos) << paras[2];
    EXPECT_EQ(paras[2].find('\n'), std::string::npos);
    // Control bytes as ruled: a blank, the tab element, a blank.
    ASSERT_GE(paras[3].size(), 12u);
    EXPECT_EQ(paras[3].substr(0, 3), "a b");
    EXPECT_EQ(paras[3][3], '\x09');
    EXPECT_EQ(paras[3].substr(9), "c d ");
    // 40,000 bytes (and the blank): two paragraphs, no error.
    ASSERT_EQ(paras.size(), 7u);
    EXPECT_EQ(paras[4].size() + paras[5].size(), 40001u);
    EXPECT_EQ(int(paras[4].size()), d->maxLineLength);
    EXPECT_EQ(paras[6], "");
    EXPECT_EQ(d->outputError, 0);
}

TEST(RealRun, GraphsOfTheTestKindAndAFullObjectTable) {
    registerObjectKind<qBoxObject>('G');
    registerProgramObjectKind('G', makeTestGraph);
    {
        DraftRun f;
        qDocPane* d = f.draft();
        f.setMain("x = 1\nGRAPH x\nPRINTLN \"after\"");
        f.p->runProgram();
        ASSERT_TRUE(f.runLoop());
        auto paras = f.body();
        ASSERT_EQ(paras.size(), 3u);
        EXPECT_EQ(paras[0], std::string("\x15\x20\x20\x00", 4));
        EXPECT_EQ(paras[1], "after ");
        EXPECT_EQ(d->objectTable.count, 1);
        EXPECT_TRUE(f.boxes().empty());
        // A full table: the box, then run-time error 23.
        d->objectTable.maximum = d->objectTable.count;
        f.p->runProgram();
        ASSERT_TRUE(f.runLoop());
        const auto boxes = f.boxes();
        ASSERT_GE(boxes.size(), 2u);
        EXPECT_EQ(boxes[0], "Cannot insert Graph");
        bool error23 = false;
        for (const std::string& line : f.messageLines())
            if (line.find("Output error") != std::string::npos) error23 = true;
        EXPECT_TRUE(error23);
    }
    unregisterProgramObjectKind('G');
    unregisterObjectKind('G');
}

}  // namespace
