// Go to Line and Go to Page: a number typed into one edit line.
#include "ui/qgotodlg.h"

#include <cctype>
#include <climits>

// Reads a number from the start of a text and builds the two dialogs that ask for one. The shared
// base class binds its string to the edit line, and number parses that string afresh on each call,
// so nothing is validated while the user types.
int decimalTextValue(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        v = v * 10 + (text[i] - '0');
        // Capping after each digit keeps long inputs from overflowing v. The cap is one above
        // INT_MAX so that "-9999999999" can still reach -2147483648; the positive case is trimmed
        // below.
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    return static_cast<int>(v);
}

const zDlgResource& qGotoLineDialogResource() {
    static const zDlgResource r{4114, "Go to Line", {
        {0, zCtlKind::Label, "Enter line number:", 0, 0},
        {qGotoLineDlg::kLine, zCtlKind::Edit, "", 0, 1, 1, 1, 0, 100},
        {zIDOK, zCtlKind::DefPushButton, "OK", 1, 0},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 1, 1},
    }};
    return r;
}

const zDlgResource& qGotoPageDialogResource() {
    static const zDlgResource r{4115, "Go to Page", {
        {0, zCtlKind::Label, "Enter page number:", 0, 0},
        {qGotoPageDlg::kPage, zCtlKind::Edit, "", 0, 1, 1, 1, 0, 100},
        {zIDOK, zCtlKind::DefPushButton, "OK", 1, 0},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 1, 1},
    }};
    return r;
}

qGotoDlg::qGotoDlg(zWindow* parent, const zDlgResource& resource, int editId, const char* preset, bool runNow)
    : qFormDialog(parent, resource), text_(preset ? preset : "") {
    // The edit line keeps the address of text_, which is declared before it and so outlives it.
    edit_ = std::make_unique<zEditLine>(this, editId, &text_);
    loadData();
    // With everything selected, typing replaces the preset.
    edit_->selectAll();
    edit_->setFocus();
    if (runNow) run();
}

qGotoDlg::~qGotoDlg() = default;

qGotoLineDlg::qGotoLineDlg(zWindow* parent, const char* preset, bool runNow)
    : qGotoDlg(parent, qGotoLineDialogResource(), kLine, preset, runNow) {}

int qGotoLineDlg::row(int shownRows) const {
    // With 3 shown rows, "3" gives row 2, while "4", "0" and text without a number give -1.
    const int n = number();
    return (n >= 1 && n <= shownRows) ? n - 1 : -1;
}

qGotoPageDlg::qGotoPageDlg(zWindow* parent, const char* preset, bool runNow)
    : qGotoDlg(parent, qGotoPageDialogResource(), kPage, preset, runNow) {}
