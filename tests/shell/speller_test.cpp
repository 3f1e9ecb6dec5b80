// The speller over Hunspell: the statuses of the system's American English
// lexicon and of a small lexicon of our own, automatic replacements and
// their recovery from a damaged personal dictionary, the personal
// dictionary file read back, the session dictionary forgotten after close,
// the undo log's ring, the dictionary name rules and the settings line.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/qtavinfo.h"
#include "platform/qt/zapp.h"
#include "platform/qui.h"
#include "shell/qdictionaryoptions.h"
#include "shell/qpersonaldict.h"
#include "shell/qspelldlg.h"
#include "shell/qspeller.h"
#include "shell/qspellengine.h"
#include "tests/common/envscope.h"
#include "tests/common/tavtest.h"
#include "tests/common/uirequests.h"

#include <QTest>
#include <QWidget>

namespace {

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A speller over a scratch dictionary folder and a lexicon folder.
struct SpellerFixture : ::testing::Test {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    std::string folder;
    qDictionaryOptions options;
    qSpeller speller;
    std::string savedLexicon = spellLexiconFolder();

    void SetUp() override {
        folder = tavTmpPath("dicts") + "/";
        std::filesystem::remove_all(folder);
        speller.setDictionaryPaths(folder, options);
    }
    void TearDown() override {
        speller.close();
        setSpellLexiconFolder(savedLexicon);
    }
    // The word checked: the result, with status and replacement.
    int check(const char* word) {
        std::strcpy(speller.word, word);
        return speller.checkWord();
    }
    std::vector<std::string> suggestions(const char* word) {
        char buffer[510];
        std::vector<std::string> out;
        if (WRScorrect(speller.handle, word, 10, buffer, int(sizeof buffer)) != WRS_OK) return out;
        for (const char* p = buffer; *p; p += std::strlen(p) + 1) out.emplace_back(p);
        return out;
    }
    std::vector<std::string> messages() const { return tavBoxLines(ui); }
};

using SpellerEnglish = SpellerFixture;

TEST_F(SpellerEnglish, StatusesOfTheSystemLexicon) {
    ASSERT_EQ(speller.open(), 0);
    struct Case {
        const char* word;
        int result, status;
    };
    const Case cases[] = {
        {"recieve", -1, 1}, {"Hello", 0, 0}, {"london", -1, 2}, {"HEllo", -1, 3}, {"hello", 0, 0},
        {"HELLO", 0, 0},    {"etc.", 0, 0},  {"tavoret", -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(check(c.word), c.result);
        if (c.result == -1) EXPECT_EQ(speller.status, c.status);
    }
    EXPECT_STREQ(spellStatusText(1), "Not in dictionary:");
    const std::vector<std::string> s = suggestions("recieve");
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.front(), "receive");
    // The session dictionary starts empty and the user dictionary was made.
    EXPECT_TRUE(std::filesystem::exists(folder + "custom.dct"));
    EXPECT_EQ(tavFileBytes(folder + "custom.dct"), std::string(kPersonalDictHeader) + "\n");
    EXPECT_EQ(options.name, "custom");
}

// A word with 1252 letters goes to the UTF-8 lexicon and back: a
// suggestion with no 1252 form is dropped.
TEST_F(SpellerEnglish, WordsCrossIn1252) {
    setSpellLexiconFolder(std::string(TAV_TEST_DATA) + "/lexicon/");
    ASSERT_EQ(speller.open(), 0);
    EXPECT_EQ(check("caf\xE9"), 0);
    EXPECT_EQ(check("cafe"), -1);
    EXPECT_EQ(speller.status, 5);
    EXPECT_EQ(suggestions("cafe"), std::vector<std::string>{"caf\xE9"});
    EXPECT_EQ(check("aprox."), -1);
    EXPECT_EQ(speller.status, 4);
    EXPECT_TRUE(speller.isAbbreviation());
    EXPECT_EQ(check("approx."), 0);
    EXPECT_EQ(check("london"), -1);
    EXPECT_EQ(speller.status, 2);
}

// A lexicon in ISO 8859-1 takes the same 1252 words; a suggestion that
// 1252 cannot hold (o with double acute) is dropped.
TEST_F(SpellerEnglish, LexiconEncodings) {
    const std::string latin = tavTmpPath("latin1") + "/";
    std::filesystem::create_directories(latin);
    writeFile(latin + "en_US.aff", "SET ISO8859-1\nTRY e\nMAP 1\nMAP e\xE9\n");
    writeFile(latin + "en_US.dic", "1\ncaf\xE9\n");
    setSpellLexiconFolder(latin);
    ASSERT_EQ(speller.open(), 0);
    EXPECT_EQ(check("caf\xE9"), 0);
    EXPECT_EQ(check("cafe"), -1);
    EXPECT_EQ(speller.status, 5);
    EXPECT_EQ(suggestions("cafe"), std::vector<std::string>{"caf\xE9"});
    speller.close();
    const std::string wide = tavTmpPath("wide") + "/";
    std::filesystem::create_directories(wide);
    writeFile(wide + "en_US.aff", "SET UTF-8\nMAP 1\nMAP o\xC5\x91\n");
    writeFile(wide + "en_US.dic", "1\nzebr\xC5\x91\n");
    setSpellLexiconFolder(wide);
    ASSERT_EQ(speller.open(), 0);
    EXPECT_EQ(check("zebro"), -1);
    EXPECT_EQ(speller.status, 1);
    EXPECT_TRUE(suggestions("zebro").empty());
}

TEST_F(SpellerEnglish, MissingLexiconFailsToOpen) {
    setSpellLexiconFolder(tavTmpPath("nolexicon") + "/");
    EXPECT_EQ(speller.open(), -2);
    speller.close();
    EXPECT_FALSE(speller.isOpen());
}

// Without a folder set, the lexicon is looked for in the folders of
// DICPATH first, then where the distributions put Hunspell's and
// MySpell's dictionaries; the first folder holding the pair is used.
TEST_F(SpellerEnglish, LexiconFoldersFromDicpathAndTheSystem) {
    const char* savedEnv = std::getenv("DICPATH");
    const std::string saved = savedEnv ? savedEnv : "";
    const std::string empty = tavTmpPath("dicpath-empty"), own = tavTmpPath("dicpath-own");
    std::filesystem::create_directories(empty);
    std::filesystem::create_directories(own);
    writeFile(own + "/en_US.aff", "SET UTF-8\n");
    writeFile(own + "/en_US.dic", "1\nzorblax\n");
    setSpellLexiconFolder("");
    ::setenv("DICPATH", (empty + ":" + own + "/").c_str(), 1);
    EXPECT_EQ(spellLexiconFolders(), (std::vector<std::string>{empty + "/", own + "/", "/usr/share/hunspell/",
                                                               "/usr/share/myspell/dicts/", "/usr/share/myspell/"}));
    EXPECT_EQ(spellLexiconFolderHolding("en_US"), own + "/");
    ASSERT_EQ(speller.open(), 0);
    EXPECT_EQ(check("zorblax"), 0);
    speller.close();
    ::unsetenv("DICPATH");
    EXPECT_EQ(spellLexiconFolders(),
              (std::vector<std::string>{"/usr/share/hunspell/", "/usr/share/myspell/dicts/", "/usr/share/myspell/"}));
    // One folder set: only that one.
    setSpellLexiconFolder(empty);
    EXPECT_EQ(spellLexiconFolders(), std::vector<std::string>{empty + "/"});
    EXPECT_EQ(spellLexiconFolderHolding("en_US"), "");
    if (savedEnv) ::setenv("DICPATH", saved.c_str(), 1);
}

// An entry with a correction replaces automatically, leaving the status as
// it was; a damaged dictionary is recovered with its readable lines.
TEST_F(SpellerEnglish, AutomaticReplacementAndRecovery) {
    std::filesystem::create_directories(folder);
    writeFile(folder + "custom.dct", "not our header\nteh\tthe\nbroken line without tab\nxyzzy\t\nzqbad\t\xff\xfe\n");
    ASSERT_EQ(speller.open(), 0);
    speller.status = 3;
    EXPECT_EQ(check("teh"), 1);
    EXPECT_STREQ(speller.replacement, "the");
    EXPECT_EQ(speller.status, 3);
    EXPECT_EQ(check("xyzzy"), 0);
    EXPECT_EQ(check("zqbad"), -1);
    speller.close();
    EXPECT_EQ(tavFileBytes(folder + "custom.dct"), std::string(kPersonalDictHeader) + "\nteh\tthe\nxyzzy\t\n");
}

// Add writes the user dictionary, which the next open reads; Ignore All
// and Replace All go to the session dictionary, forgotten at close.
TEST_F(SpellerEnglish, DialogAdditionsAndTheirLifetimes) {
    ASSERT_EQ(speller.open(), 0);
    speller.setCaption("Document Spelling");
    for (const char* w : {"tavoret", "qwertyuiop", "zxcvbnmm"}) {
        ASSERT_EQ(check(w), -1);
        speller.showDialog();
        speller.resetDialogAction();
        speller.markWordStop();
        ASSERT_NE(speller.dialog, nullptr);
        const int button = std::strcmp(w, "tavoret") == 0      ? qSpellDlg::kAddButton
                           : std::strcmp(w, "qwertyuiop") == 0 ? qSpellDlg::kIgnoreAll
                                                               : qSpellDlg::kReplaceAllButton;
        speller.dialog->button(button)->click();
        // A second click before the check took the answer is not recorded.
        speller.dialog->button(qSpellDlg::kIgnore)->click();
        EXPECT_NE(speller.dialog->action, qSpellDlg::kIgnoreAction);
    }
    EXPECT_EQ(speller.dialog->text(), "Document Spelling");
    EXPECT_EQ(check("tavoret"), 0);
    EXPECT_EQ(check("qwertyuiop"), 0);
    EXPECT_EQ(check("zxcvbnmm"), 1);
    EXPECT_EQ(tavFileBytes(folder + "custom.dct"), std::string(kPersonalDictHeader) + "\ntavoret\t\n");
    speller.close();
    EXPECT_EQ(speller.dialog, nullptr);
    ASSERT_EQ(speller.open(), 0);
    EXPECT_EQ(check("tavoret"), 0);
    EXPECT_EQ(check("qwertyuiop"), -1);
    EXPECT_EQ(check("zxcvbnmm"), -1);
}

// Personal dictionaries go to Tavoret/ in the XDG data folder; without
// HOME that folder is under the home the password database gives, not
// under the folder the program was started from.
TEST(SpellerFolder, FollowsTheXdgRulesWithoutHome) {
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    std::string own = pw->pw_dir;
    if (own.back() != '/') own += '/';
    {
        const tavEnvScope home("HOME", nullptr), data("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(spellerDataFolder(), own + ".local/share/Tavoret/");
    }
    {
        const tavEnvScope home("HOME", "/h/ann"), data("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(spellerDataFolder(), "/h/ann/.local/share/Tavoret/");
    }
    {
        const tavEnvScope home("HOME", "/h/ann"), data("XDG_DATA_HOME", "/x/data");
        EXPECT_EQ(spellerDataFolder(), "/x/data/Tavoret/");
    }
}

// With no folder at all (no home) the personal dictionary lives in memory:
// nothing is written into the current folder.
TEST_F(SpellerEnglish, WithoutAFolderThePersonalDictionaryStaysInMemory) {
    const std::string here = tavTmpPath("started-here");
    std::filesystem::remove_all(here);
    std::filesystem::create_directories(here);
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(here);
    speller.setDictionaryPaths("", options);
    const int opened = speller.open();
    if (opened == 0) {
        EXPECT_EQ(WRSadd(speller.handle, speller.userDictId, "tavoret", ""), WRS_OK);
        EXPECT_EQ(check("tavoret"), 0);
    }
    speller.close();
    std::filesystem::current_path(saved);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(std::filesystem::is_empty(here));
}

// The dialog's Undo takes back the additions made since the word before.
TEST_F(SpellerEnglish, UndoTakesBackTheAdditions) {
    ASSERT_EQ(speller.open(), 0);
    ASSERT_EQ(check("qwertyuiop"), -1);
    speller.showDialog();
    speller.resetDialogAction();
    speller.markWordStop();
    EXPECT_FALSE(speller.dialog->button(qSpellDlg::kUndoButton)->isEnabled());
    speller.dialog->button(qSpellDlg::kAddButton)->click();
    ASSERT_EQ(check("asdfghjk"), -1);
    speller.showDialog();
    speller.resetDialogAction();
    speller.markWordStop();
    EXPECT_TRUE(speller.dialog->button(qSpellDlg::kUndoButton)->isEnabled());
    EXPECT_EQ(check("qwertyuiop"), 0);
    speller.undoDictionaryAdds();
    EXPECT_EQ(check("qwertyuiop"), -1);
    EXPECT_EQ(tavFileBytes(folder + "custom.dct"), std::string(kPersonalDictHeader) + "\n");
}

// The dialog's word, status and suggestions; a word without suggestions
// stands in the box itself; Check Replacement asks about the typed text.
TEST_F(SpellerEnglish, DialogShowsWordsAndChecksReplacements) {
    setSpellLexiconFolder(std::string(TAV_TEST_DATA) + "/lexicon/");
    ASSERT_EQ(speller.open(), 0);
    ASSERT_EQ(check("cafe"), -1);
    speller.showDialog();
    speller.resetDialogAction();
    ASSERT_NE(speller.dialog, nullptr);
    qSpellDlg& d = *speller.dialog;
    EXPECT_EQ(d.statusText()->getText(), "Accent:");
    EXPECT_EQ(d.wordText()->getText(), "cafe");
    EXPECT_EQ(d.replaceBox()->getText(), "caf\xE9");
    EXPECT_EQ(d.suggestionList()->count(), 1);
    EXPECT_STREQ(speller.replacement, "caf\xE9");
    ASSERT_EQ(check("zzzzzzzz"), -1);
    speller.showDialog();
    EXPECT_EQ(d.statusText()->getText(), "Not in dictionary:");
    EXPECT_EQ(d.replaceBox()->getText(), "zzzzzzzz");
    EXPECT_EQ(d.suggestionList()->count(), 0);
    EXPECT_STREQ(speller.replacement, "zzzzzzzz");
    EXPECT_FALSE(d.button(qSpellDlg::kCheckReplacement)->isEnabled());
    QWidget* box = d.controlWidget(qSpellDlg::kReplaceBox);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "hello");
    EXPECT_TRUE(d.button(qSpellDlg::kCheckReplacement)->isEnabled());
    EXPECT_STREQ(speller.replacement, "hello");
    d.button(qSpellDlg::kCheckReplacement)->click();
    EXPECT_EQ(d.statusText()->getText(), "Spelled correctly:");
    EXPECT_EQ(d.wordText()->getText(), "hello");
    EXPECT_FALSE(d.button(qSpellDlg::kCheckReplacement)->isEnabled());
    EXPECT_EQ(d.action, 0);
}

TEST(SpellOp, RingKeepsTheNewest99Kinds) {
    qSpellOp log;
    EXPECT_EQ(log.peek(), -1);
    EXPECT_EQ(log.pop(), -1);
    log.push(0);
    EXPECT_FALSE(log.canUndo());
    log.push(1);
    EXPECT_TRUE(log.canUndo());
    log.clear();
    for (int i = 0; i < 120; ++i) log.push(i % 3);
    EXPECT_EQ(log.count(), 99);
    int popped = 0;
    for (int expect = 119; log.peek() >= 0; --expect, ++popped) EXPECT_EQ(log.pop(), expect % 3);
    EXPECT_EQ(popped, 99);
    log.pushWord("a");
    log.pushWord("b");
    EXPECT_EQ(log.popWord(), "b");
    EXPECT_EQ(log.popWord(), "a");
    EXPECT_EQ(log.popWord(), "");
}

TEST_F(SpellerEnglish, DictionaryNamesArePlainFileNames) {
    for (const char* bad : {"../evil", "a/b", ".", "..", "tab\tname"}) {
        SCOPED_TRACE(bad);
        ui.clearRequests();
        qDictionaryOptions o;
        o.name = bad;
        speller.setDictionaryPaths(folder, o);
        EXPECT_EQ(speller.open(), -2);
        speller.close();
        EXPECT_EQ(messages(), std::vector<std::string>{"Tavoret|Cannot open dictionary \"" + std::string(bad) + "\"  "});
    }
    EXPECT_FALSE(std::filesystem::exists(tavTmpPath("evil.dct")));
    qDictionaryOptions o;
    speller.setDictionaryPaths(folder, o);
    EXPECT_EQ(o.name, "custom");
    EXPECT_EQ(speller.userDictPath, folder + "custom.dct");
}

TEST(PersonalDict, FileIsSortedUtf8AndReadsBack) {
    const std::string path = tavTmpPath("mine.dct");
    const qDictEntries entries = {{"zebra", ""}, {"caf\xE9", "cafe"}, {"Apple", ""}, {"\x80uro", "euro"}};
    ASSERT_TRUE(writePersonalDict(path, entries));
    EXPECT_EQ(tavFileBytes(path), std::string(kPersonalDictHeader) +
                                  "\nApple\t\ncaf\xC3\xA9\tcafe\nzebra\t\n\xE2\x82\xAC" "uro\teuro\n");
    qDictEntries back;
    EXPECT_EQ(readPersonalDict(path, back), qDictRead::ok);
    EXPECT_EQ(back, entries);
    // Saved again, the previous file is kept as the backup.
    ASSERT_TRUE(writePersonalDict(path, {}));
    EXPECT_EQ(readPersonalDict(personalDictBackup(path), back), qDictRead::ok);
    EXPECT_EQ(back, entries);
    EXPECT_EQ(personalDictBackup(path), tavTmpPath("mine.~dc"));
    EXPECT_EQ(readPersonalDict(tavTmpPath("none.dct"), back), qDictRead::missing);
}

TEST(DictionaryOptions, SettingsLineRoundTrip) {
    qTavInfo info{tavTestTmp() + "/", tavTmpPath("Tavoret.ini")};
    std::filesystem::remove(tavTmpPath("Tavoret.ini"));
    qDictionaryOptions o;
    o.name = "keep";
    o.read(info);
    EXPECT_EQ(o.name, "");  // no line reads as an empty one
    o.name = "My words";
    ASSERT_TRUE(o.write(info));
    qDictionaryOptions back;
    back.read(info);
    EXPECT_EQ(back.name, "My words");
}

}  // namespace
