// The Editor Options dialog: its resource table, its controls and
// qEditorOptions::edit, which runs it and takes what the user chose.
#include "editors/panes/qeditoropdlg.h"

#include <algorithm>
#include <cstdlib>

#include "platform/qt/zapp.h"
#include "platform/qt/zfontlist.h"
#include "ui/qblockdisp.h"
#include "ui/qfontsizes.h"

namespace {

// The ids must match the enum in qEditorOpDlg. Each colour list has its Custom button at the next
// id (103 and 104, 105 and 106, and so on), and the constructor finds the button by adding 1, so
// the pairs must stay together.
const zDlgResource kEditorOptions{
    4211,
    "Editor Options",
    {
        {-1, zCtlKind::Label, "&Font:", 0, 0},
        {100, zCtlKind::ComboDropList, "", 0, 1, 1, 2, 0, 190},
        {-1, zCtlKind::Label, "Point &Size:", 1, 0},
        {101, zCtlKind::ComboDropDown, "", 1, 1, 1, 1, 0, 70},
        {102, zCtlKind::CheckBox, "&Bold Keywords", 2, 1, 1, 2},
        {-1, zCtlKind::Label, "&Normal Text:", 3, 0},
        {103, zCtlKind::ComboDropList, "", 3, 1, 1, 1, 0, 120},
        {104, zCtlKind::PushButton, "Custom...", 3, 2},
        {-1, zCtlKind::Label, "&Keyword:", 4, 0},
        {105, zCtlKind::ComboDropList, "", 4, 1, 1, 1, 0, 120},
        {106, zCtlKind::PushButton, "Custom...", 4, 2},
        {-1, zCtlKind::Label, "&Comment:", 5, 0},
        {107, zCtlKind::ComboDropList, "", 5, 1, 1, 1, 0, 120},
        {108, zCtlKind::PushButton, "Custom...", 5, 2},
        {-1, zCtlKind::Label, "Back&ground:", 6, 0},
        {109, zCtlKind::ComboDropList, "", 6, 1, 1, 1, 0, 120},
        {110, zCtlKind::PushButton, "Custom...", 6, 2},
        {-1, zCtlKind::Label, "&Undo Levels:", 7, 0},
        {111, zCtlKind::Edit, "", 7, 1, 1, 1, 0, 40},
        {1, zCtlKind::DefPushButton, "OK", 0, 3},
        {2, zCtlKind::PushButton, "Cancel", 1, 3},
    },
};

// Answers a reference, so run and the destructor can assign the pointer through it.
qEditorOpDlg*& runningEditorOpDlg() {
    static qEditorOpDlg* d = nullptr;
    return d;
}

// The decimal value at the front of a text, as a C conversion reads it:
// 0 for a text that starts with no number.
int32_t leadingNumber(const std::string& text) { return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)); }

}  // namespace

const zDlgResource& qEditorOpDialogResource() { return kEditorOptions; }

// "Default" is added last, whatever faces are installed. The list is therefore never empty, and
// the constructor can take its last entry as the fallback.
std::vector<std::string> editorFaceList() {
    std::vector<std::string> out;
    for (const std::string& face : zInstalledFaces())
        if (zIsFixedPitchFace(face) && std::find(out.begin(), out.end(), face) == out.end()) out.push_back(face);
    out.push_back("Default");
    return out;
}

qEditorOpDlg* qEditorOpDlg::running() { return runningEditorOpDlg(); }

