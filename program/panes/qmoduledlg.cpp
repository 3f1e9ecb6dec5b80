// The module dialog: building it from dialog 4601's controls, the pane's
// notifications, typing with the name tip, the buttons and the editing
// state that follows the program's run state.
#include "program/panes/qmoduledlg.h"

#include <algorithm>
#include <utility>

#include "platform/qt/zapp.h"
#include "foundation/qmessage.h"
#include "platform/qui.h"
#include "platform/qwin1252.h"
#include "program/panes/qbackpane.h"
#include "program/panes/qmodulepane.h"
#include "program/panes/qprogram.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "ui/qdocbar.h"
#include "ui/qpanescroller.h"
#include "ui/qtoolbar.h"

namespace {

// A module's path as the File field shows it: the entry holds the
// system's spelling (UTF-8), the field the program's 1252, converted as
// every name that comes back from the system (qNameFromSystem).
std::string shownPath(const std::string& system) {
    // When the conversion fails the text is shown in the system's spelling, so the field still
    // shows a path instead of going blank.
    std::string held;
    return qNameFromSystem(system, held) ? held : system;
}

// Strips spaces but no tabs or other white space. A text made of spaces alone gives an empty
// string, which onPaneNotify treats the same as an empty field.
std::string trimLeft(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

}  // namespace

// Converts dialog units to pixels: four units per base width across, eight per base height down.
// With a base of 6 by 13, du(6, 34, 330, 126) gives left 9, top 55, right 504 and bottom 259.
// Position and size are divided separately, so each drops its own fraction.
zRect qModuleDlg::du(int x, int y, int w, int h) const {
    const int l = x * baseX_ / 4, t = y * baseY_ / 8;
    return {l, t, l + w * baseX_ / 4, t + h * baseY_ / 8};
}

// The build order matters: the base units come before the first du(), client_ before the controls
// that are its children, and the pane before the two fields that keep a pointer to it.
// onPaneNotify(1) runs once the controls and their handlers exist, because it writes to the
// fields, the folder, the caption and the buttons.
qModuleDlg::qModuleDlg(qProgram* prog, qModuleList** listPlace, const std::string& programName)
    : zMDIChildFrame(prog->frame(), "Modules:"), shownListPlace(listPlace), program(prog) {
    const zSize base = zDialogWindow::dialogBaseUnits("Helv", 8);
    baseX_ = base.cx;
    baseY_ = base.cy;
    client_ = std::make_unique<qBackPane>(this);
    client_->setBackgroundColor(zApp::instance().sysColor(zCOLOR_BTNFACE));
    zPane* c = client_.get();
    autoValue = list() ? list()->relativeFolder : 0;
    auto place = [](zWindow* w, const zRect& r) {
        w->moveResize(r.left, r.top, r.right - r.left, r.bottom - r.top);
        w->show();
        return w;
    };
    auto label = [&](int id, const char* text, const zRect& r) {
        owned_.push_back(std::make_unique<zLabelText>(c, id, text));
        place(owned_.back().get(), r);
    };
    const zRect nameLabel = du(6, 6, 22, 8), fileLabel = du(120, 6, 18, 8);
    label(117, "Name:", nameLabel);
    label(118, "File:", fileLabel);
    label(-1, "Move:", du(6, 166, 22, 8));
    label(-1, "Directory:", du(120, 166, 36, 8));
    // The module pane in the place of the placeholder 116.
    const zRect paneRect = du(6, 34, 330, 126);
    // The pane gets the address of the list pointer, not the list. When a double click in the pane
    // puts another list there, list() in this dialog returns the new one at once, and the pane's
    // notice 1 makes the dialog catch up.
    paneOwned_ = std::make_unique<qModulePane>(
        c, paneRect, shownListPlace, [this](int code) { onPaneNotify(code); },
        [this] { return program->onModuleListAction(); });
    pane = paneOwned_.get();
    pane->focusDialog = [this] { client_->setFocus(); };
    // The tips stand 2 pixels right of their label and 16 below its top. With a base of 6 by 13
    // the Name label spans x 9 to 42 from y 9, which puts its tip at 44, 25.
    nameTipX = nameLabel.right + 2;
    nameTipY = nameLabel.top + 16;
    fileTipX = fileLabel.right + 2;
    fileTipY = fileLabel.top + 16;
    // Moving the unique_ptr into owned_ leaves the button itself where it is, so the raw pointer
    // returned here stays good for as long as owned_ holds it.
    auto button = [&](int id, const char* text, const zRect& r) {
        auto b = std::make_unique<zButton>(c, id, text);
        zButton* raw = b.get();
        place(raw, r);
        owned_.push_back(std::move(b));
        return raw;
    };
    browseButton = button(103, "&Browse...", du(342, 16, 50, 14));
    button(2, "Close", du(342, 34, 50, 14))->setClickHandler([this] { close(); });
    reloadButton = button(100, "Reload", du(342, 52, 50, 14));
    insertButton = button(105, "&Insert", du(342, 70, 50, 14));
    removeButton = button(106, "&Remove", du(342, 88, 50, 14));
    openButton = button(107, "&Open Module", du(342, 106, 50, 14));
    closeModuleButton = button(108, "&Close Module", du(342, 124, 50, 14));
    moveUpButton = button(114, "\xE2\x86\x91", du(30, 164, 14, 12));
    moveDownButton = button(115, "\xE2\x86\x93", du(46, 164, 14, 12));
    // Its own mnemonic: Alt+O belongs to Open Module.
    folderBrowseButton = button(112, "Brow&se...", du(342, 164, 50, 14));
    // The ids 109 and 110 are more than labels: qModEditLine compares its id with 109 to choose
    // the characters it accepts and the codes it sends for Enter and Escape.
    auto nameField = std::make_unique<qModEditLine>(c, 109, pane, [this](int code) { onPaneNotify(code); });
    auto fileField = std::make_unique<qModEditLine>(c, 110, pane, [this](int code) { onPaneNotify(code); });
    nameEdit = nameField.get();
    fileEdit = fileField.get();
    place(nameEdit, du(6, 16, 110, 12));
    place(fileEdit, du(120, 16, 216, 12));
    owned_.push_back(std::move(nameField));
    owned_.push_back(std::move(fileField));
    auto folderField = std::make_unique<zEditField>(c, 111, 256);
    folderEdit = folderField.get();
    place(folderEdit, du(158, 164, 150, 12));
    owned_.push_back(std::move(folderField));
    auto box = std::make_unique<zCheckControl>(c, 113, "&Auto");
    autoBox = box.get();
    place(autoBox, du(312, 165, 28, 10));
    owned_.push_back(std::move(box));

    reloadButton->setClickHandler([this] { onReload(); });
    moveUpButton->setClickHandler([this] { onMove(true); });
    moveDownButton->setClickHandler([this] { onMove(false); });
    insertButton->setClickHandler([this] { onInsert(); });
    removeButton->setClickHandler([this] { onRemove(); });
    openButton->setClickHandler([this] { onOpenModule(); });
    closeModuleButton->setClickHandler([this] { onCloseModule(); });
    browseButton->setClickHandler([this] { onBrowse(); });
    folderBrowseButton->setClickHandler([this] { onBrowseFolder(); });
    autoBox->setChecked(autoValue != 0);
    autoBox->setClickHandler([this] { onAuto(); });
    for (qModEditLine* f : {nameEdit, fileEdit}) {
        f->setChangeHandler([this, f] { onTyped(f); });
        f->setFocusLostHandler([this, f] { onFieldFocusLost(f); });
        // Marks the pane as focused so that the selected row keeps its frame while the user types
        // in a field. The repaint with notice comes back as code -1 and refills both fields from
        // the entry, so text that was not committed is dropped when a field regains the focus.
        f->setFocusGainedHandler([this] {
            if (closing) return;
            pane->hasFocus = 1;
            pane->repaintRow(pane->selected, true);
        });
    }
    // Tab in the Name field goes to File in both directions. From File, Shift+Tab returns to Name
    // and plain Tab goes on to the pane.
    nameEdit->moveFocus = [this](bool) { fileEdit->setFocus(); };
    fileEdit->moveFocus = [this](bool back) { (back ? static_cast<zWindow*>(nameEdit) : pane)->setFocus(); };
    // Needed here because editingEnabled starts at 1: the setEditingEnabled(true) that
    // onPaneNotify(1) may call then finds nothing to change and would leave this button enabled.
    if (autoValue) folderBrowseButton->enable(false);
    // The pane and the Name field share the left edge 6, so giving the column the field's width
    // puts the pane's dividing line under the field's right end.
    pane->nameColumnWidth = du(6, 16, 110, 12).right - du(6, 16, 110, 12).left;
    folderEdit->enable(false);
    folderText = list() ? list()->folder.folder() : std::string();
    folderEdit->setText(folderText);
    captionText = "Modules: " + programName;
    caption_ = captionText;
    setText(caption_);
    onPaneNotify(1);
    pane->show();
    // At the top left of what the area shows, whatever the places of the
    // other windows (left to the area, a new window may land outside the
    // part that shows, or take no height at all).
    const zRect all = du(0, 0, 399, 185);
    if (zMDIAppFrame* f = frame()) f->showChildAt(this, 0, 0, all.right, all.bottom);
    else {
        setClientSize(all.right, all.bottom);
        show();
    }
    // Set by hand, since the pane itself need not hold the focus for its selected row to be
    // framed.
    if (topShown()) pane->hasFocus = 1;
    tipOwned_ = std::make_unique<qNameTip>(c);
    tip = tipOwned_.get();
}

// The tip goes first and its pointer is cleared, so a late hideTip() finds null. closing is set
// and the focus handlers are removed before the members are destroyed, because those handlers use
// the pane. Action 1 is left in the list here without calling the program; onClose is the path
// that sends it.
qModuleDlg::~qModuleDlg() {
    tipOwned_.reset();
    tip = nullptr;
    if (!closing) closing = 1;
    for (qModEditLine* f : {nameEdit, fileEdit})
        if (f) f->setFocusLostHandler(nullptr);
    if (list()) {
        list()->pendingAction = 1;
        list()->pendingIndex = 0;
    }
}

// client_ is null until the constructor has made it. The background pane alone follows the
// window's size; the controls keep the places du() gave them.
void qModuleDlg::onClientSize(int width, int height) {
    if (client_) client_->moveResize(0, 0, width, height);
}

// False when there is no list or the list has no owner, so callers that test this before editing
// also have a list to work on.
bool qModuleDlg::topShown() const { return list() && list()->owner && !list()->owner->isSubModule(); }

// Walks from the shown list's owner up to the first entry that is no submodule, then writes the
// names in reverse. For the list of B, itself inside A, it collects B and A and returns " -> A ->
// B". The top list gives an empty string.
std::string qModuleDlg::chainOfNames() const {
    std::vector<std::string> names;
    for (qModuleEntry* m = list() ? list()->owner : nullptr; m && m->isSubModule(); m = m->parentEntry())
        names.push_back(m->name);
    std::string s;
    for (auto it = names.rbegin(); it != names.rend(); ++it) s += " -> " + *it;
    return s;
}

// captionText keeps the form without the chain, so that onPaneNotify can build the caption anew
// whenever another level is shown.
void qModuleDlg::setProgramName(const std::string& name) {
    captionText = "Modules: " + name;
    caption_ = topShown() ? captionText : captionText + chainOfNames();
    setText(caption_);
}

// The program's handler takes no arguments: the code and index are left in the shown list, and the
// handler is then called. The index is stored in 16 bits, which keeps the -1 that onReload and the
// folder changes send. Without a list nothing is sent and the answer is 0.
int qModuleDlg::sendAction(int code, int index) {
    if (!list()) return 0;
    list()->pendingAction = code;
    list()->pendingIndex = static_cast<int16_t>(index);
    return program->onModuleListAction();
}

void qModuleDlg::showListChanges() {
    if (!closing) program->refreshModifiedState();
}

// fileText keeps the system's spelling while the field gets the converted one, so code that
// compares or stores paths must use the right one of the two. Where the selection has no entry,
// both fields become empty.
void qModuleDlg::fillFields() {
    qModuleEntry* e = list() ? list()->entry(pane->selected) : nullptr;
    nameText = e ? e->name : std::string();
    fileText = e && e->fileName ? e->fileName->fullPath : std::string();
    // While busy is set, onTyped and onPaneNotify return at once, so text written by the program
    // is not taken for typing.
    busy = 1;
    nameEdit->setText(nameText);
    fileEdit->setText(shownPath(fileText));
    nameEdit->typed = fileEdit->typed = 0;
    busy = 0;
}

// Clearing the flag as well as hiding the tip matters: onTyped shows the tip when the flag goes
// from 0 to 1, and Enter commits the field only while it is 1.
void qModuleDlg::showFieldAgain(bool file) {
    busy = 1;
    if (file) fileEdit->setText(shownPath(fileText));
    else nameEdit->setText(nameText);
    busy = 0;
    (file ? fileTipShown : nameTipShown) = 0;
    hideTip();
}

// Before the constructor's last step there is no tip and nothing happens. The extra 8 and 4 pixels
// leave a margin around the text, which the tip draws at 2, 1.
void qModuleDlg::showTip(bool file) {
    if (!tip) return;
    tip->moveResize(file ? fileTipX : nameTipX, file ? fileTipY : nameTipY, tip->textWidth + 8, tip->textHeight + 4);
    tip->bringToTop();
    tip->show();
}

void qModuleDlg::hideTip() {
    if (tip) tip->hide();
}

// Receives what the pane and the fields report: -1 for a selection to show again, 1 for another
// list, 2 and 3 for Enter in Name and File, 4 and 5 for Escape there, and 6 after an arrow key.
// Notices that arrive while busy or closing is set are dropped, so nested calls cannot overwrite a
// field in the middle of a change.
void qModuleDlg::onPaneNotify(int code) {
    if (closing || busy) return;
    qModuleList* l = list();
    if (!l) return;
    switch (code) {
        case -1: fillFields(); break;
        case 1:
            folderText = l->folder.folder();
            folderEdit->setText(folderText);
            // Below the top level the fields are emptied and disabled, and the caption names the
            // way down. On the top level the list's own editable flag decides.
            if (!topShown()) {
                caption_ = captionText + chainOfNames();
                setText(caption_);
                busy = 1;
                nameEdit->setText("");
                fileEdit->setText("");
                busy = 0;
                setEditingEnabled(false);
            } else {
                caption_ = captionText;
                setText(caption_);
                setEditingEnabled(l->editable != 0);
                fillFields();
            }
            break;
        case 2: {
            // The tip flag doubles as the sign that something was typed, so Enter in an untouched
            // field changes nothing. A selection equal to count() is allowed: it is the empty row
            // after the last entry. The \"..\" row, -1, is refused.
            if (!nameTipShown || !topShown() || pane->selected > l->count() || pane->selected < 0) break;
            // What was typed stays when deriving leaves nothing (a new
            // entry has no file to name it after).
            const std::string old = nameEdit->getText();
            nameText = old;
            // Enter on the empty row first makes a real entry there. With 3 entries and row 3
            // selected, entry 3 is added and the selection, still 3, now names it.
            if (pane->selected == l->count()) {
                l->insertEntry(l->count(), "", "");
                pane->scroller().setLineCount(pane->rowOf(l->count()));
            }
            qModuleEntry* e = l->entry(pane->selected);
            e->name = nameText;
            l->modified = 1;
            e->deriveName();
            nameText = e->name;
            if (nameText.empty() && !old.empty()) nameText = e->name = old;
            busy = 1;
            nameEdit->setText(nameText);
            busy = 0;
            pane->repaintRow(pane->selected, false);
            if (e->editor) sendAction(6, pane->selected);
            nameTipShown = 0;
            hideTip();
            // A named entry that has no path yet sends the user on to the File field.
            if (!nameText.empty() && fileText.empty()) fileEdit->setFocus();
            break;
        }
        case 3: {
            if (!fileTipShown || !topShown() || pane->selected > l->count() || pane->selected < 0) break;
            const std::string old = fileText;
            // What was typed goes to the entry as the system spells it, as
            // a browsed path does; a name the system cannot be given is
            // refused and the field shows the entry's path again.
            const std::string typed = trimLeft(fileEdit->getText());
            std::string system;
            // The typed text is compared with the shown spelling of the old path. When they match,
            // the stored system spelling is kept rather than converted back, so an unchanged field
            // counts as no change.
            if (typed.empty() || typed == shownPath(old)) {
                fileText = typed.empty() ? typed : old;
            } else if (qNameToSystem(typed, system)) {
                fileText = system;
            } else {
                qEMessage(std::string("Module file: the ") + qNameRefusal(typed) + "   ", "Tavoret", this);
                fileText = old;
                showFieldAgain(true);
                break;
            }
            // Emptying the field does not clear an entry's path: the old one is put back.
            if (fileText.empty()) {
                fileText = old;
                busy = 1;
                fileEdit->setText(shownPath(fileText));
                busy = 0;
            } else if (fileText != old) {
                if (pane->selected == l->count()) {
                    l->insertEntry(l->count(), "", "");
                    pane->scroller().setLineCount(pane->rowOf(l->count()));
                }
                qModuleEntry* e = l->entry(pane->selected);
                bool apply = true;
                // The path must not change under an open editor, so action 4 is sent first. If the
                // editor is still there afterwards, the old path returns to the field and the
                // entry is left untouched. busy is set during the action so that onFieldFocusLost
                // ignores the File field if the focus moves meanwhile.
                if (e == e->firstInstance() && e->editor) {
                    busy = 1;
                    sendAction(4, pane->selected);
                    if (e->editor) {
                        fileText = old;
                        fileEdit->setText(shownPath(fileText));
                        apply = false;
                    }
                }
                if (apply) {
                    l->setEntryPath(pane->selected, fileText);
                    // The entry is fetched again and its name read back, because setting the path
                    // can change what the Name field has to show.
                    e = l->entry(pane->selected);
                    nameText = e ? e->name : std::string();
                    busy = 1;
                    nameEdit->setText(nameText);
                    busy = 0;
                    pane->repaintRow(pane->selected, false);
                }
            }
            // Also ends the busy state that the refused close above leaves set.
            busy = 0;
            fileTipShown = 0;
            hideTip();
            break;
        }
        case 4:
            if (nameTipShown) showFieldAgain(false);
            break;
        case 5:
            if (fileTipShown) showFieldAgain(true);
            break;
        // An arrow key that moved the selection has already refilled the fields through code -1;
        // what remains is to forget the pending text and take the tip away.
        case 6:
            nameTipShown = fileTipShown = 0;
            hideTip();
            break;
        default: break;
    }
    // Enter in a field, and the pane's Insert, Remove and moves, which
    // notify the dialog after changing the list.
    showListChanges();
}

// typed is set by the field's own key and character filters, which tells the user's changes from
// setText. The first typed character sets the tip flag and shows the tip; later ones find the flag
// set and return early.
void qModuleDlg::onTyped(qModEditLine* field) {
    if (busy || closing || !field->typed) return;
    field->typed = 0;
    int32_t& shown = field == nameEdit ? nameTipShown : fileTipShown;
    if (shown) return;
    shown = 1;
    showTip(field == fileEdit);
}

// Leaving a field does not commit it. The repaint goes without notice, so the typed text stays
// visible and onBrowse can still read it. Loss of the File field during busy is ignored, which
// keeps its state while an editor is being closed.
void qModuleDlg::onFieldFocusLost(qModEditLine* field) {
    if (closing || (field == fileEdit && busy)) return;
    pane->hasFocus = 0;
    pane->repaintRow(pane->selected, false);
    field->typed = 0;
    (field == nameEdit ? nameTipShown : fileTipShown) = 0;
    hideTip();
}

// ---------------------------------------------------------------- buttons

void qModuleDlg::onReload() { sendAction(2, -1); }

// The pane keeps the selection on the entry it moved, so pressing the button again moves the same
// entry further.
void qModuleDlg::onMove(bool up) {
    if (!topShown()) return;
    if (up) pane->moveEntryUp();
    else pane->moveEntryDown();
    fileEdit->setFocus();
}

void qModuleDlg::onInsert() {
    if (topShown()) pane->insertEntry();
}

// The questions come before the deletion, and a refusal at either one leaves the entry in the
// list. The empty row and the \"..\" row hold no entry and are refused by the range test.
void qModuleDlg::onRemove() {
    qModuleList* l = list();
    if (closing || !topShown() || !l || pane->selected < 0 || pane->selected >= l->count()) return;
    qModuleEntry* e = l->entry(pane->selected);
    if (e->editor) {
        if (!e->firstInstance()->queryClose()) return;
        // Answered once: closing the editor does not ask again.
        if (e->firstInstance()->editor) e->firstInstance()->editor->markSaved();
        sendAction(4, pane->selected);
    }
    if (!e->queryCloseTree()) return;
    const int index = pane->selected;
    pane->deleteEntry();
    // Computed after the deletion, so count() is already one lower. Removing entry 2 of 3 sends
    // index 1; removing the last remaining entry gives -1, which becomes 0.
    sendAction(5, std::min(index, l->count() - 1) >= 0 ? std::min(index, l->count() - 1) : 0);
}

// There is no topShown() test, since modules can be opened from a list at any level. The pane is
// repainted because an entry with an editor is drawn in bold.
void qModuleDlg::onOpenModule() {
    qModuleList* l = list();
    if (closing || !l || pane->selected < 0 || pane->selected >= l->count()) return;
    sendAction(3, pane->selected);
    pane->invalidate();
    fileEdit->setFocus();
}

void qModuleDlg::onCloseModule() {
    qModuleList* l = list();
    if (closing || !l || pane->selected < 0 || pane->selected >= l->count()) return;
    // The editor is looked up on the first instance, as the pane does when it chooses the bold
    // font; without one there is nothing to close.
    if (!l->entry(pane->selected)->firstInstance()->editor) return;
    sendAction(4, pane->selected);
    pane->invalidate();
    fileEdit->setFocus();
}

void qModuleDlg::onBrowse() {
    qModuleList* l = list();
    if (!topShown() || !l || pane->selected > l->count() || pane->selected < 0) return;
    nameText = nameEdit->getText();
    fileText = fileEdit->getText();
    std::string picked;
    // The dialog starts in the list's folder; the current directory stays.
    if (!qUI().fileDialog(qFileDialogKind::Open, "Select Module", folderText.empty() ? std::string() : folderText,
                          {{"Program (*.tav)", "*.tav"}, {"Library (*.qlb)", "*.qlb"}, {"All (*.*)", "*.*"}}, picked,
                          this) ||
        picked.empty())
        return;
    // A chosen path that no 1252 text can spell is refused, as FOPENDLG
    // refuses it: the field could not show it, nor the entry be typed.
    std::string held;
    if (!qNameFromSystem(picked, held)) {
        qEMessage("Module file: the chosen name holds a character Windows-1252 lacks   ", "Tavoret", this);
        return;
    }
    // On the empty row the choice makes the new entry, named by what was
    // typed into the Name field (not committed with Enter) when anything
    // was; text typed into the File field gives way to the choice.
    const bool onEmptyRow = pane->selected == l->count();
    const std::string typedName = onEmptyRow ? nameText : std::string();
    // An entry that already shows a name or a path is not overwritten: a new one is inserted at
    // its index and takes the choice. An entry with both fields blank is filled in place.
    if (!onEmptyRow && (!nameText.empty() || !fileText.empty())) {
        pane->insertEntry();
        nameText.clear();
        fileText.clear();
        qModuleEntry* e = l->entry(pane->selected);
        if (e && e->firstInstance()->editor) return;
    }
    busy = 1;
    fileText = picked;
    nameText.clear();
    nameEdit->setText("");
    // The old name is dropped before the path is set, and the Name field later shows whatever name
    // the entry then has. On the empty row there is no entry yet, and the insertion below supplies
    // the typed name instead.
    if (qModuleEntry* e = l->entry(pane->selected)) {
        e->name.clear();
        l->modified = 1;
    }
    fileText = l->makeRelativePath(fileText);
    if (pane->selected == l->count()) {
        l->insertEntry(l->count(), typedName.c_str(), "");
        pane->scroller().setLineCount(pane->rowOf(l->count()));
    }
    l->setEntryPath(pane->selected, fileText);
    busy = 0;
    pane->repaintRow(pane->selected, false);
    busy = 1;
    fileEdit->setText(shownPath(fileText));
    qModuleEntry* e = l->entry(pane->selected);
    nameText = e ? e->name : std::string();
    nameEdit->setText(nameText);
    busy = 0;
    // Gaining the focus refills the fields from the entry, which by now holds the new path and
    // name. The tip flags are cleared after that.
    nameEdit->setFocus();
    nameTipShown = fileTipShown = 0;
    hideTip();
    showListChanges();
}

void qModuleDlg::onBrowseFolder() {
    qModuleList* l = list();
    if (!topShown() || !l) return;
    std::string chosen;
    if (!qUI().folderDialog("Select Directory", folderText, chosen, this) || chosen.empty()) return;
    // Sent while the list still has its old folder. onCloseModule sends the same code for one
    // entry; here the index is -1.
    sendAction(4, -1);
    pane->invalidate();
    l->setFolder(chosen);
    // Read back from the list instead of copied from the choice, so the field shows the folder the
    // list really holds.
    folderText = l->folder.folder();
    folderEdit->setText(folderText);
    fileEdit->setFocus();
    showListChanges();
}

// Checking the box takes the computed folder, and action 4 is sent only when that differs from the
// shown one. Unchecking keeps the folder and merely frees the Browse button, provided editing is
// allowed. Both mark the list as modified and in need of a relink.
void qModuleDlg::onAuto() {
    qModuleList* l = list();
    if (!l) return;
    const bool checked = autoBox->isChecked();
    if (checked) {
        const std::string computed = l->computeFolder();
        if (computed != folderText) {
            sendAction(4, -1);
            pane->invalidate();
            l->setFolder(computed);
            folderText = l->folder.folder();
            folderEdit->setText(folderText);
            fileEdit->setFocus();
        }
        folderBrowseButton->enable(false);
    } else if (editingEnabled) {
        folderBrowseButton->enable(true);
    }
    l->setRelative(checked ? 1 : 0);
    l->relinkNeeded = l->modified = 1;
    showListChanges();
}

// ---------------------------------------------------------------- state

void qModuleDlg::setEditingEnabled(bool on) {
    qModuleList* l = list();
    const bool relative = l && l->relativeFolder;
    if (editingEnabled && !on) {
        autoBox->setChecked(relative);
        for (zWindow* w : std::initializer_list<zWindow*>{autoBox, browseButton, folderBrowseButton, moveUpButton,
                                                          moveDownButton, insertButton, removeButton, nameEdit, fileEdit})
            w->enable(false);
        editingEnabled = 0;
    } else if (!editingEnabled && on) {
        autoBox->enable(true);
        autoBox->setChecked(relative);
        folderBrowseButton->enable(!relative);
        for (zWindow* w : std::initializer_list<zWindow*>{browseButton, moveUpButton, moveDownButton, insertButton,
                                                          removeButton, nameEdit, fileEdit})
            w->enable(true);
        editingEnabled = 1;
    }
}

// Reload follows the flag at every level, while editing also needs the top list to be shown.
void qModuleDlg::updateForRunState(bool on) {
    reloadButton->enable(on);
    setEditingEnabled(on && topShown());
}

void qModuleDlg::refreshPane() {
    pane->refresh();
}

void qModuleDlg::onMdiActivate(bool active) {
    isActive = active ? 1 : 0;
    if (active && !closing) {
        onDialogFocus();
        sendAction(8, 0);
    }
}

namespace {

// Commands that have no meaning while the dialog has the focus: the editing,
// search, block, formatting and document commands.
constexpr int kGrayedSingles[] = {8111, 8136, 8801, 8802, 8411, 8413};
// Both ends of each pair are included, as the loop in onDialogFocus runs up to and including the
// last id.
constexpr std::pair<int, int> kGrayedRanges[] = {{8201, 8213}, {8301, 8311}, {9801, 9813}, {8701, 8705}, {8600, 8643}};

bool inRange(int id, int first, int last) { return id >= first && id <= last; }

}  // namespace

void qModuleDlg::onDialogFocus() {
    if (closing) return;
    // Below the top level the File field is disabled, so the focus is left where it is.
    if (topShown() && fileEdit) fileEdit->setFocus();
    const qProgramBars& b = program->bars;
    if (b.docBar) b.docBar->releaseAndGrayAll();
    if (b.toolBar)
        for (int item = qTB_MODULES; item <= qTB_REPLACE_AGAIN; ++item) b.toolBar->enableButton(item, false);
    for (int id : kGrayedSingles) program->enableMenuItem(id, false);
    for (auto [first, last] : kGrayedRanges)
        for (int id = first; id <= last; ++id) program->enableMenuItem(id, false);
}

int qModuleDlg::onCommand(int id, int code) {
    // Code 0 is a menu choice, 1 an accelerator; other codes are a control's
    // notifications, passed on only for the program's own commands.
    const bool programCommand = inRange(id, 8101, 8154) || inRange(id, 8401, 8416) || inRange(id, 9501, 9599) ||
                                inRange(id, 8801, 8810);
    // A Browse click's command 103 with code 5 would stop here with 0, while the same code for
    // 8405 is passed on to the program.
    if (code > 1 && !programCommand) return 0;
    program->onCommand(id, code);
    if (program->moduleDialog != this || closing) return 1;  // the command closed the dialog
    // These commands leave the focus in the program window; after the others it returns to the
    // dialog.
    if (inRange(id, 8401, 8416))
        program->setFocus();
    else
        setFocus();
    return 1;
}

bool qModuleDlg::onClose() {
    // Set before the action is sent, so that focus changes and pane notices during the closing
    // find the dialog already shut to them.
    closing = 1;
    for (qModEditLine* f : {nameEdit, fileEdit}) f->setFocusLostHandler(nullptr);
    sendAction(1, 0);
    return true;
}
