#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/qmemory.h"
#include "foundation/qtavinfo.h"
#include "tests/common/envscope.h"
#include "tests/common/tavtest.h"

namespace {

namespace fs = std::filesystem;

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        dir = tavTestTmp() + "/settings";
        fs::remove_all(dir);
        fs::create_directories(dir);
        ini = dir + "/config/Tavoret/Tavoret.ini";
    }
    void writeIni(const std::string& text) {
        fs::create_directories(fs::path(ini).parent_path());
        std::ofstream(ini, std::ios::binary) << text;
    }
    std::string readIni() { return tavFileBytes(ini); }
    std::vector<std::string> listOf(const qLastFiles& l) {
        std::vector<std::string> out;
        for (int i = 0; !l.at(i).empty(); ++i) out.push_back(l.at(i));
        return out;
    }
    static std::vector<std::string> menuTexts(const qHeadlessMenu& m) {
        std::vector<std::string> out;
        for (const auto& item : m.items()) out.push_back(item.separator ? "-" : item.text);
        return out;
    }
    std::string dir, ini;
};

using Strings = std::vector<std::string>;

TEST_F(Settings, RecentOrderSurvivesARestart) {
    const int firstId = 300;
    {
        qTavInfo info(dir, ini);
        qHeadlessMenu menu;
        menu.appendItem(1, "&New");
        info.lastFiles.buildRecentMenu(menu, firstId, nullptr);  // start-up: empty list, nothing
        EXPECT_EQ(menuTexts(menu), Strings({"&New"}));
        for (const char* p : {"/w/a.tav", "/w/b.tav", "/w/c.tav", "/w/a.tav"})
            info.lastFiles.buildRecentMenu(menu, firstId, p);
        EXPECT_EQ(listOf(info.lastFiles), Strings({"/w/a.tav", "/w/c.tav", "/w/b.tav"}));
        EXPECT_EQ(menuTexts(menu), Strings({"&New", "-", "&1 /w/a.tav", "&2 /w/c.tav", "&3 /w/b.tav"}));
        EXPECT_TRUE(menu.hasItem(firstId + 2));
        EXPECT_FALSE(menu.hasItem(firstId + 3));
        EXPECT_FALSE(fs::exists(ini));  // nothing written before the first write
        EXPECT_TRUE(info.writeIniFile());
    }
    EXPECT_EQ(readIni(), "[lastfiles]\n/w/a.tav\n/w/c.tav\n/w/b.tav\n[programs]\n");
    qTavInfo again(dir, ini);
    qHeadlessMenu menu;
    again.lastFiles.buildRecentMenu(menu, firstId, nullptr);
    EXPECT_EQ(menuTexts(menu), Strings({"-", "&1 /w/a.tav", "&2 /w/c.tav", "&3 /w/b.tav"}));
}

