// The Variable dialog (resource 4181, "Variable") of a variable view: the
// qualified name, the format, the width in characters, the precision and
// Freeze Data. In a stand-alone document (no program) the Freeze Data box
// goes and the name is not the user's to change. OK refuses a name that is
// no variable name with "Illegal variable name: ".
#pragma once

#include <memory>
#include <string>

#include "platform/qt/zcombobox.h"
#include "platform/qt/zformdialog.h"
#include "platform/qt/zpictureedit.h"
#include "ui/qformdialog.h"

class qTextEditDlg : public qFormDialog {
public:
    enum : int { kName = 101, kFormat = 102, kWidth = 103, kPrecision = 104, kFreeze = 106 };

    qTextEditDlg(zWindow* parent, bool standalone);
    ~qTextEditDlg() override;
    // Loads the controls from the fields and runs the dialog; answers
    // zIDOK or zIDCANCEL, the fields holding the choices after OK.
    int run();
    void onOK() override;

    std::string name;
    int format = 0;
    std::string widthText, precisionText;
    int frozen = 0;

    zEditLine* nameEdit() const { return name_.get(); }

private:
    std::unique_ptr<zEditLine> name_;
    std::unique_ptr<zComboBoxStatic> format_;
    std::unique_ptr<zPictureEdit> width_, precision_;
    std::unique_ptr<zCheckBox> freeze_;
};

const zDlgResource& qTextEditDialogResource();
