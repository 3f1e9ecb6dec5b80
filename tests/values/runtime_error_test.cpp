/*
 * Checks the message and the help topic that belong to a runtime error code, on a sample of codes.
 */
#include <gtest/gtest.h>

#include "values/qruntimeerror.h"

// Codes without an entry, such as 37 and -1, give an empty text, not a null pointer, and topic 0.
// Code 31 has a text but no topic.
TEST(RuntimeError, TextsAndHelpTopics) {
    struct Case { int code; const char* text; int topic; };
    const Case cases[] = {
        {0, "", 0},
        {1, "Numeric overflow", 3001},
        {3, "Not converging", 3003},
        {4, "Numeric error", 3000},
        {5, "Argument must be monotonic (increasing or decreasing)", 3004},
        {27, "Function didn't return a value", 3026},
        {30, "Path not found", 3029},
        {31, "User Break", 0},
        {32, "Compiler internal error", 3100},
        {35, "Memory allocation failed", 3103},
        {36, "Stack error", 3104},
        {37, "", 0},
        {-1, "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(qRuntimeErrorText(c.code), c.text) << c.code;
        EXPECT_EQ(qRuntimeErrorHelpTopic(c.code), c.topic) << c.code;
    }
}
