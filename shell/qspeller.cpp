// The speller: opening and closing the engine instance with its three
// dictionaries, word checks with their statuses, the undo log of the
// dictionary additions, and the dialog operations the document's check
// polls.
#include "shell/qspeller.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "foundation/qmessage.h"
#include "foundation/qtavinfo.h"
#include "platform/qt/zactivation.h"
#include "shell/qdictionaryoptions.h"
#include "shell/qpersonaldict.h"
#include "shell/qspelldlg.h"
#include "shell/qspellengine.h"

namespace {

// The slot holds a plain pointer and owns nothing. It stays null until setTheSpeller is called.
qSpeller*& theSpellerSlot() {
    static qSpeller* s = nullptr;
    return s;
}

void copyField(char* field, const std::string& text) {
    // Longer text is cut, so the field needs room for kWordMax bytes and the closing zero.
    const std::size_t n = std::min<std::size_t>(text.size(), qDocSpeller::kWordMax);
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

}  // namespace

qSpeller* theSpeller() { return theSpellerSlot(); }
void setTheSpeller(qSpeller* speller) { theSpellerSlot() = speller; }

std::string spellerDataFolder() {
    const std::string base = qXdgFolder("XDG_DATA_HOME", ".local/share");
    // An empty base stays empty, since appending the product folder to it would give a path
    // relative to the current folder.
    return base.empty() ? base : base + qProductWord + "/";
}

// ---------------------------------------------------------------- undo log

void qSpellOp::push(int kind) {
    // The slot at bottom is never read, so top == bottom can only mean empty. When the ring is
    // full, bottom moves on and the oldest kind is lost: the 100th push onto an empty log brings
    // top from 99 to 0, bottom goes to 1, and 99 kinds remain. The words are not trimmed with it,
    // but popWord takes from the newest end, so the kinds still held keep their own words.
    top = (top + 1) % 100;
    if (top == bottom) bottom = (bottom + 1) % 100;
    kinds[top] = uint8_t(kind);
}

// Empty gives -1 and a stop mark 0, so a result above 0 means that the newest entry is an
// addition.
int qSpellOp::peek() const { return top == bottom ? -1 : kinds[top]; }

int qSpellOp::pop() {
    if (top == bottom) return -1;
    const int k = kinds[top];
    // Adding 99 modulo 100 steps back by one without going negative: 0 becomes 99.
    top = (top + 99) % 100;
    return k;
}

void qSpellOp::pushWord(const std::string& word) { words.push_back(word); }

std::string qSpellOp::popWord() {
    if (words.empty()) return std::string();
    std::string w = std::move(words.back());
    words.pop_back();
    return w;
}

bool qSpellOp::canUndo() const { return count() >= 2; }

void qSpellOp::clear() {
    top = bottom = 0;
    words.clear();
}

// ---------------------------------------------------------------- checks

const char* spellStatusText(int status) {
    // Indexed by qSpellStatus, so the order must follow that enum. A status outside it gets the
    // "Not in dictionary:" text.
    static const char* const texts[] = {"Spelled correctly:", "Not in dictionary:", "Capitalization:",
                                        "Capitalization:",    "Abbreviation:",      "Accent:"};
    return status >= SPELL_CORRECT && status <= SPELL_ACCENT ? texts[status] : texts[SPELL_NOT_FOUND];
}

int checkSpelling(int32_t handle, const char* word, char* replacement, int& status) {
    const uint32_t r = WRScheck(handle, word);
    switch (r) {
        case WRS_OK: status = SPELL_CORRECT; return qDocSpeller::CHECK_ACCEPTED;
        case WRS_CAPITALIZATION: status = SPELL_CAPITALIZATION; return qDocSpeller::CHECK_QUESTIONED;
        case WRS_ABBREVIATION: status = SPELL_ABBREVIATION; return qDocSpeller::CHECK_QUESTIONED;
        case WRS_ACCENT: status = SPELL_ACCENT; return qDocSpeller::CHECK_QUESTIONED;
        case WRS_MIXED_CASE: status = SPELL_MIXED_CASE; return qDocSpeller::CHECK_QUESTIONED;
        case WRS_NOT_FOUND: status = SPELL_NOT_FOUND; return qDocSpeller::CHECK_QUESTIONED;
        case WRS_REPLACE: {
            char buffer[510];
            if (WRSgetreplacement(handle, word, buffer, int(sizeof buffer)) != WRS_OK)
                return qDocSpeller::CHECK_ENGINE_ERROR;
            copyField(replacement, buffer);
            return qDocSpeller::CHECK_REPLACED;
        }
        default: return qDocSpeller::CHECK_ENGINE_ERROR;
    }
}

// ---------------------------------------------------------------- speller

qSpeller::qSpeller() = default;

qSpeller::~qSpeller() {
    close();
    undoLog.reset();
    // The slot is emptied only if it still points here, so destroying this speller leaves another
    // installed one in place.
    if (theSpeller() == this) setTheSpeller(nullptr);
}

void qSpeller::setDictionaryPaths(const std::string& folder, qDictionaryOptions& options) {
    word[0] = replacement[0] = 0;
    if (options.name.empty()) options.name = "custom";
    dictFolder = folder;
    if (!dictFolder.empty() && dictFolder.back() != '/') dictFolder += '/';
    // Must come after dictFolder is set, because the path is built from it. Only the path changes
    // here; an engine already open keeps its dictionary until close() and the next open().
    setUserDictionary(options.name);
    sessionDictPath.clear();
    undoLog = std::make_unique<qSpellOp>();
}

void qSpeller::setUserDictionary(const std::string& name) {
    dictName = name.empty() ? std::string("custom") : name;
    // Without a folder the personal dictionary lives in memory: a file
    // would land in whatever folder the program was started from.
    userDictPath = dictFolder.empty() ? std::string() : dictFolder + dictName + ".dct";
}

int qSpeller::open() {
    if (handle) return 0;
    dialog.reset();
    state = status = 0;
    lexiconId = userDictId = sessionDictId = 0;
    word[0] = replacement[0] = 0;
    accepted.clear();
    // Checked before an engine instance exists, so this exit leaves nothing to release.
    if (!isPlainDictName(dictName)) {
        qEMessage("Cannot open dictionary \"" + dictName + "\"  ", "Tavoret");
        return -2;
    }
    if (WRSinit(1, handle) != WRS_OK) {
        handle = 0;
        return -2;
    }
    if (spellLexiconFolderHolding("en_US").empty()) {
        // Say where it was looked for: installing a dictionary package, or
        // naming its folder in DICPATH, mends it.
        std::string folders;
        for (const std::string& f : spellLexiconFolders()) folders += "\n" + f;
        qEMessage("No American English dictionary (en_US.aff and en_US.dic) in these folders:" + folders +
                      "\nInstall one, or name its folder in DICPATH.  ",
                  "Tavoret");
        return -2;
    }
    if (WRSopen(handle, dictFolder + "171.lex", kWrsLexiconMode, lexiconId) != WRS_OK) return -2;
    // Failure to make the folder is not reported here. With no folder, userDictPath is empty,
    // exists() is false, and WRScreate below makes the personal dictionary in memory.
    std::error_code ec;
    std::filesystem::create_directories(dictFolder, ec);
    if (std::filesystem::exists(userDictPath, ec)) {
        uint32_t r = WRSopen(handle, userDictPath, 0, userDictId);
        // A damaged file is rewritten and opened once more. If the rewrite fails, r is still
        // WRS_RECOVER and the open fails below.
        if (r == WRS_RECOVER && WRSrecover(handle, userDictPath) == WRS_OK) r = WRSopen(handle, userDictPath, 0, userDictId);
        if (r != WRS_OK) return -2;
    } else if (WRScreate(handle, userDictPath, userDictId) != WRS_OK) {
        return -2;
    }
    if (WRScreate(handle, sessionDictPath, sessionDictId) != WRS_OK) return -2;
    return 0;
}

void qSpeller::close() {
    // The dialog was built with a reference to this speller, so it goes first, even when no engine
    // is open.
    dialog.reset();
    if (!handle) return;
    // An id of 0 means not opened, so this also cleans up after an open() that failed halfway. The
    // dictionaries are closed before the instance that holds them.
    if (lexiconId) WRSclose(handle, lexiconId);
    if (userDictId) WRSclose(handle, userDictId);
    if (sessionDictId) WRSclose(handle, sessionDictId);
    WRSterminate(handle);
    handle = 0;
    lexiconId = userDictId = sessionDictId = 0;
    accepted.clear();
    // The logged additions refer to dictionary ids that are no longer valid.
    clearUndoLog();
}

int qSpeller::checkWord() {
    if (!handle) return CHECK_ENGINE_ERROR;
    const std::string w = word;
    // The key is the exact bytes, so another capitalisation of the word goes to the engine.
    // Questioned and replaced words are not kept and are asked afresh each time.
    if (accepted.count(w)) {
        status = SPELL_CORRECT;
        return CHECK_ACCEPTED;
    }
    const int r = checkSpelling(handle, word, replacement, status);
    if (r == CHECK_ACCEPTED) accepted.insert(w);
    return r;
}

void qSpeller::markWordStop() {
    if (undoLog) undoLog->push(qSpellOp::kStop);
}

void qSpeller::undoDictionaryAdds() {
    if (!undoLog) return;
    // The first pop discards the newest kind without taking a word, so it must be a stop mark. The
    // loop then removes additions back to the previous mark, which stays. With stop, session add,
    // user add, stop in the log, both words are deleted, newest first, and the first stop remains.
    undoLog->pop();
    while (undoLog->peek() > 0) {
        const int kind = undoLog->pop();
        const std::string w = undoLog->popWord();
        if (w.empty()) continue;
        WRSdelete(handle, kind == qSpellOp::kSessionAdd ? sessionDictId : userDictId, w.c_str());
    }
    // A word accepted through an entry now gone is asked again.
    accepted.clear();
}

void qSpeller::dropWordStop() {
    // If an addition was logged after the mark, the mark stays, as it bounds what one undo takes
    // back.
    if (undoLog && undoLog->peek() == qSpellOp::kStop) undoLog->pop();
}

bool qSpeller::canUndo() const { return undoLog && undoLog->canUndo(); }

void qSpeller::clearUndoLog() {
    if (undoLog) undoLog->clear();
}

// ---------------------------------------------------------------- dialog

void qSpeller::showDialog() {
    if (!dialog) {
        auto d = std::make_unique<qSpellDlg>(*this);
        if (!d->controlsMade) {
            state = -1;
            return;
        }
        // The caption is handed over only when the dialog is made; a later setCaption does not
        // reach a dialog that already exists.
        d->setText(caption_);
        dialog = std::move(d);
    }
    dialog->showWord();
}

void qSpeller::resetDialogAction() {
    if (dialog) dialog->resetAction();
}

void qSpeller::focusDialog() {
    if (dialog && dialog->exists()) {
        zActivateTopLevel(*dialog);
        dialog->setFocus();
    }
}

bool qSpeller::getDialogRect(zRect& screen) const {
    // On false, screen is left untouched.
    if (!dialog || !dialog->exists()) return false;
    screen = dialog->frameGeometry();
    return true;
}

bool qSpeller::isDialogActive() const { return dialog && dialog->ignoreEnabled(); }
bool qSpeller::isResumeRequested() const { return dialog && dialog->action == qSpellDlg::kResume; }
// A dialog that could not be made sets state to -1 and so counts as stopped, although there is no
// dialog to answer; open() resets it.
bool qSpeller::isStopped() const { return state != 0 || (dialog && dialog->action == qSpellDlg::kClose); }
bool qSpeller::isUndoRequested() const { return dialog && dialog->action == qSpellDlg::kUndo; }
bool qSpeller::isSkipAction() const {
    if (!dialog) return false;
    const int a = dialog->action;
    // A plain add counts with the ignores, while an add with a correction counts as a replacement
    // in isReplaceAction.
    return a == qSpellDlg::kIgnoreAction || a == qSpellDlg::kIgnoreAllAction || a == qSpellDlg::kAdd;
}
bool qSpeller::isReplaceAction() const {
    if (!dialog) return false;
    const int a = dialog->action;
    return a == qSpellDlg::kReplace || a == qSpellDlg::kReplaceAll || a == qSpellDlg::kAddCorrection;
}
