// The spelling dialog's controls, its answers and its activation rule.
#include "shell/qspelldlg.h"

#include <cstring>
#include <string>
#include <vector>

#include "shell/qspeller.h"
#include "shell/qspellengine.h"

namespace {

// The buffer the engine fills with suggestions.
char spellListBuffer[510];

}  // namespace

// The table is built on the first call and lives to the end of the program, so the reference
// handed out stays valid for every dialog made from it.
const zDlgResource& qSpellDialogResource() {
    static const zDlgResource r{4401, "Document Spelling", {
        {qSpellDlg::kStatusText, zCtlKind::Label, "Not in dictionary:", 0, 0, 1, 1, 0, 120},
        {qSpellDlg::kWordText, zCtlKind::Label, "", 0, 1, 1, 1, 0, 160},
        {120, zCtlKind::Label, "Replace&ment:", 1, 0},
        {qSpellDlg::kReplaceBox, zCtlKind::Edit, "", 1, 1, 1, 1, 0, 160},
        {121, zCtlKind::Label, "Suggestions:", 2, 0},
        {qSpellDlg::kSuggestionList, zCtlKind::ListBox, "", 2, 1, 4, 1, 0, 160, 110},
        {qSpellDlg::kIgnore, zCtlKind::DefPushButton, "&Ignore", 0, 2},
        {qSpellDlg::kIgnoreAll, zCtlKind::PushButton, "I&gnore All", 1, 2},
        {qSpellDlg::kReplaceButton, zCtlKind::PushButton, "&Replace", 2, 2},
        {qSpellDlg::kReplaceAllButton, zCtlKind::PushButton, "Re&place All", 3, 2},
        {qSpellDlg::kAddButton, zCtlKind::PushButton, "&Add", 4, 2},
        {qSpellDlg::kAddCorrectionButton, zCtlKind::PushButton, "Add Correc&tion", 5, 2},
        {qSpellDlg::kCheckReplacement, zCtlKind::PushButton, "Chec&k Replacement", 0, 3},
        {qSpellDlg::kUndoButton, zCtlKind::PushButton, "&Undo", 1, 3},
        {zIDCANCEL, zCtlKind::PushButton, "&Close", 2, 3},
        {qSpellDlg::kContinue, zCtlKind::PushButton, "Con&tinue", 3, 3},
    }};
    return r;
}

qSpellDlg::qSpellDlg(qSpeller& speller)
    : qFormDialog(nullptr, qSpellDialogResource(), zDLG_MODELESS), speller_(speller) {
    // These are the controls the code below wraps or uses; the two fixed labels, 120 and 121, are
    // not among them.
    static const int ids[] = {kStatusText, kWordText, kReplaceBox, kSuggestionList, kIgnore, kIgnoreAll,
                              kReplaceButton, kReplaceAllButton, kAddButton, kAddCorrectionButton,
                              kCheckReplacement, kUndoButton, zIDCANCEL, kContinue};
    bool all = true;
    for (int id : ids) all = all && hasControl(id);
    // If one control is missing, nothing is wrapped and the dialog is not shown. controlsMade
    // stays 0 and the pointers stay null, so showWord, onActivate and ignoreEnabled test
    // controlsMade before they touch a control.
    if (!all) return;
    status_ = std::make_unique<zStaticText>(this, kStatusText);
    word_ = std::make_unique<zStaticText>(this, kWordText);
    box_ = std::make_unique<zEditLine>(this, kReplaceBox);
    list_ = std::make_unique<zListBox>(this, kSuggestionList);
    // Slots follow the ids from kContinue on: 104 goes to slot 0 and 112 (Undo) to slot 8. A new
    // button id must lie in this unbroken run, and the array must grow with it.
    for (int id = kContinue; id <= kUndoButton; ++id) buttons_[id - kContinue] = std::make_unique<zPushButton>(this, id);
    controlsMade = 1;
    button(kIgnore)->setClickHandler([this] { onIgnore(); });
    button(kIgnoreAll)->setClickHandler([this] { onIgnoreAll(); });
    button(kReplaceButton)->setClickHandler([this] { onReplace(); });
    button(kReplaceAllButton)->setClickHandler([this] { onReplaceAll(); });
    button(kAddButton)->setClickHandler([this] { onAdd(); });
    button(kAddCorrectionButton)->setClickHandler([this] { onAddCorrection(); });
    button(kCheckReplacement)->setClickHandler([this] { onCheckReplacement(); });
    button(kUndoButton)->setClickHandler([this] { onUndo(); });
    // Close is the Cancel button: the dialog base sends its click to
    // onCancel. Continue has no handler: clicking it activates the dialog.
    box_->setEditedHandler([this] { onBoxEdited(); });
    list_->setSelChangeHandler([this] { onSuggestionChosen(); });
    // The chosen line goes into the box first, because onReplace reads its text from there. When
    // Ignore is disabled there is no word to answer and the double click does nothing.
    list_->setDoubleClickHandler([this] {
        onSuggestionChosen();
        if (ignoreEnabled()) onReplace();
    });
    layoutNow();
    placeAtMainBottom();
    // There is no edited replacement to check yet; onBoxEdited enables this button. Continue stays
    // hidden until the dialog is left for the first time.
    button(kCheckReplacement)->enable(false);
    button(kContinue)->hide();
    show();
}

