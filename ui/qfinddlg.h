// The Find and Replace dialogs (resources 4111 and 4112) and the find and
// replace settings they edit. The settings are one set for the whole
// process, shared by every program editor and document, so each dialog
// opens with what was used last anywhere; they are not saved. The dialogs
// only collect the settings: searching and replacing are the callers'.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/qt/zformdialog.h"
#include "ui/qformdialog.h"

// Directions: the id of the checked radio button.
enum : int32_t { qFIND_UP = 104, qFIND_DOWN = 105 };

// The shared find settings.
struct qFindInfo {
    std::string text;
    int32_t wholeWord = 0;
    int32_t matchCase = 0;
    int32_t direction = qFIND_DOWN;
    bool up() const { return direction == qFIND_UP; }
};

// The shared replace settings. Find and Replace keep their own whole-word,
// match-case and direction settings; only the texts are linked (an empty
// replace-what text takes the find text when Replace opens).
struct qRepInfo {
    std::string what;
    std::string with;
    int32_t verify = 1;
    int32_t wholeWord = 0;
    int32_t matchCase = 1;
    int32_t direction = qFIND_DOWN;
    int32_t replaceAll = 0;  // the Replace dialog was closed with Replace All
    bool up() const { return direction == qFIND_UP; }
};

qFindInfo& findInfo();
qRepInfo& repInfo();
// Both sets back to their initial values (empty texts), as at start.
void initFindStrings();
// Empties the texts (the process is ending).
void destroyFindStrings();

class qFindDlg : public qFormDialog {
public:
    enum : int { kText = 101, kWholeWord = 102, kMatchCase = 103, kUp = 104, kDown = 105 };
    // Over the parent (null: the main frame); a preset text that is not
    // empty becomes the find text. With run set the dialog runs at once.
    qFindDlg(zWindow* parent, const char* preset, bool run = true);
    ~qFindDlg() override;
    // Runs modally; on OK the controls' values go into the shared settings.
    // Answers the end code.
    int run() { return runCentred(); }
    // Closed with OK: the caller searches.
    bool ok() const { return modalResult() == zIDOK; }

    zEditLine* textEdit() const { return text_.get(); }

private:
    std::unique_ptr<zEditLine> text_;
    std::unique_ptr<zCheckBox> wholeWord_, matchCase_;
    std::unique_ptr<zRadioGroup> direction_;
};

class qRepDlg : public qFormDialog {
public:
    enum : int {
        kWholeWord = 102, kMatchCase = 103, kUp = 104, kDown = 105, kWhat = 106, kWith = 107, kVerify = 108,
        kReplaceAll = 109,
    };
    // Over the parent (null: the main frame). A preset replace-what text
    // that is not empty becomes the replace-what text (an empty one then
    // takes the find text); a preset replace-with text (even empty) becomes
    // the replace-with text. Clears the replace-all flag.
    qRepDlg(zWindow* parent, const char* presetWhat, const char* presetWith = nullptr, bool run = true);
    ~qRepDlg() override;
    int run() { return runCentred(); }
    // Closed with Replace or Replace All (the replace-all flag tells which).
    bool ok() const { return modalResult() == zIDOK; }
    // Replace All: set the flag, store the controls, end as with OK.
    void onReplaceAll();

    zEditLine* whatEdit() const { return what_.get(); }
    zEditLine* withEdit() const { return with_.get(); }

private:
    std::unique_ptr<zEditLine> what_, with_;
    std::unique_ptr<zCheckBox> verify_, wholeWord_, matchCase_;
    std::unique_ptr<zRadioGroup> direction_;
    std::unique_ptr<zPushButton> replaceAll_;
};

const zDlgResource& qFindDialogResource();
const zDlgResource& qReplaceDialogResource();
