// The object base: a new object's state, the flag operations and the
// sizing questions built on them, the 18-byte stored record and the 17-byte
// tape form (run-time bits cleared on every read), the selection frame and
// cached-bitmap drawing checked at computed pixels, and the RTF picture
// (control words, hex lines, the PNG read back by an independent decoder).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "docmodel/objects/qobject.h"
#include "docmodel/objects/qpngencode.h"
#include "docmodel/qrtfout.h"
#include "foundation/qmemory.h"
#include "foundation/qstream.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zbitmap.h"
#include "platform/qt/zdisplay.h"
#include "tests/common/tavtest.h"
#include "tests/docmodel/docmodel_helpers.h"
#include "tests/docmodel_objects/boxobject.h"

namespace {

// Copies the eight bytes of v as they lie in memory, so the order is that of the machine running
// the test. The record and tape tests build their expected bytes with it and compare them byte for
// byte with what the object stored.
Bytes le(double v) {
    Bytes b(8);
    std::memcpy(b.data(), &v, 8);
    return b;
}

// A null document is enough here, since none of these calls measures the box; its pixelWidth and
// computeExtents would read the scales through the document pointer.
TEST(ObjectBase, NewObjectHasNoPicturesNoSizeAndNeedsRefresh) {
    qBoxObject box(nullptr);
    EXPECT_EQ(box.flags(), OBJ_NEEDS_REFRESH);
    EXPECT_EQ(box.width(), 0.0);
    EXPECT_EQ(box.height(), 0.0);
    EXPECT_FALSE(box.cachedBitmap);
    EXPECT_FALSE(box.cachedMetafile);
    EXPECT_EQ(box.isNotPicture(), 1);
    // The base form takes 17 bytes, two 8-byte sides and the flag byte, and the box adds four for
    // its colour.
    EXPECT_EQ(box.tapeSize(), 17 + 4);
}

TEST(ObjectBase, EachFlagOperationSetsAndClearsItsOwnBit) {
    struct Case {
        uint8_t bit;
        int (qObject::*test)();
        void (qObject::*set)(int);
    };
    const Case cases[] = {
        {OBJ_OVERDRAW, &qObject::inOverdrawMode, &qObject::setOverdrawMode},
        {OBJ_FULL_WIDTH, &qObject::isFullWidth, &qObject::setFullWidth},
        {OBJ_WIDTH_LOCKED, &qObject::isWidthLocked, &qObject::setWidthLocked},
        {OBJ_HEIGHT_LOCKED, &qObject::isHeightLocked, &qObject::setHeightLocked},
        {OBJ_WIDTH_FIXED, &qObject::isWidthFixed, &qObject::setWidthFixed},
        {OBJ_HEIGHT_FIXED, &qObject::isHeightFixed, &qObject::setHeightFixed},
    };
    // A fresh box for each row, so that a bit left over from one operation cannot hide a failure
    // in the next.
    for (const Case& c : cases) {
        qBoxObject box(nullptr);
        (box.*c.set)(7);  // any non-zero value sets
        // The whole flag word is compared, not just the bit under test, so a setter that disturbs
        // a neighbouring bit or the initial refresh bit fails here.
        EXPECT_EQ(box.flags(), OBJ_NEEDS_REFRESH | c.bit);
        // The question answers exactly 1, not the value of the bit, whatever non-zero number the
        // setter was given.
        EXPECT_EQ((box.*c.test)(), 1);
        (box.*c.set)(0);
        EXPECT_EQ(box.flags(), OBJ_NEEDS_REFRESH);
        EXPECT_EQ((box.*c.test)(), 0);
    }
    qBoxObject box(nullptr);
    box.select();
    EXPECT_EQ(box.isSelected(), 1);
    // Selecting left the refresh bit alone, so it has to be cleared before the selected bit stands
    // by itself.
    box.clearRefresh();
    EXPECT_EQ(box.flags(), OBJ_SELECTED);
    box.deselect();
    box.markForRefresh();
    EXPECT_EQ(box.flags(), OBJ_NEEDS_REFRESH);
    EXPECT_EQ(box.needsRefresh(), 1);
}

TEST(ObjectBase, SizingFollowsTheLockFixedAndFullWidthBits) {
    struct Case {
        uint8_t bits;
        int height, width;
    };
    // Locked or fixed height stops only height changes; full width, locked width or fixed width
    // stops only width changes. The last row shows that the two sides are judged independently.
    const Case cases[] = {
        {0, 1, 1},
        {OBJ_HEIGHT_LOCKED, 0, 1},
        {OBJ_HEIGHT_FIXED, 0, 1},
        {OBJ_FULL_WIDTH, 1, 0},
        {OBJ_WIDTH_LOCKED, 1, 0},
        {OBJ_WIDTH_FIXED, 1, 0},
        {OBJ_WIDTH_FIXED | OBJ_HEIGHT_FIXED, 0, 0},
    };
    for (const Case& c : cases) {
        qBoxObject box(nullptr);
        // The masked values are passed on as they are: a present bit is some non-zero number,
        // which sets, and an absent one is 0, which clears.
        box.setFullWidth(c.bits & OBJ_FULL_WIDTH);
        box.setWidthLocked(c.bits & OBJ_WIDTH_LOCKED);
        box.setHeightLocked(c.bits & OBJ_HEIGHT_LOCKED);
        box.setWidthFixed(c.bits & OBJ_WIDTH_FIXED);
        box.setHeightFixed(c.bits & OBJ_HEIGHT_FIXED);
        EXPECT_EQ(box.canResizeHeight(), c.height) << int(c.bits);
        EXPECT_EQ(box.canResizeWidth(), c.width) << int(c.bits);
    }
    qBoxObject box(nullptr);
    // The steps depend only on whether the argument is zero: 1 for the width and 5 for the height
    // both give 3.175, and 0 gives 3.0.
    EXPECT_EQ(box.widthStep(1), 3.175);
    EXPECT_EQ(box.widthStep(0), 3.0);
    EXPECT_EQ(box.heightStep(5), 3.175);
    EXPECT_EQ(box.heightStep(0), 3.0);
    EXPECT_EQ(box.handleSpanX(), 40);
    EXPECT_EQ(box.handleSpanY(), 40);
}

TEST(ObjectBase, StoredRecordIsTheTagSizeAndFlagsAndReadClearsRunTimeBits) {
    const std::string path = tavTmpPath("box.bin");
    qBoxObject box(nullptr, 25.5, 12.25, zRGB(1, 2, 3));
    box.setWidthFixed(1);
    box.select();
    {
        qFileStream out(path, 'w');
        // The qualified call bypasses virtual dispatch, so only the base record is written. A
        // plain box.write would append the colour and the length would no longer be 18.
        ASSERT_EQ(box.qObject::write(out), 1);
    }
    // Tag byte 12, then width, height and flags: 1 + 8 + 8 + 1 = 18 bytes. Writing does not filter
    // the flags, so the selected and refresh bits are in the file; they are dropped when it is
    // read.
    Bytes expect{12};
    for (uint8_t b : le(25.5)) expect.push_back(b);
    for (uint8_t b : le(12.25)) expect.push_back(b);
    expect.push_back(OBJ_WIDTH_FIXED | OBJ_SELECTED | OBJ_NEEDS_REFRESH);
    EXPECT_EQ(tavFileBytes<Bytes>(path), expect);
    ASSERT_EQ(expect.size(), 18u);

    // Flags 0x87 read as 0x80.
    expect[17] = 0x87;
    tavWriteFile(path, expect);
    qBoxObject back(nullptr);
    qFileStream in(path, 'r');
    ASSERT_EQ(back.qObject::read(in), 1);
    // 0x87 is 1000 0111 in binary: the three low bits are dropped and the top one is kept. The
    // refresh bit a new object starts with is gone too, because the read replaces the flags
    // instead of merging them.
    EXPECT_EQ(back.flags(), 0x80);
    EXPECT_EQ(back.width(), 25.5);
    EXPECT_EQ(back.height(), 12.25);
}

// A wrong tag is reported by the return value alone while the stream stays good, so a caller has
// to check the result and not just the stream. The box's own read stops as soon as the base read
// refuses, so no colour is taken either.
TEST(ObjectBase, WrongTagRefusesWithoutSettingTheErrorWordOrReadingOn) {
    const std::string path = tavTmpPath("bad.bin");
    tavWriteFile(path, Bytes{7, 1, 2, 3});
    qBoxObject box(nullptr, 1, 2);
    qFileStream in(path, 'r');
    EXPECT_EQ(box.read(in), 0);
    EXPECT_TRUE(in.good());
    unsigned char next = 0;
    in.readByte(next);
    EXPECT_EQ(next, 1);  // only the tag was taken
    // The refused read left the side given at construction in place.
    EXPECT_EQ(box.width(), 1.0);
}

// Here the tag is right, but only three of the eight bytes of the width follow. Unlike a wrong
// tag, this shows in the stream as well as in the return value.
TEST(ObjectBase, ShortRecordFailsThroughTheErrorWord) {
    const std::string path = tavTmpPath("short.bin");
    tavWriteFile(path, Bytes{12, 0, 0, 0});
    qBoxObject box(nullptr);
    qFileStream in(path, 'r');
    EXPECT_EQ(box.qObject::read(in), 0);
    EXPECT_TRUE(in.failed());
}

TEST(ObjectBase, TapeFormIsSeventeenBytesAndReadClearsRunTimeBits) {
    qBoxObject box(nullptr, 3.5, 4.5);
    box.setHeightLocked(1);
    box.select();
    box.setOverdrawMode(1);
    qTape tape;
    // The base form has no tag byte, which is why it is one byte shorter than the file record. The
    // qualified call again leaves out the box's colour.
    box.qObject::writeToTape(tape);
    ASSERT_EQ(tape.position(), 17u);
    Bytes expect = le(3.5);
    for (uint8_t b : le(4.5)) expect.push_back(b);
    expect.push_back(OBJ_HEIGHT_LOCKED | OBJ_SELECTED | OBJ_OVERDRAW | OBJ_NEEDS_REFRESH);
    EXPECT_EQ(Bytes(tape.buffer(), tape.buffer() + 17), expect);

    // The position after writing is the number of bytes written, so the reading tape ends exactly
    // where the data does.
    qTape in(tape.buffer(), tape.position());
    qBoxObject back(nullptr);
    back.qObject::readFromTape(in);
    EXPECT_TRUE(in.good());
    // Of the four bits written only the height lock survives: selection, overdraw and refresh are
    // run-time state that a read clears.
    EXPECT_EQ(back.flags(), OBJ_HEIGHT_LOCKED);
    EXPECT_EQ(back.width(), 3.5);
    EXPECT_EQ(back.height(), 4.5);
}

// Sides a record may hold: NaN or an infinity fails the read (file and
// tape alike); a finite side far beyond any page is held to ten metres,
// so that every size drawn from it stays a number of pixels.
TEST(ObjectBase, SidesThatAreNoNumberFailAndHugeOnesAreHeld) {
    // The kept sides count only in rows that read; the zeros in the failing rows are never
    // compared. Holding a side keeps its sign: 7.18e54 becomes 10000 and -1e300 becomes -10000, in
    // millimetres, while 25.5 x 12.25 passes unchanged.
    struct Case {
        double width, height;
        bool reads;
        double keptWidth, keptHeight;
    } cases[] = {
        {std::nan(""), 4, false, 0, 0},
        {3, INFINITY, false, 0, 0},
        {-INFINITY, 3, false, 0, 0},
        {7.18e54, -1e300, true, 10000, -10000},
        {25.5, 12.25, true, 25.5, 12.25},
    };
    for (const Case& c : cases) {
        qBoxObject box(nullptr, c.width, c.height);
        qTape tape;
        box.qObject::writeToTape(tape);
        qTape in(tape.buffer(), tape.position());
        qBoxObject back(nullptr);
        back.qObject::readFromTape(in);
        EXPECT_EQ(in.good(), c.reads) << c.width;
        const std::string path = tavTmpPath("sides.bin");
        {
            qFileStream out(path, 'w');
            // Writing succeeds even for a NaN or an infinity; the sides are checked when they are
            // read, so bad values can be put into both forms through the ordinary writers.
            ASSERT_EQ(box.qObject::write(out), 1);
        }
        qFileStream file(path, 'r');
        qBoxObject fromFile(nullptr);
        // The file read answers with an int and the tape read through its stream state, so the two
        // forms are checked in different ways for the same outcome.
        EXPECT_EQ(fromFile.qObject::read(file) != 0, c.reads) << c.width;
        if (!c.reads) continue;
        EXPECT_EQ(back.width(), c.keptWidth);
        EXPECT_EQ(back.height(), c.keptHeight);
        EXPECT_EQ(fromFile.width(), c.keptWidth);
        EXPECT_EQ(fromFile.height(), c.keptHeight);
    }
}

TEST(ObjectBase, PlainTextIsAHashWithItsNul) {
    qBoxObject box(nullptr);
    qTape tape;
    box.writePlainText(tape);
    EXPECT_EQ(Bytes(tape.buffer(), tape.buffer() + tape.position()), (Bytes{'#', 0}));
}

// With allocation made to fail, the nothrow form has to give null, and the constructor then does
// not run. An object that got its memory from elsewhere would come back non-null.
TEST(ObjectBase, MakingAnObjectGoesThroughTheAllocationPoint) {
    qMemFailureScope fail(0);
    qObject* o = new (std::nothrow) qBoxObject(nullptr);
    EXPECT_EQ(o, nullptr);
}

// ---- drawing --------------------------------------------------------------

constexpr zColor kWhite = zRGB(255, 255, 255);
constexpr zColor kBlack = zRGB(0, 0, 0);

// The bitmap is declared before the display that draws on it: members are built in declaration
// order and destroyed in reverse, so the bitmap outlives the display. Swapping them would hand the
// display an unbuilt bitmap.
struct Canvas {
    zBitmap bitmap{120, 120, kWhite};
    zBitmapDisplay display{bitmap};
};

TEST(ObjectFrame, FourOutlinesAndResizeMarksOnASizableObject) {
    // Taken from the system colours at run time, so the expected pixels follow whatever palette is
    // in force.
    const zColor face = zApp::instance().sysColor(zCOLOR_BTNFACE);
    Canvas c;
    qBoxObject box(nullptr);
    box.select();
    // left 10, right 90, top 5, bottom 105: 80 x 100 pixels.
    box.drawSelectionFrame(c.display, 10, 90, 5, 105, 80, 100);
    const zBitmap& b = c.bitmap;
    // Outline k runs along x = 10+k and x = 89-k, y = 5+k and y = 104-k.
    const zColor ring[4] = {kBlack, face, face, kBlack};
    // The samples at row 60 and column 30 stay clear of the resize marks, which lie on rows 25 and
    // 85 and on column 70.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(b.pixel(10 + k, 60), ring[k]) << k;
        EXPECT_EQ(b.pixel(89 - k, 60), ring[k]) << k;
        EXPECT_EQ(b.pixel(30, 5 + k), ring[k]) << k;
        EXPECT_EQ(b.pixel(30, 104 - k), ring[k]) << k;
    }
    EXPECT_EQ(b.pixel(50, 50), kWhite);  // hollow inside
    EXPECT_EQ(b.pixel(9, 60), kWhite);
    EXPECT_EQ(b.pixel(90, 60), kWhite);
    // Horizontal marks across the right frame at top+20 and bottom-20:
    // from right-3 up to (not including) right-1.
    EXPECT_EQ(b.pixel(87, 25), kBlack);
    EXPECT_EQ(b.pixel(88, 25), kBlack);
    EXPECT_EQ(b.pixel(87, 85), kBlack);
    EXPECT_EQ(b.pixel(88, 85), kBlack);
    // One row below the mark the frame colour is back, so the mark is a single pixel thick.
    EXPECT_EQ(b.pixel(87, 26), face);
    // Vertical marks at x = right - 20 through the top and bottom frames.
    EXPECT_EQ(b.pixel(70, 6), kBlack);
    EXPECT_EQ(b.pixel(70, 7), kBlack);
    EXPECT_EQ(b.pixel(70, 102), kBlack);
    EXPECT_EQ(b.pixel(70, 103), kBlack);
    EXPECT_EQ(b.pixel(71, 6), face);
}