qSpellDlg::~qSpellDlg() = default;

// Null for an id outside 104 to 112, such as the list's 113, and for each button when the controls
// were not made.
zPushButton* qSpellDlg::button(int id) const {
    return id >= kContinue && id <= kUndoButton ? buttons_[id - kContinue].get() : nullptr;
}

// The state of the Ignore button doubles as the mark that the dialog has a word to answer:
// onActivate disables it on leaving and enables it on return. The box and list handlers rely on
// this.
bool qSpellDlg::ignoreEnabled() const { return controlsMade && button(kIgnore)->isEnabled(); }

// Fills the dialog from the speller's word and status. The first suggestion becomes both the box
// text and the speller's replacement; with no suggestion the word itself does.
void qSpellDlg::showWord() {
    if (!controlsMade) return;
    status_->setStaticText(spellStatusText(speller_.status));
    word_->setStaticText(speller_.word);
    list_->resetContent();
    // WRScorrect can fail without writing anything. The cleared buffer then reads as an empty list
    // instead of showing the suggestions of the word before.
    std::memset(spellListBuffer, 0, sizeof spellListBuffer);
    WRScorrect(speller_.handle, speller_.word, 10, spellListBuffer, int(sizeof spellListBuffer));
    std::vector<std::string> suggestions;
    // The suggestions lie one after another, each closed by a zero, with an empty one at the end:
    // "cat", 0, "car", 0, 0 gives two strings.
    for (const char* p = spellListBuffer; *p && suggestions.size() < 10 && p < spellListBuffer + sizeof spellListBuffer;
         p += std::strlen(p) + 1)
        suggestions.emplace_back(p);
    list_->addStrings(suggestions);
    const std::string first = suggestions.empty() ? std::string(speller_.word) : suggestions.front();
    box_->setEditText(first);
    // strncpy writes no closing zero when the text fills the field, so the next line sets it.
    std::strncpy(speller_.replacement, first.c_str(), qDocSpeller::kWordMax);
    speller_.replacement[qDocSpeller::kWordMax] = 0;
}

// Opens the dialog for the next answer. The button handlers return while action is not 0, so a
// second click before this call can neither change the first answer nor add a word twice.
void qSpellDlg::resetAction() {
    action = 0;
    if (controlsMade) button(kUndoButton)->enable(speller_.canUndo());
}

void qSpellDlg::takeBoxText() {
    const std::string text = box_->getText();
    std::strncpy(speller_.replacement, text.c_str(), qDocSpeller::kWordMax);
    speller_.replacement[qDocSpeller::kWordMax] = 0;
}

// A null replacementText is stored by WRSadd as an empty correction, meaning the word is simply
// accepted. With an undo log present, the kind is pushed first and the word after it.
void qSpellDlg::addToDictionary(int16_t id, const char* replacementText, int kind) {
    WRSadd(speller_.handle, id, speller_.word, replacementText);
    if (speller_.undoLog) {
        speller_.undoLog->push(kind);
        speller_.undoLog->pushWord(speller_.word);
    }
}

// Only the code is set; the word goes into no dictionary, so the next check of the same word
// questions it again.
void qSpellDlg::onIgnore() {
    if (action) return;
    action = kIgnoreAction;
}

// The word enters the session dictionary without a correction, and WRScheck answers WRS_OK for it
// from then on.
void qSpellDlg::onIgnoreAll() {
    if (action) return;
    action = kIgnoreAllAction;
    addToDictionary(speller_.sessionDictId, nullptr, qSpellOp::kSessionAdd);
}

