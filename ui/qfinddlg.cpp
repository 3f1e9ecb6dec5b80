// Find and Replace: resource tables, the shared settings, and the two modal
// dialogs bound straight to those settings (Cancel stores nothing, so only
// OK and Replace All change them).
#include "ui/qfinddlg.h"

namespace {

// Keeps one set of find settings and one of replace settings, which the dialogs edit in place. The
// controls hold pointers to the fields of gFind and gRep, so these objects must outlive the
// dialogs; loadData() shows the fields and storeData() writes them back. Presets go straight into
// the settings in the constructors, before anything is shown, and therefore remain after Cancel.
// Callers reach the results through findInfo() and repInfo().
qFindInfo gFind;
qRepInfo gRep;

}  // namespace

qFindInfo& findInfo() { return gFind; }
qRepInfo& repInfo() { return gRep; }

void initFindStrings() {
    // Assigning a fresh object resets the flags and the direction along with the text, and
    // references handed out earlier stay valid.
    gFind = qFindInfo{};
    gRep = qRepInfo{};
}

void destroyFindStrings() {
    gFind.text.clear();
    // clear() alone may keep the buffer; this asks for the memory back. The flags and the
    // direction are not touched.
    gFind.text.shrink_to_fit();
    gRep.what.clear();
    gRep.what.shrink_to_fit();
    gRep.with.clear();
    gRep.with.shrink_to_fit();
}

const zDlgResource& qFindDialogResource() {
    // Built on the first call and kept, so the returned reference stays valid for later dialogs.
    static const zDlgResource r{4111, "Find", {
        {0, zCtlKind::Label, "Fi&nd what:", 0, 0},
        {qFindDlg::kText, zCtlKind::Edit, "", 0, 1, 1, 2, 0, 220},
        {qFindDlg::kWholeWord, zCtlKind::CheckBox, "Match &Whole Word Only", 1, 0, 1, 2},
        {qFindDlg::kMatchCase, zCtlKind::CheckBox, "Match &Case", 2, 0, 1, 2},
        {201, zCtlKind::GroupBox, "Direction", 1, 2, 2, 1},
        {qFindDlg::kUp, zCtlKind::RadioButton, "&Up", 0, 0, 1, 1, 201},
        {qFindDlg::kDown, zCtlKind::RadioButton, "&Down", 0, 1, 1, 1, 201},
        {zIDOK, zCtlKind::DefPushButton, "OK", 0, 3},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 1, 3},
    }};
    return r;
}

const zDlgResource& qReplaceDialogResource() {
    static const zDlgResource r{4112, "Replace", {
        {0, zCtlKind::Label, "Fi&nd what:", 0, 0},
        {qRepDlg::kWhat, zCtlKind::Edit, "", 0, 1, 1, 2, 0, 220},
        {0, zCtlKind::Label, "Re&place with:", 1, 0},
        {qRepDlg::kWith, zCtlKind::Edit, "", 1, 1, 1, 2, 0, 220},
        {qRepDlg::kVerify, zCtlKind::CheckBox, "&Verify Before Replace", 2, 0, 1, 2},
        {qRepDlg::kWholeWord, zCtlKind::CheckBox, "Match &Whole Word Only", 3, 0, 1, 2},
        {qRepDlg::kMatchCase, zCtlKind::CheckBox, "Match &Case", 4, 0, 1, 2},
        {201, zCtlKind::GroupBox, "Direction", 2, 2, 3, 1},
        {qRepDlg::kUp, zCtlKind::RadioButton, "&Up", 0, 0, 1, 1, 201},
        {qRepDlg::kDown, zCtlKind::RadioButton, "&Down", 0, 1, 1, 1, 201},
        {zIDOK, zCtlKind::DefPushButton, "&Replace", 0, 3},
        {qRepDlg::kReplaceAll, zCtlKind::PushButton, "Replace &All", 1, 3},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 2, 3},
    }};
    return r;
}

qFindDlg::qFindDlg(zWindow* parent, const char* preset, bool runNow)
    : qFormDialog(parent, qFindDialogResource()) {
    // A null or empty preset keeps the text of the last search.
    if (preset && *preset) gFind.text = preset;
    text_ = std::make_unique<zEditLine>(this, kText, &gFind.text);
    wholeWord_ = std::make_unique<zCheckBox>(this, kWholeWord, &gFind.wholeWord);
    matchCase_ = std::make_unique<zCheckBox>(this, kMatchCase, &gFind.matchCase);
    direction_ = std::make_unique<zRadioGroup>(this, kUp, kDown, &gFind.direction);
    loadData();
    // Comes after loadData(), so that it marks the loaded text and typing replaces it.
    text_->selectAll();
    text_->setFocus();
    if (runNow) run();
}

qFindDlg::~qFindDlg() = default;

qRepDlg::qRepDlg(zWindow* parent, const char* presetWhat, const char* presetWith, bool runNow)
    : qFormDialog(parent, qReplaceDialogResource()) {
    if (presetWhat && *presetWhat) gRep.what = presetWhat;
    // The preset comes first, then the text of the last replace, and only when both are empty the
    // one from Find.
    if (gRep.what.empty()) gRep.what = gFind.text;
    // Unlike the search text, an empty string counts here: it clears the old replacement, and only
    // null keeps it.
    if (presetWith) gRep.with = presetWith;
    // Cleared for each new dialog, or a 1 from an earlier Replace All would still be there after a
    // plain Replace.
    gRep.replaceAll = 0;
    what_ = std::make_unique<zEditLine>(this, kWhat, &gRep.what);
    with_ = std::make_unique<zEditLine>(this, kWith, &gRep.with);
    verify_ = std::make_unique<zCheckBox>(this, kVerify, &gRep.verify);
    wholeWord_ = std::make_unique<zCheckBox>(this, kWholeWord, &gRep.wholeWord);
    matchCase_ = std::make_unique<zCheckBox>(this, kMatchCase, &gRep.matchCase);
    direction_ = std::make_unique<zRadioGroup>(this, kUp, kDown, &gRep.direction);
    replaceAll_ = std::make_unique<zPushButton>(this, kReplaceAll);
    replaceAll_->setClickHandler([this] { onReplaceAll(); });
    loadData();
    what_->selectAll();
    what_->setFocus();
    if (runNow) run();
}

qRepDlg::~qRepDlg() = default;

void qRepDlg::onReplaceAll() {
    // Both buttons end with zIDOK, so this flag is what tells Replace All from Replace.
    gRep.replaceAll = 1;
    storeData();
    endDialog(zIDOK);
}