TEST(ObjectFrame, FixedObjectsAndSmallObjectsGetNoMarks) {
    const zColor face = zApp::instance().sysColor(zCOLOR_BTNFACE);
    {
        Canvas c;
        qBoxObject box(nullptr);
        box.select();
        box.setWidthFixed(1);
        box.setHeightFixed(1);
        box.drawSelectionFrame(c.display, 10, 90, 5, 105, 80, 100);
        EXPECT_EQ(c.bitmap.pixel(10, 60), kBlack);
        // Same rectangle as in the test before, where this pixel and the next were black; only the
        // fixed bits make the difference.
        EXPECT_EQ(c.bitmap.pixel(87, 25), face);
        EXPECT_EQ(c.bitmap.pixel(70, 6), face);
    }
    {
        // 40 pixels high: no horizontal marks; 21 wide: vertical ones.
        Canvas c;
        qBoxObject box(nullptr);
        box.select();
        box.drawSelectionFrame(c.display, 10, 31, 5, 45, 21, 40);
        // A horizontal mark would cross row 5 + 20 = 25 starting at column 31 - 3 = 28. The height
        // has to exceed 40 for it to appear, so exactly 40 leaves the frame colour.
        EXPECT_EQ(c.bitmap.pixel(28, 25), face);
        EXPECT_EQ(c.bitmap.pixel(11, 6), kBlack);  // x = 31 - 20
    }
    {
        // 20 pixels wide: no vertical marks; 41 high: horizontal ones.
        Canvas c;
        qBoxObject box(nullptr);
        box.select();
        box.drawSelectionFrame(c.display, 10, 30, 5, 46, 20, 41);
        EXPECT_EQ(c.bitmap.pixel(10, 6), kBlack);  // the outer outline only
        EXPECT_EQ(c.bitmap.pixel(11, 6), face);
        // One pixel higher than the limit is enough: the mark starts at column 30 - 3 = 27 on row
        // 25.
        EXPECT_EQ(c.bitmap.pixel(27, 25), kBlack);
    }
    {
        Canvas c;
        qBoxObject box(nullptr);
        box.drawSelectionFrame(c.display, 10, 90, 5, 105, 80, 100);
        EXPECT_EQ(c.bitmap.pixel(10, 60), kWhite);  // not selected: nothing
    }
}

