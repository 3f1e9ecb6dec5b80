#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "values/qscan.h"
#include "values/qtextsource.h"
#include "values/qvalueio.h"
#include "tests/common/numbertexts.h"
#include "tests/common/tavtest.h"

namespace {

// Runs scanToNumber and, when it finds a number, extracts a double the way
// the value kinds do. Returns "end" or the number read.
std::string scanAndRead(const std::string& text) {
    std::istringstream in(text);
    if (!scanToNumber(in)) return "end";
    double v = 0;
    in >> v;
    if (in.fail()) return "extraction failed";
    std::ostringstream out;
    out << v;
    return out.str();
}

TEST(ScanToNumber, TableOfTexts) {
    struct Case { const char* text; const char* expected; };
    const Case cases[] = {
        {"x1 2", "2"},          // the word x1 goes whole, digits included
        {"-5", "-5"},
        {"- 5", "5"},           // sign not before a digit is dropped
        {"--5", "5"},           // a sign before no digit goes with the next character
        {".5", "0.5"},
        {"-.5", "-0.5"},
        {"+.25", "0.25"},
        {"a_1", "1"},           // the underscore ends the word and goes with it
        {"x-5", "5"},           // the sign ending a word goes with it
        {"Sample-042", "42"},
        {"run-7", "7"},
        {"x+5", "5"},
        {"a2b3 7", "7"},
        {"-x1 9", "1"},         // the x goes with the sign: 1 starts no word
        {". 4", "4"},
        {"..5", "5"},
        {"width=12.5mm", "12.5"},
        {"Fig.3", "3"},         // a point ending a word goes with the word
        {"\xE9\xFF" "42", "42"},   // bytes above 127 are other characters
        {",;:(3)", "3"},
        {"1e3", "1000"},
        {"", "end"},
        {"abc", "end"},         // ends inside a word
        {"abc ", "end"},
        {"x1", "end"},
        {"-", "end"},
        {"-.", "end"},
        {"x-", "end"},
        {"  ...  ", "end"},
    };
    for (const Case& c : cases) EXPECT_EQ(scanAndRead(c.text), c.expected) << "text: " << c.text;
}

// Every number of a text, read by the stream rule.
std::vector<double> streamNumbers(std::istream& in) {
    std::vector<double> got;
    double v = 0;
    while (qReadNumber(in, v)) got.push_back(v);
    return got;
}

// The shared table through the readers of this library: a string stream
// (strings and INPUT answers), a file stream (data files) and the line
// reader of the Input text, the text alone and as the middle of three
// lines.
TEST(NumberTexts, EveryReaderGivesTheSameNumbers) {
    const std::string path = tavTestTmp() + "/numbers.txt";
    for (const NumberText& c : numberTexts()) {
        std::istringstream s(c.text);
        EXPECT_EQ(streamNumbers(s), c.numbers) << "string: " << c.text;
        {
            std::ofstream out(path, std::ios::binary);
            out << c.text << "\n";
        }
        std::ifstream f(path, std::ios::binary);
        EXPECT_EQ(streamNumbers(f), c.numbers) << "file: " << c.text;
        for (const std::string& text : {std::string(c.text), "a\n" + std::string(c.text) + "\nb"}) {
            qLineTextSource src(text);
            std::vector<double> got;
            double v = 0;
            while (src.skipToNumber()) {
                src.readNumber(&v);
                got.push_back(v);
            }
            EXPECT_EQ(got, c.numbers) << "lines: " << text;
            EXPECT_TRUE(src.atEnd()) << text;
        }
    }
}

TEST(ScanToNumber, StopsWithoutTakingTheNumber) {
    std::istringstream in("abc, -7 rest");
    ASSERT_EQ(scanToNumber(in), 1);
    EXPECT_EQ(in.peek(), '-');
    std::istringstream in2("q -.5");
    ASSERT_EQ(scanToNumber(in2), 1);
    std::string rest;
    std::getline(in2, rest);
    EXPECT_EQ(rest, "-.5");
}

TEST(ScanToNumber, SuccessiveNumbers) {
    std::istringstream in("x=1, y=-2.5; z2 = 3e2 kg end");
    double got[3] = {0, 0, 0};
    for (double& v : got) {
        ASSERT_EQ(scanToNumber(in), 1);
        in >> v;
    }
    EXPECT_DOUBLE_EQ(got[0], 1);
    EXPECT_DOUBLE_EQ(got[1], -2.5);
    EXPECT_DOUBLE_EQ(got[2], 300);
    EXPECT_EQ(scanToNumber(in), 0);
}

TEST(ScanToNumber, FileStreamAcrossBufferBoundary) {
    // "-.5" straddling the file buffer's edge needs the two-character
    // putback to work on a file too.
    std::string path = tavTestTmp() + "/scan_boundary.txt";
    for (std::size_t pad : {8190u, 8191u, 8192u, 4095u, 4096u}) {
        {
            std::ofstream out(path, std::ios::binary);
            out << std::string(pad, ' ') << "-.5 x";
        }
        std::ifstream in(path, std::ios::binary);
        ASSERT_EQ(scanToNumber(in), 1) << pad;
        double v = 0;
        in >> v;
        EXPECT_DOUBLE_EQ(v, -0.5) << pad;
    }
}

TEST(ScanToDigit, DropsSignsAndPoints) {
    struct Case { const char* text; int found; int digit; };
    const Case cases[] = {
        {"-1", 1, '1'}, {".0", 1, '0'}, {"x1 0", 1, '0'}, {"T F 1", 1, '1'},
        {"a_1", 1, '1'}, {"", 0, 0}, {"true", 0, 0}, {"--", 0, 0},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        EXPECT_EQ(scanToDigit(in), c.found) << c.text;
        if (c.found) {
            EXPECT_EQ(in.peek(), c.digit) << c.text;
        }
    }
}

}  // namespace
