#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/qwin1252.h"

namespace {

TEST(Win1252, TableAndRoundTrips) {
    struct Case { uint8_t byte; char32_t code; };
    const Case cases[] = {{'A', U'A'}, {0x80, 0x20AC}, {0x9F, 0x0178}, {0xE9, 0xE9}, {0x81, 0x81}, {0xA0, 0xA0}};
    for (const Case& c : cases) {
        EXPECT_EQ(qCp1252ToUnicode(c.byte), c.code) << int(c.byte);
        uint8_t back = 0;
        EXPECT_TRUE(qUnicodeToCp1252(c.code, back));
        EXPECT_EQ(back, c.byte);
    }
    uint8_t b;
    EXPECT_FALSE(qUnicodeToCp1252(0x3B1, b));  // alpha has no byte
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(qUtf8ToCp1252(qCp1252ToUtf8(all)), all);
}

TEST(Win1252, Utf8Conversions) {
    EXPECT_EQ(qCp1252ToUtf8("a\xE9\x80"), "a\xC3\xA9\xE2\x82\xAC");  // aé€
    int replaced = -1;
    EXPECT_EQ(qUtf8ToCp1252("a\xCE\xB1z", '?', &replaced), "a?z");
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(qUtf8ToCp1252("\xC3", '?', &replaced), "?");  // truncated sequence
    EXPECT_FALSE(qIsValidUtf8("\xC0\xAF"));                  // overlong
    EXPECT_FALSE(qIsValidUtf8("\xED\xA0\x80"));              // surrogate
    EXPECT_TRUE(qIsValidUtf8("Gr\xC3\xBC\xC3\x9F"));
}

TEST(Win1252, DisplayTextKeepsValidUtf8) {
    EXPECT_EQ(qDisplayTextToUtf8("Gr\xC3\xBC\xC3\x9F"), "Gr\xC3\xBC\xC3\x9F");
    EXPECT_EQ(qDisplayTextToUtf8("Gr\xFC\xDF"), "Gr\xC3\xBC\xC3\x9F");  // 1252 bytes
    EXPECT_EQ(qDisplayTextToUtf8("plain"), "plain");
}

}  // namespace
