// The image service over Qt's reader: a BMP written here byte by byte
// decodes to its pixels (rows from the top, alpha dropped), and files that
// are missing, not pictures or past Qt's allocation limit are refused
// without a window or an application object. The same service loaded
// from its shared object on the first picture, as tavrun loads it.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/image/qqtimageservice.h"
#include "platform/qimageplugin.h"

namespace {

void put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A 24-bit BMP; pixels[y][x] as 0xRRGGBB with row 0 at the top.
std::string bmp24(int32_t w, int32_t h, const std::vector<std::vector<uint32_t>>& pixels) {
    const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    std::string s = "BM";
    put32(s, 54 + stride * static_cast<uint32_t>(h));
    put32(s, 0);
    put32(s, 54);
    put32(s, 40);
    put32(s, static_cast<uint32_t>(w));
    put32(s, static_cast<uint32_t>(h));  // positive: bottom-up
    put16(s, 1);
    put16(s, 24);
    put32(s, 0);
    put32(s, stride * static_cast<uint32_t>(h));
    put32(s, 2835);
    put32(s, 2835);
    put32(s, 0);
    put32(s, 0);
    for (int32_t y = h - 1; y >= 0 && !pixels.empty(); --y) {
        std::string row;
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t c = pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            row.push_back(static_cast<char>(c & 0xFF));
            row.push_back(static_cast<char>((c >> 8) & 0xFF));
            row.push_back(static_cast<char>((c >> 16) & 0xFF));
        }
        row.resize(stride, '\0');
        s += row;
    }
    return s;
}

std::string writeTemp(const std::string& name, const std::string& bytes) {
    const std::string path = std::string(TAV_TEST_TMP) + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(QtImageService, DecodesABmpRowsFromTheTop) {
    const std::vector<std::vector<uint32_t>> px = {{0xFF0000, 0x00FF00, 0x0000FF}, {0x123456, 0xFFFFFF, 0x000001}};
    const std::string path = writeTemp("small.bmp", bmp24(3, 2, px));
    qQtImageService service;
    qPixelImage image;
    ASSERT_TRUE(service.load(path, image));
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(image.at(x, y), px[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) << x << "," << y;
}

TEST(QtImageService, RefusesWhatItCannotDecode) {
    qQtImageService service;
    qPixelImage image;
    EXPECT_FALSE(service.load(std::string(TAV_TEST_TMP) + "/no-such-picture.bmp", image));
    EXPECT_FALSE(service.load(writeTemp("text.bmp", "this is no picture\n"), image));
    // A header that claims 40000 x 40000 pixels: past the allocation limit,
    // refused before any pixel is read.
    EXPECT_FALSE(service.load(writeTemp("huge.bmp", bmp24(40000, 40000, {})), image));
    EXPECT_EQ(image.width, 0);
    EXPECT_TRUE(image.pixels.empty());
}

TEST(ImageServiceSlot, InstallsAndRestores) {
    qQtImageService a;
    qImageService* before = qSetImageService(&a);
    EXPECT_EQ(qImages(), &a);
    EXPECT_EQ(qSetImageService(before), &a);
    EXPECT_EQ(qImages(), before);
}

TEST(ImagePlugin, LoadsTheReaderOnTheFirstPicture) {
    const std::vector<std::vector<uint32_t>> px = {{0x102030, 0x405060}};
    const std::string path = writeTemp("plugin.bmp", bmp24(2, 1, px));
    qImagePlugin plugin(TAV_IMAGE_PLUGIN);
    EXPECT_FALSE(plugin.loaded());
    qPixelImage image;
    ASSERT_TRUE(plugin.load(path, image));
    EXPECT_TRUE(plugin.loaded());
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 1);
    EXPECT_EQ(image.at(0, 0), 0x102030u);
    EXPECT_EQ(image.at(1, 0), 0x405060u);
    // Refusals come through unchanged.
    EXPECT_FALSE(plugin.load(writeTemp("plugin-text.bmp", "no picture"), image));
    EXPECT_TRUE(image.pixels.empty());
}

TEST(ImagePlugin, WithoutItsObjectNoPictureOpens) {
    const std::string good = writeTemp("plugin-missing.bmp", bmp24(1, 1, {{0xABCDEF}}));
    for (const std::string object : {std::string(TAV_TEST_TMP) + "/no-such-plugin.so",
                                     writeTemp("not-an-object.so", "garbage")}) {
        qImagePlugin plugin(object);
        qPixelImage image;
        image.width = 7;
        EXPECT_FALSE(plugin.load(good, image)) << object;
        EXPECT_FALSE(plugin.loaded());
        EXPECT_EQ(image.width, 0);
        // Not tried again: still refused.
        EXPECT_FALSE(plugin.load(good, image));
    }
}

}  // namespace