TEST(ObjectCachedBitmap, CopiesOnlyTheVisiblePart) {
    qBoxObject box(nullptr);
    box.cachedBitmap = std::make_unique<zBitmap>(40, 30, kWhite);
    // Each pixel's colour holds its own coordinates, so a copy shifted by even one pixel gives
    // wrong colours and not merely a wrong outline.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) box.cachedBitmap->setPixel(x, y, zRGB(x, y, 7));
    Canvas c;
    // Object at x 50, bottom 60 (top 30); clip 60..80 x 40..100.
    qDrawTarget target{&c.display, {60, 40, 80, 100}};
    // The drawn size equals the bitmap's 40 x 30, so pixels map one to one. The object covers x
    // 50..90 and y 30..60, and its overlap with the clip is x 60..80, y 40..60, right and bottom
    // excluded.
    box.drawCachedBitmap(nullptr, target, 50, 60, 40, 30);
    // Mismatches are counted so that a fault gives one failure instead of up to 2400, one for each
    // of the 60 x 40 pixels visited.
    int wrong = 0;
    for (int y = 30; y < 70; ++y)
        for (int x = 40; x < 100; ++x) {
            const bool shown = x >= 60 && x < 80 && y >= 40 && y < 60;
            wrong += c.bitmap.pixel(x, y) != (shown ? zRGB(x - 50, y - 30, 7) : kWhite);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(c.bitmap.pixel(60, 40), zRGB(10, 10, 7));
    EXPECT_EQ(c.bitmap.pixel(79, 59), zRGB(29, 29, 7));
    EXPECT_EQ(c.bitmap.pixel(80, 50), kWhite);
    EXPECT_EQ(c.bitmap.pixel(59, 50), kWhite);
    EXPECT_EQ(c.bitmap.pixel(70, 39), kWhite);
    EXPECT_EQ(c.bitmap.pixel(70, 60), kWhite);
}

TEST(ObjectCachedBitmap, OutsideTheClipDrawsNeitherBitmapNorFrame) {
    qBoxObject box(nullptr);
    box.select();
    box.cachedBitmap = std::make_unique<zBitmap>(20, 20, kBlack);
    Canvas c;
    qDrawTarget target{&c.display, {0, 0, 40, 40}};
    // The object covers 50..70 both ways and the clip ends at 40. Comparing the whole canvas with
    // a blank one also catches a stray frame pixel.
    box.drawCachedBitmap(nullptr, target, 50, 70, 20, 20);
    zBitmap blank(120, 120, kWhite);
    EXPECT_TRUE(c.bitmap == blank);
    // Inside: the bitmap and the frame around it.
    box.cachedBitmap->fill(zRGB(0, 200, 0));
    // Now 10..30 both ways, inside the clip. The bitmap was refilled green so that black at the
    // edge can only be the outline; the four outlines reach 13 pixels in from the canvas edge, so
    // (20, 20) still shows the bitmap.
    box.drawCachedBitmap(nullptr, target, 10, 30, 20, 20);
    EXPECT_EQ(c.bitmap.pixel(10, 20), kBlack);  // outer outline
    EXPECT_EQ(c.bitmap.pixel(20, 20), zRGB(0, 200, 0));
}

// ---- RTF picture ------------------------------------------------------------

TEST(ObjectRtf, HexLinesOf254Digits) {
    // 127 bytes fill one line exactly, 128 spill a single byte onto a second, 0 gives no line at
    // all, and 300 give 127 + 127 + 46, so a last line of 92 digits.
    for (std::size_t n : {std::size_t(127), std::size_t(128), std::size_t(0), std::size_t(300)}) {
        Bytes bytes(n);
        // The products wrap at 256 and so include values below 16, which need their leading zero:
        // i = 7 gives 259, stored as 3 and written "03".
        for (std::size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 37);
        qRtfOut out;
        writeRtfHex(out, bytes.data(), n);
        std::string text = out.text();
        std::vector<std::string> lines;
        // Every line is led by its line feed and none follows the last. A trailing one would add
        // an empty line here and upset the count below.
        for (std::size_t at = 0; at < text.size();) {
            ASSERT_EQ(text[at], '\n');
            std::size_t next = text.find('\n', at + 1);
            if (next == std::string::npos) next = text.size();
            lines.push_back(text.substr(at + 1, next - at - 1));
            at = next;
        }
        EXPECT_EQ(lines.size(), (n + 126) / 127) << n;
        std::string all;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].size(), i + 1 < lines.size() ? 254u : 2 * (n - 127 * i)) << n;
            all += lines[i];
        }
        char two[3];
        for (std::size_t i = 0; i < n; ++i) {
            std::snprintf(two, sizeof two, "%02x", bytes[i]);
            ASSERT_EQ(all.substr(2 * i, 2), two) << i;
        }
    }
}

