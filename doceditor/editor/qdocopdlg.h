// qDocOpDlg: the "Document Options" dialog over qDocumentOptions - the view
// and layout switches of documents made from now on, the units, the
// foreground, background and field colours and the undo levels.
// qDocumentOptions::edit runs it and takes the choices; the main frame then
// passes the colours and undo depth on to every open document.
#pragma once

#include <memory>
#include <string>

#include "doceditor/editor/qdocoptions.h"
#include "platform/qt/zcombobox.h"
#include "platform/qt/zpictureedit.h"
#include "ui/qcolorbox.h"
#include "ui/qformdialog.h"

class qDocOpDlg : public qFormDialog {
public:
    enum : int {
        kViewRuler = 101, kViewMargins = 102, kViewWholePage = 103, kViewSpecial = 104, kWidows = 105, kOrphans = 106,
        kUpdateFields = 107, kPrinterPage = 108, kUnits = 110, kForeground = 121, kBackground = 122, kFields = 123,
        kForegroundCustom = 124, kBackgroundCustom = 125, kFieldsCustom = 126, kUndo = 127,
    };
    // Builds the dialog over parent (null: the main window) from the
    // options; textAuto and backAuto are the automatic colours of the boxes.
    qDocOpDlg(zWindow* parent, const qDocumentOptions& options, const qColor4& textAuto, const qColor4& backAuto);
    ~qDocOpDlg() override;

    bool complete() const { return complete_; }
    // Runs the dialog centred on the screen; answers the end code.
    int run();
    static qDocOpDlg* running();

    // ---- the choices (after OK) ----
    // View ruler, margins, whole page, special characters, widows,
    // orphans, update fields, printer page, units.
    int32_t words[9] = {};
    int32_t codes[3] = {};  // foreground, background, fields
    int32_t undoLevels = 0;
    qColor4 boxColor(int box) const;

    zCheckBox* checkBox(int id) const { return checks_[static_cast<std::size_t>(id - kViewRuler)].get(); }
    zComboBoxStatic* unitsBox() const { return units_.get(); }
    qColorComboBox* colorBox(int box) const { return colors_[static_cast<std::size_t>(box)].get(); }
    zPictureEdit* undoBox() const { return undo_.get(); }

private:
    std::string undoText_;
    std::unique_ptr<zCheckBox> checks_[8];
    std::unique_ptr<zComboBoxStatic> units_;
    std::unique_ptr<zPushButton> custom_[3];
    std::unique_ptr<qColorComboBox> colors_[3];
    std::unique_ptr<zPictureEdit> undo_;
    bool complete_ = false;
};

const zDlgResource& qDocOpDialogResource();
