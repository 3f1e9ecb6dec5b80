// PNG encoding of bitmaps for the RTF picture group, read back by two
// readers that share nothing with the encoder: the toolkit's image loader,
// and a committed script that decodes the format with Python's zlib and
// struct alone (where python3 is installed). Both give back every pixel of
// pictures of all shapes: random colours, wrapping differences between
// rows, a single pixel, a long row, a tall column and a rendered recording.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "docmodel/objects/qpngencode.h"
#include "platform/qt/zdisplay.h"
#include "tests/common/tavtest.h"

namespace {

// The bitmap as a binary PPM, its pixels read one by one.
void writePpm(const std::string& path, const zBitmap& b) {
    const std::string head = "P6\n" + std::to_string(b.width()) + " " + std::to_string(b.height()) + "\n255\n";
    std::vector<uint8_t> bytes(head.begin(), head.end());
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const zColor c = b.pixel(x, y);
            bytes.insert(bytes.end(), {uint8_t(zRed(c)), uint8_t(zGreen(c)), uint8_t(zBlue(c))});
        }
    tavWriteFile(path, bytes);
}

bool havePython() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

TEST(PngEncode, IndependentReadersGiveBackEveryPixel) {
    zMeasureDisplay ensureApplication;
    std::mt19937 random(67);
    std::uniform_int_distribution<int> byte(0, 255);
    struct Case {
        std::string what;
        zBitmap bitmap;
    };
    std::vector<Case> cases;
    {
        zBitmap b(37, 23);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x) b.setPixel(x, y, zRGB(byte(random), byte(random), byte(random)));
        cases.push_back({"random colours", b});
    }
    {
        // Each row darker than the one above, then bright again: the
        // differences wrap around 0.
        zBitmap b(64, 300);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 64; ++x) b.setPixel(x, y, zRGB((255 - 7 * y) & 255, (x * 4) & 255, (y * 13 + x) & 255));
        cases.push_back({"wrapping rows", b});
    }
    cases.push_back({"one pixel", zBitmap(1, 1, zRGB(12, 34, 56))});
    {
        zBitmap b(3000, 2, zRGB(255, 255, 255));
        for (int x = 0; x < 3000; x += 7) b.setPixel(x, x % 2, zRGB(0, 0, 0));
        cases.push_back({"a long row", b});
    }
    {
        zBitmap b(1, 700, zRGB(0, 0, 255));
        for (int y = 0; y < 700; y += 3) b.setPixel(0, y, zRGB(byte(random), 0, 0));
        cases.push_back({"a tall column", b});
    }
    {
        zMetafile mf;
        {
            zRecordDisplay rec(mf, {0, 0, 400, 250});
            rec.acquire();
            rec.fillRect({0, 0, 400, 250}, zRGB(255, 255, 255));
            rec.setPen(zPen{zPenStyle::Solid, 3, zRGB(200, 0, 0)});
            rec.moveTo(10, 240);
            for (int x = 10; x < 390; x += 6) rec.lineTo(x, 125 + int(100 * std::sin(x * 0.03)));
            rec.pushBrush(zBrush{false, zRGB(0, 128, 0), 4});
            rec.rectangle({50, 20, 150, 90});
            rec.popBrush();
            rec.release();
        }
        zBitmap b(333, 208, zRGB(255, 255, 255));
        zBitmapDisplay d(b);
        d.acquire();
        mf.play(d, {0, 0, 333, 208});
        d.release();
        cases.push_back({"a rendered recording", b});
    }
    const bool python = havePython();
    for (const Case& c : cases) {
        std::vector<uint8_t> png;
        ASSERT_TRUE(encodePng(c.bitmap, png)) << c.what;
        const std::string base = tavTmpPath("png " + std::to_string(&c - cases.data()));
        tavWriteFile(base + ".png", png);
        zBitmap back;
        ASSERT_TRUE(back.load(base + ".png")) << c.what;
        EXPECT_TRUE(back == c.bitmap) << c.what;
        if (!python) continue;
        writePpm(base + ".ppm", c.bitmap);
        const std::string cmd = "python3 '" TAV_PNG_CHECK "' '" + base + ".png' '" + base + ".ppm' > '" + base +
                                ".log' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << c.what;
    }
}

TEST(PngEncode, AnEmptyBitmapGivesNoPicture) {
    zMeasureDisplay ensureApplication;
    std::vector<uint8_t> png{1, 2, 3};
    EXPECT_FALSE(encodePng(zBitmap(), png));
    EXPECT_TRUE(png.empty());
}

}  // namespace
