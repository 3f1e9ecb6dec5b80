// The help held to the program (the pages and index in resources/help/):
// every keyword of the compiler's table and every operator of the language
// has an entry reachable from the index, with its syntax and an example, and
// no entry names a word the language does not have; every example's program
// is run through tavrun and its Draft, messages and dialogs compared with
// what the page shows; every message number the program window can show has
// a topic that says something about it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "apps/tavrun/runner.h"
#include "compiler/qcharsource.h"
#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "compiler/qparser.h"
#include "compiler/qtoken.h"
#include "tests/apps/shown_program.h"
#include "tests/apps/tavrun_helpers.h"
#include "editors/qprogtext.h"
#include "ui/qhelpindex.h"
#include "values/qruntimeerror.h"

using namespace tavrun_test;

namespace {

const std::string kHelpFolder = TAV_HELP_SOURCE;  // holds tavoret.hlp and help/
const std::string kSourceDir = TAV_SOURCE_DIR;

// The operators and signs of the language, as the help's entries name them.
const std::vector<std::string> kOperators = {
    "+",  "-",  "*",  "/",  "^",  "!",  "&",  "(+)", "(-)", "(*)", "(/)", "(^)", "=",  "<>", "<",  ">",
    "<=", ">=", "+=", "-=", "*=", "/=", "&=", "<<",  "->",  "..",  "#",   "@",   "%",  "$",  "{",  "}",
    "[",  "]",  ";",  ":",  "`",  "\\", "~"};

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string unescape(const std::string& s) {
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#x27;", "'"}, {"&amp;", "&"}};
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        bool done = false;
        if (s[i] == '&')
            for (const auto& [from, to] : entities)
                if (s.compare(i, std::strlen(from), from) == 0) {
                    out += to;
                    i += std::strlen(from);
                    done = true;
                    break;
                }
        if (!done) out += s[i++];
    }
    return out;
}

struct Page {
    std::string name;
    std::string text;
};

struct Entry {
    std::string page;
    std::vector<std::string> anchors;
    std::string body;  // from the heading to the next heading
};

struct Example {
    std::string page;
    int number = 0;  // on its page, from 1
    std::string program, input, answers, output, messages, dialogs;
    bool hasInput = false, hasAnswers = false;
    std::vector<std::pair<std::string, std::string>> modules;  // in the program's module list, in order
    std::vector<std::pair<std::string, std::string>> files;
};

struct Help {
    qHelpIndex index;
    std::map<std::string, Page> pages;
    std::map<std::string, std::set<std::string>> anchors;  // page -> anchors
    std::vector<Entry> entries;
    std::vector<Example> examples;

