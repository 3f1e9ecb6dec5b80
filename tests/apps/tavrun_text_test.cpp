// Module texts as editors write them: UTF-8 (what an editor on Linux
// saves), 1252 (what the system itself and older files hold) and bytes
// that are valid as neither, read into the system's 1252 characters, and
// tavrun's Draft, messages and dialog reports written back as UTF-8. Each
// case is read in this process (the characters the module holds) and run
// through tavrun as a child process (STRLEN and what it prints).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/tavrun/runner.h"
#include "editors/qprogtext.h"
#include "tavrun_helpers.h"
#include "tests/common/tavtest.h"

namespace {

using namespace tavrun_test;

// The module's first line as the reader holds it.
std::string firstLineRead(const std::string& bytes) {
    qProgText text;
    std::string error;
    EXPECT_TRUE(qLoadModuleBytes(bytes, "m.tvm", text, error)) << error;
    if (text.lineCount() < 1) return "";
    return std::string(text.charPtr(0, 0), static_cast<std::size_t>(text.lineLength(0)));
}

TEST(TavrunText, ModuleTextsInUtf8And1252) {
    struct Case {
        const char* what;
        std::string literal;  // the bytes between the quotes, as the file holds them
        std::string held;     // the 1252 characters the string holds
        int length;           // its STRLEN
        std::string printed;  // what tavrun writes for it, UTF-8
    };
    const std::vector<Case> cases = {
        // UTF-8: a character 1252 holds is that character, any other one
        // held as a character 1252 lacks (byte 0x81), written as U+FFFD.
        {"UTF-8 e acute", "caf\xC3\xA9", "caf\xE9", 4, "caf\xC3\xA9"},
        {"UTF-8 euro sign", "3 \xE2\x82\xAC", "3 \x80", 3, "3 \xE2\x82\xAC"},
        {"UTF-8 degree and OE", "20 \xC2\xB0" "C \xC5\x92", "20 \xB0" "C \x8C", 7, "20 \xC2\xB0" "C \xC5\x92"},
        {"UTF-8 y diaeresis", "\xC3\xBF", "\xFF", 1, "\xC3\xBF"},
        {"UTF-8 alpha", "\xCE\xB1=1", "\x81=1", 3, "\xEF\xBF\xBD=1"},
        {"UTF-8 arrow", "a\xE2\x86\x92" "b", "a\x81" "b", 3, "a\xEF\xBF\xBD" "b"},
        {"UTF-8 emoji", "\xF0\x9F\x98\x80!", "\x81!", 2, "\xEF\xBF\xBD!"},
        {"UTF-8 C1 control", "\xC2\x81x", "\x81x", 2, "\xEF\xBF\xBDx"},
        {"UTF-8 mixed", "\xC3\xA9\xCE\xB1\xE2\x82\xAC", "\xE9\x81\x80", 3, "\xC3\xA9\xEF\xBF\xBD\xE2\x82\xAC"},
        // 1252: each byte is its character; of the five bytes 1252 leaves
        // undefined, 0x81 is the character 1252 lacks, the others are ~.
        {"1252 e acute", "caf\xE9", "caf\xE9", 4, "caf\xC3\xA9"},
        {"1252 euro and oe", "\x80\x9C", "\x80\x9C", 2, "\xE2\x82\xAC\xC5\x93"},
        {"1252 undefined bytes", "\x81\x8D\x8F\x90\x9D.", "\x81~~~~.", 6, "\xEF\xBF\xBD~~~~."},
        {"1252 no-break blank", "a\xA0" "b", "a\xA0" "b", 3, "a\xC2\xA0" "b"},
        // Not valid UTF-8, though parts are: the whole text is 1252, so the
        // two bytes of a UTF-8 e acute are two characters.
        {"invalid: UTF-8 beside a 1252 byte", "caf\xC3\xA9 \xE9", "caf\xC3\xA9 \xE9", 7,
         "caf\xC3\x83\xC2\xA9 \xC3\xA9"},
        {"invalid: truncated sequence", "\xE2\x82", "\xE2\x82", 2, "\xC3\xA2\xE2\x80\x9A"},
        {"invalid: overlong form", "\xC0\xAF", "\xC0\xAF", 2, "\xC3\x80\xC2\xAF"},
        {"invalid: surrogate", "\xED\xA0\x80", "\xED\xA0\x80", 3, "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
    };
    const std::string dir = scratch("texts");
    int n = 0;
    for (const Case& c : cases) {
        const std::string line = "s = \"" + c.literal + "\"";
        const std::string module = line + "\nPRINTLN STRLEN(s)\nPRINTLN \"[\" & s & \"]\"\n";
        EXPECT_EQ(firstLineRead(module), "s = \"" + c.held + "\"") << c.what;
        const std::string path = dir + "/m" + std::to_string(++n) + ".tvm";
        writeFile(path, module);
        const Result r = run({path});
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, std::to_string(c.length) + " \n[" + c.printed + "] \n") << c.what;
    }
}

TEST(TavrunText, AByteOrderMarkAndTheLineRulesOfUtf8Texts) {
    // A mark at the start of the file is no character; a tab is a blank
    // and a carriage return before a line feed a line end, as in 1252.
    const std::string module = "\xEF\xBB\xBFs = \"\xC3\xA9\ta\"\r\nPRINTLN STRLEN(s), s\r\n";
    EXPECT_EQ(firstLineRead(module), "s = \"\xE9 a\"");
    const std::string path = scratch("bom") + "/bom.tvm";
    writeFile(path, module);
    const Result r = run({path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "3 \xC3\xA9 a \n");
    // The line limit counts characters: a line of 500, 494 of them e
    // acutes (988 bytes), fits; one more is refused.
    const std::string head = "s = \"", tail = "\"";
    std::string acutes;
    for (int k = 0; k < 494; ++k) acutes += "\xC3\xA9";
    qProgText text(500);
    std::string error;
    EXPECT_TRUE(qLoadModuleBytes(head + acutes + tail + "\n", "w.tvm", text, error)) << error;
    EXPECT_EQ(text.lineLength(0), 500);
    qProgText longer(500);
    EXPECT_FALSE(qLoadModuleBytes(head + acutes + "\xC3\xA9" + tail + "\n", "w.tvm", longer, error));
    EXPECT_EQ(error, "w.tvm: line 1 is longer than 500 characters");
}

TEST(TavrunText, MessagesAndDialogReportsAreUtf8) {
    // A sub-module whose file name is UTF-8: its run error names it in
    // UTF-8.
    const std::string dir = scratch("names");
    writeFile(dir + "/g\xC3\xA9om.tvm", "FUNCTION f(v) = v[5]\nFUNCTION twice(x) = 2 * x\n");
    writeFile(dir + "/main.tvm",
              "PRINTLN twice(21)\nMESSAGE(\"R\xC3\xA9sultat\", \"fini \xE2\x82\xAC\")\n"
              "t = \"\"\nINPUT \"Caf\xC3\xA9?\" t\nPRINTLN STRLEN(t), t\nARRAY a = 1, 2\nPRINTLN f(a)\n");
    writeFile(dir + "/answers.txt", "button OK\ninput cr\xC3\xA8me \xCE\xB1\n");
    const Result r = run({"--answers", "answers.txt", "main.tvm", "g\xC3\xA9om.tvm"}, dir);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "42 \n7 cr\xC3\xA8me \xEF\xBF\xBD \n");
    EXPECT_TRUE(has(r.err, "[R\xC3\xA9sultat] fini \xE2\x82\xAC\n")) << r.err;
    EXPECT_TRUE(has(r.err, "[Caf\xC3\xA9?]")) << r.err;
    EXPECT_TRUE(has(r.err, "  -> OK \"cr\xC3\xA8me \xEF\xBF\xBD\"\n")) << r.err;
    EXPECT_TRUE(has(r.err, "g\xC3\xA9om - Execution Error (line 1): ")) << r.err;
    // A compiler message quotes the program's text.
    writeFile(dir + "/main.tvm", "PRINTLN \"caf\xC3\xA9\" \"cr\xC3\xA8me\"\n");
    const Result c = run({"main.tvm"}, dir);
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.err, "Main - Error (line 1): Unexpected 'cr\xC3\xA8me'\n");
}