// Makes the controls first, checks that all exist, then fills them. The controls are given the
// addresses of this object's fields. Until run ends with OK, pointSize is an index into the size
// list and not a size.
qEditorOpDlg::qEditorOpDlg(zWindow* parent, const qEditorOptions& o, const qColor4& textAuto, const qColor4& backAuto)
    : qFormDialog(parent, kEditorOptions),
      pointSize(fontSizeToIndex(o.pointSize)),
      boldKeywords(o.boldKeywords),
      codes{o.textCode, o.keywordCode, o.commentCode, o.backgroundCode},
      undoLevels(o.undoLevels) {
    face_ = std::make_unique<zComboBoxStatic>(this, kFace, &faceIndex_);
    size_ = std::make_unique<zComboBoxFull>(this, kSize);
    bold_ = std::make_unique<zCheckBox>(this, kBold, &boldKeywords);
    const int boxes[4] = {kText, kKeyword, kComment, kBackground};
    for (int i = 0; i < 4; ++i) {
        // The button comes first because the colour box is given a pointer to it.
        custom_[i] = std::make_unique<zPushButton>(this, boxes[i] + 1);
        colors_[i] = std::make_unique<qColorComboBox>(this, boxes[i], &codes[i], 0, custom_[i].get());
    }
    undoText_ = std::to_string(undoLevels);
    undo_ = std::make_unique<zPictureEdit>(this, kUndo, "##", &undoText_);
    complete_ = face_->exists() && size_->exists() && bold_->exists() && undo_->exists();
    for (int i = 0; i < 4; ++i) complete_ = complete_ && colors_[i]->exists() && custom_[i]->exists();
    // Leaves the lists empty; complete() is then false and run answers 0 without showing anything.
    if (!complete_) return;
    const std::vector<std::string> faces = editorFaceList();
    // Starts at "Default", which stays chosen when the options name a face that is not in the
    // list.
    faceIndex_ = static_cast<int32_t>(faces.size()) - 1;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        face_->addString(faces[i]);
        if (faces[i] == o.faceName) faceIndex_ = static_cast<int32_t>(i);
    }
    for (const std::string& s : fontSizeStrings()) size_->addString(s);
    const zColor current[4] = {o.text, o.keyword, o.comment, o.background};
    for (int i = 0; i < 4; ++i) {
        colors_[i]->automatic = i == 3 ? backAuto : textAuto;
        colors_[i]->custom = qColor4From(current[i]);
    }
    // Called once the lists are filled and faceIndex_ is final, so that the entry to select is
    // there.
    loadData();
    // The size box is tied to no field, so it is set by hand. A size that is not in the list is
    // shown as typed text.
    if (pointSize >= 0 && pointSize < static_cast<int32_t>(fontSizeStrings().size())) size_->setSelection(pointSize);
    else size_->setEditText(std::to_string(o.pointSize));
}

// Clears the pointer only if it names this dialog; an outer one that is still running keeps its
// entry.
qEditorOpDlg::~qEditorOpDlg() {
    if (runningEditorOpDlg() == this) runningEditorOpDlg() = nullptr;
}

// box runs from 0 to 3 in the order of codes: normal text, keyword, comment, background.
qColor4 qEditorOpDlg::boxColor(int box) const {
    qColor4 c;
    colorFromIndex(c, *colors_[static_cast<std::size_t>(box)], codes[box]);
    return c;
}

// The previous dialog pointer is put back afterwards, so nested runs work. Without OK the choices
// are not converted: pointSize is still a list index and faceName is empty.
int qEditorOpDlg::run() {
    if (!complete_) return 0;
    qEditorOpDlg* outer = runningEditorOpDlg();
    runningEditorOpDlg() = this;
    const int code = runCentred();
    runningEditorOpDlg() = outer;
    if (code != zIDOK) return code;
    // The typed size as a number (0 for a text that is none); the options
    // decide what to do with one outside the list.
    pointSize = leadingNumber(size_->editText());
    faceName = face_->itemText(faceIndex_);
    undoLevels = leadingNumber(undoText_);
    return code;
}

// The dialog works on copies, so Cancel or an incomplete dialog answers 0 with the options
// untouched.
int qEditorOptions::edit(zWindow* parent) {
    const zApp& app = zApp::instance();
    const qColor4 textAuto = qColor4From(app.sysColor(zCOLOR_WINDOWTEXT));
    const qColor4 backAuto = qColor4From(app.sysColor(zCOLOR_WINDOW));
    qEditorOpDlg dlg(parent, *this, textAuto, backAuto);
    if (!dlg.complete() || dlg.run() != zIDOK) return 0;
    // For another face, a size from 4 to 127 is taken with it, while 200 or an unreadable text (0)
    // keeps the current size. If only the size was changed, and to 200, no branch applies and the
    // font stays.
    if (dlg.faceName == "Default") {
        // "Default" is always 10 points, not bold: size and box say nothing.
        if (faceName != "Default") setDefaultFont();
    } else if (dlg.pointSize >= 4 && dlg.pointSize <= 127 &&
               (dlg.faceName != faceName || dlg.pointSize != pointSize || dlg.boldKeywords != boldKeywords)) {
        setFont(nullptr, dlg.faceName, dlg.pointSize, dlg.boldKeywords);
    } else if (dlg.faceName != faceName || dlg.boldKeywords != boldKeywords) {
        // A size outside the list keeps the current one: the settings line
        // would carry a size the next start drops with the whole line.
        setFont(nullptr, dlg.faceName, pointSize, dlg.boldKeywords);
    }
    // Each code is turned into a real colour while the dialog still exists, since custom and
    // automatic colours are held in its boxes.
    zColor colors[4];
    for (int i = 0; i < 4; ++i) colors[i] = zColorFrom(dlg.boxColor(i));
    setColors(dlg.codes, colors);
    // Must follow the font and the colours, because the bitmap is drawn from the cell size and the
    // new colours.
    markBitmap = makeMarkBitmap();
    undoLevels = dlg.undoLevels;
    return 1;
}