    Help() {
        EXPECT_TRUE(index.read(kHelpFolder + "tavoret.hlp")) << index.error();
        std::set<std::string> names;
        for (const auto& c : index.contents()) names.insert(c.target.substr(0, c.target.find('#')));
        for (const auto& k : index.keywords()) names.insert(k.target.substr(0, k.target.find('#')));
        for (const auto& [n, t] : index.topics()) names.insert(t.substr(0, t.find('#')));
        const std::regex anchor(R"re(<a name="([^"]*)")re");
        for (const std::string& name : names) {
            Page p{name, tavFileBytes(index.pageFolder() + name)};
            EXPECT_FALSE(p.text.empty()) << "page " << name << " is missing or empty";
            for (std::sregex_iterator it(p.text.begin(), p.text.end(), anchor), end; it != end; ++it)
                anchors[name].insert(unescape((*it)[1]));
            readEntries(p);
            readExamples(p);
            pages[name] = std::move(p);
        }
    }

    void readEntries(const Page& p) {
        const std::regex heading(R"re(<h3 class="entry">((?:<a name="[^"]*"></a>)+))re");
        const std::regex name(R"re(<a name="([^"]*)")re");
        for (std::sregex_iterator it(p.text.begin(), p.text.end(), heading), end; it != end; ++it) {
            Entry e;
            e.page = p.name;
            const std::string marks = (*it)[1];
            for (std::sregex_iterator n(marks.begin(), marks.end(), name), nend; n != nend; ++n)
                e.anchors.push_back(unescape((*n)[1]));
            const std::size_t from = static_cast<std::size_t>(it->position());
            std::size_t to = p.text.find("<h", from + 3);
            while (to != std::string::npos && !(p.text[to + 2] == '2' || p.text[to + 2] == '3'))
                to = p.text.find("<h", to + 2);
            e.body = p.text.substr(from, to == std::string::npos ? std::string::npos : to - from);
            entries.push_back(std::move(e));
        }
    }

    void readExamples(const Page& p) {
        const std::regex block(R"re(<div class="example">([\s\S]*?)</div>)re");
        const std::regex pre(R"re(<pre class="([a-z]+)">([\s\S]*?)</pre>)re");
        const std::regex fileName(R"re(<code>([^<]*)</code>[^<]*</p>\s*$)re");
        int number = 0;
        for (std::sregex_iterator it(p.text.begin(), p.text.end(), block), end; it != end; ++it) {
            Example ex;
            ex.page = p.name;
            ex.number = ++number;
            const std::string body = (*it)[1];
            for (std::sregex_iterator q(body.begin(), body.end(), pre), qend; q != qend; ++q) {
                const std::string kind = (*q)[1], text = unescape((*q)[2]);
                if (kind == "program") ex.program = text;
                else if (kind == "input") ex.input = text, ex.hasInput = true;
                else if (kind == "answers") ex.answers = text, ex.hasAnswers = true;
                else if (kind == "output") ex.output = text;
                else if (kind == "messages") ex.messages = text;
                else if (kind == "dialogs") ex.dialogs = text;
                else if (kind == "file" || kind == "module") {
                    const std::string before = body.substr(0, static_cast<std::size_t>(q->position()));
                    std::smatch m;
                    EXPECT_TRUE(std::regex_search(before, m, fileName)) << p.name << " example " << number;
                    (kind == "file" ? ex.files : ex.modules)
                        .emplace_back(m.size() > 1 ? unescape(m[1]) : kind, text);
                } else {
                    ADD_FAILURE() << p.name << " example " << number << ": a block of kind " << kind;
                }
            }
            EXPECT_FALSE(ex.program.empty()) << p.name << " example " << number << " has no program";
            examples.push_back(std::move(ex));
        }
    }

    // "" when a target ("page.html#anchor") leads to an anchor of a page.
    std::string check(const std::string& target) const {
        const std::size_t hash = target.find('#');
        const std::string page = target.substr(0, hash);
        const auto it = anchors.find(page);
        if (it == anchors.end()) return "no page " + page;
        if (hash != std::string::npos && !it->second.count(target.substr(hash + 1))) return "no anchor " + target;
        return "";
    }

    // The entry a target leads to, or null.
    const Entry* entryAt(const std::string& target) const {
        const std::size_t hash = target.find('#');
        if (hash == std::string::npos) return nullptr;
        const std::string page = target.substr(0, hash), anchor = target.substr(hash + 1);
        for (const Entry& e : entries)
            if (e.page == page && std::find(e.anchors.begin(), e.anchors.end(), anchor) != e.anchors.end())
                return &e;
        return nullptr;
    }

    // The page's text of a topic: from its anchor to the next heading, tags
    // dropped.
    std::string topicText(const std::string& target) const {
        const std::size_t hash = target.find('#');
        const auto it = pages.find(target.substr(0, hash));
        if (it == pages.end() || hash == std::string::npos) return "";
        const std::string& t = it->second.text;
        const std::size_t at = t.find("<a name=\"" + target.substr(hash + 1) + "\"");
        if (at == std::string::npos) return "";
        std::size_t from = t.find("</h", at);
        if (from == std::string::npos) return "";
        from = t.find('>', from) + 1;
        std::size_t to = t.find("<h", from);
        const std::string html = t.substr(from, to == std::string::npos ? std::string::npos : to - from);
        return unescape(std::regex_replace(html, std::regex("<[^>]*>"), ""));
    }
};

const Help& help() {
    static const Help h;
    return h;
}

std::set<std::string> languageWords() {
    std::set<std::string> words;
    for (int i = 0; keywordTable[i].token; ++i) words.insert(keywordTable[i].word);
    for (const std::string& op : kOperators) words.insert(op);
    return words;
}

// A module that is empty, to have a parser whose token names can be asked.
class EmptySource : public qCharSource {
public:
    int nextSourceChar() override { return 0; }
    void rewindSource() override {}
};

}  // namespace

TEST(HelpEntries, EveryKeywordAndOperatorLeadsFromTheIndexToItsEntryWithSyntaxAndExample) {
    const Help& h = help();
    int words = 0;
    for (const std::string& word : languageWords()) {
        ++words;
        const int row = h.index.findKeyword(word);
        if (row < 0) {
            ADD_FAILURE() << word << " is not in the index";
            continue;
        }
        const std::string target = h.index.keywords()[static_cast<std::size_t>(row)].target;
        const Entry* e = h.entryAt(target);
        if (!e) {
            ADD_FAILURE() << word << " leads to " << target << ", which is no entry of the language ("
                          << (h.check(target).empty() ? "an anchor elsewhere" : h.check(target)) << ")";
            continue;
        }
        EXPECT_NE(e->body.find("<p class=\"syntax\">"), std::string::npos) << word << ": no syntax line";
        EXPECT_NE(e->body.find("<div class=\"example\">"), std::string::npos) << word << ": no example";
        // The entry says what the word does, beyond its syntax and example.
        const std::string prose = std::regex_replace(
            std::regex_replace(e->body, std::regex(R"(<pre[\s\S]*?</pre>|<p class="syntax">[\s\S]*?</p>)"), ""),
            std::regex("<[^>]*>"), "");
        EXPECT_GT(prose.size(), 60u) << word << ": the entry says next to nothing";
    }
    EXPECT_EQ(words, 225 + static_cast<int>(kOperators.size()));  // the whole table, __HFDI too
}

TEST(HelpEntries, TheOperatorListCoversTheLexersOperatorTokens) {
    // The lexer's named operator tokens (the outer operations have no name
    // and are written (+) ... (^)).
    EmptySource source;
    qMessageLog log;
    qParser parser(&source, &log, nullptr, nullptr, nullptr, 0);
    const std::set<std::string> ops(kOperators.begin(), kOperators.end());
    for (int token = TOK_SHIFT; token <= TOK_RANGE; ++token) {
        const std::string name = tokenName(parser, token);
        if (lookupKeyword(name.c_str()) != TOK_NAME) continue;  // IN, NOT, AND ... are keywords
        EXPECT_TRUE(ops.count(name)) << "operator token " << token << " (" << name << ") has no entry";
    }
    for (const char* outer : {"(+)", "(-)", "(*)", "(/)", "(^)"}) EXPECT_TRUE(ops.count(outer)) << outer;
}

TEST(HelpEntries, EveryEntryAndEveryIndexWordOfAnEntryNamesAWordOfTheLanguage) {
    const Help& h = help();
    const std::set<std::string> words = languageWords();
    std::set<std::string> upperWords;
    for (const std::string& w : words) upperWords.insert(upper(w));
    EXPECT_GT(h.entries.size(), 140u);
    // An index word that leads to an entry is a word of the language.
    for (const auto& k : h.index.keywords()) {
        if (h.entryAt(k.target)) {
            EXPECT_TRUE(upperWords.count(upper(k.word))) << k.word << " -> " << k.target;
        }
    }
    // Every entry is reached by at least one word of the language.
    std::set<const Entry*> reached;
    for (const std::string& w : words) {
        const int row = h.index.findKeyword(w);
        if (row < 0) continue;
        if (const Entry* e = h.entryAt(h.index.keywords()[static_cast<std::size_t>(row)].target)) reached.insert(e);
    }
    for (const Entry& e : h.entries)
        EXPECT_TRUE(reached.count(&e)) << e.page << "#" << e.anchors.front() << " names no word of the language";
}

TEST(HelpExamples, EveryExampleShowsWhatTavrunShows) {
    const Help& h = help();
    ASSERT_GT(h.examples.size(), 150u);
    const std::regex messageLine(R"(^\S.* - (Error|Warning|Notice|Execution Error) |^\S.* - Link Error: |^\S.* - \(line \d+\): )");
    struct Running {
        const Example* ex;
        pid_t pid;
        std::string dir;
    };
    std::vector<Running> running;
    int compared = 0;
    auto collect = [&](const Running& r) {
        const Result res = finishWithin(r.pid, 120, r.dir + "/out.txt", r.dir + "/err.txt");
        const Example& ex = *r.ex;
        std::string messages, dialogs;
        std::istringstream err(res.err);
        std::string line;
        while (std::getline(err, line)) {
            if (line.empty()) continue;
            while (!line.empty() && line.back() == ' ') line.pop_back();
            std::string& to = std::regex_search(line, messageLine) ? messages : dialogs;
            to += (to.empty() ? "" : "\n") + line;
        }
        const std::string where = ex.page + " example " + std::to_string(ex.number) + ":\n" + ex.program;
        EXPECT_EQ(shownDraft(res.out), ex.output) << where;
        EXPECT_EQ(messages, ex.messages) << where;
        EXPECT_EQ(dialogs, ex.dialogs) << where;
        EXPECT_LT(res.status, 64) << where << "\n" << res.err;
        ++compared;
    };
    int n = 0;
    for (const Example& ex : h.examples) {
        const std::string dir = scratch("example" + std::to_string(++n));
        writeFile(dir + "/main.tvm", moduleTextOf(ex.program));
        for (const auto& [name, text] : ex.modules) writeFile(dir + "/" + name, moduleTextOf(text));
        for (const auto& [name, text] : ex.files) writeFile(dir + "/" + name, text + "\n");
        std::vector<std::string> args;
        if (ex.hasInput) {
            writeFile(dir + "/input.txt", ex.input + "\n");
            args.insert(args.end(), {"--input", "input.txt"});
        }
        if (ex.hasAnswers) {
            writeFile(dir + "/answers.txt", ex.answers + "\n");
            args.insert(args.end(), {"--answers", "answers.txt"});
        }
        args.push_back("main.tvm");
        for (const auto& module : ex.modules) args.push_back(module.first);
        running.push_back({&ex, start(args, dir, dir + "/out.txt", dir + "/err.txt"), dir});
        // A few at a time: most examples end in milliseconds, a few wait a second.
        if (running.size() == 4) {
            collect(running.front());
            running.erase(running.begin());
        }
    }
    for (const Running& r : running) collect(r);
    EXPECT_EQ(compared, static_cast<int>(h.examples.size()));
}

// The warnings and notices the compiler gives for a module's text, in the
// message pane's form.
std::string compileNotices(const std::string& moduleBytes, const std::string& path, const std::string& subName) {
    qProgText text;
    std::string error;
    EXPECT_TRUE(qLoadModuleBytes(moduleBytes, path, text, error)) << path << ": " << error;
    qMessageLog log(subName);
    qParser parser(&text, &log, nullptr, nullptr, nullptr, subName.empty() ? 0 : 1);
    compileModule(parser);
    const std::regex notice(R"(^\S.* - (Warning|Notice) )");
    std::string out;
    for (const auto& e : log.entries())
        if (std::regex_search(e.text, notice)) out += (out.empty() ? "" : "\n") + e.text;
    return out;
}

// Every example program (the ones the build makes into the window's
// program files, which the tests run too) and every help example
// compiles without a warning or notice, but the help's own examples of
// those messages: a notice on a valid program raises "Compilation Notices.
// Ignore?" at every F9.
TEST(HelpExamples, EveryExampleCompilesWithoutWarningOrNotice) {
    int compiled = 0;
    for (const auto& f : fs::recursive_directory_iterator(kExamples)) {
        if (f.path().extension() != ".tvm") continue;
        // Beside a main.tvm the other modules are its sub-modules.
        const bool sub = f.path().filename() != "main.tvm" && fs::exists(f.path().parent_path() / "main.tvm");
        const std::string path = f.path().string();
        EXPECT_EQ(compileNotices(tavFileBytes(path), path, sub ? f.path().stem().string() : ""), "") << path;
        ++compiled;
    }
    EXPECT_GE(compiled, 12);
    const std::regex notice(R"(^\S.* - (Warning|Notice) )");
    for (const Example& ex : help().examples) {
        std::string shown, line;
        std::istringstream in(ex.messages);
        while (std::getline(in, line))
            if (std::regex_search(line, notice)) shown += (shown.empty() ? "" : "\n") + line;
        EXPECT_EQ(compileNotices(moduleTextOf(ex.program), "main.tvm", ""), shown)
            << ex.page << " example " << ex.number << ":\n" << ex.program;
    }
}

TEST(HelpExamples, TheComparisonSeesADifferentOutput) {
    // The comparison is not blind: a program whose Draft differs from the
    // text shown fails it.
    const std::string dir = scratch("differs");
    writeFile(dir + "/main.tvm", moduleTextOf("FOR k = 1 TO 2\n \u250cx = k * 10\n \u2514PRINTLN x"));
    const Result r = finishWithin(start({"main.tvm"}, dir, dir + "/out.txt", dir + "/err.txt"), 60,
                                  dir + "/out.txt", dir + "/err.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(shownDraft(r.out), "10\n20");
    EXPECT_NE(shownDraft(r.out), "10\n21");
    EXPECT_EQ(shownDraft("1 2 \r3 4 \r\n\fpage 2 \n\n"), "1 2\n3 4\npage 2");
}

TEST(HelpTopics, EveryMessageNumberTheSystemCanReportHasATopicThatExplainsIt) {
    const Help& h = help();
    std::vector<std::pair<std::string, int>> codes;
    for (const char* header : {"/compiler/qcompilemessages.h", "/interp/qlinker.h"}) {
        const std::string text = tavFileBytes(kSourceDir + header);
        const std::regex code(R"re(\b((?:CM|LM)_[A-Z0-9_]+)\s*=\s*(\d+))re");
        for (std::sregex_iterator it(text.begin(), text.end(), code), end; it != end; ++it)
            codes.emplace_back((*it)[1], std::stoi((*it)[2]));
    }
    EXPECT_GT(codes.size(), 75u);  // the headers were read
    for (int code = 1; code < qRuntimeErrorCount; ++code)
        if (qRuntimeErrorHelpTopic(code) > 0)
            codes.emplace_back("run-time " + std::string(qRuntimeErrorText(code)), qRuntimeErrorHelpTopic(code));
    codes.emplace_back("the equation dialog", 6000);
    for (const auto& [name, topic] : codes) {
        const std::string target = h.index.topicTarget(topic);
        if (target.empty()) {
            ADD_FAILURE() << name << " (" << topic << ") has no help topic";
            continue;
        }
        EXPECT_EQ(h.check(target), "") << name;
        // A sentence or two on what causes it and what to do.
        EXPECT_GT(h.topicText(target).size(), 40u) << name << " (" << topic << ") -> " << target;
    }
    // The topic of "Unexpected 'word'" tells a new user about blocks.
    EXPECT_NE(h.topicText(h.index.topicTarget(CM_UNEXPECTED_TOKEN)).find("block"), std::string::npos);
}
