// The document pane's Find, Find Again, Replace, Replace Again and Go to
// Page: the shared find and replace settings edited in their dialogs, the
// editor's search and replace run with them, and the confirmed replace,
// whose modeless box is answered while the pane's idle task takes one step
// per idle call - the message loop never waits for the user.
#include <string>

#include "docpane/qdocpane.h"
#include "foundation/qmessage.h"
#include "platform/qt/zactivation.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zscreenmap.h"
#include "program/panes/qprogcommands.h"
#include "ui/qfinddlg.h"
#include "ui/qgotodlg.h"

qDocPane::ReplaceTask::~ReplaceTask() {
    if (registered) zApp::instance().removeIdleTask(this);
}

void qDocPane::findCommand(int id) {
    switch (id) {
    case qCM_FIND: find(); break;
    case qCM_FIND_AGAIN: findAgain(); break;
    case qCM_REPLACE: replace(); break;
    case qCM_REPLACE_AGAIN: replaceAgain(); break;
    default: zApp::instance().beep(); break;
    }
}

void qDocPane::showNotFound(const std::string& text, bool up, const char* caption) {
    qIMessage("String '" + text + "' not found" + "\n(searching" + (up ? " up)" : " down)  "), caption, this);
}

// ---------------------------------------------------------------- Find

void qDocPane::find() {
    bool ok = false;
    {
        qFindDlg dlg(this, nullptr);
        // What lay under the dialog is drawn again before the search.
        updateWindowNow();
        ok = dlg.ok() && !findInfo().text.empty();
    }
    if (ok) findAgain();
}

void qDocPane::findAgain() {
    qFindInfo& f = findInfo();
    if (f.text.empty()) {
        qFindDlg dlg(this, nullptr);
        updateWindowNow();
        if (!dlg.ok() || f.text.empty()) return;
    }
    const std::size_t nl = f.text.find('\n');
    if (nl != std::string::npos) f.text.resize(nl);
    if (f.text.empty()) return;
    if (!findNext(f.text, f.wholeWord, f.matchCase, f.up() ? 1 : 0, nullptr)) showNotFound(f.text, f.up(), "Find");
}

// ---------------------------------------------------------------- Replace

void qDocPane::replace() {
    if (replaceConfirming) {
        replaceDialog.reset();
        replaceConfirming = 0;
        updateWindowNow();
    }
    bool ok = false;
    {
        qRepDlg dlg(this, nullptr);
        updateWindowNow();
        ok = dlg.ok() && !repInfo().what.empty();
    }
    if (ok) replaceAgain();
}

void qDocPane::replaceAgain() {
    if (replaceConfirming) {
        if (replaceDialog && replaceDialog->exists()) {
            zActivateTopLevel(*replaceDialog);
            replaceDialog->setFocus();
        }
        return;
    }
    qRepInfo& r = repInfo();
    if (r.what.empty()) {
        qRepDlg dlg(this, nullptr);
        updateWindowNow();
        if (!dlg.ok() || r.what.empty()) return;
    }
    if (r.verify) startConfirmedReplace();
    else replaceWithoutConfirm();
}

void qDocPane::replaceWithoutConfirm() {
    const qRepInfo& r = repInfo();
    if (r.what.empty()) return;
    const int up = r.up() ? 1 : 0;
    int found = 0;
    if (r.replaceAll) {
        found = startReplaceAll(r.what, r.with, r.wholeWord, r.matchCase, up);
    } else {
        found = findNext(r.what, r.wholeWord, r.matchCase, up, nullptr);
        if (found) replaceCurrent(r.with);
    }
    if (!found) showNotFound(r.what, r.up(), "Replace");
}

zRect qDocPane::replaceBoxRect() const {
    if (!replaceDialog || !replaceDialog->exists()) return zRect{};
    return zMapFromScreen(*this, replaceDialog->frameGeometry());
}

void qDocPane::setReplaceTask(bool on) {
    zApp& app = zApp::instance();
    if (on && !replaceTask.registered) {
        app.addIdleTask(&replaceTask, [this] {
            if (!replaceConfirming) {
                // The step that ended the replace leaves the removal to the
                // next call.
                setReplaceTask(false);
                return 0;
            }
            replaceStep();
            return 0;
        });
        replaceTask.registered = 1;
    } else if (!on && replaceTask.registered) {
        app.removeIdleTask(&replaceTask);
        replaceTask.registered = 0;
    }
}

void qDocPane::startConfirmedReplace() {
    replaceConfirming = 0;
    const qRepInfo& r = repInfo();
    if (r.what.empty()) return;
    replaceDialog = std::make_unique<qRepMsgDlg>(this);
    const zRect box = replaceBoxRect();
    if (findNext(r.what, r.wholeWord, r.matchCase, r.up() ? 1 : 0, &box)) {
        replaceDialog->show();
        replaceConfirming = 1;
        replaceSearchPending = 0;
        setReplaceTask(true);
        return;
    }
    replaceDialog.reset();
    showNotFound(r.what, r.up(), "Replace");
    updateWindowNow();
}

void qDocPane::endConfirmedReplace() {
    qDocEditor::clearSelection();
    replaceDialog.reset();
    replaceConfirming = 0;
    updateWindowNow();
}

void qDocPane::replaceStep() {
    if (!replaceDialog) {
        replaceConfirming = 0;
        return;
    }
    qRepMsgDlg& box = *replaceDialog;
    const qRepInfo& r = repInfo();
    const bool yes = !replaceSearchPending && !box.reactivated && box.yes;
    bool finish = false, wait = false;
    if (replaceSearchPending || box.reactivated) {
    } else if (box.yes) {
        finish = !r.replaceAll;
    } else if (box.no) {
        qDocEditor::clearSelection();
        finish = !r.replaceAll;
    } else {
        wait = true;
    }
    if (box.stop || finish) {
        endConfirmedReplace();
        if (yes) replaceCurrent(r.with);
        return;
    }
    if (yes) {
        replaceCurrent(r.with);
        if (box.exists()) box.setFocus();
    }
    if (wait) return;
    box.yes = box.no = box.stop = box.reactivated = 0;
    if (qDocEditor::isBusy()) {
        // The search runs on a laid-out document, at a later idle call.
        replaceSearchPending = 1;
        return;
    }
    replaceSearchPending = 0;
    const zRect rect = replaceBoxRect();
    if (findNext(r.what, r.wholeWord, r.matchCase, r.up() ? 1 : 0, &rect)) return;
    // Out of matches: the box closes without a word.
    endConfirmedReplace();
}

// ---------------------------------------------------------------- Go to Page

void qDocPane::goToPageCommand() {
    qGotoPageDlg dlg(this, nullptr);
    // The page number typed less one; no number (or 0) is the first page.
    if (dlg.ok()) goToPage(dlg.number() - 1);
}