// Records a red 30 x 20 frame with a blue square in it and returns the RTF written for it. At 96
// dpi that frame is 7.94 x 5.29 mm, hence the extents 794 and 529 in hundredths, and 450 x 300
// twips. If png is given, it receives a separate rendering of the same recording to compare with.
std::string pictureOf(int scaleX, int scaleY, Bytes* png = nullptr) {
    qMetafilePict pict;
    pict.metafile = std::make_unique<zMetafile>();
    {
        // The recorder lives only in this block, so it is gone before the recording is turned into
        // a picture.
        zRecordDisplay rec(*pict.metafile, {0, 0, 30, 20});
        rec.acquire();
        rec.fillRect({0, 0, 30, 20}, zRGB(255, 0, 0));
        rec.fillRect({10, 5, 20, 15}, zRGB(0, 0, 255));
        rec.release();
    }
    pict.xExt = 794;
    pict.yExt = 529;
    qBoxObject box(nullptr);
    qRtfOut out;
    EXPECT_EQ(box.writeRtfPicture(out, pict, 450, 300, scaleX, scaleY), 1);
    if (png) {
        EXPECT_TRUE(renderMetafilePng(*pict.metafile, *png));
    }
    return out.text();
}

TEST(ObjectRtf, PictureGroupWritesScalesOnlyWhenNot100) {
    const std::string head = "{\\pict\\pngblip\\picw794\\pich529\\picwgoal450\\pichgoal300";
    std::string s = pictureOf(100, 100);
    // The line feed right after the goal sizes shows that no scale word stands between them and
    // the data.
    EXPECT_EQ(s.substr(0, head.size() + 1), head + "\n");
    EXPECT_EQ(s.find("picscale"), std::string::npos);
    const std::string x50 = head + "\\picscalex50\n";
    s = pictureOf(50, 100);
    EXPECT_EQ(s.substr(0, x50.size()), x50);
    const std::string y75 = head + "\\picscaley75\n";
    s = pictureOf(100, 75);
    EXPECT_EQ(s.substr(0, y75.size()), y75);
    EXPECT_EQ(s.back(), '}');
}

