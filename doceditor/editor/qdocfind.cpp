// Find and replace over a document's paragraphs: the search engine that
// walks the text as the caret does (attribute codes invisible, fields and
// objects whole, number fields matched only by their whole text), the
// selection of a match kept clear of the box that asked for it, the
// replacement of one match between the attribute codes it spans, Replace
// All as deferred steps that make one undo step, and Go to Page. Leans on
// the position walkers of the document model, the typing code's
// attribute-keeping deletion, the relayout requests and the undo recorders.
#include <algorithm>
#include <cstring>

#include "doceditor/editor/qdocattrcodes.h"
#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocundoops.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparaquery.h"
#include "docmodel/qparasetters.h"
#include "docmodel/qparatext.h"
#include "foundation/qmessage.h"
#include "ui/qpanescroller.h"

namespace {

// Only the letters of the C locale change case: a search never depends on
// the user's locale, and the bytes of other scripts compare as they are.
inline uint8_t foldByte(uint8_t b) { return (b >= 'a' && b <= 'z') ? uint8_t(b - 32) : b; }

// Bytes a number field's text holds.
inline bool fieldTextByte(uint8_t b) { return (b >= '0' && b <= '9') || b == '-' || b == '_'; }

// A plain character that cannot begin a match of a key starting with
// key0: the walk may pass over it without comparing. Digits and marks are
// never passed so, for they may belong to a number field.
inline bool passable(uint8_t b, uint8_t key0, bool fold) {
    return b >= 32 && !fieldTextByte(b) && (fold ? foldByte(b) : b) != key0;
}

// The next position of a walk.
inline void nextPosition(const qEditLine& rec, int32_t& p, bool upward, bool wholeWord) {
    const int32_t before = p;
    if (upward) {
        if (wholeWord) wordLeft(rec, p);
        else stepLeft(rec, p);
        if (p >= before) p = before - 1;
    } else {
        if (wholeWord) wordRight(rec, p);
        else stepRight(rec, p);
        if (p <= before) p = before + 1;
    }
}

}  // namespace

// ---------------------------------------------------------------- the engine

