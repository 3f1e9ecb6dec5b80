// qDocSpeller: what a document's spelling check asks of the application's
// speller. The editor and its pane know the speller only through this
// interface (the shell's qSpeller answers it; a test may give its own), so
// the document editor links no spelling engine and no speller dialog.
#pragma once

#include <cstdint>
#include <string>

#include "platform/qt/zgeom.h"

class qDocSpeller {
public:
    // What a check of the word field found (checkWord).
    enum Check : int {
        CHECK_ACCEPTED = 0,
        CHECK_REPLACED = 1,     // accepted with an automatic replacement
        CHECK_QUESTIONED = -1,
        CHECK_ENGINE_ERROR = -2,
    };

    virtual ~qDocSpeller() = default;

    // The word being checked (at most 51 bytes of 1252 text; the editor
    // writes it before each check) and the text that is to replace it.
    static constexpr int kWordMax = 51;
    virtual char* wordField() = 0;
    virtual const char* replacementField() const = 0;
    // The caption of the check's dialog and messages.
    virtual void setCaption(const std::string& caption) = 0;
    virtual const std::string& caption() const = 0;

    // 0 when open (or already open), -2 when the engine or a dictionary
    // could not be opened.
    virtual int open() = 0;
    // Releases the dialog and the dictionaries; nothing when closed.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The word field checked: a Check (the replacement of CHECK_REPLACED
    // is in the replacement field).
    virtual int checkWord() = 0;
    // The last questioned word was taken for an unknown abbreviation.
    virtual bool isAbbreviation() const = 0;
    virtual bool isWordEmpty() const = 0;
    // Logs that a questioned word was shown, and takes back the dictionary
    // additions made since the previous one.
    virtual void markWordStop() = 0;
    virtual void undoDictionaryAdds() = 0;
    // Takes back the newest stop alone: the word it marks is shown again,
    // and what was added for the words before it stays.
    virtual void dropWordStop() = 0;

    // The dialog: shown with the questioned word; its answer reset; the
    // keyboard focus given to it; its frame in screen pixels (false while
    // it does not exist).
    virtual void showDialog() = 0;
    virtual void resetDialogAction() = 0;
    virtual void focusDialog() = 0;
    virtual bool getDialogRect(zRect& screen) const = 0;
    // A word waits for the user's answer.
    virtual bool isDialogActive() const = 0;
    // The user came back to the dialog (continue from the caret), closed
    // it (or it could not be made), asked for Undo, skipped the word
    // (Ignore, Ignore All, Add) or chose a replacement (Replace, Replace
    // All, Add Correction).
    virtual bool isResumeRequested() const = 0;
    virtual bool isStopped() const = 0;
    virtual bool isUndoRequested() const = 0;
    virtual bool isSkipAction() const = 0;
    virtual bool isReplaceAction() const = 0;
};
