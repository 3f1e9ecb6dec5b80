// Save-As and Save All without the program window: forms, the type shown
// first and the type chosen, the paths choices give, refusals and questions
// through the headless user interface, the names that follow a program,
// and the order Save All saves in.
#include <filesystem>
#include <fstream>

#include "../common/tavtest.h"
#include "foundation/qfilename.h"
#include "platform/qui.h"
#include "moduletest.h"
#include "program/qsaveall.h"
#include "program/qsaveas.h"

namespace {

qFileName name(const std::string& defaultExt, const std::string& path) { return qFileName(defaultExt, path); }

}  // namespace

TEST(SaveAs, FormsInitialNamesAndTheTypeShownFirst) {
    const qFileName program = name(".tav", "/w/p.tav");
    const qFileName none(std::string(".tav"), std::string());
    struct Case {
        int kind;
        qFileName current;
        qFileName prog;
        const char* title;
        const char* initial;
        int filter;
        std::size_t types;
    };
    const std::vector<Case> cases = {
        {SAVEAS_PROGRAM, program, program, "Save Program As", "/w/p.tav", 1, 2},
        {SAVEAS_PROGRAM, none, none, "Save Program As", "*.tav", 1, 2},
        {SAVEAS_REPORT, name(".rep", "/w/p.rep"), program, "Save Report As", "/w/p", 1, 3},
        {SAVEAS_REPORT, name(".rep", "/w/p.RTF"), program, "Save Report As", "/w/p", 2, 3},
        {SAVEAS_DRAFT, name(".drf", "/w/p.rtf"), program, "Save Draft As", "/w/p", 2, 3},
        {SAVEAS_EXECUTABLE, name(".qex", ""), program, "Save Executable As", "*.qex", 1, 2},
        {SAVEAS_LIBRARY, name(".qlb", "/w/l.qlb"), program, "Save Library As", "/w/l.qlb", 1, 2},
        {SAVEAS_INPUT, name("", ""), program, "Save Input File As", "/w/p.txt", 1, 2},
        {SAVEAS_INPUT, name("", "/w/d/in.dat"), program, "Save Input File As", "/w/d/in.dat", 1, 2},
        {SAVEAS_INPUT, name("", ""), none, "Save Input File As", "", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initial);
        const qSaveAsForm f = qSaveAsFormOf(c.kind);
        EXPECT_EQ(f.title, c.title);
        EXPECT_EQ(f.filters.size(), c.types);
        EXPECT_EQ(qSaveAsInitialName(c.kind, c.current, c.prog), c.initial);
        EXPECT_EQ(qSaveAsInitialFilter(c.kind, c.current), c.filter);
    }
    EXPECT_EQ(qSaveAsFormOf(SAVEAS_REPORT, true).title, "Save Document As");
    EXPECT_EQ(qSaveAsFormOf(6).title, "");
}

TEST(SaveAs, TheChosenTypeDecidesADocumentsExtension) {
    struct Case {
        int kind;
        const char* typed;
        int filter;
        const char* path;
    };
    for (const Case& c : {Case{SAVEAS_REPORT, "/w/a.rep", 2, "/w/a.rtf"}, Case{SAVEAS_REPORT, "/w/a.rtf", 1, "/w/a.rep"},
                          Case{SAVEAS_REPORT, "/w/a.Rtf", 3, "/w/a.rep"}, Case{SAVEAS_REPORT, "/w/a.drf", 1, "/w/a.rep"},
                          Case{SAVEAS_REPORT, "/w/a", 3, "/w/a.rep"}, Case{SAVEAS_REPORT, "/w/a", 2, "/w/a.rtf"},
                          Case{SAVEAS_DRAFT, "/w/a.txt", 2, "/w/a.rtf"}, Case{SAVEAS_DRAFT, "/w/v1.2", 1, "/w/v1.drf"},
                          Case{SAVEAS_DRAFT, "/w/a.rtf", 3, "/w/a.drf"}, Case{SAVEAS_PROGRAM, "/w/a", 1, "/w/a.tav"},
                          Case{SAVEAS_PROGRAM, "/w/a.x", 1, "/w/a.x"}, Case{SAVEAS_EXECUTABLE, "/w/Run", 1, "/w/Run.qex"},
                          Case{SAVEAS_INPUT, "/w/in", 2, "/w/in.txt"}})
        EXPECT_EQ(qSaveAsChosenPath(c.kind, c.typed, c.filter), c.path) << c.typed << " " << c.filter;
}

