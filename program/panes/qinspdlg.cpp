// The variable inspector: construction from dialog 4302's controls, the
// lookup of the followed variable in the executor's frames, the checks that
// keep it from reading freed frames, showing the variable and its index
// controls, and the idle refresh while Watch is on.
#include "program/panes/qinspdlg.h"

#include <algorithm>

#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qmodule.h"
#include "interp/qvar.h"
#include "platform/qt/zapp.h"
#include "platform/qui.h"
#include "program/panes/qdatapane.h"
#include "values/qdata.h"
#include "values/qdatafile.h"
#include "values/qtypes.h"

namespace {
// Tops of the eight index rows in dialog units. The index field, radio button and up/down buttons
// of row r are all placed from kRowY[r], so changing one entry moves the whole row. The step is 13
// except from 121 to 135, where it is 14.
constexpr int kRowY[8] = {82, 95, 108, 121, 135, 148, 161, 174};
// The bit of qVar::flags that marks a variable as changed. refresh and onNameChanged clear this
// bit alone and leave the others as they are.
constexpr uint8_t kInspectorChanged = 0x08;
}  // namespace

std::string qOwnerModuleName(const qExModule* module) {
    return module && module->owner ? module->owner->name : std::string();
}

// Integer division cuts off fractions, and the right and bottom edges add a separately converted
// size to the converted origin. With base units 6 and 13, (48, 185, 172, 10) gives left 72, top
// 300, right 330 and bottom 316.
zRect qInspDlg::dialogRect(int x, int y, int w, int h) const {
    const int l = x * baseX_ / 4, t = y * baseY_ / 8;
    return {l, t, l + w * baseX_ / 4, t + h * baseY_ / 8};
}

// A free function because the constructor needs the units for the base class arguments, before
// baseX_ and baseY_ exist. With units 6 and 13 the dialog measures 435 by 377.
static zSize dialogUnits() { return zDialogWindow::dialogBaseUnits("Helv", 8); }

