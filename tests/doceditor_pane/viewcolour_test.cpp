// A variable view on the screen is drawn in the document options' field
// colour, as fields and captions are: a real run fills the view, the
// Report's pane is grabbed and every pixel of the view's box is grey on
// the white page (a shade of the default field colour 128, 128, 128), and
// after the options take another field colour its digits follow it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doceditor/editor/qdocoptions.h"
#include "docpane/qdocpane.h"
#include "docmodel/lines/qparadraw.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/qparatext.h"
#include "objects/window/qobjectkinds_register.h"
#include "objects/window/qtextview.h"
#include "output/qprogramobjects.h"
#include "platform/qt/zbitmap.h"
#include "tests/common/windowkinds.h"
#include "tests/doceditor_editor/qtevents.h"
#include "tests/doceditor_pane/report_view.h"
#include "tests/program_panes/runfixture.h"
#include "views/window/qgraph.h"

namespace {

// A variable view that remembers where it was last painted.
class PlacedText : public qText {
public:
    using qText::qText;
    zRect box{};
    void paint(int x, int bottom, int w, int h, int descent, const qDrawTarget& target, int n) override {
        qText::paint(x, bottom, w, h, descent, target, n);
        const int top = bottom - descent - currentAscent;
        box = zRect{x, top, x + w, top + h};
    }
};

struct ViewColourRun : tavWindowKinds, RunFixture {
    qDocumentOptions kept = docEditorEnv().options;
    ~ViewColourRun() {
        docEditorEnv().options = kept;
        report()->applyOptions();
    }
    qDocPane* report() const { return static_cast<qDocPane*>(p->report); }
    qDocPane* draft() const { return static_cast<qDocPane*>(p->draft); }
    void settleReport() {
        tavWaitFor([&] { return !report()->isBusy(); });
        report()->repaintAll();
        tavSettle();
    }
};

struct Shades {
    int ink = 0;         // pixels darker than the page
    int coloured = 0;    // pixels whose red, green and blue differ
    int darkest = 255;   // the smallest channel seen
};

Shades shadesIn(const zBitmap& b, const zRect& r) {
    Shades s;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, b.height()); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, b.width()); ++x) {
            const zColor c = b.pixel(x, y);
            const int red = zRed(c), green = zGreen(c), blue = zBlue(c);
            if (red == 255 && green == 255 && blue == 255) continue;
            ++s.ink;
            if (red != green || green != blue) ++s.coloured;
            s.darkest = std::min({s.darkest, red, green, blue});
        }
    return s;
}

TEST(VariableViewColour, DigitsAreDrawnInTheFieldColourOfTheOptions) {
    ViewColourRun f;
    qDocPane* r = f.report();
    r->applyOptions();
    auto* v = new PlacedText(&r->docInfo, 1);
    v->name = "s";
    ASSERT_EQ(r->objectTable.add(v), 0);
    ASSERT_NO_FATAL_FAILURE(writeFirstObjectAtBodyStart(r));
    showReportAlone(f.p);
    f.settleReport();
    f.setMain("s = 888888\nt = 1");
    f.ui.answerButton(6);
    f.p->runProgram();
    ASSERT_TRUE(runToRest(f.p));
    f.settleReport();
    ASSERT_GT(v->box.right, v->box.left);

    // The default options: grey digits, no blue in them.
    const Shades grey = shadesIn(testShownPixels(*r), v->box);
    EXPECT_GT(grey.ink, 20);
    EXPECT_EQ(grey.coloured, 0);
    EXPECT_LE(grey.darkest, 160);
    EXPECT_GE(grey.darkest, 100);

    // A dark red field colour from the options reaches the digits.
    docEditorEnv().options.fieldColor.red = 128;
    docEditorEnv().options.fieldColor.green = 0;
    docEditorEnv().options.fieldColor.blue = 0;
    r->applyOptions();
    EXPECT_EQ(documentFieldColors().field, zRGB(128, 0, 0));
    f.settleReport();
    const zBitmap red = testShownPixels(*r);
    int reddish = 0, bluish = 0;
    for (int y = v->box.top; y < v->box.bottom; ++y)
        for (int x = v->box.left; x < v->box.right; ++x) {
            const zColor c = red.pixel(x, y);
            if (zRed(c) > zGreen(c) + 40 && zGreen(c) == zBlue(c)) ++reddish;
            if (zBlue(c) > zRed(c)) ++bluish;
        }
    EXPECT_GT(reddish, 20);
    EXPECT_EQ(bluish, 0);
}

}  // namespace
