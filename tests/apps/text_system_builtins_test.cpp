// Programs run through tavrun that use the string and parity built-ins, the
// message boxes and file dialogs, CLOCK, TIME, SYSTEM, DIRECTORY and
// BITMAP, with their expected output and messages. The STRTONUM texts and
// the picture come from the committed oracles (tests/values/data/
// gen_strings.py, tests/apps/data/gen_picture.py).
#include "tavrun_helpers.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using namespace tavrun_test;

// A program of plain lines; a line "MATRIX name = a, b ; c, d" becomes the
// MATRIX block with one row a line.
std::vector<Line> linesOf(const std::vector<std::string>& lines) {
    std::vector<Line> l;
    for (const std::string& s : lines) {
        // For MATRIX t = "a", "b" ; "c", "d" the first " = " is at 8 and the " ; " at 19. The head
        // is then the 10 characters "MATRIX t =", the first row the 8 characters from 11, and the
        // second row all that follows from 22. The split is at the first " ; " only, so this form
        // writes matrices of two rows.
        const std::size_t eq = s.find(" = ");
        const std::size_t semi = s.find(" ; ");
        if (s.rfind("MATRIX ", 0) == 0 && semi != std::string::npos) {
            l.push_back({0, 0, s.substr(0, eq + 2)});
            l.push_back({1, 20, s.substr(eq + 3, semi - eq - 3)});
            l.push_back({1, 21, s.substr(semi + 3)});
        } else {
            // A MATRIX line without " ; " passes through here whole, like any other statement.
            l.push_back({0, 0, s});
        }
    }
    return l;
}
std::string plainProgram(const std::string& name, const std::vector<std::string>& lines) {
    return program(name, linesOf(lines));
}

TEST(TavrunStrings, FunctionsStatementsAndParity) {
    // Positions count from 0: STRSUB from 1 for 3 gives ELL, and STRDEL from 1 for 2 leaves ADE.
    // The negative position given to STRINS puts the text in front. STRLEN is a function in n =
    // STRLEN(w) and a statement in STRLEN(u, 2), which cuts keep to ke.
    const std::string prog = plainProgram("strings.tvm", {
        "PRINTLN STRSUB(\"HELLO\", 1, 3)",
        "s = \"ABC\"",
        "STRINS(s, -3, \"XY\")",
        "PRINTLN s",
        "d = \"ABCDE\"",
        "STRDEL(d, 1, 2)",
        "PRINTLN d",
        "PRINTLN STRPOS(\"abc\", \"b\"), STRPOS(\"abc\", \"z\")",
        "MATRIX w = \"a\", \"bcd\" ; \"\", \"ef\"",
        "n = STRLEN(w)",
        "PRINTLN DIM(n), LENGTH(n), n[1, 2], n[2, 1], n[2, 2]",
        "u = \"keep\"",
        "PRINTLN STRUPPER(u), STRLOWER(\"MiXeD\"), u",
        "PRINTLN NUMTOSTR(1-2i), NUMTOSTR(1000000)",
        "ARRAY o = 1, 2, 3",
        "PRINTLN ODD(o), EVEN(o), ODD(3000000001), EVEN(2.5)",
        "STRLEN(u, 2)",
        "PRINTLN \"[\" & u & \"]\"",
    });
    Result r = run({prog});
    EXPECT_EQ(r.status, 0) << r.err;
    // PRINTLN writes an array element by element, so a line can hold more values than arguments. 2
    // 2 2 3 0 2 is DIM, the two lengths and three elements; the T F line is three values of
    // ODD(o), three of EVEN(o) and two single ones. The number 3000000001 is beyond a signed
    // 32-bit integer and must still count as odd. The second keep shows that STRUPPER left u as it
    // was.
    EXPECT_EQ(r.out,
              "ELL \nXYABC \nADE \n1 -1 \n2 2 2 3 0 2 \nKEEP mixed keep \n1 + -2i 1E+06 \nT F T F T F T F \n[ke] \n");
}

