// The Document Options dialog: its resource table, its controls and
// qDocumentOptions::edit, which runs it and takes what the user chose.
#include "doceditor/editor/qdocopdlg.h"

#include <cstdlib>

#include "platform/qt/zapp.h"

namespace {

// Lets the user change the document options on copies, so that Cancel leaves the options as they
// were. qDocumentOptions::edit turns the desktop's text and window colours into the automatic ones
// and builds a qDocOpDlg, whose controls are given pointers to the dialog's own words, codes and
// undo text. run shows it and, after OK, turns the undo text into a number. edit then copies the
// values back by position, so the table's ids, the order of words and the field list in edit must
// stay in step.
const zDlgResource kDocumentOptions{
    4212,
    "Document Options",
    {
        {101, zCtlKind::CheckBox, "View &Ruler", 0, 0, 1, 2},
        {102, zCtlKind::CheckBox, "View Top/Bottom &Margins", 1, 0, 1, 2},
        {103, zCtlKind::CheckBox, "View Whole &Page", 2, 0, 1, 2},
        {104, zCtlKind::CheckBox, "View &Special Characters", 3, 0, 1, 2},
        {105, zCtlKind::CheckBox, "Avoid &Widow lines", 4, 0, 1, 2},
        {106, zCtlKind::CheckBox, "Avoid &Orphan lines", 5, 0, 1, 2},
        {107, zCtlKind::CheckBox, "Update &Fields", 6, 0, 1, 2},
        {108, zCtlKind::CheckBox, "Use Prin&ter Page", 7, 0, 1, 2},
        {-1, zCtlKind::Label, "U&nits:", 8, 0},
        {110, zCtlKind::ComboDropList, "", 8, 1, 1, 1, 0, 120},
        {-1, zCtlKind::Label, "For&eground:", 0, 2},
        {121, zCtlKind::ComboDropList, "", 0, 3, 1, 1, 0, 120},
        {124, zCtlKind::PushButton, "Custom...", 0, 4},
        {-1, zCtlKind::Label, "Back&ground:", 1, 2},
        {122, zCtlKind::ComboDropList, "", 1, 3, 1, 1, 0, 120},
        {125, zCtlKind::PushButton, "Custom...", 1, 4},
        {-1, zCtlKind::Label, "Fiel&ds:", 2, 2},
        {123, zCtlKind::ComboDropList, "", 2, 3, 1, 1, 0, 120},
        {126, zCtlKind::PushButton, "Custom...", 2, 4},
        {-1, zCtlKind::Label, "&Undo Levels:", 3, 2},
        {127, zCtlKind::Edit, "", 3, 3, 1, 1, 0, 40},
        {1, zCtlKind::DefPushButton, "OK", 7, 4},
        {2, zCtlKind::PushButton, "Cancel", 8, 4},
    },
};

// Kept inside a function so that run, running and the destructor share one pointer; it is null
// while no dialog runs.
qDocOpDlg*& runningDocOpDlg() {
    static qDocOpDlg* d = nullptr;
    return d;
}

qRgb rgbFromBox(const qColor4& c) { return qRgb{c.red, c.green, c.blue, 0}; }
qColor4 boxFromRgb(const qRgb& c) { return qColor4{c.red, c.green, c.blue, 0}; }

}  // namespace

const zDlgResource& qDocOpDialogResource() { return kDocumentOptions; }

qDocOpDlg* qDocOpDlg::running() { return runningDocOpDlg(); }

