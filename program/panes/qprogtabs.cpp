// The module tabs, their labels and the module menu; the two tab strips'
// selection handlers; and the module actions the module dialog and pane
// put into the shown module list.
#include "program/panes/qprogram.h"

#include <functional>

#include "editors/panes/qeditor.h"
#include "editors/panes/qtexteditor.h"
#include "interp/qexecutor.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zmenu.h"
#include "platform/qui.h"
#include "program/panes/qdocumentpane.h"
#include "program/panes/qmoduledlg.h"
#include "program/panes/qtabctrl.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "ui/qpane.h"
#include "ui/qtoolbar.h"

namespace {

// Every entry of the tree that holds an editor, depth first in list order.
void walkOpen(qModuleList* list, const std::function<void(qModuleEntry*)>& f, int depth = 0) {
    // The depth limit stops the recursion if a list ever contains itself; a null list is simply an
    // empty tree.
    if (!list || depth > 64) return;
    for (qModuleEntry* e : list->entries) {
        if (e->editor) f(e);
        if (e->subModules) walkOpen(e->subModules.get(), f, depth + 1);
    }
}

// Paused counts as running here: the tab labels treat the program as idle only when none of the
// four flags is set.
bool somethingRuns(const qProgram& p) {
    return p.running || p.stepping || p.requestPending || p.paused;
}

}  // namespace

// Counts the steps up the parent chain while the module is a sub module, so a top-level module or
// null gives 0 and a sub module of a sub module gives 2. The bound of 65536 ends the loop if the
// chain is circular.
int qProgram::moduleDepth(const qModuleEntry* entry) {
    int d = 0;
    for (const qModule* m = entry; m && m->isSubModule() && d < 65536; m = m->parent) ++d;
    return d;
}

// Without a pane, or for a negative line, the line comes back unchanged.
int qProgram::viewRowOf(int line) const {
    // The shown module is a pane behind its module interface.
    qEditor* pane = editorPane(currentEditor);
    return pane && line >= 0 ? pane->foldList.textLineToViewLine(line) : line;
}

void qProgram::editorGoToLine(int line, int column) {
    if (qEditor* pane = editorPane(currentEditor)) pane->goToLine(line, column);
    if (currentEditor) currentEditor->takeFocus();
}

// Swaps the panes only: shownPart and the chosen tab stay as they were, so callers have to bring
// both into line afterwards.
void qProgram::showMainEditor() {
    if (currentEditor == mainEditor) return;
    // Read before the old pane is hidden and currentEditor moves on; the main pane becomes active
    // only if the pane it replaces was.
    const bool wasActive = currentEditor && isPaneActive(paneOf(currentEditor));
    if (qPane* p = paneOf(currentEditor)) p->hide();
    currentEditor = mainEditor;
    placeEditor(mainEditor);
    if (qPane* p = paneOf(mainEditor)) {
        p->show();
        if (wasActive) setActivePane(p);
    }
    if (messagePane) messagePane->markEditor = currentEditor;
}

// Takes the handler off while the strip changes its choice, so onModuleTabSelected doesn't run,
// then installs it again. Used where the shown part is already right and only the strip must
// follow.
void qProgram::selectModuleTabQuietly(int key) {
    moduleTabs->setSelectionHandler(nullptr);
    moduleTabs->selectKey(key);
    moduleTabs->setSelectionHandler([this](int k) {
        moduleTabs->selectedKeyMemo = k;
        onModuleTabSelected(k);
    });
}