TEST(TavrunStrings, StrToNumAgreesWithPythonsFloat) {
    // Each text the oracle read, in a string literal (texts holding a quote
    // or a line break cannot be written as one), printed back through
    // NUMTOSTR and compared with Python's "%G" of float(text).
    std::ifstream in(std::string(TAV_TEST_DATA) + "/../../values/data/strtonum.txt");
    std::vector<std::string> lines, expected;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string hex, bits, g;
        // The second field is read only to reach the third, the expected text.
        l >> hex >> bits >> g;
        std::string text;
        // Two hex digits make one byte, so 312E35 becomes 1.5.
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            text.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        if (text.find_first_of("\"\n\r") != std::string::npos) continue;
        // Both lists grow together, after the skip above, so that index i names the same text in
        // each.
        lines.push_back("PRINTLN NUMTOSTR(STRTONUM(\"" + text + "\"))");
        expected.push_back(g);
    }
    // A file that did not open, or nearly empty data, would leave the comparison below with little
    // or nothing to check, so the test stops here.
    ASSERT_GT(lines.size(), 200u);
    Result r = run({plainProgram("strtonum.tvm", lines)});
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream out(r.out);
    // The loop follows the expected values, not the output: if the program ends early, got stays
    // empty and each remaining text is reported with its source line.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        std::string got;
        std::getline(out, got);
        EXPECT_EQ(got, expected[i] + " ") << lines[i];
    }
}

TEST(TavrunStrings, ArgumentErrorsNameTheArgument) {
    struct Case {
        const char* name;
        std::vector<Line> lines;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"strpos.tvm",
         linesOf({"ARRAY s = \"ab\", \"cd\"", "MATRIX t = \"a\", \"b\" ; \"c\", \"d\"", "PRINTLN STRPOS(s, t)"}),
         "Main - Execution Error (line 5): Dimension error (t)"},
        {"odd.tvm", {{0, 0, "x = 1+1i"}, {0, 0, "PRINTLN ODD(x)"}},
         "Main - Execution Error (line 2): Complex is illegal (x)"},
        {"message.tvm", {{0, 0, "ARRAY t = \"a\", \"b\""}, {0, 0, "MESSAGE(\"Caption\", t)"}},
         "Main - Execution Error (line 2): Dimension error (t)"},
        {"filters.tvm",
         {{0, 0, "ARRAY f = \"Text\", \"*.txt\""}, {0, 0, "PRINTLN FOPENDLG(\"Open\", \"a.txt\", f)"}},
         "Main - Execution Error (line 2): Dimension error (f)"},
        {"directory.tvm", {{0, 0, "DIRECTORY \"no-such-folder\""}, {0, 0, "PRINTLN 1"}},
         "Main - Execution Error (line 1): Path not found"},
        {"emptydir.tvm", {{0, 0, "nothing = \"\""}, {0, 0, "DIRECTORY nothing"}}, "Main - Execution Error (line 2): Path not found"},
        {"bitmap.tvm", {{0, 0, "m = BITMAP(\"no-such-picture.bmp\")"}},
         "Main - Execution Error (line 1): File Open error"},
    };
    for (const Case& c : cases) {
        Result r = run({program(c.name, c.lines)});
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
        EXPECT_TRUE(has(r.err, c.message)) << c.name << ": " << r.err;
    }
    // NUMTOSTR of a string: only a function of another module can be handed one.
    const std::string helper = plainProgram("helper.tvm", {"FUNCTION text(a) = NUMTOSTR(a)"});
    const std::string caller = plainProgram("caller.tvm", {"PRINTLN helper.text(2.5)", "PRINTLN helper.text(\"x\")"});
    Result r = run({caller, helper});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "2.5 \n");
    EXPECT_TRUE(has(r.err, "helper - Execution Error (line 1): Type error (a)")) << r.err;
}