TEST_F(Settings, AddRules) {
    qLastFiles l;
    for (const char* p : {"a", "b", "c", "d", "e", "f"}) l.add(p);
    EXPECT_EQ(l.count, 5);
    EXPECT_EQ(listOf(l), Strings({"f", "e", "d", "c", "b"}));
    l.add("d");  // moves to the front, nothing lost
    EXPECT_EQ(listOf(l), Strings({"d", "f", "e", "c", "b"}));
    l.add("b");  // the last one moves to the front
    EXPECT_EQ(listOf(l), Strings({"b", "d", "f", "e", "c"}));
    l.add("g");  // the least recent (c) goes
    EXPECT_EQ(listOf(l), Strings({"g", "b", "d", "f", "e"}));
    l.add("G");  // compared exactly: another file
    EXPECT_EQ(listOf(l), Strings({"G", "g", "b", "d", "f"}));
    EXPECT_FALSE(l.add(""));
    EXPECT_FALSE(l.add(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(l.add("two\nlines"));
    EXPECT_EQ(listOf(l), Strings({"G", "g", "b", "d", "f"}));
    EXPECT_EQ(l.at(5), "");
    EXPECT_EQ(l.at(-1), "");
}

TEST_F(Settings, MenuRebuildKeepsOtherItems) {
    qLastFiles l;
    qHeadlessMenu menu;
    menu.appendItem(1, "E&xit");
    l.buildRecentMenu(menu, 100, "/p/one.tav");  // first file ever: brings its separator
    l.buildRecentMenu(menu, 100, "/p/two.tav");
    EXPECT_EQ(menuTexts(menu), Strings({"E&xit", "-", "&1 /p/two.tav", "&2 /p/one.tav"}));
    l.buildRecentMenu(menu, 100, "");  // nothing changes
    l.buildRecentMenu(menu, 100, "bad\npath");
    EXPECT_EQ(menuTexts(menu), Strings({"E&xit", "-", "&1 /p/two.tav", "&2 /p/one.tav"}));
}

TEST_F(Settings, ReadingListSections) {
    writeIni("[lastfiles]\n/1\n/2\n/3\n/4\n/5\n/6\n/7\n[programs]\n/p1\n/P2\n\n/p3\n[editor]\n1 2 3\n");
    qTavInfo info(dir, ini);
    EXPECT_EQ(listOf(info.lastFiles), Strings({"/1", "/2", "/3", "/4", "/5"}));
    EXPECT_EQ(info.programs.count, 2);  // an empty line ends the section
    EXPECT_EQ(info.programs.slots[0], "/p1");
    EXPECT_EQ(info.programs.slots[1], "/P2");  // case kept
    EXPECT_EQ(info.programs.cursor, -1);

    writeIni("[lastfiles]\n/Only/One.TAV\n[programs]\n/x\n");
    qTavInfo second(dir, ini);
    EXPECT_EQ(listOf(second.lastFiles), Strings({"/Only/One.TAV"}));
    EXPECT_EQ(second.programs.count, 1);
}

TEST_F(Settings, ThreadCountIsReadAndWrittenBack) {
    struct Case {
        const char* section;
        int32_t threads;
    };
    const Case cases[] = {{"[threads]\n3\n", 3}, {"[threads]\n0\n", 0}, {"[threads]\nall\n", 0},
                          {"[threads]\n-2\n", 0}, {"", 0}};
    for (const Case& c : cases) {
        writeIni(std::string("[lastfiles]\n[programs]\n/p.tav\n") + c.section);
        qTavInfo info(dir, ini);
        EXPECT_EQ(info.workThreads, c.threads) << c.section;
        ASSERT_TRUE(info.writeIniFile());
        const std::string kept = c.threads > 0 ? "[threads]\n" + std::to_string(c.threads) + "\n" : "";
        EXPECT_EQ(readIni(), "[lastfiles]\n[programs]\n/p.tav\n[tabs]\n0 0\n" + kept) << c.section;
    }
}

TEST_F(Settings, MissingLastFilesSectionMeansNoMenuEntries) {
    writeIni("[programs]\n/x.tav\n");
    qTavInfo info(dir, ini);
    EXPECT_EQ(info.lastFiles.count, 0);
    qHeadlessMenu menu;
    info.lastFiles.buildRecentMenu(menu, 10, nullptr);
    EXPECT_TRUE(menu.items().empty());
}

TEST_F(Settings, BracketInsideAPathHidesNoSection) {
    writeIni("[lastfiles]\n/w/a[1.tav\n/w/b].tav\n[programs]\n/w/p.tav\n");
    qTavInfo info(dir, ini);
    EXPECT_EQ(listOf(info.lastFiles), Strings({"/w/a[1.tav", "/w/b].tav"}));
    ASSERT_EQ(info.programs.count, 1);
    EXPECT_EQ(info.programs.slots[0], "/w/p.tav");
}

TEST_F(Settings, LongPathsAndCrLfLines) {
    std::string longPath = "/" + std::string(600, 'x') + ".tav";
    writeIni("[lastfiles]\r\n" + longPath + "\r\n/short.tav\r\n[programs]\r\n");
    qTavInfo info(dir, ini);
    EXPECT_EQ(listOf(info.lastFiles), Strings({longPath, "/short.tav"}));
}

// A list line with a carriage return inside is no path the file can hold
// (the writer leaves such a path out): the reader passes it over, so the
// lists read are the lists written and read again.
TEST_F(Settings, ALineThatCannotBeWrittenBackIsNotTakenAsAPath) {
    writeIni("[lastfiles]\n/a.tav\n/b\rc.tav\n/d.tav\n[programs]\n/p\rq.tav\n/r.tav\n");
    qTavInfo info(dir, ini);
    EXPECT_EQ(listOf(info.lastFiles), Strings({"/a.tav", "/d.tav"}));
    ASSERT_EQ(info.programs.count, 1);
    EXPECT_EQ(info.programs.slots[0], "/r.tav");
    ASSERT_TRUE(info.writeIniFile());
    qTavInfo back(dir, ini);
    EXPECT_EQ(listOf(back.lastFiles), listOf(info.lastFiles));
    ASSERT_EQ(back.programs.count, 1);
    EXPECT_EQ(back.programs.slots[0], "/r.tav");
}

TEST_F(Settings, ReadSetting) {
    writeIni("[lastfiles]\n[editor]\n[document]\n1 0 12.5 Times\n[desktop]\n");
    qTavInfo info(dir, ini);
    char buf[128];
    std::strcpy(buf, "unchanged");
    info.readSetting("editor", buf, sizeof buf);  // next line is a header
    EXPECT_STREQ(buf, "");
    std::strcpy(buf, "unchanged");
    info.readSetting("document", buf, sizeof buf);
    EXPECT_STREQ(buf, "1 0 12.5 Times");
    std::strcpy(buf, "unchanged");
    info.readSetting("Document", buf, sizeof buf);  // names are case-sensitive
    EXPECT_STREQ(buf, "unchanged");
    info.readSetting("desktop", buf, sizeof buf);  // the file ends after the header
    EXPECT_STREQ(buf, "");
    char small[5];
    info.readSetting("document", small, sizeof small);
    EXPECT_STREQ(small, "1 0 ");
    std::string value = "keep";
    EXPECT_FALSE(info.readSetting("dictionary", value));
    EXPECT_EQ(value, "keep");

    qTavInfo nofile(dir, dir + "/nowhere/Tavoret.ini");
    std::strcpy(buf, "unchanged");
    nofile.readSetting("document", buf, sizeof buf);
    EXPECT_STREQ(buf, "unchanged");
    EXPECT_FALSE(fs::exists(dir + "/nowhere"));  // reading makes no folder
}

TEST_F(Settings, ShutDownWritesListsThenOptions) {
    qTavInfo info(dir, ini);
    info.lastFiles.add("/w/Mixed Case.tav");
    info.lastFiles.add("/w/b.tav");
    EXPECT_TRUE(info.programs.append("/w/open1.tav"));
    EXPECT_TRUE(info.programs.append("/w/open2.tav"));
    EXPECT_FALSE(info.programs.append("bad\nline"));
    EXPECT_TRUE(info.writeIniFile());  // makes the folder
    EXPECT_TRUE(info.appendSetting("editor", "4 1 0"));
    EXPECT_TRUE(info.appendSetting("desktop", ""));
    EXPECT_FALSE(info.appendSetting("document", "two\nlines"));
    EXPECT_FALSE(info.appendSetting("bad]name", "x"));
    EXPECT_EQ(readIni(),
              "[lastfiles]\n/w/b.tav\n/w/Mixed Case.tav\n[programs]\n/w/open1.tav\n/w/open2.tav\n"
              "[tabs]\n0 0\n0 0\n[editor]\n4 1 0\n[desktop]\n\n");
    std::string v;
    EXPECT_TRUE(info.readSetting("editor", v));
    EXPECT_EQ(v, "4 1 0");

    // The next shut-down truncates the file: old option sections go.
    qTavInfo next(dir, ini);
    EXPECT_EQ(listOf(next.lastFiles), Strings({"/w/b.tav", "/w/Mixed Case.tav"}));
    EXPECT_EQ(next.programs.count, 2);
    next.programs.count = 0;
    next.programs.cursor = -1;
    EXPECT_TRUE(next.writeIniFile());
    EXPECT_EQ(readIni(), "[lastfiles]\n/w/b.tav\n/w/Mixed Case.tav\n[programs]\n");
}

// Each remembered program's module tabs go line for line beside the
// program list, and come back; a group that does not read leaves that
// program and the ones after it with their main module alone.
TEST_F(Settings, TheProgramsModuleTabsGoWithThemAndComeBack) {
    {
        qTavInfo info(dir, ini);
        EXPECT_TRUE(info.programs.append("/w/p.tav", qOpenTabs{{"/w/m.tav", "/w/sub/n.tav"}, 2}));
        EXPECT_TRUE(info.programs.append("/w/q.tav", qOpenTabs{{}, -1}));
        // A path the file cannot keep is left out, and the part it was
        // goes back to the main module.
        EXPECT_TRUE(info.programs.append("/w/r.tav", qOpenTabs{{"/w/a.tav", "/w/b\nc.tav", "[x.tav"}, 2}));
        EXPECT_TRUE(info.programs.append("/w/s.tav", qOpenTabs{{"/w/a.tav", "/w/b.tav"}, 2}));
        EXPECT_TRUE(info.writeIniFile());
    }
    EXPECT_EQ(readIni(),
              "[lastfiles]\n[programs]\n/w/p.tav\n/w/q.tav\n/w/r.tav\n/w/s.tav\n"
              "[tabs]\n2 2\n/w/m.tav\n/w/sub/n.tav\n0 -1\n1 0\n/w/a.tav\n2 2\n/w/a.tav\n/w/b.tav\n");
    qTavInfo back(dir, ini);
    ASSERT_EQ(back.programs.count, 4);
    EXPECT_EQ(back.programs.tabs[0].modules, Strings({"/w/m.tav", "/w/sub/n.tav"}));
    EXPECT_EQ(back.programs.tabs[0].shown, 2);
    EXPECT_EQ(back.programs.tabs[1].modules, Strings());
    EXPECT_EQ(back.programs.tabs[1].shown, -1);
    EXPECT_EQ(back.programs.tabs[2].modules, Strings({"/w/a.tav"}));
    EXPECT_EQ(back.programs.tabs[2].shown, 0);
    EXPECT_EQ(back.programs.tabs[3].modules, Strings({"/w/a.tav", "/w/b.tav"}));
    EXPECT_EQ(back.programs.tabs[3].shown, 2);

    struct Case {
        const char* tabs;  // the section's lines for the programs /a and /b
        Strings a, b;      // the modules each gets
        int shownA, shownB;
    };
    const Case cases[] = {
        {"1 1\n/m.tav\n0 0\n", {"/m.tav"}, {}, 1, 0},
        {"1 0\n/m.tav\n", {"/m.tav"}, {}, 0, 0},                   // the second's group missing
        {"2 1\n/m.tav\n[editor]\n1 2\n", {}, {}, 0, 0},            // cut short by the next section
        {"1 2\n/m.tav\n1 1\n/n.tav\n", {}, {}, 0, 0},              // a part past the modules
        {"1 -3\n/m.tav\n", {}, {}, 0, 0},                          // a part that is no part
        {"x 0\n0 0\n", {}, {}, 0, 0},                              // no count
        {"-1 0\n", {}, {}, 0, 0},                                   // a negative count
        {"0 0 junk\n0 0\n", {}, {}, 0, 0},                         // more than two numbers
        {"0 -2\n1 1\n/n.tav\n", {}, {"/n.tav"}, -2, 1},
        {"99999 0\n", {}, {}, 0, 0},                                // more modules than any program has
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tabs);
        writeIni(std::string("[lastfiles]\n[programs]\n/a.tav\n/b.tav\n[tabs]\n") + c.tabs);
        qTavInfo info(dir, ini);
        ASSERT_EQ(info.programs.count, 2);
        EXPECT_EQ(info.programs.tabs[0].modules, c.a);
        EXPECT_EQ(info.programs.tabs[0].shown, c.shownA);
        EXPECT_EQ(info.programs.tabs[1].modules, c.b);
        EXPECT_EQ(info.programs.tabs[1].shown, c.shownB);
    }
}

TEST_F(Settings, ProgramListIsBounded) {
    qLastPrograms p;
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(p.append("/p" + std::to_string(i)));
    EXPECT_FALSE(p.append("/p8"));
    EXPECT_EQ(p.count, 8);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(p.writeLines(f), 8);
    std::fclose(f);
}

TEST_F(Settings, UnwritableFileReportsFailure) {
    std::ofstream(dir + "/afile") << "x";
    qTavInfo info(dir, dir + "/afile/Tavoret.ini");  // its folder is a file
    info.lastFiles.add("/a");
    EXPECT_FALSE(info.writeIniFile());
    EXPECT_FALSE(info.appendSetting("editor", "1"));
}

// Every write of this process past `bytes` of a file fails, as on a full
// disk (EFBIG), while the scope lasts.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = saved_;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// A rewrite that fails part way keeps the old file byte for byte, leaves
// no temporary file behind and gives the system's reason; one that goes
// through replaces the whole file at once.
TEST_F(Settings, AFailedRewriteKeepsTheOldFileAndSaysWhy) {
    const std::string old = "[lastfiles]\n/w/old.tav\n[programs]\n[editor]\n4 1 0\n[desktop]\n1 2\n";
    writeIni(old);
    qTavInfo info(dir, ini);
    for (int i = 0; i < 5; ++i) info.lastFiles.add("/w/a-rather-long-path-name-" + std::to_string(i) + ".tav");
    auto folderHoldsOnlyTheFile = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(fs::path(ini).parent_path()))
            names.push_back(e.path().filename().string());
        return names == std::vector<std::string>{"Tavoret.ini"};
    };
    {
        FileSizeLimit full(64);
        info.beginRewrite();
        EXPECT_TRUE(info.writeIniFile());
        EXPECT_TRUE(info.appendSetting("editor", "5 0 1"));
        EXPECT_TRUE(info.appendSetting("desktop", "3 4"));
        std::string reason;
        EXPECT_FALSE(info.commitRewrite(&reason));
        EXPECT_EQ(reason, std::strerror(EFBIG));
        EXPECT_EQ(readIni(), old);
        EXPECT_TRUE(folderHoldsOnlyTheFile());
        // The lists alone, as a program window's close writes them.
        EXPECT_FALSE(info.writeIniFile());
        EXPECT_EQ(readIni(), old);
        EXPECT_TRUE(folderHoldsOnlyTheFile());
    }
    info.beginRewrite();
    EXPECT_TRUE(info.writeIniFile());
    EXPECT_TRUE(info.appendSetting("editor", "5 0 1"));
    std::string reason;
    EXPECT_TRUE(info.commitRewrite(&reason)) << reason;
    std::string expected = "[lastfiles]\n";
    for (int i = 4; i >= 0; --i) expected += "/w/a-rather-long-path-name-" + std::to_string(i) + ".tav\n";
    EXPECT_EQ(readIni(), expected + "[programs]\n[editor]\n5 0 1\n");
    EXPECT_TRUE(folderHoldsOnlyTheFile());
}

