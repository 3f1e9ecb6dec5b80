// The personal dictionary dialogs: "Personal Dictionaries" (resource 4403,
// qDictDlg) chooses the dictionary the speller uses, creates new ones and
// looks up, adds and removes entries (a word with an optional correction);
// "New Personal Dictionary" (resource 4405, qNewDictDlg) asks for a new
// dictionary's name. openDictionariesDialog is the Tools menu's Dictionary
// command.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/zcombobox.h"
#include "platform/qt/zformdialog.h"
#include "ui/qformdialog.h"

struct qDictionaryOptions;
class qSpeller;

class qNewDictDlg : public qFormDialog {
public:
    enum : int { kName = 101 };
    // Builds and runs the dialog over parent.
    explicit qNewDictDlg(zWindow* parent);
    bool ok() const { return result_ == zIDOK; }
    std::string name;

private:
    std::unique_ptr<zEditLine> edit_;
    int result_ = 0;
};

class qDictDlg : public qFormDialog {
public:
    enum : int {
        kDictionaryList = 101, kEntryBox = 102, kCorrection = 103, kCreateNew = 104, kAddButton = 105,
        kRemoveButton = 106, kEntryList = 107,
    };
    // Builds and runs the dialog with the engine instance, the dictionary
    // folder and the options; afterwards the options hold the current
    // dictionary's name. The dialog does not appear when the first
    // dictionary cannot be opened (shown() is then false).
    qDictDlg(int32_t handle, const std::string& folder, qDictionaryOptions& options);
    ~qDictDlg() override;

    bool openDictionary();
    bool onDictionaryChanged();
    void onEntryEdited();
    void onEntrySelected();
    void onCreateNew();
    void onAdd();
    void onRemove();
    bool shown() const { return shown_; }
    // The dialog while it runs (null otherwise).
    static qDictDlg* running();

    int32_t handle = 0;
    int16_t dictId = 0;
    std::string folder;
    std::string currentName;

    zComboBoxStatic* dictionaryList() const { return dicts_.get(); }
    zEditLine* entryBox() const { return entry_.get(); }
    zListBox* entryList() const { return entries_.get(); }
    zEditLine* correctionBox() const { return correction_.get(); }

private:
    // List 101 from the folder's "*.dct" files (sorted), the current name
    // among them.
    void fillDictionaryList();
    void selectCurrentName();
    void fillEntryList();
    qDictionaryOptions& options_;
    std::vector<std::string> names_;
    std::vector<std::string> words_;
    std::unique_ptr<zComboBoxStatic> dicts_;
    std::unique_ptr<zEditLine> entry_, correction_;
    std::unique_ptr<zListBox> entries_;
    std::unique_ptr<zPushButton> create_, add_, remove_;
    bool shown_ = false;
};

// The Tools menu's Dictionary command: the dialog with an engine instance
// of its own; the chosen dictionary becomes the speller's (when there is
// one) and the options' name.
void openDictionariesDialog(qSpeller* speller, const std::string& folder, qDictionaryOptions& options);

const zDlgResource& qDictDialogResource();
const zDlgResource& qNewDictDialogResource();