int qDocEditor::findText(const std::string& text, int wholeWord, int matchCase, int upward, int32_t& para,
                         int32_t& start, int32_t& end) {
    const int32_t n = int32_t(text.size());
    if (n == 0) return 0;
    std::string key = text;
    const bool fold = !matchCase;
    if (fold)
        for (char& c : key) c = char(foldByte(uint8_t(c)));
    const uint8_t* k = reinterpret_cast<const uint8_t*>(key.data());
    const uint8_t key0 = k[0];
    // Passing plain characters without a comparison follows the step walk
    // exactly; the word walk goes its own way.
    const bool quick = findQuickWalk && !wholeWord && key0 >= 32;

    int32_t pp = para;
    qEditLine* rec = pp >= 0 && pp < lineCount() ? lineAt(pp) : nullptr;
    if (!rec || !paraSpecOf(*rec)) return 0;
    int32_t p = start;
    if (upward) {
        if (wholeWord) wordLeft(*rec, p);
        else stepLeft(*rec, p);
    } else if (wholeWord && p > 0) {
        stepLeft(*rec, p);
        wordRight(*rec, p);
    }
    for (;;) {
        const qParaText t(rec->text, rec->length);
        const int32_t len = t.length;
        const uint8_t* bytes = t.bytes;
        while (p >= 0 && p < len) {
            if (quick) {
                if (!upward) {
                    while (p < len && passable(bytes[p], key0, fold)) ++p;
                    if (p >= len) break;
                } else {
                    // stepLeft moves one byte back exactly when the byte
                    // before is a character and no attribute code ends
                    // just before that.
                    while (p > 0 && passable(bytes[p], key0, fold) && bytes[p - 1] >= 32 &&
                           (p < 2 || bytes[p - 2] != 0))
                        --p;
                }
            }
            int32_t w = p;
            if (t.at(w) == 0) w += upward ? -1 : 1;
            if (w < 0) w = 0;
            skipAttrCodesForward(*rec, w);
            // A position inside a number field's text stands for the field.
            {
                int32_t b = w, seen = 0;
                while (seen < 5 && b > 0 && fieldTextByte(t.at(b - 1))) {
                    --b;
                    ++seen;
                }
                if (b > 0 && isNumberFieldCode(t.at(b - 1))) w = b - 1;
            }
            const bool inField = isNumberFieldCode(t.at(w));
            if (inField && (t.at(w + 1) == '-' || t.at(w + 1) == '_')) {
                // An unresolved or pending field matches nothing.
                if (!upward) {
                    p = w;
                    skipToElementEnd(*rec, p);
                } else {
                    nextPosition(*rec, p, true, wholeWord != 0);
                }
                continue;
            }
            int32_t q = inField ? w + 1 : w;
            int32_t i = 0;
            while (i < n && q < len) {
                const uint8_t b = fold ? foldByte(bytes[q]) : bytes[q];
                if (b != k[i]) break;
                ++i;
                ++q;
                skipAttrCodesForward(*rec, q);
            }
            if (i == n) {
                bool ok = true;
                if (inField) ok = q < len && t.at(q) == 0;
                else if (wholeWord && q < len) ok = t.at(q) <= 32;
                if (ok) {
                    para = pp;
                    start = inField ? w + 1 : p;
                    end = q;
                    return 1;
                }
            }
            nextPosition(*rec, p, upward != 0, wholeWord != 0);
        }
        // The next paragraph of the section, or the end of the search.
        pp += upward ? -1 : 1;
        rec = pp >= 0 && pp < lineCount() ? lineAt(pp) : nullptr;
        if (!rec || !paraSpecOf(*rec)) return 0;
        if (upward) {
            p = rec->length;
            if (wholeWord) wordLeft(*rec, p);
            else stepLeft(*rec, p);
        } else {
            p = 0;
        }
    }
}

// ---------------------------------------------------------------- Find

int qDocEditor::findNext(const std::string& text, int wholeWord, int matchCase, int upward, const zRect* keepClear) {
    qReplaceInfo& r = replaceInfo;
    r.matchPara = caretInfo.caretPara;
    r.matchStart = r.matchEnd = caretInfo.caretChar;
    if (!findText(text, wholeWord, matchCase, upward, r.matchPara, r.matchStart, r.matchEnd)) return 0;
    if (selectedObject) deselectObject();
    clearSelection();
    // A field is selected whole, from its code to past its end, as a drag
    // across it selects it.
    int32_t from = r.matchStart, to = r.matchEnd;
    if (qEditLine* rec = lineAt(r.matchPara)) {
        const qParaText t(rec->text, rec->length);
        if (from > 0 && isNumberFieldCode(t.at(from - 1))) {
            --from;
            ++to;
        }
    }
    if (!placeCaretAt(r.matchPara, upward ? to : from)) return 1;
    anchorSelection();
    placeCaretAt(r.matchPara, upward ? from : to);
    setMovingEnd();
    updateSelection();
    ensureCaretVisible();
    if (keepClear) keepMatchClearOf(*keepClear);
    placeCaret();
    return 1;
}

void qDocEditor::keepMatchClearOf(const zRect& box) {
    if (!exists()) return;
    const zRect e = clientRect();
    if (box.right <= e.left || box.left >= e.right) return;
    if (box.top <= e.top) return;
    const int y1 = pixelRow(selInfo.selStart->lineTop);
    int y2 = pixelRow(selInfo.selEnd->y);
    if (y1 >= box.bottom) return;
    const int row = view.scrollRowPx;
    if (row <= 0) return;
    int moved = 0;
    while (y2 > box.top && y2 > docInfo.deviceY + row + 10) {
        if (!scroller().lineDown()) break;
        y2 -= row;
        ++moved;
    }
    if (!moved) return;
    updateViewOrigin();
    caretInfo.caretY -= moved * row;
    if (layoutPending) lineLayout.tracking = 1;
    scrollObjectRect();
    updateWindowNow();
}

