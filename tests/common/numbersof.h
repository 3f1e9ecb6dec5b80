// The numbers a program printed: its output split at blanks and line ends,
// each word read whole as a number; a word that is not wholly a number
// fails the test that reads it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<double> numbersOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> out;
    std::string tok;
    while (in >> tok) {
        char* end = nullptr;
        out.push_back(std::strtod(tok.c_str(), &end));
        EXPECT_EQ(*end, '\0') << "not a number: " << tok;
    }
    return out;
}
