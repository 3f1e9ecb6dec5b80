// One table of texts and the numbers read out of them. Every path that reads
// numbers from text (data files, strings, INPUT answers, the Input text in
// tavrun and in the window's editor) runs it, so that a text gives the same
// numbers whichever statement reads it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct NumberText {
    const char* text;            // one line
    std::vector<double> numbers;  // every number the line holds, in order
};

inline const std::vector<NumberText>& numberTexts() {
    static const std::vector<NumberText> table = {
        // Labels with dashes: the dash ends the word and goes with it.
        {"a_1 x-5 -.5 2", {1, 5, -0.5, 2}},
        {"Sample-042 run-7", {42, 7}},
        {"T1-20 T2-35 T3-50", {20, 35, 50}},
        {"x+5 y.5", {5, 5}},
        // Words are skipped whole, digits included.
        {"x1 2", {2}},
        {"a2b3 7", {7}},
        {"-x1 9", {1, 9}},  // the x goes with the sign: 1 starts no word
        {"Fig.3", {3}},
        // Signs and points.
        {"-5 +6", {-5, 6}},
        {"- 5", {5}},
        {"--5", {5}},    // a sign before no digit goes with the next character
        {".5 -.5 +.25", {0.5, -0.5, 0.25}},
        {". 4 ..5", {4, 5}},
        {"5-3", {5, -3}},
        {"1.2.3", {1.2, 0.3}},
        // Exponents and units.
        {"1e3 2E-2 1.5e+1", {1000, 0.02, 15}},
        {"5e kg", {5}},  // an exponent letter without digits reads as nothing
        {"width=12.5mm, 3kg 4 m/s", {12.5, 3, 4}},
        {"x=1, y=-2.5; z2 = 3e2 kg end", {1, -2.5, 300}},
        // Separators of every kind.
        {",;:(3) [4]", {3, 4}},
        {"\t7\t8 ", {7, 8}},
        {"\xE9\xFF" "42", {42}},  // bytes above 127 are other characters
        // Nothing left after the last number.
        {"6 x-", {6}},
        {"6 abc", {6}},
        {"6 -", {6}},
    };
    return table;
}

// A line's numbers as the program prints them: each followed by a blank.
inline std::string printedNumbers(const std::vector<double>& numbers) {
    std::string out;
    for (double v : numbers) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g ", v);
        out += buf;
    }
    return out;
}