// The box is read at the click, so speller_.replacement holds what the user sees there.
void qSpellDlg::onReplace() {
    if (action) return;
    action = kReplace;
    takeBoxText();
}

// The box text must be taken before the add, which passes speller_.replacement as the correction.
// Later checks of the word then answer WRS_REPLACE.
void qSpellDlg::onReplaceAll() {
    if (action) return;
    action = kReplaceAll;
    takeBoxText();
    addToDictionary(speller_.sessionDictId, speller_.replacement, qSpellOp::kSessionAdd);
}

// Like Ignore All, but into the user dictionary, whose file, if it has one, WRSadd rewrites at
// once.
void qSpellDlg::onAdd() {
    if (action) return;
    action = kAdd;
    addToDictionary(speller_.userDictId, nullptr, qSpellOp::kUserAdd);
}

void qSpellDlg::onAddCorrection() {
    if (action) return;
    action = kAddCorrection;
    takeBoxText();
    addToDictionary(speller_.userDictId, speller_.replacement, qSpellOp::kUserAdd);
}

// Records the wish only; neither the log nor a dictionary is touched here.
void qSpellDlg::onUndo() {
    if (action) return;
    action = kUndo;
}

// An edit makes Check Replacement available and is copied to the speller at once. Text typed while
// the dialog has no word is thrown away.
void qSpellDlg::onBoxEdited() {
    if (ignoreEnabled()) {
        button(kCheckReplacement)->enable(true);
        takeBoxText();
    } else {
        box_->setEditText(std::string());
    }
}

// The selection is -1 when no line is chosen. The replacement is copied explicitly, so it is right
// whether or not setting the box text reports an edit.
void qSpellDlg::onSuggestionChosen() {
    const int i = list_->selection();
    if (i < 0 || !ignoreEnabled()) return;
    box_->setEditText(list_->itemText(i));
    takeBoxText();
}

// The box text becomes the questioned word itself, so a following Ignore All or Add concerns the
// new text. The status works on a copy and is taken over only when the engine gave an answer;
// showWord then fetches suggestions for the new word.
void qSpellDlg::onCheckReplacement() {
    const std::string text = box_->getText();
    std::strncpy(speller_.word, text.c_str(), qDocSpeller::kWordMax);
    speller_.word[qDocSpeller::kWordMax] = 0;
    int status = speller_.status;
    if (checkSpelling(speller_.handle, speller_.word, speller_.replacement, status) != qDocSpeller::CHECK_ENGINE_ERROR)
        speller_.status = status;
    showWord();
    box_->setFocus();
    button(kCheckReplacement)->enable(false);
}

// everActive_ and left_ tell the cases apart. Shown: everActive_ is set and action is left alone.
// Left: left_ is set and the dialog is emptied. Back again: action becomes kResume. A deactivation
// before the first activation is ignored.
void qSpellDlg::onActivate(bool nowActive) {
    if (!controlsMade) return;
    if (nowActive) {
        // The first activation is the dialog being shown; only coming back
        // after leaving it asks the check to go on from the caret.
        if (left_) action = kResume;
        left_ = false;
        everActive_ = true;
        status_->enable(true);
        word_->enable(true);
        // Covers the six answers from 105 to 110. Check Replacement is not among them, since it
        // waits for an edit.
        for (int id = kIgnore; id <= kAddCorrectionButton; ++id) button(id)->enable(true);
        // Undo only when there is something to take back (the log is
        // cleared on leaving).
        button(kUndoButton)->enable(speller_.canUndo());
        button(kContinue)->enable(false);
        button(kContinue)->hide();
        return;
    }
    if (!everActive_) return;
    left_ = true;
    std::memset(spellListBuffer, 0, sizeof spellListBuffer);
    status_->setStaticText(std::string());
    word_->setStaticText(std::string());
    box_->setEditText(std::string());
    list_->resetContent();
    for (int id = kIgnore; id <= kAddCorrectionButton; ++id) button(id)->enable(false);
    button(kUndoButton)->enable(false);
    button(kCheckReplacement)->enable(false);
    // The speller's fields are emptied with the controls, so no word from before the user left can
    // be taken for the current one.
    speller_.word[0] = speller_.replacement[0] = 0;
    speller_.clearUndoLog();
    button(kContinue)->show();
    button(kContinue)->enable(true);
}