qInspDlg::qInspDlg(zWindow* owner, qExecutor* ex, qExFunction* function, const char* name,
                   const std::string& programName, CloseCallback closeCallback)
    : zDialogWindow(owner, "Inspector: " + programName, 290 * dialogUnits().cx / 4, 232 * dialogUnits().cy / 8) {
    setDialogFont("Helv", 8);
    const zSize base = dialogUnits();
    baseX_ = base.cx;
    baseY_ = base.cy;
    setBackgroundColor(zApp::instance().sysColor(zCOLOR_BTNFACE));
    auto place = [this](zWindow* w, int x, int y, int cx, int cy) {
        zRect r = dialogRect(x, y, cx, cy);
        w->moveResize(r.left, r.top, r.right - r.left, r.bottom - r.top);
        w->show();
    };
    // Ownership goes to controls_, while the caller keeps the raw pointer. The public control
    // fields are therefore non-owning and are valid only until the destructor clears controls_.
    auto add = [&](std::unique_ptr<zControl> c, int x, int y, int cx, int cy) {
        zControl* raw = c.get();
        place(raw, x, y, cx, cy);
        controls_.push_back(std::move(c));
        return raw;
    };
    // Fixed texts and lines.
    struct Fixed { const char* text; int x, y, w, h; };
    for (const Fixed& f : {Fixed{"Name:", 8, 10, 22, 8}, Fixed{"Kind:", 8, 22, 18, 8}, Fixed{"Type:", 8, 32, 20, 8},
                           Fixed{"Dim:", 8, 42, 16, 8}, Fixed{"Length:", 8, 52, 25, 8}, Fixed{"Range", 8, 73, 22, 8},
                           Fixed{"Data", 48, 73, 19, 8}, Fixed{"Watching variable of function:", 6, 209, 102, 9},
                           Fixed{"Execution point at function:", 6, 219, 90, 9}})
        add(std::make_unique<zLabelText>(this, -1, f.text), f.x, f.y, f.w, f.h);
    add(std::make_unique<zEtchedLine>(this, -1), 0, 66, 289, 1);
    add(std::make_unique<zEtchedLine>(this, -1), 0, 202, 289, 1);
    auto* close = static_cast<zButton*>(add(std::make_unique<zButton>(this, 2, "Close", true), 233, 6, 50, 14));
    close->setClickHandler([this] { closeNow(); });

    // Step 2: the controls the inspector drives.
    watchLabel = static_cast<zLabelText*>(add(std::make_unique<zLabelText>(this, 111), 104, 209, 184, 8));
    executionLabel = static_cast<zLabelText*>(add(std::make_unique<zLabelText>(this, 113), 104, 219, 184, 8));
    nameEdit = static_cast<zEditField*>(add(std::make_unique<zEditField>(this, 101, 256), 30, 8, 180, 12));
    kindLabel = static_cast<zLabelText*>(add(std::make_unique<zLabelText>(this, 102), 34, 22, 100, 8));
    typeLabel = static_cast<zLabelText*>(add(std::make_unique<zLabelText>(this, 103), 34, 32, 100, 8));
    dimLabel = static_cast<zLabelText*>(add(std::make_unique<zLabelText>(this, 104), 34, 42, 100, 8));
    lengthLabel = static_cast<zLabelText*>(add(std::make_unique<zLabelText>(this, 105), 34, 52, 128, 8));
    dimHeader = static_cast<zLabelText*>(add(std::make_unique<zLabelText>(this, 109, "Dim"), 231, 73, 13, 8));
    indexHeader = static_cast<zLabelText*>(add(std::make_unique<zLabelText>(this, 110, "Index"), 249, 73, 20, 8));
    updateButton = static_cast<zButton*>(add(std::make_unique<zButton>(this, 106, "&Update"), 233, 25, 50, 14));
    watchBox = static_cast<zCheckControl*>(add(std::make_unique<zCheckControl>(this, 107, "&Watch"), 234, 43, 48, 12));
    horizontalBar = static_cast<zScrollBar*>(add(std::make_unique<zScrollBar>(this, 251, true), 48, 185, 172, 10));
    verticalBar = static_cast<zScrollBar*>(add(std::make_unique<zScrollBar>(this, 252, false), 219, 82, 10, 103));
    // The control ids encode the row: 211, 221, 231 and 241 plus r for up button, down button,
    // index field and radio button. onIndexChanged relies on this, so id 233 is the index field of
    // row 2.
    for (int r = 0; r < 8; ++r) {
        indexEdits[r] = static_cast<zEditField*>(add(std::make_unique<zEditField>(this, 231 + r, 256), 243, kRowY[r], 32, 12));
        // The two buttons share the row's 12 units of height, 6 each. They bypass add() because
        // they are created with their pixel size, and they are owned by buttons_ instead of
        // controls_.
        zRect up = dialogRect(275, kRowY[r], 10, 6), down = dialogRect(275, kRowY[r] + 6, 10, 6);
        auto u = std::make_unique<qIndexUpButton>(this, 211 + r, 8005, up.right - up.left, up.bottom - up.top);
        auto d = std::make_unique<qIndexDownButton>(this, 221 + r, 8006, down.right - down.left, down.bottom - down.top);
        u->moveResize(up.left, up.top, up.right - up.left, up.bottom - up.top);
        d->moveResize(down.left, down.top, down.right - down.left, down.bottom - down.top);
        upButtons[r] = u.get();
        downButtons[r] = d.get();
        buttons_.push_back(std::move(u));
        buttons_.push_back(std::move(d));
        radios[r] = static_cast<zRadioButton*>(add(std::make_unique<zRadioButton>(this, 241 + r), 233, kRowY[r], 9, 12));
    }

    // Step 3: the data pane in the place of the placeholder 250; the value
    // column is as wide as the horizontal bar.
    const zRect bar = dialogRect(48, 185, 172, 10);
    // The pane receives the address of firstIndex, not its value; showVariable may change that
    // member later when the executor's first index differs.
    dataPaneOwned_ = std::make_unique<qDataPane>(this, this, dialogRect(8, 82, 211, 103), bar.right - bar.left, &firstIndex);
    dataPane = dataPaneOwned_.get();

    // Steps 4 and 5.
    executor = ex;
    bindNames(function);
    if (name) variableName = name;
    updateWatchLabel();
    updating = 1;
    nameEdit->setText(variableName);
    updating = 0;
    variable = nullptr;
    variableIndex = -1;
    firstIndex = executor ? executor->firstIndex : 1;

    // Step 6.
    vertScroller = std::make_unique<qDataVertScroller>(verticalBar, dataPane->visibleRows, this);
    horizScroller = std::make_unique<qDataHorizScroller>(horizontalBar, this);

    // Step 7.
    updateButton->setClickHandler([this] { onUpdateClicked(); });
    // The box must be set before onWatchClicked runs, since that method reads watch back from it,
    // and nameEdit must already hold the name, since it is read back too. programRunning is still
    // 0 here, so no idle task is added yet.
    watchBox->setChecked(watch != 0);
    onWatchClicked();
    watchBox->setClickHandler([this] { onWatchClicked(); });
    radios[0]->setChecked(true);
    for (int r = 0; r < 8; ++r) radios[r]->setClickHandler([this, r] { onIndexChanged(241 + r); });

    // Step 8.
    for (int r = 0; r < 8; ++r) {
        indexes[r] = firstIndex;
        indexTexts[r] = std::to_string(firstIndex);
        updating = 1;
        indexEdits[r]->setText(indexTexts[r]);
        updating = 0;
        // Up and down limits both start at firstIndex, so there is no room to move until
        // layoutIndexes sets the upper limit from the real extent.
        upButtons[r]->setLimit(indexEdits[r], firstIndex, 1);
        downButtons[r]->setLimit(indexEdits[r], firstIndex, 1);
        indexEdits[r]->setChangeHandler([this, r] { onIndexChanged(231 + r); });
        indexEdits[r]->setFocusLostHandler([this, r] { onIndexKillFocus(r); });
    }
    nameEdit->setChangeHandler([this] {
        if (!updating) onNameChanged();
    });

    // Steps 9 and 10.
    shownKind = shownType = shownRank = 99;
    shownExecutionPoint = nullptr;
    std::fill(std::begin(shownLengths), std::end(shownLengths), 0u);
    resolveVariable();
    // add() has shown every control, so only the surplus has to be hidden here. This must come
    // before showVariable, which overwrites the shownRank that hideIndexControls works from.
    hideIndexControls();
    showVariable();
    executionLabel->setLabel("Main.Main");
    updateExecutionLabel();

    // Steps 11 and 12.
    closeCallback_ = std::move(closeCallback);
    constructed = 1;
    dataPane->show();
    show();
    // Placed once shown, when its frame is known.
    centerOnScreen();
}

