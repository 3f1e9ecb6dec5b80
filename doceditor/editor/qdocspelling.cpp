// The document editor's side of a spelling check: words found from the
// caret (attribute codes inside a word do not split it, fields, objects and
// tabs end it), handed one by one to the application's speller through the
// qDocSpeller seam, a questioned word selected and kept out from under the
// spelling dialog, a word replaced between its attribute codes, and the
// dialog's Undo stepping back through the words already shown. Leans on
// the find code's replacement of a match, the selection and the undo ring.
#include <chrono>
#include <cstring>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocoptions.h"
#include "doceditor/editor/qdocspeller.h"
#include "docmodel/qparatext.h"
#include "platform/qt/zscreenmap.h"

namespace {

// Bytes passed one at a time before a word.
bool spellLeadSeparator(uint8_t b) {
    switch (b) {
        case PC_NBSP: case PC_PAGE_BREAK: case PC_LINE_BREAK:
        case PC_FIGURE_NUMBER: case PC_TABLE_NUMBER: case PC_REFERENCE_NUMBER: case PC_EQUATION_NUMBER:
        case ' ': case '"': case '\'': case '(': case ')': case '-': case '/': case '<': case '>': case '[': case ']':
        case '`': case '{': case '}':
            return true;
        default: return false;
    }
}

// Bytes that end a word (attribute codes excepted: they are passed inside
// it).
bool spellWordStop(uint8_t b) {
    if (b < ' ') return b == 0 || b > PC_COLOR;
    switch (b) {
        case ' ': case '(': case ')': case '-': case '/': case '<': case '>': case '[': case ']': case '{': case '}':
            return true;
        default: return false;
    }
}

// Trailing punctuation that is not part of a word.
bool spellTrailing(uint8_t b) {
    switch (b) {
        case '!': case '"': case '\'': case '*': case ',': case '.': case ':': case ';': case '?': case '`': return true;
        default: return false;
    }
}

// Bytes the walk back to a word's start stops before.
bool spellWordStartStop(uint8_t b) {
    switch (b) {
        case 0: case PC_NBSP: case PC_PAGE_BREAK: case PC_LINE_BREAK:
        case ' ': case '"': case '\'': case '(': case ')': case '-': case '/': case '<': case '>': case '[': case ']':
        case '`': case '{': case '}':
            return true;
        default: return false;
    }
}

bool spellLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

bool isSpellAttrCode(uint8_t b) { return b >= PC_FONT && b <= PC_COLOR; }

}  // namespace

void qDocEditor::beginSpelling() {
    historyRing = qSpellState{};
    closeUndoStep();
}

void qDocEditor::backToWordStart() {
    qEditLine* rec = lineAt(historyRing.scanPara);
    if (!rec) return;
    const qParaText t(rec->text, rec->length);
    int32_t p = std::min(historyRing.scanPos, t.length);
    while (p > 0) {
        // An attribute code (code, value, 0) is passed whole.
        if (p >= 3 && t.at(p - 1) == 0 && isSpellAttrCode(t.at(p - 3))) {
            p -= 3;
            continue;
        }
        const uint8_t b = t.at(p - 1);
        if (spellWordStartStop(b) || b < 32) break;
        --p;
    }
    historyRing.scanPos = p;
}

