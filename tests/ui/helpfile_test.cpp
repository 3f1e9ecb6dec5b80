// The help file's requests as the help service receives them, and the help
// index read from text: its entries, keywords found with case ignored and
// the nearest keyword to a typed text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/qhelpfile.h"
#include "ui/qhelpindex.h"

namespace {

// One request as the service received it. The strings are copies, so a record stays valid after
// the call, and the defaulted comparison lets a test compare whole lists of calls at once.
struct HelpCall {
    std::string path;
    qHelpCommand command;
    int id;
    std::string keyword;
    bool operator==(const HelpCall&) const = default;
};

// Notes each request and returns an answer the test chooses, so a test can tell the service's
// answer from one that qHelpFile makes up itself.
struct RecordingHelp : qHelpService {
    std::vector<HelpCall> calls;
    int answer = 1;
    int help(const std::string& path, qHelpCommand command, int id, const std::string& keyword) override {
        calls.push_back({path, command, id, keyword});
        return answer;
    }
};

// Fields are separated by tabs, and the blank and comment lines must be skipped. The keywords are
// out of order on purpose, one in lower case: sorted, they are ABS, FOR, SIN, SINH and size at
// rows 0 to 4, the rows the lookup test expects.
const char* kSmallIndex =
    "TAVORET HELP 1\n"
    "# a comment\n"
    "pages\tpages\n"
    "contents\t0\tindex.html\tContents\n"
    "contents\t1\tlang.html#g1\tStatements\n"
    "\n"
    "keyword\tlang.html#SIN\tSIN\n"
    "keyword\tlang.html#SINH\tSINH\n"
    "keyword\tlang.html#FOR\tFOR\n"
    "keyword\tlang.html#SIZE\tsize\n"
    "keyword\tlang.html#ABS\tABS\n"
    "topic\t3002\terrors.html#t3002\n";

}  // namespace

TEST(HelpFile, EachRequestIsOneCallOfTheServiceInOrder) {
    RecordingHelp rec;
    // qHelpFile is never handed a service; it uses the installed one, which is rec for as long as
    // this scope lives.
    qHelpServiceScope scope(rec);
    const qHelpFile file = qHelpFile::inFolder("/opt/tav/");
    EXPECT_EQ(file.path(), "/opt/tav/tavoret.hlp");
    EXPECT_EQ(file.showContents(), 1);
    EXPECT_EQ(file.showSearch(), 1);
    EXPECT_EQ(file.showKeyword("For"), 1);
    EXPECT_EQ(file.showTopic(3002), 1);
    EXPECT_EQ(file.showPopup(6000), 1);
    EXPECT_EQ(file.quit(), 1);
    const std::string p = "/opt/tav/tavoret.hlp";
    const std::vector<HelpCall> want = {
        {p, qHelpCommand::Contents, 0, ""},     {p, qHelpCommand::PartialKey, 0, ""},
        {p, qHelpCommand::PartialKey, 0, "For"}, {p, qHelpCommand::Context, 3002, ""},
        {p, qHelpCommand::ContextPopup, 6000, ""}, {p, qHelpCommand::Quit, 0, ""},
    };
    // A single comparison covers the number of calls, their order and their arguments. Search and
    // keyword lookup share the PartialKey command, search with an empty keyword, and fields a
    // request does not use arrive as 0 or empty.
    EXPECT_EQ(rec.calls, want);
}

TEST(HelpFile, TopicsOfZeroOrBelowShowNothingAndAnswerTheirNumber) {
    RecordingHelp rec;
    // 7 is neither the default answer nor one of the ids, so it can only have come from the
    // service.
    rec.answer = 7;
    qHelpServiceScope scope(rec);
    const qHelpFile file("/x/tavoret.hlp");
    for (int id : {0, -1, -3000}) {
        EXPECT_EQ(file.showTopic(id), id);
        EXPECT_EQ(file.showPopup(id), id);
    }
    EXPECT_TRUE(rec.calls.empty());
    // Above 0 the service's answer comes back.
    EXPECT_EQ(file.showTopic(1), 7);
}