// The idle task goes first because its callback captures this object. The scrollers go before the
// pane and the scroll bars they were built on, and dataPane is cleared so that setPaneVariable
// does nothing from then on.
qInspDlg::~qInspDlg() {
    setRefreshTask(false);
    vertScroller.reset();
    horizScroller.reset();
    dataPaneOwned_.reset();
    dataPane = nullptr;
    buttons_.clear();
    controls_.clear();
}

void qInspDlg::closeNow() {
    hide();
    setRefreshTask(false);
    if (closeCallback_) {
        // The callback is moved out and the member cleared before the call, so it runs at most
        // once even if closing is requested again from inside it. Nothing of this object is
        // touched after cb().
        CloseCallback cb = std::move(closeCallback_);
        closeCallback_ = nullptr;
        cb();
    }
}

int qInspDlg::onCloseBox() {
    closeNow();
    return 0;
}

int qInspDlg::draw(const zRect& update) {
    display().fillRect(update, backgroundColor());
    return 1;
}

void qInspDlg::setProgramName(const std::string& name) { setText("Inspector: " + name); }

// ---------------------------------------------------------------- names

void qInspDlg::bindNames(qExFunction* function) {
    // A null function removes the binding but keeps the remembered module and function names,
    // which resolveVariable later compares with the inspected instance to bind again.
    boundFunction = function;
    if (function) {
        moduleName = qOwnerModuleName(function->boundModule);
        functionName = function->name ? function->name : "";
    }
}

void qInspDlg::updateWatchLabel() {
    watchLabel->setLabel((moduleName.empty() ? "Main" : moduleName) + "." +
                         (functionName.empty() ? "Main" : functionName));
}