// Gives every open module a key in walk order and refills the strip from it. Key 0 is the main
// module, so two open modules make a count of 3 with keys 0, 1 and 2. Earlier keys, shownPart
// among them, may name another module afterwards; callers that keep a module shown must remember
// its entry, not its key.
int qProgram::rebuildModuleTabs() {
    int count = 1;
    walkOpen(moduleList, [&](qModuleEntry*) { ++count; });
    tabCount = count;
    tabNames.assign(static_cast<std::size_t>(count), std::string());
    moduleTable.assign(static_cast<std::size_t>(count), nullptr);
    // The main label is blank only while an existing extra executor is current and either the
    // Extra module isn't open or something runs.
    const bool mainLabel = currentExecutor != extraExecutor || extraExecutor == nullptr ||
                           (extraOpen && !somethingRuns(*this));
    tabNames[0] = mainLabel ? "Main" : "";
    moduleTable[0] = mainModule;
    // Entries without an editor have no tab.
    std::function<void(qModuleList*, int)> clear = [&](qModuleList* l, int depth) {
        if (!l || depth > 64) return;
        for (qModuleEntry* e : l->entries) {
            e->tabIndex = 0;
            if (e->subModules) clear(e->subModules.get(), depth + 1);
        }
    };
    // Must come before the numbering below: a module whose editor was closed would otherwise keep
    // its old index, and 0 is what marks an entry without a tab.
    clear(moduleList, 0);
    int k = 0;
    walkOpen(moduleList, [&](qModuleEntry* e) {
        ++k;
        // The label comes from the shallowest instance, then from the entry itself if there is
        // none, and from the file name if that text is empty.
        qModuleEntry* shallow = e->shallowestInstance();
        std::string text = shallow ? shallow->name : e->name;
        if (text.empty() && e->fileName) text = e->fileName->name;
        tabNames[static_cast<std::size_t>(k)] = text;
        moduleTable[static_cast<std::size_t>(k)] = e;
        e->tabIndex = static_cast<int16_t>(k);
    });
    removeAllTabs(*moduleTabs);
    // Input and Extra have the negative keys -2 and -1, so they never collide with an index into
    // moduleTable.
    if (inputEditor) moduleTabs->addTab("Input", -2);
    if (extraOpen) moduleTabs->addTab(extraModule ? extraModule->name : "Extra", -1);
    for (int i = 0; i < tabCount; ++i) moduleTabs->addTab(tabNames[static_cast<std::size_t>(i)], i);
    // The strip draws its first tab as the chosen one: the part the area
    // shows is chosen again, quietly, so that the two agree.
    if (moduleTabs->findKey(shownPart) >= 0) selectModuleTabQuietly(shownPart);
    return 1;
}

// Applies the label rule of rebuildModuleTabs in place, without renumbering. While something runs,
// the Extra label is blank if the main executor is current; when idle with Extra open, both labels
// show.
void qProgram::updateMainExtraTabLabels() {
    const bool idle = !somethingRuns(*this);
    const bool mainLabel = currentExecutor != extraExecutor || extraExecutor == nullptr || (extraOpen && idle);
    moduleTabs->setTabText(0, mainLabel ? "Main" : "");
    if (extraOpen) {
        const bool extraLabel = currentExecutor != mainExecutor || idle;
        moduleTabs->setTabText(-1, extraLabel ? (extraModule ? extraModule->name : std::string("Extra")) : "");
    }
}

void qProgram::rebuildModuleMenu(bool checkShown) {
    zMenu* menu = bars.windowMenu;
    // Deleting stops at the first id that is not there, which works because the items are numbered
    // below without gaps.
    if (!menu) return;
    // At most 81 entries (9518 to 9598): later modules have a tab only.
    for (int id = qCM_FIRST_MODULE; id <= qCM_LAST_MODULE && menu->hasItem(id); ++id) menu->deleteItem(id);
    for (int id : {qCM_INPUT, qCM_EXTRA, qCM_MAIN})
        if (menu->hasItem(id)) menu->checkItem(id, false);
    int id = qCM_FIRST_MODULE;
    zMenu* entries = bars.editorMenu ? bars.editorMenu : menu;
    // The same walk as in rebuildModuleTabs keeps items and tabs in one order; the item for key k
    // is looked up as qCM_MAIN + k.
    walkOpen(moduleList, [&](qModuleEntry* e) {
        if (id <= qCM_LAST_MODULE) entries->appendItem(id++, e->name);
    });
    if (checkShown && shownPart >= 0 && menu->hasItem(qCM_MAIN + shownPart)) menu->checkItem(qCM_MAIN + shownPart, true);
}

// Gives the tab key of an entry, or -32768 if it has no tab. Instances of one module share the tab
// of the first instance, and an index of 0 there means no tab, since key 0 belongs to the main
// module.
int qProgram::shownKeyOf(const qModuleEntry* entry) const {
    if (!entry) return -32768;
    if (entry == mainModule) return 0;
    if (entry == extraModule) return -1;
    const qModuleEntry* first = const_cast<qModuleEntry*>(entry)->firstInstance();
    return first->tabIndex > 0 ? first->tabIndex : -32768;
}

// Shows a module, opening its text first if needed, and returns 1 only if it is the shown part at
// the end. The selection can be refused, as when the executor can't be switched, so the result is
// read back from shownPart.
int qProgram::showModule(qModuleEntry* entry, int activate) {
    if (!entry) return 0;
    qModuleEntry* first = entry->firstInstance();
    if (first != mainModule && first != extraModule && !first->editor) {
        // Opening a module's text comes with the program file's reader.
        if (!openModuleHandler || !openModuleHandler(first) || !first->editor) return 0;
        // The new editor has no tab index until the rebuild, and shownKeyOf below depends on it.
        rebuildModuleTabs();
        rebuildModuleMenu(true);
    }
    const int key = shownKeyOf(first);
    if (key == -32768) return 0;
    if (key != shownPart) {
        moduleTabs->selectedKeyMemo = key;
        // The strip is set quietly and the handler called directly, because the strip's own
        // handler passes only the key and could not hand on the wish to keep the focus.
        selectModuleTabQuietly(key);
        onModuleTabSelected(key, activate == 0);
    }
    return shownPart == key ? 1 : 0;
}

