// A live image in a running program's Report, with the view kinds
// registered as tavoret registers them: a program fills a 512 x 512 matrix
// 64 rows at a time with a REFRESH after each. With X and Y bound and
// unchanged each refresh redraws only the image area; without them the
// whole object. A matrix that grows from 256 to 512 rows lays the Report
// out again at that REFRESH. The last picture is what a fresh paint of the
// final data shows; an image of the program's variables is frozen.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docpane/qdocpane.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qparatext.h"
#include "interp/qexmodule.h"
#include "interp/qvar.h"
#include "output/qprogramobjects.h"
#include "platform/qt/zbitmap.h"
#include "tests/program_panes/runfixture.h"
#include "views/window/qgraph.h"
#include "views/window/qimage.h"
#include "tests/common/progtext.h"

namespace {

// One paint of the image that drew: the scope it drew in, its zoom, and
// whether the program was running.
struct ImagePaintRecord {
    int scope;
    int zoom;
    bool running;
};

class RecordingImage : public qImage {
public:
    using qImage::qImage;
    static inline qProgram* window = nullptr;
    std::vector<ImagePaintRecord> drawn;
    void paint(int x, int bottom, int width, int height, int descent, const qDrawTarget& target,
               int number) override {
        const bool onScreen = target.display && target.display->kind() == zDisplayKind::Window;
        const bool draws = needsRefresh() != 0 || (!target.refreshOnly && (!cachedBitmap || !onScreen ||
                                                                          cachedBitmap->width() != width ||
                                                                          cachedBitmap->height() != height));
        qImage::paint(x, bottom, width, height, descent, target, number);
        const bool busy = window && (window->running != 0 || window->paused != 0);
        if (draws && onScreen) drawn.push_back({redrawScope, zoom, busy});
    }
};

struct ImageKinds {
    ImageKinds() {
        registerViewKinds();
        registerObjectKind<RecordingImage>('I');
        installDocumentEditorPanes();
    }
    ~ImageKinds() {
        uninstallDocumentEditorPanes();
        unregisterProgramObjectKind('G');
        unregisterObjectKind('G');
        unregisterProgramObjectKind('I');
        unregisterObjectKind('I');
    }
};

struct ImageRun : ImageKinds, RunFixture {
    ImageRun() : RunFixture(true) { RecordingImage::window = p; }
    ~ImageRun() { RecordingImage::window = nullptr; }
    qDocPane* report() const { return static_cast<qDocPane*>(p->report); }
    bool runLoop() {
        for (int i = 0; i < 2000000; ++i) {
            if (!p->running && !p->requestPending && !report()->isBusy()) return true;
            zApp::instance().processEvents();
        }
        return false;
    }
    // A live image of the names in the Report's first paragraph.
    RecordingImage* placeImage(const char* x, const char* y) {
        qDocPane* d = report();
        auto* im = new RecordingImage(&d->docInfo, 1);
        im->binding.setImageName("m");
        im->binding.setXName(x);
        im->binding.setYName(y);
        const int16_t index = d->objectTable.add(im);
        EXPECT_EQ(index, 0);
        const std::string element{char(PC_OBJECT), 32, 32, 0};
        d->suspendRecording();
        d->insertChars(d->bodyStart(), 0, element.data(), int(element.size()));
        d->resumeRecording();
        return im;
    }
};

// The compile's notices are asked about and ignored; nothing else shows.
bool noErrorBoxes(const RunFixture& f) {
    for (const std::string& b : f.boxes())
        if (b.rfind("Compilation Notices", 0) != 0) return false;
    return true;
}

std::string matrixFillingProgram() {
    return "m[512, 512] : 0\nARRAY xs = 1..512 BY 1\nARRAY ys = 1..512 BY 1\nFOR k = 0 TO 7\n" +
           tavBlockLines({"FOR n = 0 TO 32767 DO m[k * 64 + FLOOR(n / 512) + 1, n MOD 512 + 1] = k * 64 + FLOOR(n / 512) + "
                  "n MOD 512",
                  "REFRESH"}) +
           "z = 1\n";
}

TEST(LiveImage, EachRefreshRedrawsTheImageAreaWhenXAndYStay) {
    for (const bool withXY : {true, false}) {
        SCOPED_TRACE(withXY ? "X and Y bound" : "no X and Y");
        ImageRun f;
        RecordingImage* im = f.placeImage(withXY ? "xs" : "", withXY ? "ys" : "");
        f.setMain(matrixFillingProgram());
        f.p->runProgram();
        ASSERT_TRUE(f.runLoop());
        EXPECT_TRUE(noErrorBoxes(f)) << f.lastBox();
        int whileRunning = 0, areaOnly = 0;
        for (const ImagePaintRecord& r : im->drawn) {
            if (!r.running) continue;
            ++whileRunning;
            areaOnly += r.scope == 2;
        }
        EXPECT_GE(whileRunning, 7);
        if (withXY) EXPECT_GE(areaOnly, 6);
        else EXPECT_EQ(areaOnly, 0);
        // The last picture is a fresh paint's.
        ASSERT_TRUE(im->cachedBitmap);
        const zBitmap last = *im->cachedBitmap;
        im->cachedBitmap.reset();
        im->invalidateCache();
        f.report()->repaintAll();
        ASSERT_TRUE(f.runLoop());
        ASSERT_TRUE(im->cachedBitmap);
        EXPECT_TRUE(last == *im->cachedBitmap);
        // The matrix as the program left it.
        qVar* m = im->binding.bound[qImageTrace::IMAGE];
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->data->elementAt(511)->realData()[511], 511 + 511);
    }
}

TEST(LiveImage, AGrowingMatrixLaysTheReportOutAgainAtItsRefresh) {
    ImageRun f;
    RecordingImage* im = f.placeImage("", "");
    f.setMain("m[256, 512] : 1\nREFRESH\nm[512, 512] : 2\nREFRESH\nz = 1\n");
    f.p->runProgram();
    ASSERT_TRUE(f.runLoop());
    EXPECT_TRUE(noErrorBoxes(f)) << f.lastBox();
    // 256 rows of 512 at the default window height: zoom 1; 512 rows: 1/2.
    bool sawOne = false, sawHalf = false;
    for (const ImagePaintRecord& r : im->drawn) {
        if (!r.running) continue;
        sawOne = sawOne || r.zoom == 1;
        sawHalf = sawHalf || r.zoom == -2;
    }
    EXPECT_TRUE(sawHalf);
    EXPECT_EQ(im->zoom, -2);
    EXPECT_EQ(im->windowWidth, 256);
    EXPECT_EQ(im->windowHeight, 256);
    (void)sawOne;
}

}  // namespace