TEST(TavrunMessages, BoxesAnswersAndTheHeadlessRecord) {
    const std::string prog = plainProgram("boxes.tvm", {
        "MESSAGE(\"Info caption\", \"Information text\")",
        "WMESSAGE(\"Warn caption\", \"Warning text\")",
        "SMESSAGE(\"Stop caption\", \"Stop text\")",
        "PRINTLN YNMESSAGE(\"YN caption\", \"Yes or no?\")",
        "PRINTLN YNCMESSAGE(\"YNC caption\", \"Yes, no or cancel?\")",
        "PRINTLN OCMESSAGE(\"OC caption\", \"OK or cancel?\")",
        "YNMESSAGE(\"Statement\", \"Answer ignored\")",
        "MATRIX f = \"Text files\", \"*.txt\" ; \"All\", \"*\"",
        "PRINTLN \"[\" & FOPENDLG(\"Open title\", \"a.txt\", f) & \"]\"",
    });
    const std::string answers = scratch("programs") + "/boxes.answers";
    // Answers are taken in the order of the calls, one for each of the eight dialogs. The
    // YNMESSAGE used as a statement takes one too, although it prints nothing; without its line
    // the answers after it would move up by one.
    writeFile(answers, "button OK\nbutton OK\nbutton OK\nbutton No\nbutton Cancel\nbutton OK\nbutton Yes\nopen\n");
    Result r = run({"--answers", answers, prog});
    EXPECT_EQ(r.status, 0) << r.err;
    // No gives -1, Cancel 0 and OK 1. The open answer without a path gives an empty string, which
    // the brackets make visible.
    EXPECT_EQ(r.out, "-1 \n0 \n1 \n[] \n");
    // The last hex digit of the style goes with the buttons: 0 for the plain boxes, 4 for yes and
    // no, 3 with cancel added, 1 for OK and cancel.
    const char* records[] = {
        "[Info caption] Information text\n  style 0x40 -> OK\n",
        "[Warn caption] Warning text\n  style 0x30 -> OK\n",
        "[Stop caption] Stop text\n  style 0x10 -> OK\n",
        "[YN caption] Yes or no?\n  style 0x24 -> No\n",
        "[YNC caption] Yes, no or cancel?\n  style 0x23 -> Cancel\n",
        "[OC caption] OK or cancel?\n  style 0x21 -> OK\n",
        "[Statement] Answer ignored\n  style 0x24 -> Yes\n",
    };
    for (const char* rec : records) EXPECT_TRUE(has(r.err, rec)) << rec << "\n" << r.err;
    EXPECT_FALSE(has(r.err, "headless")) << r.err;  // no answer went unused or mismatched
}

