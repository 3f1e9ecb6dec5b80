// Insert Date and the Viewer popup: the two Insert commands that first ask
// the user - the Date dialog (text or field of today's date) and the popup
// of the four viewer kinds - and the editor's links to the application's
// document bar, speller and equation service. Leans on the date texts
// (docmodel/qdate.h), the Date dialog (ui/qdatedlg.h) and typing.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocoptions.h"
#include "doceditor/editor/qdocspeller.h"
#include "docmodel/qdate.h"
#include "platform/qui.h"
#include "ui/qdatedlg.h"

int runDateDialog(zWindow* parent, int& choice) {
    choice = 0;
    std::vector<std::string> texts;
    qDate& date = qDate::global();
    for (int n = 1; n <= 10; ++n) {
        const char* t = date.formatText(n);
        if (!t) break;
        texts.emplace_back(t);
    }
    qDateDlg dlg(parent, texts, false);
    if (!dlg.built()) return 0;
    dlg.run();
    if (!dlg.ok()) return 0;
    choice = dlg.choice();
    return 1;
}

void qDocEditor::insertDate() {
    if (!insertCommandReady(false)) return;
    int choice = 0;
    const int confirmed = runDateDialog(this, choice);
    // The dialog's place is painted again before anything is typed.
    updateWindowNow();
    if (!confirmed || choice == 0) return;
    if (choice < 0) {
        const char* text = qDate::global().formatText(-choice);
        if (text && *text) typeText(text, int(std::char_traits<char>::length(text)));
        return;
    }
    const char field[3] = {char(27), char(choice + 32), 0};
    typeText(field, 3);
}

void qDocEditor::showViewerMenu() {
    if (!editable) return;
    if (selectedObject) deselectObject();
    static const std::vector<std::string> items = {"&Variable...", "&Table...", "&Graph...", "&Image..."};
    // At the caret, below its line, where the viewer chosen goes; a caret
    // out of view gives the nearest edge of the pane.
    const zRect area = clientRect();
    const int caretX = docInfo.deviceX + int(std::floor((caretInfo.xMm - docInfo.xOrigin) * docInfo.xScale));
    const int x = std::clamp(caretX, area.left, std::max(area.left, area.right - 1));
    const int y = std::clamp(pixelRow(caretInfo.lineBottomMm), area.top, std::max(area.top, area.bottom - 1));
    const int choice = qUI().popupMenu(x, y, items, this);
    if (choice >= 0 && choice < int(items.size())) fieldCommand(8601 + choice);
}

qDocBar* qDocEditor::formatBar() const { return docEditorEnv().docBar; }

qDocSpeller* docSpeller() { return docEditorEnv().speller.service; }

bool docSpellerOpen() {
    const auto& f = docEditorEnv().speller.isOpen;
    if (f) return f();
    const qDocSpeller* s = docSpeller();
    return s && s->isOpen();
}

bool docSpellerDialogActive() {
    const auto& f = docEditorEnv().speller.isDialogActive;
    if (f) return f();
    const qDocSpeller* s = docSpeller();
    return s && s->isDialogActive();
}

bool docEquationReady() {
    const auto& f = docEditorEnv().equationReady;
    return f && f();
}