TEST(ObjectRtf, PictureDataIsAPngOfTheRecordingThatDecodesBack) {
    Bytes png;
    const std::string s = pictureOf(100, 100, &png);
    std::string hex;
    // Starts at the first line feed, where the control words end, and stops one character short to
    // leave out the closing brace.
    for (char ch : s.substr(s.find('\n'), s.size() - 1 - s.find('\n')))
        if (ch != '\n') hex += ch;
    Bytes data;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) data.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    // Both byte sequences come from separate renderings of the same recording, so this also needs
    // the encoder to give identical output each time.
    EXPECT_EQ(data, png);
    const std::string path = tavTmpPath("pict.png");
    tavWriteFile(path, data);
    zBitmap back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.width(), 30);
    EXPECT_EQ(back.height(), 20);
    EXPECT_EQ(back.pixel(0, 0), zRGB(255, 0, 0));
    EXPECT_EQ(back.pixel(29, 19), zRGB(255, 0, 0));
    // The blue square was filled from (10, 5) to (20, 15) with the right and bottom edges
    // excluded, so (19, 14) is its last pixel and (20, 14) is red again.
    EXPECT_EQ(back.pixel(10, 5), zRGB(0, 0, 255));
    EXPECT_EQ(back.pixel(19, 14), zRGB(0, 0, 255));
    EXPECT_EQ(back.pixel(20, 14), zRGB(255, 0, 0));
}

TEST(ObjectRtf, NoRecordingWritesNothing) {
    qBoxObject box(nullptr);
    qMetafilePict empty;
    qRtfOut out;
    // Neither a missing recording nor one with an empty frame may leave a half-written group
    // behind, so the refusal has to come before the first control word. Both calls share one
    // output, which is checked at the end.
    EXPECT_EQ(box.writeRtfPicture(out, empty, 10, 10, 100, 100), 0);
    empty.metafile = std::make_unique<zMetafile>();  // an empty frame
    EXPECT_EQ(box.writeRtfPicture(out, empty, 10, 10, 100, 100), 0);
    EXPECT_EQ(out.text(), "");
}

}  // namespace