TEST(TavrunSystem, ClockTimeAndCommands) {
    const std::string dir = scratch("system");
    // The folders must exist before the run, since DIRECTORY stops the program with Path not found
    // otherwise.
    fs::create_directories(dir + "/sub/a/b");
    // WAIT 1 must move CLOCK by at least 1000 and less than 2000. Each DIRECTORY starts from the
    // folder the one before it set, so sub, a and b lead to sub/a/b.
    writeFile(dir + "/clock.tvm", moduleText({{0, 0, "t0 = CLOCK"},
                                              {0, 0, "WAIT 1"},
                                              {0, 0, "t1 = CLOCK"},
                                              {0, 0, "PRINTLN t1 - t0 >= 1000, t1 - t0 < 2000"},
                                              {0, 0, "PRINTLN TIME"},
                                              {0, 0, "PRINTLN SYSTEM(\"exit 3\")"},
                                              {0, 0, "PRINTLN \"before\""},
                                              {0, 0, "SYSTEM(\"echo from the shell\")"},
                                              {0, 0, "DIRECTORY \"sub\""},
                                              {0, 0, "PRINTLN SYSTEM(\"echo hi > out.txt\")"},
                                              {0, 0, "DIRECTORY \"a\""},
                                              {0, 0, "DIRECTORY \"b\""},
                                              {0, 0, "SYSTEM(\"pwd\")"}}));
    // Run from elsewhere: the program's folder is where it starts.
    Result r = run({dir + "/clock.tvm"}, "/");
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream out(r.out);
    std::string l;
    std::getline(out, l);
    EXPECT_EQ(l, "T T ");
    std::getline(out, l);
    // The value depends on the moment of the run, so only its shape is checked.
    EXPECT_TRUE(std::regex_match(l, std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d )"))) << l;
    std::string rest((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    // The path pwd prints is expected without symbolic links, so the scratch folder is resolved
    // before comparing.
    const std::string canonical = fs::canonical(dir).string();
    // This also checks order: the program's own before must come out ahead of the text the shell
    // command writes to the same output.
    EXPECT_EQ(rest, "3 \nbefore \nfrom the shell\n0 \n" + canonical + "/sub/a/b\n");
    // The redirection shows that commands run in the folder DIRECTORY set, not in the one the
    // program started in.
    EXPECT_EQ(tavFileBytes(dir + "/sub/out.txt"), "hi\n");
    EXPECT_FALSE(fs::exists(dir + "/out.txt"));
}

TEST(TavrunBitmap, APictureBecomesItsColourNumbers) {
    const std::string dir = scratch("bitmap");
    // The program names the picture without a path and runs from another folder, so the picture
    // must lie beside the program. Overwriting lets the test run again over an earlier copy.
    fs::copy_file(std::string(TAV_TEST_DATA) + "/picture.bmp", dir + "/picture.bmp",
                  fs::copy_options::overwrite_existing);
    std::ifstream in(std::string(TAV_TEST_DATA) + "/picture_expected.txt");
    // The totals stay text because they are pasted unchanged into the program and the expected
    // output.
    std::string h, w, sum, rowSum, colSum;
    in >> h >> w >> sum >> rowSum >> colSum;
    // A plain sum would not notice pixels in the wrong place, so two more sums weight each value
    // by its row and its column. For a row 5, 7 the sum is 12 either way round, but the column sum
    // is 19, or 17 when mirrored.
    std::vector<Line> lines = {{0, 0, "m = BITMAP(\"picture.bmp\")"},
                               {0, 0, "PRINTLN DIM(m), LENGTH(m)"},
                               {0, 0, "s = 0"},
                               {0, 0, "sr = 0"},
                               {0, 0, "sc = 0"},
                               {0, 0, "FOR i = 1 TO " + h},
                               {1, 20, "FOR j = 1 TO " + w},
                               {2, 20, "s = s + m[i, j]"},
                               {2, 18, "sr = sr + i * m[i, j]"},
                               {2, 21, "sc = sc + j * m[i, j]"},
                               {1, 21, "x = 0"},
                               {0, 0, "PRINTLN s = " + sum + ", sr = " + rowSum + ", sc = " + colSum},
                               {0, 0, "bad = 0"}};
    int row, col;
    std::string value;
    int samples = 0;
    while (in >> row >> col >> value) {
        // Absolute differences cannot cancel: errors of 3 and -3 add up to 6, so bad ends at 0
        // only if each sample matches.
        lines.push_back({0, 0, "bad = bad + ABS(m[" + std::to_string(row) + ", " + std::to_string(col) + "] - " + value + ")"});
        ++samples;
    }
    // A shortened data file would leave fewer samples and could still end with bad at 0.
    ASSERT_EQ(samples, 400);
    lines.push_back({0, 0, "PRINTLN bad"});
    writeFile(dir + "/picture.tvm", moduleText(lines));
    Result r = run({dir + "/picture.tvm"}, "/");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2 " + h + " " + w + " \nT T T \n0 \n");
}

}  // namespace
