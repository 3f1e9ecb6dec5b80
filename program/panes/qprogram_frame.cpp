// What the main frame passes on to a program window: colour, font, option
// and printer changes, the Character Map, help on a message or a keyword,
// the Inspect command and the list of programs to reopen at the next start,
// with the module tabs each had open.
//
// Leans on the main frame's services (qMainFrame), the module editors
// (qProgEditor's options and keyword help) and the documents.
#include "program/panes/qmainframe.h"
#include "program/panes/qprogram.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "editors/panes/qeditor.h"
#include "foundation/qtavinfo.h"
#include "platform/qt/zapp.h"
#include "program/panes/qdocumentpane.h"
#include "program/qmoduleeditor.h"
#include "program/qmoduleentry.h"
#include "program/panes/qtabctrl.h"
#include "program/qmodulelist.h"

namespace {

// Every module editor of the window: the tabs' and the input file's.
template <class F>
void forEachEditorPane(qProgram& p, F f) {
    for (int k = 0; k < p.tabCount && k < static_cast<int>(p.moduleTable.size()); ++k) {
        qModuleEntry* e = p.moduleTable[k];
        if (e && e->firstInstance()->editor)
            if (qEditor* pane = p.editorPane(e->firstInstance()->editor.get())) f(*pane);
    }
    if (qEditor* pane = p.editorPane(p.inputEditor)) f(*pane);
}

}  // namespace

void qProgram::repaintDocuments() {
    for (qDocumentPane* d : {report, draft})
        if (d) d->invalidate();
}

void qProgram::refreshColors() {
    forEachEditorPane(*this, [](qEditor& e) { e.applyColours(); });
    for (qDocumentPane* d : {report, draft})
        if (d) d->applyColorOptions();
    if (client()) client()->setBackgroundColor(zApp::instance().sysColor(zCOLOR_BTNFACE));
}

void qProgram::reloadFonts() {
    for (qDocumentPane* d : {report, draft})
        if (d) d->refreshFontIndexes();
}

void qProgram::applyEditorOptions() {
    forEachEditorPane(*this, [](qEditor& e) { e.applyOptions(); });
    if (messagePane && qProgEditor::options().screenFont)
        messagePane->setFonts(qProgEditor::options().screenFont, qProgEditor::options().screenFont);
}

void qProgram::applyDocumentOptions() {
    for (qDocumentPane* d : {report, draft})
        if (d) d->applyOptions();
}

void qProgram::attachCharMap() {
    if (mainFrame && mainFrame->charMapOpen() && shownDocument) mainFrame->attachCharMap(shownDocument);
}

void qProgram::printerChanged() {
    if (running) return;
    for (qDocumentPane* d : {report, draft})
        if (d) d->updatePrinterPage();
}

void qProgram::rememberOpenProgram() {
    // An untitled program has no file to reopen; the path keeps its case
    // (file names differ by case here).
    if (!mainFrame || untitledNumber != 0 || programFile.name.empty() || programFile.fullPath.empty()) return;
    qOpenTabs tabs;
    openTabs(tabs);
    mainFrame->programsToReopen().append(programFile.fullPath, tabs);
}

void qProgram::openTabs(qOpenTabs& tabs) const {
    tabs = qOpenTabs{};
    const int count = std::min(tabCount, static_cast<int>(moduleTable.size()));
    for (int k = 1; k < count; ++k) {
        qModuleEntry* e = moduleTable[static_cast<std::size_t>(k)];
        tabs.modules.push_back(e ? e->firstInstance()->resolvedPath() : std::string());
    }
    tabs.shown = shownPart;
}

namespace {

// The first entry of the tree, depth first in list order, whose file is
// path.
qModuleEntry* entryOfFile(qModuleList* list, const std::string& path, int depth = 0) {
    if (!list || depth > 64) return nullptr;
    for (int i = 0; i < static_cast<int>(list->entries.size()); ++i) {
        qModuleEntry* e = list->entries[static_cast<std::size_t>(i)];
        if (list->entryPath(i) == path) return e;
        if (qModuleEntry* below = entryOfFile(e->subModules.get(), path, depth + 1)) return below;
    }
    return nullptr;
}

}  // namespace

void qProgram::restoreOpenTabs(const qOpenTabs& tabs) {
    if (documentOnly || !moduleList) return;
    const int before = shownPart;
    qModuleEntry* shown = nullptr;
    for (std::size_t i = 0; i < tabs.modules.size(); ++i) {
        const std::string& path = tabs.modules[i];
        // A module file gone since is passed over, as a gone program is.
        std::error_code ec;
        if (path.empty() || !std::filesystem::is_regular_file(path, ec)) continue;
        qModuleEntry* e = entryOfFile(moduleList, path);
        if (!e || !showModule(e, 0)) continue;
        if (tabs.shown == static_cast<int32_t>(i) + 1) shown = e;
    }
    if (shown) {
        showModule(shown, 0);
    } else if (tabs.shown == -1 && extraOpen) {
        moduleTabs->selectedKeyMemo = -1;
        selectModuleTabQuietly(-1);
        onModuleTabSelected(-1, true);
    } else if (tabs.shown == -2 && inputEditor) {
        moduleTabs->selectedKeyMemo = -2;
        selectModuleTabQuietly(-2);
        onModuleTabSelected(-2, true);
    } else if (shownPart != before) {
        showModule(mainModule, 0);
    }
}

int qProgram::helpOnMessage() {
    if (!mainFrame || !messagePane || bottomPane != messagePane || !isPaneActive(messagePane)) return 0;
    if (messagePane->currentLine() < 0) return 0;
    const int32_t code = messagePane->selectedCode();
    if (code <= 0) return 0;
    mainFrame->showHelpTopic(code);
    return 1;
}

void qProgram::showKeywordHelp(const std::string& keyword) {
    if (mainFrame) mainFrame->showHelpKeyword(keyword);
}

int qProgram::helpOnKeyword() {
    qEditor* e = editorPane(currentEditor);
    if (!e || !isPaneActive(e)) return 0;
    return e->helpAtCaret();
}

void qProgram::inspectAtCaret() {
    if (shownPart == -2) return;
    if (qEditor* e = editorPane(currentEditor)) e->inspectAtCaret();
}
