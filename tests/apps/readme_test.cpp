// The README read as a newcomer reads it: every file or folder it names in
// a code span or a picture exists (in the tree, or beside the executables
// for what the build writes there), every command it shows names a script
// that exists or a tavrun option tavrun has, and the tour program runs
// through tavrun and prints the Draft the README shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/apps/shown_program.h"
#include "tests/apps/tavrun_helpers.h"

using namespace tavrun_test;

namespace {

namespace fs = std::filesystem;

const std::string kReadmeSource = TAV_SOURCE_DIR;

std::string readme() { return tavFileBytes(kReadmeSource + "/README.md"); }

// The fenced blocks of the text, in order.
std::vector<std::string> fencedBlocks(const std::string& text) {
    std::vector<std::string> blocks;
    std::size_t at = 0;
    for (;;) {
        const std::size_t open = text.find("\n```", at);
        if (open == std::string::npos) break;
        const std::size_t bodyStart = text.find('\n', open + 1);
        const std::size_t close = text.find("\n```", bodyStart);
        if (bodyStart == std::string::npos || close == std::string::npos) break;
        blocks.push_back(text.substr(bodyStart + 1, close - bodyStart - 1));
        at = text.find('\n', close + 1);
        if (at == std::string::npos) break;
    }
    return blocks;
}

// The text with its fenced blocks left out (code spans are read from it).
std::string withoutBlocks(const std::string& text) {
    std::string out;
    std::size_t at = 0;
    bool inBlock = false;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.rfind("```", 0) == 0) inBlock = !inBlock;
        else if (!inBlock) out += line + "\n";
        at = end + 1;
    }
    return out;
}

std::vector<std::string> codeSpans(const std::string& text) {
    std::vector<std::string> spans;
    const std::string plain = withoutBlocks(text);
    static const std::regex span("`([^`\n]+)`");
    for (std::sregex_iterator it(plain.begin(), plain.end(), span), end; it != end; ++it) spans.push_back((*it)[1]);
    return spans;
}

// A span that names a file or folder of the tree: a relative path with a
// folder part or a file name with an extension, not a setting or a pattern.
bool namesPath(const std::string& s) {
    static const std::regex path(R"([A-Za-z0-9_][A-Za-z0-9_.\-/]*)");
    if (!std::regex_match(s, path)) return false;
    return s.find('/') != std::string::npos || std::regex_match(s, std::regex(R"(.*\.[a-z]{1,4})"));
}

// Build folders are made by the commands the README shows, not held in the tree.
bool isBuildFolder(const std::string& s) { return s.rfind("build/", 0) == 0; }

bool existsInTreeOrBesideExecutables(const std::string& s) {
    if (fs::exists(fs::path(kReadmeSource) / s)) return true;
    const fs::path apps = fs::path(kTavrun).parent_path();
    return fs::exists(apps / s);
}

TEST(Readme, EveryPathItNamesExists) {
    const std::string text = readme();
    ASSERT_FALSE(text.empty());
    int checked = 0;
    for (const std::string& s : codeSpans(text)) {
        if (!namesPath(s) || isBuildFolder(s)) continue;
        EXPECT_TRUE(existsInTreeOrBesideExecutables(s)) << "README names `" << s << "`, which does not exist";
        ++checked;
    }
    EXPECT_GT(checked, 5);
    static const std::regex picture(R"(!\[[^\]]*\]\(([^)]+)\))");
    int pictures = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), picture), end; it != end; ++it, ++pictures)
        EXPECT_TRUE(fs::exists(fs::path(kReadmeSource) / (*it)[1].str())) << (*it)[1];
    EXPECT_GE(pictures, 1);
}

TEST(Readme, EveryCommandItShowsCanRun) {
    const std::string text = readme();
    // Indented command lines and command spans: scripts that exist, tavrun
    // with options it documents.
    std::vector<std::string> commands;
    static const std::regex indented(R"(\n    (bash [^\n]+))");
    for (std::sregex_iterator it(text.begin(), text.end(), indented), end; it != end; ++it) commands.push_back((*it)[1]);
    for (const std::string& s : codeSpans(text))
        if (s.rfind("bash ", 0) == 0 || s.rfind("tavrun ", 0) == 0) commands.push_back(s);
    ASSERT_GE(commands.size(), 2u);
    const Result help = run({"--help"});
    ASSERT_EQ(help.status, 0);
    for (const std::string& c : commands) {
        std::istringstream words(c);
        std::string first, second;
        words >> first >> second;
        if (first == "bash") {
            EXPECT_TRUE(fs::exists(fs::path(kReadmeSource) / second)) << c;
            continue;
        }
        // tavrun: each option it is shown with is one --help describes.
        for (std::string w = second; !w.empty(); w.clear(), words >> w)
            if (w.rfind("--", 0) == 0) EXPECT_NE(help.out.find(w), std::string::npos) << c;
    }
}

TEST(Readme, TheTourProgramPrintsWhatTheReadmeShows) {
    const std::vector<std::string> blocks = fencedBlocks(readme());
    // The tour: its program, then the Draft it writes.
    ASSERT_GE(blocks.size(), 2u);
    const std::string dir = scratch("tour");
    writeFile(dir + "/tour.tvm", moduleTextOf(blocks[0]));
    const Result r = run({"tour.tvm"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(shownDraft(r.out), blocks[1]);
}

}  // namespace
