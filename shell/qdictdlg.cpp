// The personal dictionary dialogs over an engine instance of their own.
#include "shell/qdictdlg.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "foundation/qmessage.h"
#include "shell/qdictionaryoptions.h"
#include "shell/qpersonaldict.h"
#include "shell/qspeller.h"
#include "shell/qspellengine.h"

namespace {

// The buffer the engine fills with entries and corrections.
char dictTextBuffer[510];

// Returns a reference to the function's static pointer so callers can set it as well as read it.
// It does not own the dialog; it is null unless a dialog is inside its run.
qDictDlg*& runningDictDlg() {
    static qDictDlg* d = nullptr;
    return d;
}

// Works byte by byte on its own copy. The cast to uint8_t is needed because std::tolower is
// undefined for negative values, which a plain char above 127 can be.
std::string lowerText(std::string s) {
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}

void dictMessage(const std::string& text, zWindow* owner) { qEMessage(text, "Tavoret", owner); }

}  // namespace

const zDlgResource& qNewDictDialogResource() {
    static const zDlgResource r{4405, "New Personal Dictionary", {
        {100, zCtlKind::Label, "&Name:", 0, 0},
        {qNewDictDlg::kName, zCtlKind::Edit, "", 0, 1, 1, 2, 0, 180},
        {zIDOK, zCtlKind::DefPushButton, "OK", 1, 1},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 1, 2},
    }};
    return r;
}

// Built on the first call and shared afterwards. The qDictDlg constructor checks seven of these
// ids before it makes its controls, so dropping one here stops the dialog from appearing.
const zDlgResource& qDictDialogResource() {
    static const zDlgResource r{4403, "Personal Dictionaries", {
        {110, zCtlKind::Label, "Current &Dictionary:", 0, 0},
        {qDictDlg::kDictionaryList, zCtlKind::ComboDropList, "", 0, 1, 1, 1, 0, 180},
        {111, zCtlKind::Label, "&Entry:", 1, 0},
        {qDictDlg::kEntryBox, zCtlKind::Edit, "", 1, 1, 1, 1, 0, 180},
        {qDictDlg::kEntryList, zCtlKind::ListBox, "", 2, 1, 3, 1, 0, 180, 120},
        {112, zCtlKind::Label, "C&orrection:", 5, 0},
        {qDictDlg::kCorrection, zCtlKind::Edit, "", 5, 1, 1, 1, 0, 180},
        {qDictDlg::kCreateNew, zCtlKind::PushButton, "Create &New...", 0, 2},
        {qDictDlg::kAddButton, zCtlKind::PushButton, "&Add", 1, 2},
        {qDictDlg::kRemoveButton, zCtlKind::PushButton, "&Remove", 2, 2},
        {zIDCANCEL, zCtlKind::PushButton, "&Close", 3, 2},
    }};
    return r;
}

// ---------------------------------------------------------------- New

qNewDictDlg::qNewDictDlg(zWindow* parent) : qFormDialog(parent, qNewDictDialogResource()) {
    // The edit line is given the address of name, which is how the typed text gets back to the
    // caller.
    edit_ = std::make_unique<zEditLine>(this, kName, &name);
    loadData();
    layoutNow();
    show();
    edit_->setFocus();
    // The constructor blocks here until the dialog ends, so ok() and name can be read as soon as
    // the object is made.
    result_ = runModal();
}

// ---------------------------------------------------------------- Personal Dictionaries

qDictDlg* qDictDlg::running() { return runningDictDlg(); }

// Does the dialog's whole life inside the constructor: controls, first dictionary, modal run,
// clean-up. Each early return leaves shown_ false and no dictionary open.
qDictDlg::qDictDlg(int32_t h, const std::string& f, qDictionaryOptions& options)
    : qFormDialog(nullptr, qDictDialogResource()), handle(h), folder(f), currentName(options.name),
      options_(options) {
    static const int ids[] = {kDictionaryList, kEntryBox, kEntryList, kCorrection, kCreateNew, kAddButton,
                              kRemoveButton};
    for (int id : ids)
        if (!hasControl(id)) return;
    dicts_ = std::make_unique<zComboBoxStatic>(this, kDictionaryList);
    entry_ = std::make_unique<zEditLine>(this, kEntryBox);
    entries_ = std::make_unique<zListBox>(this, kEntryList);
    correction_ = std::make_unique<zEditLine>(this, kCorrection);
    create_ = std::make_unique<zPushButton>(this, kCreateNew);
    add_ = std::make_unique<zPushButton>(this, kAddButton);
    remove_ = std::make_unique<zPushButton>(this, kRemoveButton);
    fillDictionaryList();
    selectCurrentName();
    // Reads the list's selection back into currentName, so selectCurrentName must come first. A
    // failure has already shown its message and leaves the options' name as it was.
    if (!onDictionaryChanged()) return;
    if (!words_.empty()) {
        entries_->setSelection(0);
        entry_->setEditText(words_.front());
    }
    onEntryEdited();
    // Handlers are connected only after the first fill, so until here the steps run just through
    // the direct calls above.
    dicts_->setSelChangeHandler([this] { onDictionaryChanged(); });
    entry_->setEditedHandler([this] { onEntryEdited(); });
    entries_->setSelChangeHandler([this] { onEntrySelected(); });
    create_->setClickHandler([this] { onCreateNew(); });
    add_->setClickHandler([this] { onAdd(); });
    remove_->setClickHandler([this] { onRemove(); });
    shown_ = true;
    runningDictDlg() = this;
    runCentred();
    runningDictDlg() = nullptr;
    options_.name = currentName;
    // Zeroing the id after closing keeps the destructor from closing the same dictionary a second
    // time.
    if (dictId) WRSclose(handle, dictId);
    dictId = 0;
}

