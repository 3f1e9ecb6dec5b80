// qEditorOpDlg: the "Editor Options" dialog over qEditorOptions - font face
// (the fixed-pitch faces of the desktop, then "Default"), point size, bold
// keywords, the colours of normal text, keywords, comments and background,
// and the undo levels. qEditorOptions::edit runs it and takes the choices;
// the main frame then passes them on to every program window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editors/panes/qeditoroptions.h"
#include "platform/qt/zcombobox.h"
#include "platform/qt/zpictureedit.h"
#include "ui/qcolorbox.h"
#include "ui/qformdialog.h"

class qEditorOpDlg : public qFormDialog {
public:
    enum : int {
        kFace = 100, kSize = 101, kBold = 102, kText = 103, kTextCustom = 104, kKeyword = 105, kKeywordCustom = 106,
        kComment = 107, kCommentCustom = 108, kBackground = 109, kBackgroundCustom = 110, kUndo = 111,
    };
    // Builds the dialog over parent (null: the main window) from the
    // options; textAuto and backAuto are the automatic colours of the boxes.
    qEditorOpDlg(zWindow* parent, const qEditorOptions& options, const qColor4& textAuto, const qColor4& backAuto);
    ~qEditorOpDlg() override;

    // Whether every control could be made.
    bool complete() const { return complete_; }
    // Runs the dialog centred on the screen; on OK the fields below hold
    // the choices. Answers the end code.
    int run();
    // The dialog while it runs (null otherwise).
    static qEditorOpDlg* running();

    // ---- the choices (after OK) ----
    std::string faceName;
    int32_t pointSize = 0;  // the size list's entry while the dialog runs
    int32_t boldKeywords = 0;
    int32_t codes[4] = {};  // normal text, keyword, comment, background
    int32_t undoLevels = 0;
    // The colour of each box: its entry with its custom and automatic colour.
    qColor4 boxColor(int box) const;

    zComboBoxStatic* faceBox() const { return face_.get(); }
    zComboBoxFull* sizeBox() const { return size_.get(); }
    zCheckBox* boldBox() const { return bold_.get(); }
    qColorComboBox* colorBox(int box) const { return colors_[static_cast<std::size_t>(box)].get(); }
    zPictureEdit* undoBox() const { return undo_.get(); }

private:
    int32_t faceIndex_ = 0;
    std::string undoText_;
    std::unique_ptr<zComboBoxStatic> face_;
    std::unique_ptr<zComboBoxFull> size_;
    std::unique_ptr<zCheckBox> bold_;
    std::unique_ptr<zPushButton> custom_[4];
    std::unique_ptr<qColorComboBox> colors_[4];
    std::unique_ptr<zPictureEdit> undo_;
    bool complete_ = false;
};

// The fixed-pitch faces the desktop offers, each once, in the font
// database's order, then "Default".
std::vector<std::string> editorFaceList();

const zDlgResource& qEditorOpDialogResource();