// ---------------------------------------------------------------- Replace

int qDocEditor::replaceMatch(int para) {
    qReplaceInfo& r = replaceInfo;
    qEditLine* rec = para >= 0 && para < lineCount() ? lineAt(para) : nullptr;
    if (!rec || !paraSpecOf(*rec)) return 0;
    const std::string& with = r.replaceText;
    {
        const qParaText t(rec->text, rec->length);
        if (r.matchStart > 0 && isNumberFieldCode(t.at(r.matchStart - 1))) {
            // A number field holds one to four digits.
            if (with.empty() || with.size() > 4) return REPLACE_REFUSED;
            for (char c : with)
                if (c < '0' || c > '9') return REPLACE_REFUSED;
        }
    }
    moveCaretTo(para, r.matchStart);
    qCharAttr startAttrs = attrsBefore(para, r.matchStart);
    const qCharAttr style = styleCharAttrs(para);
    if (!with.empty()) {
        const qParaText t(rec->text, rec->length);
        r.matchStart += readAttrCodes(t, r.matchStart, startAttrs, style);
        caretInfo.caretChar = r.matchStart;
    }
    qCharAttr endAttrs = startAttrs;
    {
        const qParaText t(rec->text, rec->length);
        for (int32_t i = r.matchStart; i < r.matchEnd && i < t.length; i = t.next(i))
            if (isAttrCode(t.at(i))) {
                applyAttrCodes(*rec, i, endAttrs);
                resolveCharAttr(endAttrs, style);
            }
    }
    const int32_t count = std::max(r.matchEnd - r.matchStart, 0);
    // A paragraph the replacement would make too long is refused before
    // anything changes (the store says so).
    if (int64_t(lineLength(para)) - count + int64_t(with.size()) > effectiveMaxLineLength()) {
        lineTooLong();
        return REPLACE_FAILED;
    }
    if (count > 0 && !deleteBytesKeepingAttrs(para, r.matchStart, count, startAttrs, endAttrs)) return REPLACE_FAILED;
    if (!with.empty()) {
        if (!insertChars(para, r.matchStart, with.data(), int(with.size()))) return REPLACE_FAILED;
        if (qEditLine* now = lineAt(para)) shiftLineStarts(*now, r.matchStart, int32_t(with.size()));
    }
    return REPLACE_DONE;
}

void qDocEditor::replaceCurrent(const std::string& text) {
    qReplaceInfo& r = replaceInfo;
    if (!paraSpec(r.matchPara)) return;
    closeUndoStep();
    const int beforePara = caretInfo.caretPara, beforeChar = caretInfo.caretChar;
    clearSelection();
    r.replaceText = text;
    const int result = replaceMatch(r.matchPara);
    if (result == REPLACE_REFUSED) {
        qEMessage("'" + text + "'" + " is an illegal replacement for a field", "Replace", this);
        return;
    }
    if (result == REPLACE_FAILED) {
        // The store has said what failed. A deletion made before it stays
        // in the open step, to be seen and undone.
        relayoutAtCaret(r.matchPara, r.matchStart, r.matchPara);
        closeUndoStep();
        return;
    }
    r.matchEnd = r.matchStart + int32_t(text.size());
    relayoutAtCaret(r.matchPara, r.matchEnd, r.matchPara);
    recordCurrentLayoutCursor(0);
    queueOp(DOP_SYNC_FORMAT, 0, 0);
    pushUndoPositions(beforePara, beforeChar, r.matchPara, r.matchEnd, 0);
    closeUndoStep();
}