TEST(SaveAs, TheDialogRefusesOwnModulesAndAsksBeforeReplacing) {
    const std::string dir = tavTestTmp() + "/";
    for (const char* f : {"m.tav", "old.rep"}) std::ofstream(dir + f) << "x";
    std::filesystem::remove(dir + "new.tav");
    qHeadlessUI ui(nullptr);
    qUIScope scope(ui);
    const qFileName program = name(".tav", dir + "p.tav");
    auto own = [&](const std::string& p) { return p == dir + "m.tav"; };

    // A module of the program: refused, the dialog again; then a new name.
    ui.answerSaveFile(dir + "m.tav", 1);
    ui.answerButton(qIDOK);
    ui.answerSaveFile(dir + "new", 1);
    std::string path;
    ASSERT_EQ(qRunSaveAsDialog(SAVEAS_PROGRAM, false, program, program, own, path), 1);
    EXPECT_EQ(path, dir + "new.tav");
    ASSERT_EQ(ui.requests().size(), 3u);
    EXPECT_EQ(ui.requests()[1].text, "Save request denied!\nThe file  " + dir + "m.tav\nis a module of the current program.   ");
    EXPECT_EQ(ui.requests()[0].filterIndex, 1);

    // An existing Report: No asks again, Yes takes it; the RTF type gives .rtf.
    ui.clearRequests();
    std::ofstream(dir + "old.rtf") << "x";
    ui.answerSaveFile(dir + "old.rep", 1);
    ui.answerButton(qIDNO);
    ui.answerSaveFile(dir + "old.rep", 2);
    ui.answerButton(qIDYES);
    const qFileName report = name(".rep", dir + "p.rtf");
    ASSERT_EQ(qRunSaveAsDialog(SAVEAS_REPORT, false, report, program, nullptr, path), 1);
    EXPECT_EQ(path, dir + "old.rtf");
    EXPECT_EQ(ui.requests()[0].filterIndex, 2);  // the current file is an RTF export
    EXPECT_EQ(ui.requests()[1].text, "Replace existing\n" + dir + "old.rep?   ");
    EXPECT_EQ(ui.requests()[1].caption, "Save As");
    EXPECT_EQ(ui.requests()[2].chosenFilter, 2);

    // Cancel in the question or in the dialog: 0.
    ui.answerSaveFile(dir + "old.rep", 1);
    ui.answerButton(qIDCANCEL);
    EXPECT_EQ(qRunSaveAsDialog(SAVEAS_REPORT, false, report, program, nullptr, path), 0);
    ui.answerSaveFile("", 1);
    EXPECT_EQ(qRunSaveAsDialog(SAVEAS_PROGRAM, false, program, program, own, path), 0);
    EXPECT_EQ(ui.mismatches(), 0);
}

TEST(SaveAs, SiblingNamesFollowTheProgram) {
    // A new program: every name empty; a program saved before: the names
    // it gave; an input file of another name stays.
    qFileName program(std::string(".tav"), std::string());
    qFileName exe(std::string(".qex"), std::string()), lib(std::string(".qlb"), std::string());
    qFileName rep = name(".rep", "/old/p.rep"), other = name(".drf", "/x/other.drf");
    qFileName input = name("", "/x/data.txt");
    program.setPath("/old/p.tav");
    auto followers = qNoteFollowers(program, {&exe, &lib, &rep, &other}, &input);
    EXPECT_EQ(followers.size(), 3u);
    program.setPath("/new/q.tav");
    qMoveFollowers(followers, program);
    EXPECT_EQ(exe.pathNoExtension, "/new/q");
    EXPECT_EQ(exe.extension, "");
    EXPECT_EQ(rep.fullPath, "/new/q.rep");
    EXPECT_EQ(other.fullPath, "/x/other.drf");
    EXPECT_EQ(input.fullPath, "/x/data.txt");

    // Without an input file both paths without extension are empty: it follows.
    qFileName untitled(std::string(".tav"), std::string());
    qFileName noInput = name("", "");
    followers = qNoteFollowers(untitled, {}, &noInput);
    ASSERT_EQ(followers.size(), 1u);
    untitled.setPath("/w/p.tav");
    qMoveFollowers(followers, untitled);
    EXPECT_EQ(noInput.fullPath, "/w/p");
}