void qInspDlg::updateExecutionLabel() {
    if (!executor) return;
    qExFunction* f = executor->currentInstance;
    // The last instance is remembered only for this comparison and is never read through, so the
    // label text is rebuilt only when execution has moved to another instance. With no current
    // instance the old label stays.
    if (!f || f == shownExecutionPoint) return;
    qModule* owner = executor->currentModule ? executor->currentModule->owner : nullptr;
    // Named as the watched function is: a sub-module or the Extra module
    // (its own parent) by its name, the main module as "Main".
    std::string module = owner && owner->hasParent() ? owner->name : "Main";
    std::string fn = f->name && *f->name ? f->name : "Main";
    const std::string text = module + "." + fn;
    if (executionLabel->label() != text) executionLabel->setLabel(text);
    shownExecutionPoint = f;
}

// ---------------------------------------------------------------- binding

bool qInspDlg::isLiveInstance(const qExFunction* f) const {
    // The pointer f is only compared, never dereferenced, so the question can be asked about an
    // instance that has already been freed. The call chain is searched first, then the functions
    // of the reachable modules.
    if (!f || !executor) return false;
    // Bounds the walk so that a caller chain that loops back on itself still ends.
    int guard = 0;
    for (const qExFunction* g = executor->currentInstance; g && guard < 1000000; g = g->caller, ++guard)
        if (g == f) return true;
    // Functions of the modules the executor runs and links (never copies).
    std::vector<const qExModule*> seen;
    std::vector<const qExModule*> todo;
    if (executor->runModule) todo.push_back(executor->runModule);
    if (executor->currentModule) todo.push_back(executor->currentModule);
    while (!todo.empty()) {
        const qExModule* m = todo.back();
        todo.pop_back();
        // Modules can link each other, so those already seen are skipped or the walk would not
        // end. Once more than 4096 modules are recorded, the remaining entries are taken off the
        // list without being searched.
        if (!m || std::find(seen.begin(), seen.end(), m) != seen.end() || seen.size() > 4096) continue;
        seen.push_back(m);
        for (int i = 0; i < m->functionCount; ++i)
            if (m->functions && m->functions[i] == f) return true;
        for (int i = 0; m->linked && i < m->linkedCount; ++i)
            todo.push_back(qModule::exModule(qModule::firstInstance(m->linked[i])));
    }
    return false;
}

void qInspDlg::setPaneVariable(qVar* v) {
    if (dataPane) dataPane->variable = v;
}

// Works in three steps: drop a binding that is no longer live, adopt the inspected instance if its
// module and function names equal the remembered ones exactly, then look the variable up by name.
// Failure at any step leaves variable null and variableIndex -1.
void qInspDlg::resolveVariable() {
    if (boundFunction && !isLiveInstance(boundFunction)) boundFunction = nullptr;
    if (!boundFunction && executor && executor->inspectedInstance && isLiveInstance(executor->inspectedInstance)) {
        qExFunction* f = executor->inspectedInstance;
        const std::string mod = qOwnerModuleName(f->boundModule);
        const std::string fn = f->name ? f->name : "";
        if (mod == moduleName && fn == functionName) boundFunction = f;
    }
    qExFunction* target = nullptr;
    if (boundFunction) {
        // A leading '%' selects the main function of the bound function's module. For "%total" the
        // name "total" is looked up there; "%" alone leaves an empty name and finds nothing.
        mainVariable = !variableName.empty() && variableName[0] == '%';
        target = mainVariable ? (boundFunction->boundModule ? boundFunction->boundModule->main() : nullptr)
                              : boundFunction;
    }
    if (target) {
        const std::string lookup = mainVariable ? variableName.substr(1) : variableName;
        variableIndex = lookup.empty() ? -1 : target->findVariableIndex(lookup.c_str(), true);
        if (variableIndex >= 0 && variableIndex < target->varCount) {
            variable = target->vars[variableIndex];
            // Slots 0 to paramCount inclusive are tested, so paramCount 2 covers slots 0, 1 and 2.
            // The result decides whether dropStaleVariable lets go of the variable once its
            // function is no longer the current one.
            callTemporary =
                variableIndex <= target->paramCount && target->paramOwned && target->paramOwned[variableIndex] ? 1 : 0;
        } else {
            variableIndex = -1;
            variable = nullptr;
        }
    } else {
        variableIndex = -1;
        variable = nullptr;
    }
    // Reached on every path, so the pane never goes on holding a pointer that the inspector has
    // given up.
    setPaneVariable(variable);
}