// The member initialisers copy the options before the body hands out pointers to those copies.
// words follows the order of the check box ids, with the units last.
qDocOpDlg::qDocOpDlg(zWindow* parent, const qDocumentOptions& o, const qColor4& textAuto, const qColor4& backAuto)
    : qFormDialog(parent, kDocumentOptions),
      words{o.viewRuler, o.viewMargins, o.viewWholePage, o.viewSpecialChars, o.avoidWidows,
            o.avoidOrphans, o.updateFields, o.usePrinterPage, o.units},
      codes{o.foregroundCode, o.backgroundCode, o.fieldCode},
      undoLevels(o.undoLevels) {
    complete_ = true;
    // The ids 101 to 108 are consecutive, so i picks both the control and its word: i = 3 ties id
    // 104, special characters, to words[3].
    for (int i = 0; i < 8; ++i) {
        checks_[i] = std::make_unique<zCheckBox>(this, kViewRuler + i, &words[i]);
        complete_ = complete_ && checks_[i]->exists();
    }
    units_ = std::make_unique<zComboBoxStatic>(this, kUnits, &words[8]);
    const int boxes[3] = {kForeground, kBackground, kFields};
    const qRgb* current[3] = {&o.foreground, &o.background, &o.fieldColor};
    for (int i = 0; i < 3; ++i) {
        // The button must exist before the colour box, which takes a pointer to it.
        custom_[i] = std::make_unique<zPushButton>(this, kForegroundCustom + i);
        colors_[i] = std::make_unique<qColorComboBox>(this, boxes[i], &codes[i], 0, custom_[i].get());
        complete_ = complete_ && custom_[i]->exists() && colors_[i]->exists();
        // The background box (i = 1) gets the window colour as its automatic one; foreground and
        // fields both get the text colour.
        colors_[i]->automatic = i == 1 ? backAuto : textAuto;
        // The colour in use becomes the box's custom colour, whatever code is selected at the
        // moment.
        colors_[i]->custom = boxFromRgb(*current[i]);
    }
    undoText_ = std::to_string(undoLevels);
    undo_ = std::make_unique<zPictureEdit>(this, kUndo, "##", &undoText_);
    complete_ = complete_ && units_->exists() && undo_->exists();
    // With a control missing the dialog stays unloaded; run then answers 0 and edit changes
    // nothing.
    if (!complete_) return;
    // The order gives the stored value: 0 is inch, 1 is centimetre.
    units_->addString("Inch");
    units_->addString("Centimeter");
    loadData();
}

qDocOpDlg::~qDocOpDlg() {
    // Clears the pointer only if it still names this dialog, so that destroying one dialog doesn't
    // hide another that is running.
    if (runningDocOpDlg() == this) runningDocOpDlg() = nullptr;
}

// Looks the colour up from the box's current code, so the answer follows the user's choice and not
// the colour the dialog was opened with.
qColor4 qDocOpDlg::boxColor(int box) const {
    qColor4 c;
    colorFromIndex(c, *colors_[static_cast<std::size_t>(box)], codes[box]);
    return c;
}

int qDocOpDlg::run() {
    if (!complete_) return 0;
    // The previous pointer is kept and put back afterwards, so a dialog run from inside another
    // one leaves the outer one registered.
    qDocOpDlg* outer = runningDocOpDlg();
    runningDocOpDlg() = this;
    const int code = runCentred();
    runningDocOpDlg() = outer;
    // strtol reads the leading digits: "25" gives 25 and an empty text gives 0. After any other
    // end code undoLevels keeps the value it was built with.
    if (code == zIDOK) undoLevels = static_cast<int32_t>(std::strtol(undoText_.c_str(), nullptr, 10));
    return code;
}

int qDocumentOptions::edit(zWindow* parent) {
    const zApp& app = zApp::instance();
    const zColor t = app.sysColor(zCOLOR_WINDOWTEXT), b = app.sysColor(zCOLOR_WINDOW);
    const qColor4 textAuto{static_cast<uint8_t>(zRed(t)), static_cast<uint8_t>(zGreen(t)), static_cast<uint8_t>(zBlue(t)), 0};
    const qColor4 backAuto{static_cast<uint8_t>(zRed(b)), static_cast<uint8_t>(zGreen(b)), static_cast<uint8_t>(zBlue(b)), 0};
    qDocOpDlg dlg(parent, *this, textAuto, backAuto);
    // An incomplete dialog and any end other than OK leave here, before the first option is
    // written.
    if (!dlg.complete() || dlg.run() != zIDOK) return 0;
    // Must match the order of words in the constructor; a swapped pair would store one switch
    // under another's name.
    int32_t* fields[9] = {&viewRuler,    &viewMargins,  &viewWholePage,  &viewSpecialChars, &avoidWidows,
                          &avoidOrphans, &updateFields, &usePrinterPage, &units};
    for (int i = 0; i < 9; ++i) *fields[i] = dlg.words[i];
    // Colour and code are stored together, since settingsLine writes the code and adds the colour
    // itself just for code 17.
    foreground = rgbFromBox(dlg.boxColor(0));
    background = rgbFromBox(dlg.boxColor(1));
    fieldColor = rgbFromBox(dlg.boxColor(2));
    foregroundCode = dlg.codes[0];
    backgroundCode = dlg.codes[1];
    fieldCode = dlg.codes[2];
    undoLevels = dlg.undoLevels;
    return 1;
}