TEST(TavrunText, TheInputTextInUtf8OrAsItsBytes) {
    const std::string dir = scratch("input");
    writeFile(dir + "/main.tvm", "t = \"\"\nREADLN INPUT t\nPRINTLN STRLEN(t), \"[\" & t & \"]\"\n");
    struct Case {
        std::string input;
        std::string out;
    } cases[] = {
        {"caf\xC3\xA9 \xCE\xB1\n", "6 [caf\xC3\xA9 \xEF\xBF\xBD] \n"},  // UTF-8
        {"caf\xE9\n", "4 [caf\xC3\xA9] \n"},                // 1252, its bytes
    };
    for (const Case& c : cases) {
        writeFile(dir + "/input.txt", c.input);
        const Result r = run({"--input", "input.txt", "main.tvm"}, dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.input;
    }
}

TEST(TavrunText, TheUsageSaysHowTextsAreRead) {
    const Result h = run({"--help"});
    EXPECT_EQ(h.status, 0);
    for (const char* part : {"read as UTF-8,", "Windows-1252", "shown and written as U+FFFD", "refused with \"File Open error\" naming the character", "in UTF-8"})
        EXPECT_TRUE(has(h.out, part)) << part;
    EXPECT_FALSE(has(h.out, "outside ASCII")) << h.out;
}

}  // namespace
