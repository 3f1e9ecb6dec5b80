// qImage as an object: data dimensions by orientation, the zoom and window
// a new matrix gets, lookup names and binding by qualified name, the data
// ranges and typed scales, the refresh and freeze rules, the zoom to a
// rectangle, the tick texts, the tick walk and the layout's corner cases.
#include <gtest/gtest.h>

#include <string>

#include "docmodel/objects/qobjectkinds.h"
#include "output/qprogramobjects.h"
#include "tests/interp/test_helpers.h"
#include "tests/views_window/image_fixture.h"
#include "views/window/qgraph.h"
#include "views/window/qimagetext.h"
#include "views/window/qimagewalk.h"

namespace {

// Even orientations give columns as width and rows as height; odd ones swap them, so 10 rows by 20
// columns reads as 20 x 10 or 10 x 20.
TEST(ImageObject, DataDimensionsFollowTheOrientation) {
    // Locals are destroyed in reverse order, so the image goes before the variables bound to it
    // and before the document record it was built on. Keep this order.
    ImageDoc d;
    ImageVars v;
    qImage im(&d.info, 1);
    im.binding.bound[qImageTrace::IMAGE] = v.shaped(10, 20);
    const struct {
        int orientation, w, h;
    } cases[] = {{0, 20, 10}, {1, 10, 20}, {2, 20, 10}, {3, 10, 20}};
    for (const auto& c : cases) {
        im.orientation = uint8_t(c.orientation);
        int w = 0, h = 0;
        im.dataDimensions(w, h);
        EXPECT_EQ(w, c.w) << c.orientation;
        EXPECT_EQ(h, c.h) << c.orientation;
    }
    // A vector has one dimension only, so it gives no width or height. Both outputs start at 1 to
    // show that the call overwrites them with 0, and the natural size then falls back to 256 x
    // 256.
    im.binding.bound[qImageTrace::IMAGE] = v.vector({1, 2, 3});
    int w = 1, h = 1;
    im.dataDimensions(w, h);
    EXPECT_EQ(w + h, 0);
    int nw = 0, nh = 0;
    im.naturalSize(nw, nh);
    EXPECT_EQ(nw, 256);
    EXPECT_EQ(nh, 256);
}

// A positive zoom is pixels per element, a negative one elements per pixel. The zoom is the whole
// number that brings the side near 256: 100 elements take 3 (300 pixels), 1000 take -4 (1000 / 4 =
// 250).
TEST(ImageObject, ANewMatrixTakesItsZoom) {
    const struct {
        uint32_t n;
        int zoom, window;
    } cases[] = {{64, 4, 256}, {512, -2, 256}, {256, 1, 256}, {100, 3, 300}, {1000, -4, 250}};
    for (const auto& c : cases) {
        // Each case needs a fresh image, because an image remembers the dimensions it adopted and
        // picks a zoom and window only when they change.
        ImageDoc d;
        ImageVars v;
        qImage im(&d.info, 1);
        im.binding.bound[qImageTrace::IMAGE] = v.shaped(c.n, c.n);
        EXPECT_TRUE(im.dataExtentChanged()) << c.n;
        EXPECT_EQ(im.adoptDataExtent(), 1);
        EXPECT_EQ(im.zoom, c.zoom) << c.n;
        EXPECT_EQ(im.windowWidth, c.window) << c.n;
        EXPECT_EQ(im.windowHeight, c.window) << c.n;
        EXPECT_FALSE(im.dataExtentChanged()) << c.n;
        // The same dimensions again only recompute the scales.
        im.windowWidth = 77;
        im.adoptDataExtent();
        EXPECT_EQ(im.windowWidth, 77);
    }
}

TEST(ImageObject, APageTooNarrowTakesTheFittingZoom) {
    ImageDoc d;
    ImageVars v;
    d.info.pageWidth = 210;
    d.info.leftMargin = d.info.rightMargin = 65;  // 80 mm of text: 302 pixels
    qImage im(&d.info, 1);
    im.binding.bound[qImageTrace::IMAGE] = v.shaped(64, 128);
    // Set before the call, so that the 256 in the sum below does not rest on a default.
    im.windowHeight = 256;
    im.adoptDataExtent();
    // 256 / 64 asks for zoom 4 (512 pixels wide); the text holds 302.
    EXPECT_EQ(im.zoom, 2);
    // 302 / 128 is 2.36, so 2 is the largest whole zoom that fits; 3 would need 384 pixels. Both
    // sides follow the reduced zoom, 128 * 2 and 64 * 2, and the height set above gives way.
    EXPECT_EQ(im.windowWidth, 256);
    EXPECT_EQ(im.windowHeight, 128);
}

// A dot after the colon, or in a name without one, starts a suffix that is cut off. A dot before
// the colon belongs to the qualifier and stays, as in a.b:c.
TEST(ImageTrace, LookupNames) {
    const struct {
        const char* typed;
        const char* lookup;
    } cases[] = {{"f:m.re", "f:m"}, {"a.b:c", "a.b:c"}, {"v", "v"}, {"main:x.re", "main:x"},
                 {"x.re", "x"},     {"a.b:c.d", "a.b:c"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(qImageTrace::lookupNameOf(c.typed), c.lookup) << c.typed;
}

TEST(ImageTrace, BindsByQualifiedNameAndMatches) {
    ImageDoc d;
    qVar* x = namedVar("x", VT_REAL);
    qVar* m = namedVar("m", VT_REAL);
    qExFunction* mainF = programFunction(nullptr, -1, {x}, {});
    // The function's list starts with a variable of its own name, so binding f:m has to search by
    // name and cannot take the first entry.
    qExFunction* f = programFunction("f", 0, {namedVar("f", VT_REAL), m}, {});
    qExModule* module = moduleOf({mainF, f});
    qImage im(&d.info, 1);
    im.binding.setImageName("f:m.re");
    im.binding.setXName("x");
    im.bindVariables(module);
    EXPECT_EQ(im.binding.bound[qImageTrace::IMAGE], m);
    EXPECT_EQ(im.binding.bound[qImageTrace::X], x);
    // Function and variable must match together, without the .re suffix. A null function stands
    // for an unqualified name: x matches under null but not under "main", and m under "f" but not
    // under null. Null for both matches.
    EXPECT_EQ(im.usesVariable("f", "m"), 1);
    EXPECT_EQ(im.usesVariable(nullptr, "x"), 1);
    EXPECT_EQ(im.usesVariable("main", "x"), 0);
    EXPECT_EQ(im.usesVariable(nullptr, "m"), 0);
    EXPECT_EQ(im.usesVariable(nullptr, nullptr), 1);
    // An empty name binds nothing; no module unbinds.
    im.binding.setXName("");
    im.bindVariables(module);
    EXPECT_EQ(im.binding.bound[qImageTrace::X], nullptr);
    im.bindVariables(nullptr);
    EXPECT_EQ(im.binding.bound[qImageTrace::IMAGE], nullptr);
    // The image outlives the module, so the module is deleted only once both bindings are null
    // again.
    qDelete(module);
}

TEST(ImageScales, RangesOfAMatrixAndOfTypedScales) {
    ImageDoc d;
    ImageVars v;
    qImage im(&d.info, 1);
    im.binding.bound[qImageTrace::IMAGE] = v.shaped(3, 5);
    // Without an X vector the range runs from 0 to the number of elements across: 5 columns
    // upright, 3 rows when transposed.
    for (int o : {0, 1}) {
        im.orientation = uint8_t(o);
        im.computeXScale();
        EXPECT_EQ(im.xMin, 0) << o;
        EXPECT_EQ(im.xMax, o == 0 ? 5 : 3) << o;
    }
    im.orientation = 0;
    // An X vector sets the range whatever the matrix's width.
    im.binding.bound[qImageTrace::X] = v.vector({1, 2, 4});
    im.computeXScale();
    EXPECT_EQ(im.xMin, 1);
    EXPECT_EQ(im.xMax, 4);
    // Equal ends are opened around their value, since an empty range could not be scaled: 5
    // becomes 4.5 to 5.5, and 0 becomes -1 to 1. Reversed ends are swapped.
    const struct {
        long double from, to, lo, hi;
    } typed[] = {{5, 5, 4.5L, 5.5L}, {0, 0, -1, 1}, {3, 1, 1, 3}};
    for (const auto& c : typed) {
        qGraphScale& s = im.xAxes.scale;
        // Clearing the flags turns the automatic scale off. The X vector is still bound here, so
        // these cases also show that typed ends win over its range of 1 to 4.
        s.flags = 0;
        s.from = c.from;
        s.to = c.to;
        im.computeXScale();
        EXPECT_EQ(double(im.xMin), double(c.lo));
        EXPECT_EQ(double(im.xMax), double(c.hi));
        // The corrected ends are written back into the scale itself, not only into xMin and xMax.
        EXPECT_EQ(double(s.from), double(c.lo));
    }
}

TEST(ImageObject, RefreshAndFreeze) {
    ImageDoc d;
    ImageVars v;
    qVar* x = v.vector({0, 1}, "x");
    qVar* y = v.vector({0, 1, 2}, "y");
    qVar* m = v.shaped(3, 2, "m");
    qVar* temp = v.scalar(16, "t");
    // Must come before the constructor, which looks at its arguments to decide what to park.
    temp->flags = 0;  // a temporary
    // Built from variables, the image is frozen at once: bound holds copies to draw from, parked
    // holds the originals for a later thaw.
    qImage im(&d.info, x, y, m, temp);
    EXPECT_TRUE(im.isFrozen());
    EXPECT_TRUE(im.binding.isFrozen());
    EXPECT_EQ(im.binding.names[qImageTrace::IMAGE], "m");
    EXPECT_NE(im.binding.bound[qImageTrace::IMAGE], m);  // a copy
    EXPECT_EQ(im.binding.parked[qImageTrace::IMAGE], m);
    EXPECT_EQ(im.binding.parked[qImageTrace::TABLE], nullptr);  // the temporary is forgotten
    // The temporary's values live on in the copy, although its original is no longer remembered.
    ASSERT_NE(im.binding.bound[qImageTrace::TABLE], nullptr);
    // Frozen: changed variables do not refresh it.
    im.clearRefresh();
    m->markChanged();
    im.markForRefresh();
    EXPECT_FALSE(im.needsRefresh());
    // Live: each stale part sets its bit.
    im.setFrozen(false);
    im.imageFlags &= uint8_t(~qImage::FROZEN);
    // Thawing moves the parked original back into its slot, so from here on changes to m reach the
    // image.
    EXPECT_EQ(im.binding.bound[qImageTrace::IMAGE], m);
    im.binding.bound[qImageTrace::TABLE] = nullptr;
    im.changedParts = 0;
    im.markForRefresh();
    // The matrix bit comes from markChanged, the table bit from the slot emptied above: a part
    // with nothing bound counts as stale. X and Y are bound and unchanged, so they add no bits.
    EXPECT_EQ(im.changedParts, qImage::MATRIX_STALE | qImage::TABLE_STALE);
    EXPECT_TRUE(im.needsRefresh());
    im.clearVariableChanges();
    EXPECT_EQ(m->flags & VF_CHANGED_VIEWS, 0);
    im.changedParts = 0;
    im.markForRefresh();
    // Clearing the change marks settles the matrix but not the table, which stays stale as long as
    // its slot is empty.
    EXPECT_EQ(im.changedParts, qImage::TABLE_STALE);
}

TEST(ImageObject, ZoomToTheWholeAreaChangesNothing) {
    ImageDoc d;
    ImageVars v;
    qImage im(&d.info, 1);
    im.binding.bound[qImageTrace::IMAGE] = v.shaped(64, 64);
    im.adoptDataExtent();
    qTape before(64), after(64);
    const zRect a = im.layout.area;
    // The selection's right and bottom edges lie one pixel past the area's, which makes it the
    // whole area. Such a zoom returns 0 and writes nothing to the tapes.
    EXPECT_EQ(im.zoomToRect(zRect{a.left, a.top, a.right + 1, a.bottom + 1}, before, after), 0);
    EXPECT_EQ(before.position(), 0u);
    // Half the width zooms X in: the settings go to both tapes.
    EXPECT_EQ(im.zoomToRect(zRect{a.left, a.top, a.left + a.width() / 2 + 1, a.bottom + 1}, before, after), 1);
    // Only the direction that was narrowed becomes a typed scale. Half of 256 pixels at 4 pixels
    // per element is 32 elements, so X runs from 0 to 32 while Y stays automatic.
    EXPECT_FALSE(im.xAxes.scale.flags & qGraphScale::AUTOMATIC);
    EXPECT_TRUE(im.yAxes.scale.flags & qGraphScale::AUTOMATIC);
    EXPECT_EQ(double(im.xAxes.scale.from), 0.0);
    EXPECT_EQ(double(im.xAxes.scale.to), 32.0);
    // Undoing puts the scale back.
    im.loadSettings(before.buffer(), int(before.position()), nullptr);
    EXPECT_TRUE(im.xAxes.scale.flags & qGraphScale::AUTOMATIC);
    // Loading the settings also recomputes the range; no separate call to computeXScale is needed.
    EXPECT_EQ(im.xMax, 64);
}

TEST(ImageText, TickNumbers) {
    const struct {
        long double v;
        const char* text;
    } cases[] = {{0.12345L, "0.12"}, {3.14159L, "3.14"}, {1234.5678L, "1234.57"}, {123456, "1.23E+05"}};
    // The precision counts decimals, not significant digits, until the number grows too long and
    // turns to exponent form, as 123456 does.
    for (const auto& c : cases) EXPECT_EQ(formatTickNumber(c.v, 2), c.text);
    qGraphLabel label;
    label.init();
    label.precision = 2;
    const struct {
        uint8_t format;
        const char* text;
    } small[] = {{0, "0"}, {2, "0.00"}, {1, "-0.00"}};
    // A value like -1e-20 is what rounding can leave where a tick should be zero. Formats 0 and 2
    // print a clean zero, while format 1 keeps the minus sign.
    for (const auto& c : small) {
        label.format = c.format;
        EXPECT_EQ(imageTickLabel(-1e-20L, 1, label), c.text) << int(c.format);
    }
    label.format = 2;
    EXPECT_EQ(imageTickText(0, label, true), "0.00");
    label.precision = 20;
    label.format = 1;
    // The precision is capped: the text has fewer decimals than the 20 asked for.
    EXPECT_EQ(imageTickText(0.5L, label, true), "0.5000000000000000");
}

TEST(ImageText, TickWalk) {
    qGraphScale s;
    s.flags = 0;
    s.from = 0.3L;
    s.to = 2;
    s.by = 0.5L;
    // Ticks fall on multiples of the step, not on From plus steps: the first at or above 0.3 is
    // 0.5, at (0.5 - 0.3) * 100 = 20 pixels. The end counts, so 2.0 is included.
    const std::vector<qImageTick> t = imageTickWalk(s, 100, 0, 170, false);
    std::vector<double> values;
    for (const qImageTick& k : t) values.push_back(double(k.value));
    EXPECT_EQ(values, (std::vector<double>{0.5, 1.0, 1.5, 2.0}));
    EXPECT_EQ(t[0].position, 20);
    s.from = 0;
    s.to = 0.4L;
    const std::vector<qImageTick> one = imageTickWalk(s, 100, 0, 40, false);
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(double(one[0].value), 0.0);
    EXPECT_EQ(one.size(), 1u);
    // Five parts of a 100-pixel step need four marks, 20 pixels apart; the ends are left to the
    // major ticks. One part, or a step of 0, gives none.
    EXPECT_EQ(imageMinorOffsets(5, 1, 100), (std::vector<int>{20, 40, 60, 80}));
    EXPECT_TRUE(imageMinorOffsets(1, 1, 100).empty());
    EXPECT_TRUE(imageMinorOffsets(5, 0, 100).empty());
    // Vertical: positions go up from the start.
    s.from = 0;
    s.to = 1;
    s.by = 0.5L;
    const std::vector<qImageTick> up = imageTickWalk(s, 100, 200, 100, true);
    ASSERT_EQ(up.size(), 3u);
    // The third tick, at value 1, lies 100 pixels above the start: 200 - 100.
    EXPECT_EQ(up[2].position, 100);
}

TEST(ImageLayout, NoBorderStartsAtTheOrigin) {
    ImageDoc d;
    ImageVars v;
    qImage im(&d.info, 1);
    im.style.frameBorder = 3;
    im.computeScales(1);
    EXPECT_EQ(im.layout.object.left, 0);
    EXPECT_EQ(im.layout.object.top, 0);
    EXPECT_EQ(im.frameWidth, 0);
    // Titles with empty texts take no room even when shown.
    const zRect message = im.layout.message;
    // All four title bits are on while the texts are still empty, so the text alone decides
    // whether room is taken.
    im.titles.flags = 0x0F;
    im.computeScales(1);
    EXPECT_EQ(im.layout.message, message);
    im.titles.top = "Top";
    im.computeScales(1);
    EXPECT_GT(im.layout.message.height(), message.height());
    // A thin frame: 0.25 mm is one pixel; a shadow one millimetre.
    im.style.frameBorder = 0;
    im.style.flags = 1;
    im.computeScales(1);
    // At 96 dpi 0.25 mm is 0.94 pixels and 1 mm is 3.78, rounded to 1 and 4.
    EXPECT_EQ(im.frameWidth, 1);
    EXPECT_EQ(im.shadowWidth, 4);
    EXPECT_EQ(im.layout.object.left, 1);
    // Frame and shadow are added outside the image area, which keeps its 256 pixels. The width in
    // millimetres therefore counts the frame on both sides and the shadow once.
    EXPECT_EQ(im.layout.area.width(), 256);
    EXPECT_NEAR(im.width(), (im.layout.object.width() + 2 + 4) / d.info.xScale, 1e-9);
}

TEST(ImageObject, RegisteredKindAndProgramConstructor) {
    // The kinds must be registered before objectKind can find the letter.
    registerViewKinds();
    const qObjectKind* kind = objectKind('I');
    ASSERT_NE(kind, nullptr);
    ImageDoc d;
    std::unique_ptr<qObject> made(kind->make(&d.info));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->kindLetter(), 'I');
    std::string name;
    made->kindName(name);
    EXPECT_EQ(name, "Image");
    // With the defaults: the right and top tick labels off, a size laid out.
    auto* shown = static_cast<qImage*>(made.get());
    EXPECT_EQ(shown->yAxes.second.label.flags & 1, 0);
    EXPECT_EQ(shown->yAxes.first.label.flags & 1, 1);
    EXPECT_GT(shown->width(), 0.0);
    EXPECT_TRUE(shown->isWidthFixed());
    ImageVars v;
    qVar* m = v.shaped(4, 4, "m");
    qVar* none = nullptr;
    // The order is X, Y, image, table, as in the constructor that takes variables; null entries
    // are arguments left out. The maker reads them through pointers into this list.
    qVar* const list[4] = {none, none, m, none};
    qVar* const* const tables[4] = {&list[0], &list[1], &list[2], &list[3]};
    const qProgramObjectMaker make = programObjectMaker('I');
    ASSERT_NE(make, nullptr);
    std::unique_ptr<qObject> image(make(&d.info, tables, 1));
    ASSERT_NE(image, nullptr);
    auto* im = static_cast<qImage*>(image.get());
    EXPECT_TRUE(im->isFrozen());
    EXPECT_EQ(im->binding.names[qImageTrace::IMAGE], "m");
    // With a last argument of 2 the maker refuses and returns null, so there is nothing to own
    // here.
    EXPECT_EQ(make(&d.info, tables, 2), nullptr);
}

}  // namespace