TEST_F(Settings, DefaultLocations) {
    std::string savedXdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    bool hadXdg = std::getenv("XDG_CONFIG_HOME") != nullptr;
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";

    setenv("XDG_CONFIG_HOME", (dir + "/xdg").c_str(), 1);
    EXPECT_EQ(qTavInfo::defaultSettingsFile(), dir + "/xdg/Tavoret/Tavoret.ini");
    {
        qTavInfo info;
        EXPECT_EQ(info.settingsFile, dir + "/xdg/Tavoret/Tavoret.ini");
        info.lastFiles.add("/z.tav");
        EXPECT_TRUE(info.writeIniFile());
        qTavInfo again;
        EXPECT_EQ(again.lastFiles.at(0), "/z.tav");
    }
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", (dir + "/home").c_str(), 1);
    EXPECT_EQ(qTavInfo::defaultSettingsFile(), dir + "/home/.config/Tavoret/Tavoret.ini");
    setenv("XDG_CONFIG_HOME", "relative/path", 1);  // ignored
    EXPECT_EQ(qTavInfo::defaultSettingsFile(), dir + "/home/.config/Tavoret/Tavoret.ini");

    setenv("HOME", savedHome.c_str(), 1);
    if (hadXdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

// The XDG folders: the variable when it is an absolute path, else under
// the home folder, which is $HOME when that is absolute and else the one
// the password database gives (never the current folder).
TEST(XdgFolders, FallBackToTheHomeOfThePasswordDatabase) {
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    ASSERT_EQ(pw->pw_dir[0], '/');
    std::string own = pw->pw_dir;
    if (own.back() != '/') own += '/';
    const struct {
        const char* home;  // null: unset
        const char* xdg;
        std::string folder;
    } cases[] = {
        {"/h/ann", "/x/data", "/x/data/"},
        {"/h/ann", "/x/data/", "/x/data/"},
        {"/h/ann", nullptr, "/h/ann/.local/share/"},
        {"/h/ann/", "", "/h/ann/.local/share/"},
        {"/h/ann", "relative/data", "/h/ann/.local/share/"},
        {nullptr, nullptr, own + ".local/share/"},
        {"", nullptr, own + ".local/share/"},
        {"relative/home", nullptr, own + ".local/share/"},
        {nullptr, "/x/data", "/x/data/"},
    };
    for (const auto& c : cases) {
        const tavEnvScope home("HOME", c.home), xdg("XDG_DATA_HOME", c.xdg);
        const std::string where = std::string("HOME=") + (c.home ? c.home : "(unset)") +
                                  " XDG_DATA_HOME=" + (c.xdg ? c.xdg : "(unset)");
        EXPECT_EQ(qXdgFolder("XDG_DATA_HOME", ".local/share"), c.folder) << where;
        EXPECT_EQ(qHomeFolder(), c.home && c.home[0] == '/' ? std::string("/h/ann/") : own) << where;
    }
    const tavEnvScope home("HOME", nullptr), xdg("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(qTavInfo::defaultSettingsFile(), own + ".config/Tavoret/Tavoret.ini");
}

TEST(InstallDirectory, IsTheExecutablesFolder) {
    std::string folder = qTavInfo::executableDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(fs::is_regular_file(folder + "foundation_tests"));
}

TEST_F(Settings, TheMemoryBudgetLineIsReadAndKeptWhenTheFileIsRewritten) {
    writeIni("[lastfiles]\n/a.tav\n[programs]\n[memory]\n2G\n");
    {
        qTavInfo info(dir, ini);
        EXPECT_EQ(info.memoryLimit, "2G");
        EXPECT_EQ(info.memoryBudget(), std::uint64_t{2} << 30);
        EXPECT_TRUE(info.writeIniFile());
    }
    EXPECT_EQ(readIni(), "[lastfiles]\n/a.tav\n[programs]\n[memory]\n2G\n");
    // A line that is no size, or none at all: the default, which each
    // run's start works out (0).
    writeIni("[memory]\nlots\n");
    EXPECT_EQ(qTavInfo(dir, ini).memoryBudget(), 0u);
    writeIni("[lastfiles]\n");
    qTavInfo none(dir, ini);
    EXPECT_EQ(none.memoryLimit, "");
    EXPECT_EQ(none.memoryBudget(), 0u);
}

}  // namespace