void qInspDlg::dropStaleVariable() {
    // A frame the executor let go of is never read again.
    if (boundFunction && !isLiveInstance(boundFunction)) {
        boundFunction = nullptr;
        variable = nullptr;
        variableIndex = -1;
        setPaneVariable(nullptr);
        return;
    }
    if (!variable) return;
    // Must pick the same function as resolveVariable did, otherwise the slot check below would
    // compare against another function's variables.
    qExFunction* target = mainVariable && boundFunction && boundFunction->boundModule
                              ? boundFunction->boundModule->main()
                              : boundFunction;
    // The slot must still hold the variable that was bound.
    if (!target || variableIndex < 0 || variableIndex >= target->varCount || target->vars[variableIndex] != variable) {
        variable = nullptr;
        variableIndex = -1;
        setPaneVariable(nullptr);
        return;
    }
    // A slot owned by the call is followed only while its function is the current instance. As
    // soon as execution is in another function, the variable is let go.
    if (callTemporary && executor && boundFunction != executor->currentInstance) {
        variable = nullptr;
        variableIndex = -1;
        setPaneVariable(nullptr);
    }
}

int qInspDlg::refresh() {
    updateExecutionLabel();
    // A binding dropped now counts as a change: the labels must say so.
    qVar* const shown = variable;
    dropStaleVariable();
    bool changed = false;
    if (executor && executor->inspectedInstance && !variableName.empty()) {
        qVar* old = shown;
        if (!boundFunction || !variable) {
            resolveVariable();
        } else if (!mainVariable && variableIndex >= 0 && executor->inspectedInstance == boundFunction &&
                   variableIndex <= boundFunction->paramCount && variableIndex < boundFunction->varCount) {
            // For a slot up to paramCount of the inspected instance, the pointer and its ownership
            // mark are both read again, because the mark belongs to the call and not to the name.
            variable = boundFunction->vars[variableIndex];
            callTemporary = boundFunction->paramOwned && boundFunction->paramOwned[variableIndex] ? 1 : 0;
            setPaneVariable(variable);
        }
        // Either the change bit or a different pointer triggers a redraw. If neither applies,
        // refresh ends without touching the value display, which keeps repeated calls from the
        // idle list cheap.
        changed = (variable && (variable->flags & kInspectorChanged)) || variable != old;
    } else if (shown || variable || variableIndex >= 0) {
        variable = nullptr;
        variableIndex = -1;
        setPaneVariable(nullptr);
        changed = true;
    }
    if (changed) {
        // The index controls are adjusted before showVariable, because that method sets shownRank
        // to the new rank and the difference would be lost.
        if (!variable) {
            hideIndexControls();
        } else if (variable->rank != shownRank) {
            hideIndexControls();
            showIndexControls();
        }
        if (variable) variable->flags &= static_cast<uint8_t>(~kInspectorChanged);
        showVariable();
    }
    return 0;
}

// ---------------------------------------------------------------- showing