int qDocEditor::scanWord() {
    qDocSpeller* sp = docSpeller();
    if (!sp) return 0;
    char* word = sp->wordField();
    word[0] = 0;
    qSpellState& h = historyRing;
    for (;;) {
        qEditLine* rec = paraSpec(h.scanPara) ? lineAt(h.scanPara) : nullptr;
        if (!rec) return 0;
        const qParaText t(rec->text, rec->length);
        int32_t p = std::max(h.scanPos, 0);
        while (p < t.length) {
            const uint8_t b = t.at(p);
            if (spellLeadSeparator(b)) {
                ++p;
            } else if (b == 0) {
                ++p;
            } else if (b < 32) {
                // An inline element, up to and including its terminating 0.
                ++p;
                while (p < t.length && t.at(p) != 0) ++p;
                ++p;
            } else {
                break;
            }
        }
        if (p >= t.length) {
            // The next paragraph of the section, or the end of the check.
            if (!paraSpec(h.scanPara + 1)) return 0;
            ++h.scanPara;
            h.scanPos = 0;
            continue;
        }
        h.scanPos = p;
        // The word's bytes and where each lies; attribute codes inside it
        // are passed, not copied.
        int32_t positions[qDocSpeller::kWordMax + 1];
        int32_t count = 0;
        int32_t runStart = -1, runStartPos = -1;  // the trailing punctuation run so far
        int32_t lastPos = p;
        while (p < t.length) {
            const uint8_t b = t.at(p);
            if (isSpellAttrCode(b)) {
                p = t.next(p);
                continue;
            }
            if (spellWordStop(b)) break;
            if (spellTrailing(b)) {
                if (runStart < 0) {
                    runStart = count;
                    runStartPos = p;
                }
            } else {
                runStart = -1;
            }
            if (count < qDocSpeller::kWordMax) {
                word[count] = char(b);
                positions[count] = p;
            }
            ++count;
            lastPos = p;
            ++p;
        }
        h.nextPos = p;
        int32_t keep = count;
        int32_t endPos = lastPos + 1;
        if (runStart >= 0) {
            keep = runStart;
            endPos = runStartPos;
            // A full stop that begins the run stays with a word of more
            // than one byte.
            if (keep > 1 && t.at(runStartPos) == '.') {
                ++keep;
                endPos = runStartPos + 1;
            }
        }
        // wordEnd lies before any attribute codes between the word and its
        // trailing run: right after the last kept byte.
        if (keep > 0 && keep <= qDocSpeller::kWordMax) endPos = positions[keep - 1] + 1;
        h.wordEnd = endPos;
        h.lastBytePos = endPos - 1;
        const int32_t copied = std::min(keep, int32_t(qDocSpeller::kWordMax));
        word[copied] = 0;
        bool letter = false;
        for (int32_t i = 0; i < copied && !letter; ++i) letter = spellLetter(uint8_t(word[i]));
        h.wordLength = letter ? keep : 0;
        return 1;
    }
}

int qDocEditor::spellNextWord(int singleWord) {
    qDocSpeller* sp = docSpeller();
    if (!sp) return -2;
    qSpellState& h = historyRing;
    h.scanPara = caretInfo.caretPara;
    h.scanPos = caretInfo.caretChar;
    if (sp->isWordEmpty()) backToWordStart();
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        if (!scanWord()) return 0;
        if (h.wordLength >= 2 && h.wordLength <= 50) {
            const int r = sp->checkWord();
            if (r < qDocSpeller::CHECK_QUESTIONED) return r;
            if (r == qDocSpeller::CHECK_REPLACED) {
                moveCaretTo(h.scanPara, h.scanPos);
                replaceSpelledWord();
                return 1;
            }
            if (r == qDocSpeller::CHECK_QUESTIONED) {
                if (!sp->isAbbreviation()) {
                    char* word = sp->wordField();
                    const std::size_t n = std::strlen(word);
                    if (n > 0 && word[n - 1] == '.') {
                        word[n - 1] = 0;
                        h.wordEnd = h.lastBytePos;
                    }
                }
                if (selectedObject) deselectObject();
                clearSelection();
                if (placeCaretAt(h.scanPara, h.scanPos)) {
                    anchorSelection();
                    placeCaretAt(h.scanPara, h.wordEnd);
                    setMovingEnd();
                    updateSelection();
                }
                ensureCaretVisible();
                keepClearOfSpeller();
                placeCaret();
                if (h.replacedSinceShown) {
                    // Each replacement made during the check is an undo step
                    // of its own, from the word shown before to this one.
                    int32_t fromPara = h.scanPara, fromChar = h.scanPos;
                    if (h.current != h.oldest) {
                        fromPara = h.entries[h.current].para;
                        fromChar = h.entries[h.current].chr;
                    }
                    pushUndoPositions(fromPara, fromChar, h.scanPara, h.scanPos, 0);
                    closeUndoStep();
                    if (h.current != h.oldest) h.entries[h.current].replaced = 1;
                }
                h.current = (h.current + 1) % 100;
                if (h.current == h.oldest) h.oldest = (h.oldest + 1) % 100;
                h.entries[h.current] = qSpellHistoryEntry{h.scanPara, h.scanPos, 0};
                sp->markWordStop();
                h.replacedSinceShown = 0;
                return -1;
            }
        }
        if (singleWord) return 0;
        h.scanPos = h.nextPos;
        if (spellSliceMs >= 0 &&
            std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(spellSliceMs)) {
            // The loop gets its turn; the next step goes on from the caret,
            // put where the scan stands.
            moveCaretTo(h.scanPara, h.scanPos);
            return 1;
        }
    }
}

