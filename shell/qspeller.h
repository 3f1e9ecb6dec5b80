// qSpeller: the application's one speller. It opens an engine instance
// with the main lexicon, the user's personal dictionary and a session
// dictionary that lives only from one open to the next close, checks the
// words a document's spelling check hands it and maps the engine's result
// to a status, owns the modeless spelling dialog through which the user
// answers, and logs the dictionary additions made during a check so that
// the dialog's Undo can take them back (qSpellOp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "doceditor/editor/qdocspeller.h"

class qSpellDlg;
struct qDictionaryOptions;

// The spelling undo log: a ring of 100 kinds (at most 99 kept) and the
// words of the additions, newest last.
class qSpellOp {
public:
    enum : int { kStop = 0, kSessionAdd = 1, kUserAdd = 2 };
    ~qSpellOp() { clear(); }
    void push(int kind);
    // The newest kind, -1 when empty.
    int peek() const;
    int pop();
    void pushWord(const std::string& word);
    std::string popWord();
    // At least two kinds are held.
    bool canUndo() const;
    void clear();
    // Kinds held.
    int count() const { return (top - bottom + 100) % 100; }

    uint8_t kinds[100] = {};
    std::vector<std::string> words;
    int top = 0, bottom = 0;
};

// What the last check of a word found (qSpeller::status).
enum qSpellStatus : int32_t {
    SPELL_CORRECT = 0,
    SPELL_NOT_FOUND = 1,
    SPELL_CAPITALIZATION = 2,  // accepted only capitalised
    SPELL_MIXED_CASE = 3,      // accepted in lower case or capitalised
    SPELL_ABBREVIATION = 4,
    SPELL_ACCENT = 5,
};

// The status texts, by qSpellStatus.
const char* spellStatusText(int status);

// checkSpelling of the speller and of the dialog's Check Replacement, a
// qDocSpeller::Check: accepted (status SPELL_CORRECT), an automatic
// replacement (into replacement, at most 51 bytes; status unchanged),
// questioned (status the reason) or an engine error (status unchanged).
int checkSpelling(int32_t handle, const char* word, char* replacement, int& status);

// Where personal dictionaries live: Tavoret/ in the XDG data folder
// (qXdgFolder: by default ~/.local/share), ending with a slash; empty when
// there is no home folder (the personal dictionary then lives in memory).
std::string spellerDataFolder();

class qSpeller : public qDocSpeller {
public:
    qSpeller();
    ~qSpeller() override;

    // Word and replacement emptied; an empty dictionary name becomes
    // "custom" (stored back into the options); the user dictionary is
    // folder + name + ".dct"; the undo log made.
    void setDictionaryPaths(const std::string& folder, qDictionaryOptions& options);
    // The user dictionary again after the dictionary dialog chose one.
    void setUserDictionary(const std::string& name);

    char* wordField() override { return word; }
    const char* replacementField() const override { return replacement; }
    void setCaption(const std::string& c) override { caption_ = c; }
    const std::string& caption() const override { return caption_; }
    int open() override;
    void close() override;
    bool isOpen() const override { return handle != 0; }
    int checkWord() override;
    bool isAbbreviation() const override { return status == SPELL_ABBREVIATION; }
    bool isWordEmpty() const override { return word[0] == 0; }
    void markWordStop() override;
    void undoDictionaryAdds() override;
    void dropWordStop() override;
    bool canUndo() const;
    void clearUndoLog();

    void showDialog() override;
    void resetDialogAction() override;
    void focusDialog() override;
    bool getDialogRect(zRect& screen) const override;
    bool isDialogActive() const override;
    bool isResumeRequested() const override;
    bool isStopped() const override;
    bool isUndoRequested() const override;
    bool isSkipAction() const override;
    bool isReplaceAction() const override;

    // Fields, in the order of the speller's record.
    std::unique_ptr<qSpellDlg> dialog;
    std::unique_ptr<qSpellOp> undoLog;
    int32_t state = 0;   // -1: the dialog could not be made
    int32_t status = SPELL_CORRECT;  // qSpellStatus of the last check
    char word[52] = {};
    char replacement[52] = {};
    std::string caption_;
    std::string userDictPath;
    std::string sessionDictPath;  // empty: the session dictionary is in memory
    int32_t handle = 0;
    int16_t lexiconId = 0, userDictId = 0, sessionDictId = 0;

    std::string dictFolder;
    std::string dictName;
    // Words accepted during this check without a correction: asked before
    // the engine, emptied when additions are taken back and at close.
    std::unordered_set<std::string> accepted;
};

// The application's speller (installed by the application; null before).
qSpeller* theSpeller();
void setTheSpeller(qSpeller* speller);