void qInspDlg::showVariable() {
    dropStaleVariable();
    qVar* v = variable;
    if (!v || v->type <= VT_NONE) {
        for (zLabelText* l : {kindLabel, typeLabel, dimLabel, lengthLabel}) l->setLabel("?");
        // Forgetting what was shown forces a full layout for the next variable, even if it has the
        // same kind, type and rank as the last one.
        shownKind = shownType = shownRank = 99;
        std::fill(std::begin(shownLengths), std::end(shownLengths), 0u);
        dataPane->setHorizontalOffset(0);
        vertScroller->setRange(firstIndex, firstIndex, dataPane->visibleRows);
        vertScroller->setPosition(firstIndex);
        horizontalBar->setPosition(0);
        dataPane->invalidate();
        dataPane->updateWindow();
        return;
    }
    // Writing to the index fields below would otherwise reach onIndexChanged through their change
    // handlers; it returns at once while updating is set.
    updating = 1;
    bool relayout = false, lengthsChanged = false;
    if (v->kind != shownKind || v->rank != shownRank) {
        kindLabel->setLabel(v->rank < 0             ? "?"
                            : v->rank == 0          ? "Scalar"
                            : v->kind < VK_MATRIX   ? "Array"
                            : v->rank == 1          ? "Vector"
                                                    : "Matrix");
        relayout = true;
        shownKind = v->kind;
    }
    // A file is labelled again on each call, since whether it is binary depends on its data object
    // and can differ while the type stays the same. Without a qDataFile behind it the label is
    // plain "File".
    if (v->type != shownType || v->type == VT_FILE) {
        const char* t = "?";
        switch (v->type) {
            case VT_FILE: {
                auto* file = dynamic_cast<qDataFile*>(v->data);
                t = file && file->isBinary() ? "Binary File" : "File";
                break;
            }
            case VT_STRING: t = "String"; break;
            case VT_BOOLEAN: t = "Boolean"; break;
            case VT_INTEGER:
            case VT_REAL: t = "Real"; break;
            case VT_IMAGINARY:
            case VT_COMPLEX: t = "Complex"; break;
            default: break;
        }
        typeLabel->setLabel(t);
        shownType = v->type;
    }
    if (v->rank != shownRank) {
        dimLabel->setLabel(v->rank < 0 ? "?" : std::to_string(v->rank));
        relayout = true;
        shownRank = v->rank;
    }
    if (!v->data || !v->data->isValid()) {
        lengthLabel->setLabel(v->rank != 0 ? "?" : "1");
        // Zeroed lengths make the next call with valid data notice a change and replace the "?".
        if (v->rank != 0) std::fill(std::begin(shownLengths), std::end(shownLengths), 0u);
    } else {
        // An extent of 0 counts as changed because 0 in shownLengths also means nothing shown;
        // without that test an empty dimension would keep its "?" label.
        if (!relayout)
            for (int r = 0; r < v->rank && r < 8; ++r)
                if (v->extent(r) != shownLengths[r] || v->extent(r) == 0) lengthsChanged = true;
        if (executor && executor->firstIndex != firstIndex) {
            firstIndex = executor->firstIndex;
            relayout = true;
        }
        if (relayout || lengthsChanged) {
            std::fill(std::begin(shownLengths), std::end(shownLengths), 0u);
            if (v->rank <= 0) {
                lengthLabel->setLabel("1");
            } else {
                std::string text = std::to_string(v->extent(0));
                for (int r = 1; r < v->rank && r < 8; ++r) text += "x" + std::to_string(v->extent(r));
                lengthLabel->setLabel(text);
                for (int r = 0; r < v->rank && r < 8; ++r) shownLengths[r] = v->extent(r);
                // The unsigned cast tests both ends at once, as an index below firstIndex wraps to
                // a huge number. With firstIndex 1, index 5 and a new length of 3, 4 >= 3 holds
                // and all positions are reset.
                if (!relayout)
                    for (int r = 0; r < v->rank && r < 8; ++r)
                        if (static_cast<uint32_t>(indexes[r] - firstIndex) >= shownLengths[r]) relayout = true;
            }
            layoutIndexes(relayout);
        }
    }
    updating = 0;
    dataPane->invalidate();
    dataPane->updateWindow();
}

// Expects variable to be set, shownLengths to be filled and updating to be on, as showVariable
// arranges. Without relayout the chosen indexes and dimension are kept and only limits and ranges
// are renewed; with it everything returns to firstIndex and the first dimension.
void qInspDlg::layoutIndexes(bool relayout) {
    qVar* v = variable;
    const int rank = std::min<int>(v->rank, 8);
    auto limits = [&](int r) {
        // The highest valid index: firstIndex 1 and length 5 give 5. An empty dimension gives
        // firstIndex instead of a value below it.
        const int top = firstIndex + (shownLengths[r] > 0 ? static_cast<int>(shownLengths[r]) - 1 : 0);
        downButtons[r]->setLimit(indexEdits[r], firstIndex, 1);
        upButtons[r]->setLimit(indexEdits[r], top, 1);
    };
    const int sel = selectedRadio - 241;
    if (!relayout) {
        for (int r = 0; r < rank; ++r) limits(r);
        dataPane->setPosition(indexes, sel);
        vertScroller->setRange(firstIndex,
                               std::max(firstIndex, firstIndex + static_cast<int>(shownLengths[sel]) - 1),
                               dataPane->visibleRows);
        return;
    }
    for (int r = 0; r < rank; ++r) {
        indexes[r] = firstIndex;
        indexTexts[r] = std::to_string(firstIndex);
        indexEdits[r]->setText(indexTexts[r]);
        limits(r);
    }
    selectedRadio = 241;
    if (rank >= 2) radios[0]->setChecked(true);
    dataPane->setPosition(indexes, 0);
    dataPane->setHorizontalOffset(0);
    vertScroller->setRange(firstIndex, std::max(firstIndex, firstIndex + static_cast<int>(shownLengths[0]) - 1),
                           dataPane->visibleRows);
    vertScroller->setPosition(firstIndex);
    horizontalBar->setPosition(0);
}

