// The Variable dialog, and the variable view's edit through it: the
// dialog runs on the view's values; a changed name of a frozen view asks
// whether to refresh and freeze again; the view takes the values with its
// undo and redo records.
#include "objects/window/qtextdlg.h"

#include <cstdlib>

#include "foundation/qmessage.h"
#include "objects/window/qtable.h"
#include "objects/window/qtextview.h"

namespace {

// Carries a variable view's settings through a form and back. qText::editInDialog copies them into
// the dialog's public fields, run() loads the controls from those, onOK holds back an illegal
// name, and after OK the choices are compared with the view and handed to takeEdit. Width and
// precision travel as text and become numbers only once the dialog has closed. A result of 0 means
// that nothing changed and that neither tape was written.
const zDlgResource kTextDialog{
    4181,
    "Variable",
    {
        {-1, zCtlKind::Label, "&Name:", 0, 0},
        {qTextEditDlg::kName, zCtlKind::Edit, "", 0, 1, 1, 2, 0, 160},
        {-1, zCtlKind::Label, "&Format:", 1, 0},
        {qTextEditDlg::kFormat, zCtlKind::ComboDropList, "", 1, 1},
        {-1, zCtlKind::Label, "&Width (char.):", 2, 0},
        {qTextEditDlg::kWidth, zCtlKind::Edit, "", 2, 1, 1, 1, 0, 40},
        {-1, zCtlKind::Label, "&Precision:", 3, 0},
        {qTextEditDlg::kPrecision, zCtlKind::Edit, "", 3, 1, 1, 1, 0, 40},
        {qTextEditDlg::kFreeze, zCtlKind::CheckBox, "Free&ze Data", 4, 0, 1, 2},
        {zIDOK, zCtlKind::DefPushButton, "OK", 0, 3},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 1, 3},
    },
};

}  // namespace

const zDlgResource& qTextEditDialogResource() { return kTextDialog; }

qTextEditDlg::qTextEditDlg(zWindow* parent, bool standalone)
    : qFormDialog(parent, kTextDialog) {
    name_ = std::make_unique<zEditLine>(this, kName, &name);
    format_ = std::make_unique<zComboBoxStatic>(this, kFormat, &format);
    for (const char* f : {"Auto", "Decimal", "Scientific"}) format_->addString(f);
    width_ = std::make_unique<zPictureEdit>(this, kWidth, "##", &widthText);
    precision_ = std::make_unique<zPictureEdit>(this, kPrecision, "##", &precisionText);
    // A stand-alone dialog gives the box no field, so editInDialog takes the view's own frozen
    // state there and not dlg.frozen.
    freeze_ = std::make_unique<zCheckBox>(this, kFreeze, standalone ? nullptr : &frozen);
    if (standalone) {
        freeze_->hide();
        freeze_->enable(false);
        name_->enable(false);
    }
}

qTextEditDlg::~qTextEditDlg() = default;

int qTextEditDlg::run() {
    layoutNow();
    loadData();
    name_->setFocus();
    return runCentred();
}

void qTextEditDlg::onOK() {
    // Tests the text in the control before the base onOK runs; a refused name returns without that
    // call and puts the focus back on the name.
    const std::string typed = name_->getText();
    if (!qTableCol::validVariableName(typed)) {
        qEMessage("Illegal variable name: " + typed, "Variable", this);
        name_->setFocus();
        return;
    }
    qFormDialog::onOK();
}

int qText::editInDialog(zWindow* parent, qTape& before, qTape& after, qExModule* module, int standalone) {
    qTextEditDlg dlg(parent, standalone != 0);
    dlg.name = name;
    dlg.format = format;
    dlg.widthText = std::to_string(widthChars);
    dlg.precisionText = std::to_string(precision);
    dlg.frozen = isFrozen() ? 1 : 0;
    if (dlg.run() != zIDOK) return 0;
    // atoi turns an emptied field into 0, so clearing the width or the precision counts as
    // entering 0.
    const int w = std::atoi(dlg.widthText.c_str());
    const int p = std::atoi(dlg.precisionText.c_str());
    const bool frozen = standalone ? isFrozen() : dlg.frozen != 0;
    if (dlg.name == name && dlg.format == format && w == widthChars && p == precision && frozen == isFrozen())
        return 0;
    bool question = false;
    // The frozen copy belongs to the old name, so a view that stays frozen under a new name must
    // thaw, bind and freeze again. The flag makes takeEdit do so; declining ends the edit with the
    // view untouched.
    if (isFrozen() && frozen && dlg.name != name) {
        qOKCMessage ask("Data was modified while in Freeze Data mode!\nWill refresh and freeze again.", "Number",
                        parent);
        if (!ask.ok()) return 0;
        question = true;
    }
    return takeEdit(dlg.name, dlg.format, w, p, frozen, module, before, after, question);
}