void qDocEditor::replaceSpelledWord() {
    qDocSpeller* sp = docSpeller();
    if (!sp) return;
    qSpellState& h = historyRing;
    if (!paraSpec(h.scanPara)) return;
    if (selectedObject) deselectObject();
    clearSelection();
    moveCaretTo(h.scanPara, h.scanPos);
    qReplaceInfo& r = replaceInfo;
    r.matchPara = h.scanPara;
    r.matchStart = h.scanPos;
    r.matchEnd = h.wordEnd;
    r.replaceText = sp->replacementField();
    const int result = replaceMatch(h.scanPara);
    // A failed edit was told by the store; what it changed is laid out.
    if (result == REPLACE_FAILED) relayoutAtCaret(h.scanPara, r.matchStart, h.scanPara);
    if (result != REPLACE_DONE) return;
    h.wordEnd = r.matchStart + int32_t(r.replaceText.size());
    relayoutAtCaret(h.scanPara, h.wordEnd, h.scanPara);
    recordCurrentLayoutCursor(0);
    queueOp(DOP_SYNC_FORMAT, 0, 0);
    h.replacedSinceShown = 1;
}

void qDocEditor::undoSpelling() {
    qDocSpeller* sp = docSpeller();
    qSpellState& h = historyRing;
    // The word being shown leaves the history, with what was added to the
    // dictionaries while it was shown.
    if (h.current != h.oldest) h.current = (h.current + 99) % 100;
    if (sp) sp->undoDictionaryAdds();
    if (h.current == h.oldest) return;
    const qSpellHistoryEntry e = h.entries[h.current];
    // Its replacement is taken back; Undo leaves the caret at the word.
    if (e.replaced) undo(1);
    else moveCaretTo(e.para, e.chr);
    h.current = (h.current + 99) % 100;
    // The previous word's stop goes with it (it is logged again when the
    // word shows again); the additions made for earlier words stay.
    if (sp) sp->dropWordStop();
}

void qDocEditor::endSpelling() {
    clearSelection();
    qSpellState& h = historyRing;
    if (h.replacedSinceShown) {
        int32_t fromPara = h.scanPara, fromChar = h.scanPos;
        if (h.current != h.oldest) {
            fromPara = h.entries[h.current].para;
            fromChar = h.entries[h.current].chr;
        }
        pushUndoPositions(fromPara, fromChar, caretInfo.caretPara, caretInfo.caretChar, 0);
        closeUndoStep();
        h.replacedSinceShown = 0;
    }
}

void qDocEditor::keepClearOfSpeller() {
    const qDocSpeller* sp = docSpeller();
    zRect screen;
    if (!sp || !sp->getDialogRect(screen) || !exists()) return;
    keepMatchClearOf(zMapFromScreen(*this, screen));
}
