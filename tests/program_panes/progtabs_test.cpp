// Module tabs and the module menu of a program window: one tab per chain of
// entries of one file, the tab text from its shallowest entry and the menu
// text from its first, the file name for an empty name, at most 81 menu
// entries, the Main label blank while the Extra module runs, and the tab
// selection that switches the module area.
#include "interp/qexecutor.h"
#include "progfixture.h"

namespace {

std::vector<std::pair<int, std::string>> moduleMenu(zMenu& m) {
    std::vector<std::pair<int, std::string>> out;
    for (auto& [id, text] : m.items())
        if (id >= qCM_FIRST_MODULE) out.emplace_back(id, text);
    return out;
}

std::vector<std::pair<int, std::string>> tabs(zTabCtrl& t) {
    std::vector<std::pair<int, std::string>> out;
    for (int i = 0; i < t.tabCount(); ++i) out.emplace_back(t.tabKey(i), t.tabText(i));
    return out;
}

TEST(ProgramTabs, OneTabPerChain) {
    ProgFixture f;
    qProgram& p = f.open(20, 50, false);
    qModuleList* top = p.moduleList;
    top->insertEntry(0, "P", "p.tav");
    qModuleEntry* pe = top->entries[0];
    pe->subModules = std::make_unique<qModuleList>(&p, pe, 0, 1700);
    pe->subModules->insertEntry(0, "deep", "u.tav");
    qModuleEntry* deep = pe->subModules->entries[0];
    top->insertEntry(1, "shallow", "u.tav");
    qModuleEntry* shallow = top->entries[1];
    deep->joinChain(shallow);
    ASSERT_EQ(shallow->firstInstance(), deep);
    top->insertEntry(2, "", "lib/noname.tav");
    qModuleEntry* unnamed = top->entries[2];
    deep->editor = p.makeModuleEditor();
    unnamed->editor = p.makeModuleEditor();

    ASSERT_EQ(p.rebuildModuleTabs(), 1);
    p.rebuildModuleMenu(false);
    EXPECT_EQ(p.tabCount, 3);
    EXPECT_EQ(tabs(*p.moduleTabs),
              (std::vector<std::pair<int, std::string>>{{0, "Main"}, {1, "shallow"}, {2, "noname"}}));
    EXPECT_EQ(moduleMenu(f.windowMenu), (std::vector<std::pair<int, std::string>>{{9518, "deep"}, {9519, ""}}));
    EXPECT_EQ(deep->tabIndex, 1);
    EXPECT_EQ(shallow->tabIndex, 0);
    EXPECT_EQ(unnamed->tabIndex, 2);
    EXPECT_EQ(pe->tabIndex, 0);

    // Selecting a tab shows its module and checks its menu entry.
    p.moduleTabs->selectKey(2);
    EXPECT_EQ(p.shownPart, 2);
    EXPECT_EQ(p.currentEditor, unnamed->editor.get());
    EXPECT_TRUE(p.editorPane(p.currentEditor)->isVisible());
    EXPECT_FALSE(p.editorPane(p.mainEditor)->isVisible());
    EXPECT_EQ(p.activePane(), p.editorPane(p.currentEditor));
    // Window-menu commands select tabs too.
    p.onCommand(qCM_MAIN, 0);
    EXPECT_EQ(p.shownPart, 0);
    EXPECT_EQ(p.currentEditor, p.mainEditor);

    // Closing the module by action 4 drops its tab and menu entry.
    p.moduleTabs->selectKey(2);
    top->pendingAction = 4;
    top->pendingIndex = 2;
    EXPECT_EQ(p.onModuleListAction(), 0);
    EXPECT_EQ(p.shownPart, 0);
    EXPECT_EQ(p.currentEditor, p.mainEditor);
    EXPECT_EQ(tabs(*p.moduleTabs), (std::vector<std::pair<int, std::string>>{{0, "Main"}, {1, "shallow"}}));
    EXPECT_EQ(moduleMenu(f.windowMenu), (std::vector<std::pair<int, std::string>>{{9518, "deep"}}));

    // Action 6 renames a tab; action 3 on an open module selects its tab.
    shallow->name = "renamed";
    top->pendingAction = 6;
    top->pendingIndex = 1;
    p.onModuleListAction();
    EXPECT_EQ(p.moduleTabs->tabText(p.moduleTabs->findKey(1)), "renamed");
    top->pendingAction = 3;
    top->pendingIndex = 1;
    p.onModuleListAction();
    EXPECT_EQ(p.shownPart, 1);
    EXPECT_EQ(p.lastOpenRequest, 1);
}

TEST(ProgramTabs, MenuHoldsAtMost81Modules) {
    ProgFixture f;
    qProgram& p = f.open(20, 50, false);
    for (int i = 0; i < 90; ++i) {
        p.moduleList->insertEntry(i, ("m" + std::to_string(i)).c_str(), ("m" + std::to_string(i) + ".tav").c_str());
        p.moduleList->entries[static_cast<std::size_t>(i)]->editor = p.makeModuleEditor();
    }
    p.rebuildModuleTabs();
    p.rebuildModuleMenu(false);
    EXPECT_EQ(p.moduleTabs->tabCount(), 91);
    auto menu = moduleMenu(f.windowMenu);
    ASSERT_EQ(menu.size(), 81u);
    EXPECT_EQ(menu.front().first, 9518);
    EXPECT_EQ(menu.back().first, 9598);
    EXPECT_EQ(menu.back().second, "m80");
    EXPECT_FALSE(f.windowMenu.hasItem(9599));
    // A rebuild removes them all again.
    p.rebuildModuleMenu(false);
    EXPECT_EQ(moduleMenu(f.windowMenu).size(), 81u);
}

TEST(ProgramTabs, MainLabelBlankWhileExtraRuns) {
    ProgFixture f;
    qProgram& p = f.open(20, 50, false);
    qExecutor mainEx(nullptr, nullptr, nullptr), extraEx(nullptr, nullptr, nullptr);
    p.mainExecutor = &mainEx;
    p.extraExecutor = &extraEx;
    p.currentExecutor = &mainEx;
    p.extraOpen = 1;
    p.extraEditor = p.mainEditor;  // a pane for the Extra tab's part
    p.rebuildModuleTabs();
    EXPECT_EQ(tabs(*p.moduleTabs), (std::vector<std::pair<int, std::string>>{{-1, "Extra"}, {0, "Main"}}));
    p.currentExecutor = &extraEx;
    p.running = 1;
    p.isActive = 1;
    p.updateRunState();
    EXPECT_EQ(p.moduleTabs->tabText(p.moduleTabs->findKey(0)), "");
    EXPECT_EQ(p.moduleTabs->tabText(p.moduleTabs->findKey(-1)), "Extra");
    // While it runs the Main tab cannot be chosen: a beep, the tab stays.
    p.shownPart = -1;
    f.ui.clearRequests();
    p.moduleTabs->selectKey(0);
    EXPECT_EQ(p.shownPart, -1);
    EXPECT_EQ(p.moduleTabs->selectedKey(), -1);
    ASSERT_FALSE(f.ui.requests().empty());
    EXPECT_EQ(f.ui.requests().back().kind, qUIRequestKind::Beep);
    p.running = 0;
    p.updateRunState();
    EXPECT_EQ(p.moduleTabs->tabText(p.moduleTabs->findKey(0)), "Main");
    p.extraEditor = nullptr;
}

TEST(ProgramTabs, DocumentTabs) {
    ProgFixture f;
    qProgram& p = f.open(20, 50, false);
    EXPECT_EQ(tabs(*p.documentTabs), (std::vector<std::pair<int, std::string>>{{0, "Report"}, {1, "Draft"}}));
    EXPECT_EQ(p.shownDocument, p.report);  // a new program's header shows the Report
    p.documentTabs->selectKey(1);
    EXPECT_EQ(p.shownDocument, p.draft);
    EXPECT_TRUE(p.draft->isVisible());
    EXPECT_FALSE(f.toolBar->item(qTB_REPORT_DRAFT).state & qTBS_PRESSED);
    p.documentTabs->selectKey(0);
    EXPECT_EQ(p.shownDocument, p.report);
    EXPECT_TRUE(p.report->isVisible());
    EXPECT_FALSE(p.draft->isVisible());
    EXPECT_TRUE(f.toolBar->item(qTB_REPORT_DRAFT).state & qTBS_PRESSED);
    // Tabs hang below their area.
    EXPECT_EQ(p.documentTabs->geometry().bottom, p.documentAreaRect().bottom);
    EXPECT_EQ(p.moduleTabs->geometry().bottom, p.moduleAreaRect().bottom);
}

}  // namespace