// Makes the part with this key the shown one: checks that the switch is allowed, finds its editor,
// swaps the panes, then brings executor, menu, tool bar and focus into line. shownPart still holds
// the old key until the swap is done.
void qProgram::onModuleTabSelected(int key, bool keepFocus) {
    auto reselect = [this] { selectModuleTabQuietly(shownPart); };
    const bool canSwitch = canSwitchExecutor() != 0;
    // Only a tab that would change the executor is refused: Main while the extra one is current,
    // or Extra while the main one is. The strip has already moved, so the old tab is chosen again.
    if (((key == 0 && currentExecutor == extraExecutor && extraExecutor) ||
         (key == -1 && currentExecutor == mainExecutor && mainExecutor)) &&
        !canSwitch) {
        reselect();
        qUI().beep();
        return;
    }
    // The shared Window menu and tool bar speak for the active window: one
    // torn down in the background leaves them to it.
    zMenu* windowMenu = closing && sharedBarsElsewhere() ? nullptr : bars.windowMenu;
    qModuleEditor* next = nullptr;
    if (key >= 0) {
        // Checked before the early return, so choosing the shown part again still restores its
        // menu mark.
        if (windowMenu && windowMenu->hasItem(qCM_MAIN + key)) windowMenu->checkItem(qCM_MAIN + key, true);
        if (key == shownPart) return;
        qModuleEntry* e = key < static_cast<int>(moduleTable.size()) ? moduleTable[key] : nullptr;
        if (!e) return;
        next = e->firstInstance()->editor.get();
        if (!next) return;
    } else if (key == -1 || (key == -2 && inputEditor)) {
        if (key == shownPart) return;
        next = key == -1 ? extraEditor : inputEditor;
        if (!next) return;
    } else {
        reselect();
        return;
    }
    // Has to happen before currentEditor changes, or paneOf would find the new pane instead of the
    // old one.
    if (qPane* p = paneOf(currentEditor)) {
        p->deactivate();
        p->hide();
    }
    currentEditor = next;
    if (messagePane) messagePane->markEditor = currentEditor;
    placeEditor(currentEditor);
    if (qPane* p = paneOf(currentEditor)) p->show();
    // Run control follows the program area: the Extra module's tab makes
    // its executor current, Main's the main program's.
    if ((key == -1 && currentExecutor == mainExecutor) || (key == 0 && currentExecutor == extraExecutor))
        switchExecutor();
    // Clears the mark of the part being left, so it must precede the assignment to shownPart.
    if (shownPart >= 0 && windowMenu && windowMenu->hasItem(qCM_MAIN + shownPart))
        windowMenu->checkItem(qCM_MAIN + shownPart, false);
    shownPart = key;
    if (bars.toolBar && windowMenu == bars.windowMenu)
        bars.toolBar->enableButton(qTB_SAVE_MODULE,
                                   !paused && !running && !requestPending && shownPart != 0 && shownPart != -1);
    // An active module dialog keeps the focus, as does a caller that asked for it; the pane is
    // still made the active one below.
    if (!(moduleDialog && moduleDialog->isActive) && !keepFocus) {
        if (frame()) frame()->activateChild(this);
        if (qPane* p = paneOf(currentEditor)) p->setFocus();
    }
    if (qPane* p = paneOf(currentEditor)) setActivePane(p);
    updateCaption();
}

// Key 0 shows the report, any other key the draft. The focus follows only if neither the module
// editor nor the module dialog was active before the swap.
void qProgram::onDocumentTabSelected(int key) {
    qDocumentPane* want = key == 0 ? report : draft;
    if (want == shownDocument) return;
    const bool editorActive = currentEditor && isPaneActive(paneOf(currentEditor));
    const bool dialogActive = moduleDialog && moduleDialog->isActive;
    shownDocument->deactivate();
    shownDocument->hide();
    shownDocument = want;
    placeChildren();
    shownDocument->show();
    if (bars.toolBar) bars.toolBar->setButtonChecked(qTB_REPORT_DRAFT, key == 0);
    attachCharMap();
    if (!editorActive && !dialogActive) focusPane(shownDocument);
    updateCaption();
}

// ---------------------------------------------------------------- module actions