qDictDlg::~qDictDlg() {
    if (runningDictDlg() == this) runningDictDlg() = nullptr;
    if (dictId) WRSclose(handle, dictId);
}

// Rebuilds names_ and the combo box together, in one order, because a selection index is used
// directly as an index into names_. With the error_code, a folder that cannot be opened gives no
// files instead of an exception.
void qDictDlg::fillDictionaryList() {
    names_.clear();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        const std::string file = e.path().filename().string();
        // The suffix match is case-sensitive and needs at least one character before it:
        // "custom.dct" has 10 characters and is listed as "custom", while a bare ".dct" is
        // skipped.
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".dct") == 0 && e.is_regular_file(ec))
            names_.push_back(file.substr(0, file.size() - 4));
    }
    // The dictionary the options name is there to choose even before its
    // file exists (it is made when opened).
    if (!currentName.empty() && std::find(names_.begin(), names_.end(), currentName) == names_.end())
        names_.push_back(currentName);
    std::sort(names_.begin(), names_.end());
    dicts_->resetContent();
    for (const std::string& n : names_) dicts_->addString(n);
}

void qDictDlg::selectCurrentName() {
    auto it = std::find(names_.begin(), names_.end(), currentName);
    dicts_->setSelection(it == names_.end() ? -1 : int(it - names_.begin()));
}

// Closes the current dictionary before trying the next, so one id at most is held. After a failure
// dictId is 0, which onAdd and onRemove take as nothing to work on.
bool qDictDlg::openDictionary() {
    if (dictId) WRSclose(handle, dictId);
    dictId = 0;
    uint32_t r = WRS_FAILED;
    // A name that fails this test never becomes a path; r keeps WRS_FAILED and takes the common
    // failure branch below. The folder is joined directly to the name, so it must end with a
    // separator.
    if (isPlainDictName(currentName)) {
        // Without a folder (no home) the dictionary lives in memory, as the
        // speller's does.
        const std::string path = folder.empty() ? std::string() : folder + currentName + ".dct";
        std::error_code ec;
        if (!folder.empty()) std::filesystem::create_directories(folder, ec);
        if (!std::filesystem::exists(path, ec)) {
            r = WRScreate(handle, path, dictId);
        } else {
            r = WRSopen(handle, path, 0, dictId);
            // A file that asks for recovery is repaired and opened once more; the result of that
            // second open decides.
            if (r == WRS_RECOVER && WRSrecover(handle, path) == WRS_OK) r = WRSopen(handle, path, 0, dictId);
        }
    }
    if (r != WRS_OK) {
        dictId = 0;
        dictMessage("Cannot open dictionary \"" + currentName + "\"  ", this);
        return false;
    }
    options_.name = currentName;
    return true;
}

void qDictDlg::fillEntryList() {
    entries_->resetContent();
    entries_->addStrings(words_);
}

bool qDictDlg::onDictionaryChanged() {
    const int sel = dicts_->selection();
    currentName = sel >= 0 && sel < int(names_.size()) ? names_[sel] : std::string();
    words_.clear();
    std::memset(dictTextBuffer, 0, sizeof dictTextBuffer);
    const bool opened = openDictionary();
    if (opened) {
        // The engine reuses one buffer, so each entry is copied into words_ before the next call
        // overwrites it. Any status but WRS_OK ends the loop.
        for (uint32_t r = WRSfirst(handle, dictId, dictTextBuffer, int(sizeof dictTextBuffer)); r == WRS_OK;
             r = WRSnext(handle, dictId, dictTextBuffer, int(sizeof dictTextBuffer)))
            words_.emplace_back(dictTextBuffer);
    }
    // Also runs after a failed open, when words_ is empty, so the previous dictionary's entries do
    // not stay on view.
    fillEntryList();
    return opened;
}