// Only ever shows controls, so callers run hideIndexControls first. The radio buttons appear from
// rank 2 on, since with one dimension there is nothing to choose.
void qInspDlg::showIndexControls() {
    qVar* v = variable;
    if (!v) return;
    if (v->rank >= 1) indexHeader->show();
    if (v->rank >= 2) dimHeader->show();
    for (int r = 0; r < v->rank && r < 8; ++r) {
        upButtons[r]->show();
        downButtons[r]->show();
        indexEdits[r]->show();
        if (v->rank >= 2) radios[r]->show();
    }
}

void qInspDlg::hideIndexControls() {
    auto hideRow = [this](int r) {
        upButtons[r]->hide();
        downButtons[r]->hide();
        indexEdits[r]->hide();
        radios[r]->hide();
    };
    qVar* v = variable;
    if (!v) {
        indexHeader->hide();
        dimHeader->hide();
        for (int r = 0; r < 8; ++r) hideRow(r);
        return;
    }
    if (v->rank <= 0) indexHeader->hide();
    if (v->rank < 2) dimHeader->hide();
    // Hides just the rows the previous rank had and the new one lacks. Going from rank 3 to rank 1
    // hides rows 2 and 1; a shownRank of 99 is cut to 8 and starts at row 7.
    for (int r = std::min<int>(shownRank, 8) - 1; r >= std::max<int>(v->rank, 0); --r) hideRow(r);
    if (v->rank == 1) radios[0]->hide();
}

// ---------------------------------------------------------------- handlers

void qInspDlg::onIndexChanged(int id) {
    // Handles both the radio buttons (241 to 248), which choose the dimension the pane runs along,
    // and the index fields (231 to 238). The stale check comes first because the executor may have
    // freed the variable since the last event.
    dropStaleVariable();
    qVar* v = variable;
    if (updating || !v || !v->data || !v->data->isValid() || v->rank <= 0) return;
    if (id >= 241 && id <= 248) {
        for (int r = 0; r < 8; ++r)
            if (radios[r]->isChecked()) selectedRadio = 241 + r;
        const int sel = selectedRadio - 241;
        dataPane->setPosition(indexes, sel);
        dataPane->invalidate();
        dataPane->updateWindow();
        vertScroller->setRange(firstIndex, std::max(firstIndex, firstIndex + static_cast<int>(shownLengths[sel]) - 1),
                               dataPane->visibleRows);
        vertScroller->setPosition(indexes[sel]);
        return;
    }
    const int r = id - 231;
    if (r < 0 || r >= 8 || r >= v->rank) return;
    const std::string text = indexEdits[r]->getText();
    // An empty field is a normal state while typing, so it is passed over without a beep.
    if (text.empty()) return;
    long n = 0;
    // With firstIndex 1 and extent 4 the last index is 4. With extent 0 it is 0, below firstIndex,
    // so every number is rejected. A rejected text stays in the field until the focus leaves,
    // while the pane keeps the last accepted index.
    const long last = firstIndex + static_cast<long>(v->extent(r)) - 1;
    if (!qParseIndexText(text, n) || n < firstIndex || n > last) {
        qUI().beep();
        return;
    }
    indexTexts[r] = text;
    indexes[r] = static_cast<int32_t>(n);
    dataPane->setPosition(indexes, selectedRadio - 241);
    dataPane->invalidate();
    dataPane->updateWindow();
    // The vertical bar tracks only the selected dimension, so an index typed for another one
    // leaves it alone.
    if (r == selectedRadio - 241) vertScroller->setPosition(static_cast<int>(n));
}

void qInspDlg::onIndexKillFocus(int row) {
    // A rejected text gives way to the last accepted one.
    updating = 1;
    if (indexEdits[row]->getText() != indexTexts[row]) indexEdits[row]->setText(indexTexts[row]);
    updating = 0;
}