int qProgram::onModuleListAction() {
    qModuleList* list = shownModuleList;
    if (!list) return 0;
    const int code = list->pendingAction;
    const int index = list->pendingIndex;
    if (code == 1) {
        closedDialog_ = std::move(moduleDialogOwned_);
        moduleDialog = nullptr;
        // Its Close button or close box only hid its window, which the
        // frame would go on listing; the dialog is inside its own close
        // handler now, and goes at the next idle round.
        if (closedDialog_) {
            // The address of closedDialog_ serves as the task's key; the task removes itself by
            // it, so it runs once.
            zApp::instance().addIdleTask(&closedDialog_, [this] {
                zApp::instance().removeIdleTask(&closedDialog_);
                closedDialog_.reset();
                return 1;
            });
        }
        return 0;
    }
    if (code == 2) return reloadModuleTree() ? 0 : 0;
    if (code == 8) {
        rebuildModuleMenu(true);
        return 0;
    }
    if (code == 4 && index < 0) {
        // Close every module: the main module's editor is shown first.
        showMainEditor();
        int result = 0;
        // Slot 0, the main module, is left out; the test keeps the start inside an empty table.
        std::vector<qModuleEntry*> open(moduleTable.begin() + (moduleTable.empty() ? 0 : 1), moduleTable.end());
        for (qModuleEntry* e : open) {
            if (!e) continue;
            // A refusal ends the loop: modules closed before it stay closed, later ones stay open,
            // and the tabs are rebuilt either way.
            if (!e->queryClose()) {
                result = -1;
                break;
            }
            e->closeEditor();
        }
        rebuildModuleTabs();
        rebuildModuleMenu(true);
        // No part has this key, so onModuleTabSelected(0) can't take its early return for a part
        // already shown.
        shownPart = -32768;
        moduleTabs->selectKey(0);
        return result;
    }
    if (code == 5) {
        // A removed entry is gone from the list: its index names nothing.
        bool vanished = false;
        // A null slot above 0 marks a removed entry; without one the tabs still fit and nothing is
        // rebuilt.
        for (int k = 1; k < tabCount; ++k)
            if (!moduleTable[static_cast<std::size_t>(k)]) vanished = true;
        if (!vanished) return 0;
        rebuildModuleTabs();
        rebuildModuleMenu(true);
        showMainEditor();
        shownPart = -32768;
        moduleTabs->selectKey(0);
        return 0;
    }
    qModuleEntry* entry = list->entry(index);
    if (!entry || !entry->fileName || entry->fileName->name.empty()) return 0;
    // The first instance holds the editor and the tab, whichever instance was picked in the list.
    qModuleEntry* owner = entry->firstInstance();
    switch (code) {
        case 3:
            lastOpenRequest = index;
            if (owner->editor) {
                if (owner->tabIndex > 0) moduleTabs->selectKey(owner->tabIndex);
                return 0;
            }
            if (!openModuleHandler) return 0;
            if (!offerToCreateModule(owner)) return 0;
            if (!openModuleHandler(owner)) return 1;
            rebuildModuleTabs();
            rebuildModuleMenu(true);
            shownPart = -32768;
            if (owner->tabIndex > 0) moduleTabs->selectKey(owner->tabIndex);
            return 0;
        case 4: {
            const int k = owner->tabIndex;
            if (!owner->editor || k <= 0) return 0;
            if (!owner->queryClose()) return 0;
            const bool wasShown = k == shownPart;
            // The main editor takes over first, so currentEditor doesn't point at the editor about
            // to be closed.
            if (wasShown) showMainEditor();
            qModuleEntry* remembered =
                shownPart >= 0 && shownPart < static_cast<int>(moduleTable.size()) ? moduleTable[shownPart] : nullptr;
            owner->closeEditor();
            rebuildModuleTabs();
            rebuildModuleMenu(true);
            if (!wasShown && remembered) {
                // Closing a module moves later keys down: with 3 shown and 1 closed, the shown
                // module now has key 2. It is found again through its entry and chosen quietly, as
                // its pane never changed.
                shownPart = remembered == mainModule ? 0 : remembered->firstInstance()->tabIndex;
                selectModuleTabQuietly(shownPart);
            } else {
                shownPart = -32768;
                moduleTabs->selectKey(0);
            }
            return 0;
        }
        case 6:
            if (owner->tabIndex > 0) moduleTabs->setTabText(owner->tabIndex, entry->name);
            return 0;
        case 7: {
            // Held as an entry because the rebuild may renumber the tabs; its new index then
            // replaces shownPart without any pane being swapped.
            qModuleEntry* remembered =
                shownPart >= 0 && shownPart < static_cast<int>(moduleTable.size()) ? moduleTable[shownPart] : nullptr;
            rebuildModuleTabs();
            rebuildModuleMenu(true);
            if (remembered && remembered != mainModule && remembered->firstInstance()->tabIndex > 0)
                shownPart = remembered->firstInstance()->tabIndex;
            selectModuleTabQuietly(shownPart);
            return 0;
        }
        default: return 0;
    }
}
