#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/qwin1252.h"

namespace {

TEST(Win1252, TableAndRoundTrips) {
    struct Case { uint8_t byte; char32_t code; };
    const Case cases[] = {{'A', U'A'},       {0x80, 0x20AC}, {0x9F, 0x0178}, {0xE9, 0xE9},
                          {0x81, 0xFFFD},   {0x8D, 0x8D},   {0xA0, 0xA0}};
    for (const Case& c : cases) {
        EXPECT_EQ(qCp1252ToUnicode(c.byte), c.code) << int(c.byte);
        uint8_t back = 0;
        EXPECT_TRUE(qUnicodeToCp1252(c.code, back));
        EXPECT_EQ(back, c.byte);
    }
    uint8_t b;
    EXPECT_FALSE(qUnicodeToCp1252(0x3B1, b));  // alpha has no byte
    EXPECT_FALSE(qUnicodeToCp1252(0x81, b));   // the C1 control the lacked-character byte does not stand for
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

TEST(Win1252, CharactersOf1252) {
    int characters = 0;
    for (int b = 0; b < 256; ++b) characters += qIsCp1252Character(static_cast<uint8_t>(b)) ? 1 : 0;
    // 95 of ASCII (blank to tilde) and the upper half but for five.
    EXPECT_EQ(characters, 95 + 128 - 5);
    for (uint8_t b : {0x00, 0x09, 0x1F, 0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_FALSE(qIsCp1252Character(b)) << int(b);
    for (uint8_t b : {0x20, 0x7E, 0x80, 0x9F, 0xA0, 0xE9, 0xFF}) EXPECT_TRUE(qIsCp1252Character(b)) << int(b);
}

TEST(Win1252, TextFilesAreUtf8WhenValid) {
    struct Case {
        std::string bytes;
        bool utf8;
        std::string text;  // when utf8
    } cases[] = {
        {"plain ASCII, longer than a word", false, ""},
        {"", false, ""},
        // é, €, ° and ÿ have 1252 bytes; α, → and an emoji do not.
        {"caf\xC3\xA9 \xE2\x82\xAC \xC2\xB0 \xC3\xBF", true, "caf\xE9 \x80 \xB0 \xFF"},
        {"\xCE\xB1\xE2\x86\x92\xF0\x9F\x98\x80.", true, "\x81\x81\x81."},
        // The high byte comes after many words of ASCII.
        {std::string(37, 'a') + "\xC3\xA9", true, std::string(37, 'a') + "\xE9"},
        // A byte-order mark goes, at the start only.
        {"\xEF\xBB\xBF" "a\xEF\xBB\xBF", true, "a\x81"},
        // Not UTF-8: a lone 1252 byte, a truncated sequence, an overlong
        // form, a surrogate.
        {"caf\xE9", false, ""},
        {"ok \xC3\xA9 then \xE9", false, ""},
        {"\xE2\x82", false, ""},
        {"\xC0\xAF", false, ""},
        {"\xED\xA0\x80", false, ""},
    };
    for (const Case& c : cases) {
        std::string out = "untouched";
        EXPECT_EQ(qTextFileToCp1252(c.bytes, out), c.utf8) << c.bytes;
        EXPECT_EQ(out, c.utf8 ? c.text : "untouched") << c.bytes;
    }
    std::string out;
    EXPECT_TRUE(qTextFileToCp1252("\xCE\xB1", out, '?'));
    EXPECT_EQ(out, "?");
}

TEST(Win1252, DisplayTextKeepsValidUtf8) {
    EXPECT_EQ(qDisplayTextToUtf8("Gr\xC3\xBC\xC3\x9F"), "Gr\xC3\xBC\xC3\x9F");
    EXPECT_EQ(qDisplayTextToUtf8("Gr\xFC\xDF"), "Gr\xC3\xBC\xC3\x9F");  // 1252 bytes
    EXPECT_EQ(qDisplayTextToUtf8("plain"), "plain");
}

// Names leave for the system as UTF-8 and come back as 1252: every name
// the program can hold comes back to itself, and a name no 1252 text can
// spell is refused rather than replaced.
TEST(Win1252, NamesToTheSystemAndBack) {
    struct Case {
        const char* what;
        std::string program;  // 1252
        std::string system;   // UTF-8
    };
    const Case cases[] = {
        {"e acute", "caf\xE9.txt", "caf\xC3\xA9.txt"},
        {"u diaeresis and sharp s", "Gr\xFC\xDF" "e", "Gr\xC3\xBC\xC3\x9F" "e"},
        {"euro sign", "3\x80.dat", "3\xE2\x82\xAC.dat"},
        {"a folder and a command", "ls /tmp/d\xE9 > \xA7", "ls /tmp/d\xC3\xA9 > \xC2\xA7"},
        {"an undefined byte", "x\x8D", "x\xC2\x8D"},
        {"ASCII", "plain/name.txt", "plain/name.txt"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        std::string system = "untouched", back = "untouched";
        EXPECT_TRUE(qNameToSystem(c.program, system)) << c.what;
        EXPECT_EQ(system, c.system) << c.what;
        EXPECT_TRUE(qNameFromSystem(c.system, back)) << c.what;
        EXPECT_EQ(back, c.program) << c.what;
    }
    // Every byte but 0 and the lacked-character byte goes there and back
    // alone.
    for (int b = 1; b < 256; ++b) {
        const std::string name(1, static_cast<char>(b));
        std::string system, back;
        if (name[0] == qLackedChar) {
            EXPECT_FALSE(qNameToSystem(name, system));
            continue;
        }
        ASSERT_TRUE(qNameToSystem(name, system)) << b;
        ASSERT_TRUE(qNameFromSystem(system, back)) << b;
        EXPECT_EQ(back, name) << b;
    }

    const std::string withZero("a\0b", 3);
    std::string system = "untouched";
    EXPECT_FALSE(qNameToSystem(withZero, system));
    EXPECT_EQ(system, "untouched");

    // Names the system may give that no 1252 text can spell.
    const char* const refused[] = {
        "\xC5\x9D.txt",                  // s circumflex: no 1252 byte
        "caf\xC3\xA9-\xCE\xB1.txt",     // an alpha beside an e acute
        "\xF0\x9F\x98\x80",             // an emoji
        "caf\xE9.txt",                    // a 1252 byte: not UTF-8
        "\xC3",                           // a truncated sequence
        "\xC0\xAF",                       // an overlong slash
    };
    for (const char* name : refused) {
        std::string back = "untouched";
        EXPECT_FALSE(qNameFromSystem(name, back)) << name;
        EXPECT_EQ(back, "untouched") << name;
    }
}

TEST(Win1252, MessagesEscapeBytesThatAreNotText) {
    const struct {
        std::string bytes, shown;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"\x1B[31mred\x07", "\\x1B[31mred\\x07"},
        {"tab\there\r", "tab\\x09here\\x0D"},
        {"del\x7F", "del\\x7F"},
        {"c1\xC2\x9B", "c1\\xC2\\x9B"},
        {"1252 \xE9", "1252 \\xE9"},
        {"cut \xE2\x82", "cut \\xE2\\x82"},
        {std::string("nul\0", 4), "nul\\x00"},
    };
    for (const auto& c : cases) EXPECT_EQ(qEscapedForMessage(c.bytes), c.shown) << c.shown;
}

}  // namespace

namespace {

// Text that enters keeps a character 1252 lacks as the lacked-character
// byte, whichever way it came (a whole file, a typed field); a name holding
// it is refused, and the refusal names the character the text held at that
// place, also for a part of the name joined to a folder. Two different
// characters stay different in their messages, though both are one byte.
TEST(Win1252, ANameHoldingACharacter1252LacksIsRefusedNamingIt) {
    std::string module;
    ASSERT_TRUE(qTextFileToCp1252("FILE f = \"\xC5\x9D.txt\"\nFILE g = \"\xC4\x89.txt\"\n", module));
    EXPECT_EQ(module, "FILE f = \"\x81.txt\"\nFILE g = \"\x81.txt\"\n");
    EXPECT_EQ(qEnteredTextToCp1252("\xD0\xB4-typed"), "\x81-typed");
    EXPECT_EQ(qEnteredTextToCp1252("caf\xC3\xA9"), "caf\xE9");
    EXPECT_EQ(qEnteredTextToCp1252("caf\xE9"), "caf\xE9");  // not UTF-8: its 1252 bytes
    EXPECT_TRUE(qHoldsLackedChar(module));
    EXPECT_FALSE(qHoldsLackedChar("caf\xE9"));

    struct Case {
        std::string name;
        const char* what;
        const char* refusal;  // null: taken
    };
    const Case cases[] = {
        {"\x81-typed", "name", "name holds U+0434, which Windows-1252 lacks"},
        {"/tmp/folder/\x81-typed", "name", "name holds U+0434, which Windows-1252 lacks"},
        {"touch \x81-typed", "command", "command holds U+0434, which Windows-1252 lacks"},
        {"FILE g = \"\x81.txt\"", "name", "name holds U+0109, which Windows-1252 lacks"},
        {"never\x81" "entered", "name", "name holds a character Windows-1252 lacks"},
        {std::string("a\0b", 3), "name", "name holds a byte 0"},
        {"caf\xE9.txt", "name", nullptr},
    };
    for (const Case& c : cases) {
        const char* got = qNameRefusal(c.name, c.what);
        std::string system = "untouched";
        if (!c.refusal) {
            EXPECT_EQ(got, nullptr) << c.name;
            EXPECT_TRUE(qNameToSystem(c.name, system)) << c.name;
            continue;
        }
        ASSERT_NE(got, nullptr) << c.name;
        EXPECT_STREQ(got, c.refusal) << c.name;
        EXPECT_FALSE(qNameToSystem(c.name, system)) << c.name;
        EXPECT_EQ(system, "untouched") << c.name;
    }
    // The same text twice is the same message, kept where it was.
    EXPECT_EQ(qNameRefusal("\x81-typed"), qNameRefusal("\x81-typed"));
    // Two lines of the same 1252 text for different characters: both named.
    std::string two;
    ASSERT_TRUE(qTextFileToCp1252("\xD0\xB4.dat\n\xD0\xBE.dat\n", two));
    EXPECT_STREQ(qNameRefusal("\x81.dat"), "name holds U+043E or U+0434, which Windows-1252 lacks");

    // Shown and written as U+FFFD, which comes back as the same byte; the
    // system's U+FFFD and U+0081 name no file the program can hold.
    EXPECT_EQ(qCp1252ToUtf8("\x81"), "\xEF\xBF\xBD");
    std::string back = "untouched";
    EXPECT_FALSE(qNameFromSystem("\xEF\xBF\xBD.txt", back));
    EXPECT_FALSE(qNameFromSystem("\xC2\x81.txt", back));
    EXPECT_EQ(back, "untouched");
}

}  // namespace