int qDocEditor::startReplaceAll(const std::string& what, const std::string& with, int wholeWord, int matchCase,
                                int upward) {
    qReplaceInfo& r = replaceInfo;
    r.startPara = r.matchPara = caretInfo.caretPara;
    r.startChar = r.matchStart = r.matchEnd = caretInfo.caretChar;
    if (!findText(what, wholeWord, matchCase, upward, r.matchPara, r.matchStart, r.matchEnd)) return 0;
    closeUndoStep();
    if (selectedObject) deselectObject();
    clearSelection();
    r.searchText = what;
    r.replaceText = with;
    r.wholeWord = wholeWord;
    r.matchCase = matchCase;
    r.upward = upward;
    r.lastPara = r.matchPara;
    r.lastEnd = r.matchEnd;
    // Upward, the first step finds the same match again from its end.
    if (upward) r.matchStart = r.matchEnd;
    replacePara = r.matchPara;
    replaceAllCount = 0;
    queueOp(DOP_REPLACE_STEP, 0, 0);
    beginWait();
    return 1;
}

void qDocEditor::replaceAllStep() {
    qReplaceInfo& r = replaceInfo;
    int32_t para = r.matchPara, start = r.matchStart, end = r.matchStart;
    const bool found = paraSpec(para) &&
                       findText(r.searchText, r.wholeWord, r.matchCase, r.upward, para, start, end) != 0;
    if (found && paraSpec(para)) {
        if (para != r.lastPara && paraSpec(r.lastPara)) {
            // The paragraph left behind is done: laid out once for all its
            // replacements, and again after an Undo.
            relayoutFromPara(r.lastPara, r.lastPara);
            recordMark(UNDO_RELAYOUT_FROM, r.lastPara);
        }
        moveCaretTo(para, start);
        r.matchPara = para;
        r.matchStart = start;
        r.matchEnd = end;
        const int result = replaceMatch(para);
        if (result == REPLACE_FAILED) {
            // The store could not make the edit and has said why: Replace
            // All ends here, with this paragraph laid out as it is.
            r.lastPara = para;
            r.lastEnd = r.matchStart;
            return finishReplaceAll();
        }
        const bool replaced = result == REPLACE_DONE;
        if (replaced) {
            r.lastPara = para;
            r.lastEnd = r.matchStart + int32_t(r.replaceText.size());
            ++replaceAllCount;
        }
        // The search never finds a replacement's own text again: downward
        // it goes on behind the replacement (behind the match when it was
        // refused), upward before where the match was found. (Upward from
        // the replacement's start it would step back over the attribute
        // codes a match may begin with and find the new text once more.)
        if (r.upward) r.matchStart = start;
        else r.matchStart = replaced ? r.lastEnd : end;
        replacePara = r.matchPara;
        queueOp(DOP_REPLACE_STEP, 0, 0);
        return;
    }
    finishReplaceAll();
}

void qDocEditor::finishReplaceAll() {
    qReplaceInfo& r = replaceInfo;
    if (paraSpec(r.lastPara) && moveCaretTo(r.lastPara, r.lastEnd)) {
        relayoutAtCaret(r.lastPara, r.lastEnd, r.lastPara);
        recordCurrentLayoutCursor(0);
    }
    replacePara = -1;
    pushUndoPositions(r.startPara, r.startChar, r.lastPara, r.lastEnd, 0);
    closeUndoStep();
    queueOp(DOP_END_WAIT, 0, 0);
}

// ---------------------------------------------------------------- Go to Page

void qDocEditor::goToPage(int n) {
    n = std::clamp(n, 0, std::max(pages.pageCount - 1, 0));
    if (selectedObject) deselectObject();
    clearSelection();
    destroyCaret();
    const double pitch = view.viewPageHeight + view.pageGap;
    placeCaretAtPoint(0, docInfo.topMargin + pitch * n);
    ensureCaretVisible();
    placeCaret();
}