TEST(SaveAll, ModulesInTabOrderThenTheInputTextThenTheProgramStoppingAtTheFirstFailure) {
    Program p(tavTestTmp());
    qModuleEntry* a = p.add("A", "a.tav");
    qModuleEntry* b = p.add("B", "b.tav");
    qModuleEntry* c = p.add("C", "c.tav");
    for (qModuleEntry* e : {a, b, c}) e->editor = std::make_unique<StandInEditor>();
    static_cast<StandInEditor*>(a->editor.get())->modified = true;
    c->flags |= MODULE_MUST_SAVE;  // unchanged, but marked
    std::vector<std::string> order;
    int failAt = -1;
    bool programChanged = false;
    qSaveAllSteps steps;
    steps.saveModule = [&](qModuleEntry* e) {
        order.push_back(e->name);
        return int(order.size()) == failAt ? 0 : 1;
    };
    steps.saveInput = [&] {
        order.push_back("input");
        return failAt == -2 ? 0 : 1;
    };
    steps.programChanged = [&] { return programChanged; };
    steps.saveProgram = [&] {
        order.push_back("program");
        return failAt == 0 ? 0 : 1;
    };
    // Tabs in the order C, A, B: the tab order decides, B is unchanged.
    const std::vector<qModuleEntry*> tabs = {p.main.get(), c, a, b};
    EXPECT_EQ(qSaveAll(tabs, steps), 1);
    EXPECT_EQ(order, (std::vector<std::string>{"C", "A", "input"}));
    EXPECT_EQ(c->flags & MODULE_MUST_SAVE, 0);

    // The first failure stops: nothing after it, its mark stays.
    order.clear();
    c->flags |= MODULE_MUST_SAVE;
    failAt = 1;
    programChanged = true;
    EXPECT_EQ(qSaveAll(tabs, steps), 0);
    EXPECT_EQ(order, std::vector<std::string>{"C"});
    EXPECT_NE(c->flags & MODULE_MUST_SAVE, 0);

    // The program last, when it changed or its entry is marked.
    order.clear();
    failAt = -1;
    p.main->flags |= MODULE_MUST_SAVE;
    programChanged = false;
    EXPECT_EQ(qSaveAll(tabs, steps), 1);
    EXPECT_EQ(order, (std::vector<std::string>{"C", "A", "input", "program"}));
    EXPECT_EQ(p.main->flags & MODULE_MUST_SAVE, 0);

    // The Input text after the modules, before the program: when its save
    // fails, the program is not saved.
    order.clear();
    failAt = -2;
    programChanged = true;
    EXPECT_EQ(qSaveAll(tabs, steps), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"A", "input"}));
}

// Two texts of one file (two copies of a module): the file is written once,
// from the first tab, and Save All does not report that all was saved.
TEST(SaveAll, OneFileIsWrittenOnceWhateverTabsHoldIt) {
    Program p(tavTestTmp());
    qModuleEntry* a = p.add("A", "a.tav");
    qModuleEntry* copy = p.add("A2", "a.tav");
    qModuleEntry* b = p.add("B", "b.tav");
    for (qModuleEntry* e : {a, copy, b}) {
        e->editor = std::make_unique<StandInEditor>();
        static_cast<StandInEditor*>(e->editor.get())->modified = true;
    }
    std::vector<std::string> order;
    qSaveAllSteps steps;
    steps.saveModule = [&](qModuleEntry* e) {
        order.push_back(e->name);
        return 1;
    };
    steps.programChanged = [] { return false; };
    steps.saveProgram = [&] {
        order.push_back("program");
        return 1;
    };
    const std::vector<qModuleEntry*> tabs = {p.main.get(), a, copy, b};
    EXPECT_EQ(qSaveAll(tabs, steps), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B"}));
}
