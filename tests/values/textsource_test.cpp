/*
 * Checks reading typed values from a text of several lines held in a qLineTextSource. The source
 * keeps one position that moves forward, so each read starts where the last one stopped and the
 * order of the calls decides what each value gets.
 */
#include <gtest/gtest.h>

#include <vector>

#include "values/qbool.h"
#include "values/qcomplex.h"
#include "values/qreal.h"
#include "values/qstr.h"
#include "values/qtextsource.h"
#include "value_test_util.h"

TEST(TextSource, NumbersSkipWordsAndSeparators) {
    qLineTextSource src("x1 2, a_3\n-5 -.5 - 7 e2\r\n1.5e-3");
    std::vector<double> got;
    double v;
    while (src.skipToNumber()) {
        src.readNumber(&v);
        got.push_back(v);
    }
    EXPECT_EQ(got, (std::vector<double>{2, 3, -5, -0.5, 7, 1.5e-3}));  // e2 is a word
    EXPECT_TRUE(src.atEnd());
}

TEST(TextSource, ValuesReadFromTheInputText) {
    qLineTextSource src("vals: 1 2\n3 4 5 -6 x7 8\nname  Fred Smith\nrest of it");
    auto a = realVecN(4);
    a->readText(a.dims, src);
    // The array takes 1 2 from the first line and 3 4 from the second, leaving 5 and -6 for the
    // complex value.
    EXPECT_EQ(elems(*a, 4), (std::vector<double>{1, 2, 3, 4}));
    qComplex c;
    c.readText(nullptr, src);
    EXPECT_EQ(c.re, 5.0);
    EXPECT_EQ(c.im, -6.0);
    qBool b(0);
    b.readText(nullptr, src);  // x7 is a word: the next digit is 8
    EXPECT_EQ(b.value, 1);
    qStr w;
    w.readText(nullptr, src);
    EXPECT_EQ(w.text, "name");
    qStr line;
    line.readString(nullptr, src);
    // The word read stopped right after "name", so both blanks still belong to the rest of the
    // line.
    EXPECT_EQ(line.text, "  Fred Smith");
    line.readString(nullptr, src);
    EXPECT_EQ(line.text, "rest of it");
    qReal none(9);
    none.readText(nullptr, src);  // nothing left: unchanged
    EXPECT_EQ(none.value, 9.0);
    auto partial = realVec({7, 7});
    qLineTextSource one("only 1");
    partial->readText(partial.dims, one);
    // The text runs out after one number, so the second element keeps its 7.
    EXPECT_EQ(elems(*partial, 2), (std::vector<double>{1, 7}));
}

TEST(TextSource, ReadCharAtLineEndGivesZeroAndEnds) {
    qLineTextSource src("ab");
    char c;
    src.readChar(&c);
    EXPECT_EQ(c, 'a');
    src.readChar(&c);
    src.readChar(&c);
    // The third read finds no character left and gives the digit '0', not a null character.
    EXPECT_EQ(c, '0');
    EXPECT_TRUE(src.atEnd());
}
