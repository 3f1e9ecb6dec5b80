// qSpellDlg: the modeless "Document Spelling" dialog (resource 4401). It
// shows the questioned word, why it was questioned and up to ten
// suggestions, and records the user's answer as an action code that the
// document's check polls through the speller; it changes no document. The
// dictionary answers (Ignore All, Replace All, Add, Add Correction) are
// written here and logged in the speller's undo log. Leaving the dialog
// for the document clears it; coming back asks the check to go on from
// the caret.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/qt/zformdialog.h"
#include "ui/qformdialog.h"

class qSpeller;

class qSpellDlg : public qFormDialog {
public:
    enum : int {
        kStatusText = 101, kWordText = 102, kReplaceBox = 103, kContinue = 104, kIgnore = 105, kIgnoreAll = 106,
        kReplaceButton = 107, kReplaceAllButton = 108, kAddButton = 109, kAddCorrectionButton = 110,
        kCheckReplacement = 111, kUndoButton = 112, kSuggestionList = 113,
    };
    // Actions (0: no answer yet).
    enum : int {
        kIgnoreAction = 1, kIgnoreAllAction = 2, kReplace = 3, kReplaceAll = 4, kAdd = 5, kAddCorrection = 6,
        kResume = 7, kUndo = 8, kClose = 9,
    };
    // Built over the main window and shown; controlsMade tells whether
    // every control exists.
    explicit qSpellDlg(qSpeller& speller);
    ~qSpellDlg() override;

    // The speller's word, its status and suggestions shown.
    void showWord();
    // Action 0; Undo enabled exactly when the log can undo.
    void resetAction();
    bool ignoreEnabled() const;

    void onIgnore();
    void onIgnoreAll();
    void onReplace();
    void onReplaceAll();
    void onAdd();
    void onAddCorrection();
    void onUndo();
    void onCheckReplacement();
    void onBoxEdited();
    void onSuggestionChosen();
    // Escape and the close box answer Close; the speller deletes the dialog.
    void onCancel() override { action = kClose; }
    void onActivate(bool nowActive) override;

    int32_t action = 0;
    int32_t controlsMade = 0;

    zStaticText* statusText() const { return status_.get(); }
    zStaticText* wordText() const { return word_.get(); }
    zEditLine* replaceBox() const { return box_.get(); }
    zListBox* suggestionList() const { return list_.get(); }
    zPushButton* button(int id) const;

private:
    // The box's text into the speller's replacement field (51 bytes at most).
    void takeBoxText();
    // The questioned word, with its replacement or none, into a dictionary
    // and the undo log.
    void addToDictionary(int16_t id, const char* replacementText, int kind);
    qSpeller& speller_;
    std::unique_ptr<zStaticText> status_, word_;
    std::unique_ptr<zEditLine> box_;
    std::unique_ptr<zListBox> list_;
    std::unique_ptr<zPushButton> buttons_[9];  // 104-112
    bool everActive_ = false;
    bool left_ = false;
};

const zDlgResource& qSpellDialogResource();
