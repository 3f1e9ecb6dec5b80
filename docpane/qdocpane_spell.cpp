// Document spelling and Word spelling from the document pane: the speller
// opened, the check run in the pane's idle steps while the user answers in
// the modeless spelling dialog (the message loop never waits for the
// user), and every end of a check closing the speller again. Only one check
// runs in the application at a time: the speller is one object, reached
// through the editor environment's seam.
#include <cstring>
#include <string>

#include "doceditor/editor/qdocoptions.h"
#include "doceditor/editor/qdocspeller.h"
#include "docpane/qdocpane.h"
#include "foundation/qmessage.h"
#include "platform/qui.h"

namespace {

void speller_error(qWindow* owner) { qEMessage("Error in Speller!  ", "Tavoret", owner); }

}  // namespace

void qDocPane::spellDocument() {
    qDocSpeller* sp = docSpeller();
    // One speller serves the whole application, so a check already open anywhere makes this
    // request do nothing.
    if (!sp || sp->isOpen()) return;
    resetSpellState();
    if (sp->open() != 0) {
        speller_error(this);
        sp->close();
        return;
    }
    sp->setCaption("Document Spelling");
    spellingActive = 1;
    wordSpelling = 0;
    // No word has been looked up yet; the pending flag makes the first idle step search at once
    // instead of waiting for an answer.
    spellNextPending = 1;
    spellFinishPending = 0;
    setIdleTask(1);
}

// Checks the one word right away. A result of 0 or 1 is reported in a message and below -1 is an
// error, each closing the speller; only -1, a word needing an answer, opens the dialog and goes on
// in the idle task.
void qDocPane::spellWord() {
    qDocSpeller* sp = docSpeller();
    if (!sp || sp->isOpen() || qDocEditor::isBusy()) {
        qUI().beep();
        return;
    }
    resetSpellState();
    int result = sp->open();
    if (result == 0) {
        sp->setCaption("Word Spelling");
        result = spellNextWord(1);
    }
    if (result == 0) {
        const std::string word = sp->wordField();
        std::string text;
        if (word.empty()) text = "No word found at current position.  ";
        else if (word.size() > 50) text = "Word is too long.  ";
        else text = "\"" + word + "\" is spelled correctly.  ";
        qIMessage(text, sp->caption(), this);
        sp->close();
        return;
    }
    if (result == 1) {
        qIMessage("\"" + std::string(sp->wordField()) + "\" is corrected to \"" + sp->replacementField() + "\".  ",
                  sp->caption(), this);
        sp->close();
        return;
    }
    if (result < -1) {
        speller_error(this);
        sp->close();
        return;
    }
    sp->showDialog();
    sp->resetDialogAction();
    keepClearOfSpeller();
    spellingActive = 1;
    wordSpelling = 1;
    spellNextPending = 0;
    spellFinishPending = 0;
    setIdleTask(1);
}

// Takes one step of the check and returns 1 when another step is ready, 0 while layout or the
// user's answer is awaited.
int qDocPane::spellStep() {
    if (qDocEditor::isBusy()) return 0;
    qDocSpeller* sp = docSpeller();
    if (!sp) {
        spellingActive = 0;
        return 0;
    }
    if (sp->isStopped() || spellFinishPending || (wordSpelling && sp->isSkipAction())) {
        endSpelling();
        return 0;
    }
    if (sp->isReplaceAction() && !spellNextPending) {
        replaceSpelledWord();
        if (wordSpelling) {
            // The end is left to the next step, which the busy test above holds back until the
            // editor has dealt with the replacement.
            spellFinishPending = 1;
        } else {
            spellNextPending = 1;
            sp->focusDialog();
            sp->resetDialogAction();
        }
        return 1;
    }
    if (sp->isSkipAction() || sp->isResumeRequested() || spellNextPending) {
        qDocEditor::clearSelection();
        const int r = spellNextWord(wordSpelling);
        if (r < -1) {
            endSpelling();
            speller_error(this);
        } else if (r == -1) {
            sp->showDialog();
            sp->resetDialogAction();
            keepClearOfSpeller();
            spellNextPending = 0;
        } else if (r == 0) {
            // Copied before endSpelling closes the speller, because the message comes after that.
            const std::string caption = sp->caption();
            endSpelling();
            qIMessage("Spelling check completed.  ", caption, this);
        } else {
            // The word was corrected without asking, so the next step moves straight on.
            spellNextPending = 1;
        }
        // After -1 this is 0 and the dialog's answer is awaited.
        return spellNextPending;
    }
    if (sp->isUndoRequested()) {
        undoSpelling();
        sp->resetDialogAction();
        spellNextPending = 1;
        return 1;
    }
    return 0;
}

void qDocPane::endSpelling() {
    if (qDocSpeller* sp = docSpeller()) sp->close();
    updateWindowNow();
    spellingActive = 0;
    // The qualifier reaches the editor's own version; without it this method would call itself.
    // The idle task is not removed here: its next call finds no work and leaves the list.
    qDocEditor::endSpelling();
    syncEditButtons();
}