void qInspDlg::selectIndexValue(int value) {
    const int sel = selectedRadio - 241;
    if (value == indexes[sel]) return;
    // updating is deliberately left off, so the change handler runs onIndexChanged, which checks
    // the value and moves the pane. Storing the index here as well would bypass that check.
    indexEdits[sel]->setText(std::to_string(value));
}

void qInspDlg::onNameChanged() {
    variableName = nameEdit->getText();
    resolveVariable();
    if (!variable) {
        hideIndexControls();
    } else {
        if (variable->rank != shownRank) {
            hideIndexControls();
            showIndexControls();
        }
        // The variable is about to be drawn in full, so its pending change mark is dropped and the
        // next refresh need not draw it again.
        variable->flags &= static_cast<uint8_t>(~kInspectorChanged);
    }
    showVariable();
}

void qInspDlg::setVariable(qExFunction* function, const char* name) {
    // A null function unbinds but keeps the remembered names, and a null or empty name keeps the
    // current variable name. With both null the call just looks the same names up again.
    if (function) bindNames(function);
    else boundFunction = nullptr;
    updateWatchLabel();
    if (name && *name) {
        variableName = name;
        updating = 1;
        nameEdit->setText(variableName);
        updating = 0;
    }
    variable = nullptr;
    variableIndex = -1;
    resolveVariable();
    if (!variable) {
        hideIndexControls();
    } else if (variable->rank != shownRank) {
        hideIndexControls();
        showIndexControls();
    }
    showVariable();
}

void qInspDlg::setExecutor(qExecutor* e) {
    // Must be set before setVariable, which resolves against it: live frames are then judged by
    // the new executor and not the old one.
    executor = e;
    setVariable(nullptr, nullptr);
    refresh();
}

void qInspDlg::rebindFunction(qExModule* module) {
    // A null module releases only a binding that is no longer live; otherwise a binding to a
    // function of that module is released too. Any other binding stays, and just the display is
    // renewed below.
    if (!boundFunction || (module && boundFunction->boundModule == module) || !isLiveInstance(boundFunction)) {
        boundFunction = nullptr;
        variable = nullptr;
        variableIndex = -1;
        resolveVariable();
    }
    hideIndexControls();
    if (variable) showIndexControls();
    showVariable();
}

int qInspDlg::onUpdateClicked() { return refresh(); }

void qInspDlg::onWatchClicked() {
    watch = watchBox->isChecked() ? 1 : 0;
    if (watch) {
        variableName = nameEdit->getText();
        if (variableName.empty()) nameEdit->setFocus();
        // Update is disabled while Watch is on and enabled again when it is turned off.
        updateButton->enable(false);
        if (boundFunction) refresh();
        else showVariable();
    } else {
        updateButton->enable(true);
    }
    setRefreshTask(watch != 0);
}

void qInspDlg::setRunning(bool flag) {
    // Stored before setRefreshTask is called, because that method adds the task only while
    // programRunning is set.
    programRunning = flag ? 1 : 0;
    watch = watchBox->isChecked() ? 1 : 0;
    setRefreshTask(flag && watch);
}

int qInspDlg::watchRefresh() {
    const int64_t now = zApp::instance().now();
    // With the last refresh at 1000, a call at 1020 does nothing and one at 1033 refreshes. A
    // clock that reads earlier than the last refresh also refreshes, so a step backwards cannot
    // stall the display.
    if (lastWatchRefresh >= 0 && now >= lastWatchRefresh && now - lastWatchRefresh < kWatchFrameMs) return 0;
    lastWatchRefresh = now;
    return refresh();
}

void qInspDlg::setRefreshTask(bool on) {
    zApp& app = zApp::instance();
    // refreshTaskActive pairs each add with one remove, so repeated calls do no harm. Asking for
    // the task while no program runs does nothing; setRunning asks again when one starts.
    if (on && !refreshTaskActive && programRunning) {
        // The first round of a run refreshes at once.
        lastWatchRefresh = -1;
        app.addIdleTask(this, [this] { return watchRefresh(); });
        refreshTaskActive = 1;
    } else if (!on && refreshTaskActive) {
        app.removeIdleTask(this);
        refreshTaskActive = 0;
    }
}
