// The keyword recogniser against the compiler's keyword table: the number of
// words of each length, whole-word matching in any case, and the limits of
// the characters available.
#include <gtest/gtest.h>

#include <string>

#include "compiler/qparser.h"
#include "editors/qkeywordrecogniser.h"

namespace {

int recognise(const std::string& s) { return recogniseKeyword(s.data(), static_cast<int>(s.size())); }

TEST(KeywordRecogniser, KnowsEveryTableWordStartingWithALetterByLength)
{
    // Words of lengths 1..13 the editor highlights.
    const int expected[14] = {0, 1, 8, 33, 53, 45, 35, 18, 15, 10, 4, 1, 0, 1};
    int found[14] = {};
    int total = 0;
    for (int i = 0; keywordTable[i].token; ++i) {
        std::string word = keywordTable[i].word;
        int n = recognise(word);
        if (word[0] == '_') {
            EXPECT_EQ(n, 0) << word;
            continue;
        }
        ASSERT_EQ(n, static_cast<int>(word.size())) << word;
        ++found[n];
        ++total;
        // Any case, and followed by a non-word character.
        std::string lower;
        for (char c : word)
            lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        EXPECT_EQ(recognise(lower + "("), n) << lower;
        // A further word character makes it a name.
        EXPECT_EQ(recognise(word + "X"), 0) << word;
        EXPECT_EQ(recognise(word + "_"), 0) << word;
    }
    EXPECT_EQ(total, 224);
    for (int n = 1; n <= 13; ++n)
        EXPECT_EQ(found[n], expected[n]) << "length " << n;
}

TEST(KeywordRecogniser, Cases)
{
    struct Case {
        const char* text;
        int available;
        int length;
    } cases[] = {
        {"abs(x)", 6, 3},          {"Abs2", 4, 4},   {"ABSX", 4, 0},
        {"E", 1, 1},               {"EE", 2, 0},     {"e+5", 3, 1},
        {"UNPACKCOMPLEX", 13, 13}, {"UNPACKCOMPLEXX", 14, 0},
        {"UNPACKCOMPLEX+", 14, 13},
        {"__HFDI", 6, 0},          {"_abs", 4, 0},   {"1abs", 4, 0},
        {"SIN.", 4, 3},            {"LOG1", 4, 0},   {"log10", 5, 5},
        {"PACKCOMPLEX", 11, 11},   {"\xC4" "BS", 3, 0},
        // Only the characters available count: "ABSX" cut after ABS is ABS.
        {"ABSX", 3, 3},            {"ABS", 0, 0},    {"ABS", -1, 0},
        // Twelve letters are never a keyword.
        {"ABCDEFGHIJKL", 12, 0},   {"UNPACKCOMPLE", 12, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recogniseKeyword(c.text, c.available), c.length) << c.text << " / " << c.available;
    EXPECT_EQ(recogniseKeyword(nullptr, 5), 0);
}

}  // namespace