void qDictDlg::onEntryEdited() {
    const std::string word = entry_->getText();
    // The buffer is shared with the entry loop, so it is emptied when there is no replacement;
    // otherwise old text would appear as the correction.
    if (WRSgetreplacement(handle, word.c_str(), dictTextBuffer, int(sizeof dictTextBuffer)) != WRS_OK)
        dictTextBuffer[0] = 0;
    correction_->setEditText(dictTextBuffer);
}

void qDictDlg::onEntrySelected() {
    // The list box is filled from words_ in order, so the row number is the index into it.
    const int sel = entries_->selection();
    if (sel < 0 || sel >= int(words_.size())) return;
    entry_->setEditText(words_[sel]);
    onEntryEdited();
}

void qDictDlg::onCreateNew() {
    std::string name;
    bool ok = false;
    {
        // The inner block destroys the name dialog before focus returns to this one, so its
        // results are copied out first.
        qNewDictDlg dlg(this);
        ok = dlg.ok();
        name = dlg.name;
    }
    setFocus();
    if (!ok || name.empty()) return;
    if (!isPlainDictName(name)) {
        dictMessage("Cannot open dictionary \"" + name + "\"  ", this);
        return;
    }
    // Case is ignored, so typing "Custom" finds a listed "custom". The path below uses the listed
    // spelling, which is the one on disk.
    auto listed = std::find_if(names_.begin(), names_.end(),
                               [&](const std::string& n) { return lowerText(n) == lowerText(name); });
    if (listed != names_.end()) {
        qYNMessage ask("Dictionary \"" + name + "\" already exists.\nReplace with new?  ", "Tavoret", this);
        if (!ask.yes()) return;
        // The old file is kept under ".~dc"; when it cannot be moved there
        // nothing is deleted and nothing changes.
        const std::string old = folder + *listed + ".dct";
        std::error_code ec;
        if (!folder.empty() && std::filesystem::exists(old, ec)) {
            // Moving the file away makes openDictionary find nothing at that path and create a new
            // dictionary. An earlier ".~dc" of the same name is replaced, so one backup is kept.
            std::filesystem::rename(old, folder + *listed + ".~dc", ec);
            if (ec) {
                dictMessage("Cannot open dictionary \"" + name + "\"  ", this);
                return;
            }
        }
    }
    currentName = name;
    words_.clear();
    // The result is not needed: a failure shows its own message, and the lists are refreshed
    // either way, with currentName among them.
    openDictionary();
    // The list as the folder holds it now, a renamed dictionary under its
    // new spelling.
    fillDictionaryList();
    selectCurrentName();
    std::memset(dictTextBuffer, 0, sizeof dictTextBuffer);
    fillEntryList();
    entry_->setEditText(std::string());
    correction_->setEditText(std::string());
}

void qDictDlg::onAdd() {
    const std::string word = entry_->getText();
    if (!dictId || word.empty()) return;
    const std::string correction = correction_->getText();
    // The engine is updated before the list, so a refused word never shows up in it.
    const uint32_t r = WRSadd(handle, dictId, word.c_str(), correction.c_str());
    if (r == WRS_FULL) {
        dictMessage("Dictionary is full.  ", this);
        return;
    }
    if (r != WRS_OK) {
        dictMessage("Cannot add word to dictionary.  ", this);
        return;
    }
    // The binary search needs words_ in ascending byte order. Adding "mango" to "apple", "pear"
    // stops at "pear" and inserts at index 1. A word already listed leaves the list alone, though
    // its correction has gone to the engine.
    auto at = std::lower_bound(words_.begin(), words_.end(), word);
    if (at == words_.end() || *at != word) {
        words_.insert(at, word);
        fillEntryList();
    }
}

void qDictDlg::onRemove() {
    const std::string word = entry_->getText();
    if (!dictId || word.empty()) return;
    const uint32_t r = WRSdelete(handle, dictId, word.c_str());
    if (r == WRS_NOT_FOUND) {
        dictMessage("Word not in dictionary.  ", this);
        return;
    }
    if (r != WRS_OK) {
        dictMessage("Cannot remove word from dictionary.  ", this);
        return;
    }
    // Takes out every equal copy, and only after the engine has confirmed the removal.
    words_.erase(std::remove(words_.begin(), words_.end(), word), words_.end());
    fillEntryList();
    entry_->setEditText(std::string());
    correction_->setEditText(std::string());
}

void openDictionariesDialog(qSpeller* speller, const std::string& folder, qDictionaryOptions& options) {
    int32_t handle = 0;
    if (WRSinit(1, handle) != WRS_OK) {
        qEMessage("Dictionary fatal error!", "Tavoret");
        return;
    }
    {
        // The block ends the dialog, and with it its open dictionary, before the speller is given
        // the name and the engine instance is terminated.
        qDictDlg dlg(handle, folder, options);
    }
    // Runs even when the dialog did not appear; the speller then gets the name the options already
    // held.
    if (speller) speller->setUserDictionary(options.name);
    WRSterminate(handle);
}