// Scopes nest: each puts back the service it found, so the inner one returns to outer and the
// outer one to whatever was there before the test.
TEST(HelpFile, WithoutAServiceEveryRequestAnswersZeroAndScopesRestore) {
    RecordingHelp outer, inner;
    qHelpService* before = qInstalledHelpService();
    {
        qHelpServiceScope a(outer);
        {
            qHelpServiceScope b(inner);
            EXPECT_EQ(qInstalledHelpService(), &inner);
        }
        EXPECT_EQ(qInstalledHelpService(), &outer);
    }
    EXPECT_EQ(qInstalledHelpService(), before);
    // The setter returns the service it replaces. It is kept and put back at the end, so the tests
    // after this one find the same service installed.
    qHelpService* old = qSetHelpService(nullptr);
    const qHelpFile file("/x/tavoret.hlp");
    EXPECT_EQ(file.showContents(), 0);
    EXPECT_EQ(file.showKeyword("FOR"), 0);
    EXPECT_EQ(file.showTopic(5), 0);
    EXPECT_EQ(file.quit(), 0);
    qSetHelpService(old);
}

TEST(HelpIndex, ReadsContentsKeywordsAndTopics) {
    qHelpIndex index;
    ASSERT_TRUE(index.parse(kSmallIndex, "/h/")) << index.error();
    EXPECT_EQ(index.pageFolder(), "/h/pages/");
    ASSERT_EQ(index.contents().size(), 2u);
    EXPECT_EQ(index.contents()[1].level, 1);
    EXPECT_EQ(index.contents()[1].title, "Statements");
    EXPECT_EQ(index.contentsTarget(), "index.html");
    // Sorted with case ignored.
    std::vector<std::string> words;
    for (const auto& k : index.keywords()) words.push_back(k.word);
    EXPECT_EQ(words, (std::vector<std::string>{"ABS", "FOR", "SIN", "SINH", "size"}));
    EXPECT_EQ(index.topicTarget(3002), "errors.html#t3002");
    // An unknown topic gives an empty target and no error, so callers have to check for that.
    EXPECT_EQ(index.topicTarget(3003), "");
}

// findKeyword wants the whole word, so "FO" fails. nearestKeyword acts as if the typed text were
// shortened from its end until some keyword begins with it, and takes the first such row: "SINX"
// becomes "SIN" and gives row 2, not SINH at row 3. If not even the first letter fits, the answer
// is -1.
TEST(HelpIndex, KeywordsAreFoundWithCaseIgnoredAndTheNearestIsTheLongestSharedBeginning) {
    qHelpIndex index;
    ASSERT_TRUE(index.parse(kSmallIndex, "/h/"));
    EXPECT_EQ(index.findKeyword("for"), 1);
    EXPECT_EQ(index.findKeyword("SIZE"), 4);
    EXPECT_EQ(index.findKeyword("FO"), -1);
    struct Case {
        const char* typed;
        int row;
    };
    const Case cases[] = {
        {"", 0},       // an empty field: the first keyword
        {"s", 2},      // the first keyword beginning with S
        {"SI", 2},     {"SINX", 2},  // SIN is the longest shared beginning
        {"sinhx", 3},  {"SIZ", 4},   {"SIZEABLE", 4},
        {"fz", 1},     {"A", 0},     {"ZZ", -1},  // nothing begins with Z
        {"1", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(index.nearestKeyword(c.typed), c.row) << c.typed;
}

TEST(HelpIndex, RefusesWhatIsNotAHelpFileOrIsDamaged) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "Not a Tavoret help file."},
        {"TAVORET HELP 2\n", "Not a Tavoret help file."},
        {"TAVORET HELP 1\ncontents\tx\tindex.html\tContents\n", "The help file is damaged (line 2)."},
        {"TAVORET HELP 1\ntopic\t0\ta.html\n", "The help file is damaged (line 2)."},
        {"TAVORET HELP 1\ntopic\t5\ta.html\ntopic\t5\tb.html\n", "The help file is damaged (line 3)."},
        {"TAVORET HELP 1\nkeyword\ta.html\n", "The help file is damaged (line 2)."},
        {"TAVORET HELP 1\nsomething\n", "The help file is damaged (line 2)."},
    };
    for (const Case& c : cases) {
        qHelpIndex index;
        EXPECT_FALSE(index.parse(c.text, "/h/")) << c.text;
        EXPECT_EQ(index.error(), c.error) << c.text;
        EXPECT_TRUE(index.keywords().empty());
        // A failed parse keeps nothing: in the repeated topic case the first topic 5 was a good
        // line, yet the list must be empty.
        EXPECT_TRUE(index.topics().empty());
    }
    qHelpIndex missing;
    // A file that cannot be opened gets its own message with the path, distinct from one that was
    // read and refused.
    EXPECT_FALSE(missing.read("/no/such/folder/tavoret.hlp"));
    EXPECT_EQ(missing.error(), "The help file /no/such/folder/tavoret.hlp cannot be read.");
}
