// Text into and out of a document at the caret: typing one character (at
// once, or queued behind the editor's deferred work), inserting a run of
// text between the attribute codes it needs, overwrite typing, typing into
// a number field, and deletion by Backspace and Delete with whole elements
// and paragraph joins. Every edit extends or opens an undo step and asks
// for a relayout from the caret. Leans on the attribute-code rewriting
// (qdocformat.cpp), the undo recorders, the line store and the paragraph
// walkers of the document model.
#include <algorithm>
#include <cctype>

#include "doceditor/editor/qdocattrcodes.h"
#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocoptions.h"
#include "doceditor/editor/qdocundoops.h"
#include "ui/qinsertmode.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparaquery.h"
#include "docmodel/qparasetters.h"
#include "platform/qkeycodes.h"
#include "platform/qui.h"
#include "ui/qstatusbar.h"

namespace {

constexpr int kNewline = 10;
// A tab is stored as a whole element: its code, four spaces as its text and a closing 0, six bytes
// in all. It has to go in and out complete, because the walkers look for the closing 0.
constexpr uint8_t kTabElement[6] = {PC_TAB, 32, 32, 32, 32, 0};
constexpr int kMaxFieldDigits = 4;

// A line number out of range gives an empty text, so callers need no check of their own. Fetch it
// again after an edit that changes the length, as the number field code in typeText does.
qParaText textOfLine(qDocEditor& ed, int para) {
    qEditLine* rec = para >= 0 && para < ed.lineCount() ? ed.lineAt(para) : nullptr;
    return rec ? qParaText(rec->text, rec->length) : qParaText();
}

// The mask starts at 0 and gets a mark for each attribute that differs, so 0 means that no codes
// are needed between a and b.
uint16_t diffMask(const qCharAttr& a, const qCharAttr& b) {
    uint16_t m = 0;
    markCharAttrDifferences(m, a, b);
    return m;
}

// The field's code byte at or before position (the nearest byte 15-27), or
// -1.
int32_t fieldCodeBefore(const qParaText& t, int32_t position) {
    // The start is clamped to the last byte, so in an empty paragraph the loop does not run and -1
    // results. A closing 0 does not stop the walk, which can therefore reach an element that has
    // already ended; callers ask only while the caret is known to be inside a field.
    for (int32_t i = std::min(position, t.length - 1); i >= 0; --i)
        if (isUnitCode(t.at(i))) return i;
    return -1;
}

}  // namespace

// Stores the mode both in the documents' environment and in the application. Typing reads the
// application's value through docInsertMode, so the two must be set together. The text message is
// sent only when there is no status bar.
void applyInsertMode(int insert) {
    // One mode for the documents and the program editors.
    docEditorEnv().insertMode = insert ? 1 : 0;
    qSetAppInsertMode(insert ? 1 : 0);
    // The main status bar has a pane of its own for it.
    if (qProgStatusBar* bar = docEditorEnv().statusBar) bar->setInsertMode(insert != 0);
    else if (docEditorEnv().statusMessage) docEditorEnv().statusMessage(insert ? "Insert" : "Overwrite");
}

int docInsertMode() { return qAppInsertMode(); }

// Pending layout or queued operations count only while the idle task is active. Without it nothing
// would work them off later, so typing and deletion then act at once.
int qDocEditor::isBusy() const {
    return idleTaskActive && (layoutPending || relayoutRequested || !opQueue.isEmpty());
}

// Lays the format bar's choices over the attributes found at the caret. A negative bar entry means
// no choice, and the fallback's value stays.
qCharAttr qDocEditor::typingAttrs(const qCharAttr& fallback) const {
    auto clamp223 = [](int v) { return uint8_t(std::clamp(v, 0, 223)); };
    const int32_t* b = formatBarState;
    qCharAttr a = fallback;
    if (b[BAR_CURRENT_FONT] >= 0) a.fontIndex = clamp223(b[BAR_CURRENT_FONT]);
    if (b[BAR_SIZE] >= 0) a.size = clamp223(b[BAR_SIZE]);
    if (b[BAR_COLOR] >= 0) a.colorIndex = clamp223(b[BAR_COLOR]);
    // Each switch has two bits in styleBits: 1 for on, 2 for off. Both are cleared before the new
    // value goes in. Bold sits at shift 4, so with no other bits set, bold on gives 16 and bold
    // off gives 32.
    auto field = [&](int entry, int shift) {
        if (b[entry] < 0) return;
        a.styleBits = uint8_t((a.styleBits & ~(3 << shift)) | ((b[entry] ? 1 : 2) << shift));
    };
    field(BAR_UNDERLINE, 0);
    field(BAR_ITALIC, 2);
    field(BAR_BOLD, 4);
    // Subscript is a positive offset and superscript a negative one, each held to 112. If neither
    // is on but at least one is explicitly off, the text returns to the baseline; if both are
    // undecided, the fallback's offset stays.
    if (b[BAR_SUBSCRIPT] == 1) a.vpos = int8_t(std::min(b[BAR_SUBSCRIPT_OFFSET], 112));
    else if (b[BAR_SUPERSCRIPT] == 1) a.vpos = int8_t(-std::min(b[BAR_SUPERSCRIPT_OFFSET], 112));
    else if (b[BAR_SUBSCRIPT] == 0 || b[BAR_SUPERSCRIPT] == 0) a.vpos = 0;
    return a;
}

// ---------------------------------------------------------------- insertion

int qDocEditor::insertTextWithAttrs(int& para, int32_t& position, const qCharAttr& before, const char* text,
                                    int count, const qCharAttr& wanted, const qCharAttr& after, int style) {
    // Nothing to insert counts as success, and so does a paragraph number out of range. From here
    // on, para and position are carried along and end just behind the inserted text. The
    // attributes wanted are those of the new text, before is the look the text behind it gets
    // back, and after is what is in force there once the new text is in.
    if (!text || count <= 0 || para < 0 || para >= lineCount()) return 1;
    qParaSpec* ps = paraSpec(para);
    if (!ps) return 0;
    qCharAttr ref;
    // The character attributes the codes are written against: those of the given style, with style
    // 0 standing in for an index past the table, or the paragraph's own when style is negative.
    if (style >= 0) {
        qStyleAttr s;
        docInfo.styleTable.resolvedStyle(style < docInfo.styleTable.count ? style : 0, s);
        ref = s.chars;
    } else {
        ref = styleCharAttrs(para);
    }
    const int32_t start = position;
    // A single paragraph end has no visible text of its own, so no attribute codes are written for
    // it.
    const bool loneNewline = count == 1 && text[0] == kNewline;
    int inserted = 0;
    if (!loneNewline) {
        inserted = diffMask(before, wanted);
        // An empty paragraph keeps its look in its defaults; once it has
        // text, layout derives them from the text. Undo must find them as
        // they were, codes or no codes. A whole line put at its start
        // without codes goes in as a new paragraph before it (the line
        // store splits there) and leaves it as it was: nothing to keep (a
        // paste of a million lines kept a million copies).
        const bool lineBefore = position == 0 && !inserted && text[count - 1] == kNewline;
        if (lineLength(para) == 0 && !lineBefore) recordParaCharAttr(para, ps->chars, ps->chars);
        if (inserted) {
            int left = inserted;
            if (!insertAttrCodesByMask(para, position, wanted, ref, left)) {
                // What remains in left was not written, so only the codes that did go in are
                // removed again. With a mask of 7 and 4 left over, 3 is taken back.
                inserted &= ~left;
                position = start;
                deleteAttrCodesByMask(para, position, inserted);
                return 0;
            }
        }
    }
    // The text begins behind the codes just written, while start still marks the place in front of
    // them. The line starts below need the one or the other.
    const int32_t textAt = position;
    if (!insertChars(para, position, text, count)) {
        // The codes went in for text that never came, so they are taken out and the paragraph is
        // as it was before the call.
        position = start;
        deleteAttrCodesByMask(para, position, inserted);
        return 0;
    }
    position += count;
    qCharAttr b = before, a = after;
    if (text[count - 1] == kNewline) {
        // The paragraph now ends at the new break, so its line starts are dropped from the place
        // of insertion on. The position then moves to the start of the paragraph behind the break.
        if (qEditLine* rec = lineAt(para)) resetLineStarts(*rec, start);
        const uint8_t oldStyle = ps->styleIndex;
        ++para;
        position = 0;
        qParaSpec* next = paraSpec(para);
        ps = paraSpec(para - 1);
        if (!ps || !next) return 0;
        // Text that moved into the new paragraph starts from that paragraph's style. Its former
        // look is first taken relative to the old style and then resolved against the new one, so
        // what was set apart from the style is kept and the rest follows the new style.
        if (lineLength(para) > 0) {
            a = styleCharAttrs(para);
            qStyleAttr old;
            docInfo.styleTable.resolvedStyle(oldStyle < docInfo.styleTable.count ? oldStyle : 0, old);
            reduceCharAttr(b, old.chars);
            resolveCharAttr(b, a);
        } else if (next->styleIndex == oldStyle && !(next->chars == wanted)) {
            // Enter in an empty paragraph moves that paragraph down: its
            // defaults change, for Undo to take back.
            recordParaCharAttr(para, next->chars, wanted);
            next->chars = wanted;
        }
    } else {
        if (qEditLine* rec = lineAt(para)) shiftLineStarts(*rec, textAt, count);
    }
    // The text behind the insertion gets its own look back. Bold typed into plain text, for
    // example, needs codes to bold in front of it and codes back to plain behind it. At the
    // paragraph's end nothing follows, so nothing is written.
    if (position < lineLength(para) && !(b == a)) restoreAttrsAt(para, position, b, a, diffMask(b, a));
    return 1;
}

// ---------------------------------------------------------------- deletion

int qDocEditor::deleteBytesKeepingAttrs(int para, int32_t position, int count, const qCharAttr& before,
                                        const qCharAttr& after) {
    // The attributes before are those in force at position, and after those in force just behind
    // the bytes to go. The caller must read both while the bytes are still there.
    if (count <= 0) return 1;
    const int32_t oldLength = lineLength(para);
    if (!deleteChars(para, position, count)) return 0;
    // A count that reaches past the old length takes the paragraph's end with it and joins the
    // next paragraph. With length 5, position 5 and count 1 the sum is 6, so it is a join. The
    // length therefore has to be read before the deletion.
    if (position + count > oldLength) {
        if (position == 0) return 1;
        qEditLine* rec = lineAt(para);
        if (!rec || !paraSpecOf(*rec)) return 0;
        if (position < oldLength) resetLineStarts(*rec, position);
        // The joined text now lies in one paragraph of one style: what the
        // first part has in force is seen against that style.
        if (position < lineLength(para)) {
            const qCharAttr now = attrsBefore(para, position);
            if (!(now == after)) restoreAttrsAt(para, position, after, now, diffMask(now, after));
        }
        return 1;
    } else {
        if (qEditLine* rec = lineAt(para)) shiftLineStarts(*rec, position, -count);
        // An emptied paragraph has only its defaults left to hold its look. They are recorded with
        // the same old and new value, so that Undo finds them as they were.
        if (lineLength(para) == 0)
            if (qParaSpec* ps = paraSpec(para)) recordParaCharAttr(para, ps->chars, ps->chars);
    }
    // The deleted bytes may have held attribute codes that the following text depends on. If a
    // code to bold went with them, it is written again here, or the rest would turn plain.
    if (position < lineLength(para) && !(before == after))
        restoreAttrsAt(para, position, after, before, diffMask(before, after));
    return 1;
}

// Moves only the caret's paragraph and byte position, by one character or whole element, or to the
// end of the paragraph before. The line is set to -1 because it is no longer known. Returns 0
// where there is nothing to step back over.
int qDocEditor::stepCaretBackOne() {
    const int para = caretInfo.caretPara;
    qEditLine* rec = para >= 0 && para < lineCount() ? lineAt(para) : nullptr;
    if (!rec || !paraSpecOf(*rec)) return 0;
    if (caretInfo.caretChar > 0) {
        int32_t p = caretInfo.caretChar;
        stepLeft(*rec, p);
        p = std::max(p, 0);
        if (p == caretInfo.caretChar) return 0;
        caretInfo.caretChar = p;
        caretInfo.caretLine = -1;
        return 1;
    }
    if (para == 0 || !paraSpec(para - 1)) return 0;
    caretInfo.caretPara = para - 1;
    caretInfo.caretChar = lineLength(para - 1);
    caretInfo.caretLine = -1;
    return 1;
}

// While the editor is busy the key is dropped, not queued as typed characters are. The result is
// still 1, so the caller does not beep.
int qDocEditor::deleteAtCaretWhenReady(int key) {
    if (isBusy()) return 1;
    return deleteAtCaret(key);
}

// Backspace steps the caret back and then deletes forward, so both keys share one path. The
// branches below settle only where to delete (d), how many bytes (count) and the attributes on
// both sides; the deletion, the relayout and the undo positions follow in one place. Returns 0
// when nothing can be deleted.
int qDocEditor::deleteAtCaret(int key) {
    if (caretInSelection()) {
        deleteSelection();
        return 1;
    }
    int para = caretInfo.caretPara;
    if (!paraSpec(para)) return 0;
    const int startPara = para, startChar = caretInfo.caretChar;
    if (key == DOC_KEY_BACKSPACE) {
        // Read before the caret steps back, since afterwards the attributes in front of the
        // character to be deleted would be found instead.
        const qCharAttr kept = attrsBefore(para, caretInfo.caretChar);
        if (!stepCaretBackOne()) return 0;
        syncCharState(kept);
        para = caretInfo.caretPara;
    }
    // A deletion continues the open step where the last edit left the
    // caret (for Backspace, before it stepped back).
    checkUndoStep(startPara, startChar, key == DOC_KEY_BACKSPACE ? DOC_KEY_BACKSPACE : DOC_KEY_DELETE);
    qParaText t = textOfLine(*this, para);
    int32_t d = caretInfo.caretChar;
    const int32_t length = t.length;
    int32_t count = 0;
    // Set joined when a paragraph's end goes, and wide when the style or paragraph format may
    // change with it, so that relayout from the caret alone is not enough.
    bool joined = false, wide = false, objectGone = false;
    qCharAttr before, after;

    // A number field the caret stands in, at its terminating 0: leave it.
    if (caretInfo.typingMode == HIT_FIELD && t.at(d) == 0 && d < length) {
        ++d;
        caretInfo.typingMode = HIT_NOTHING;
        caretInfo.caretElementValue = -1;
    }
    if (caretInfo.typingMode != HIT_FIELD) {
        qEditLine* rec = lineAt(para);
        // Attribute codes in front of the caret's target are passed over, so that a visible
        // character or element is deleted and not a code. If a number field comes next, the
        // deletion enters it and starts at its first character.
        skipAttrCodesForward(*rec, d);
        if (isNumberFieldCode(t.at(d))) {
            caretInfo.typingMode = HIT_FIELD;
            caretInfo.caretFieldCode = t.at(d);
            ++d;
            int v = 0;
            // The digits are read as a decimal number: 1 and 2 give 1 * 10 + 2 = 12. A field that
            // starts with another character gives 0.
            for (int32_t i = d; std::isdigit(t.at(i)); ++i) v = v * 10 + (t.at(i) - '0');
            caretInfo.caretElementValue = int16_t(v);
        }
    }
    // Taken at d and not at the caret, because the codes passed on the way to d are already in
    // force there.
    before = attrsBefore(para, d);
    after = before;
    if (caretInfo.typingMode == HIT_FIELD) {
        // Deleting inside a number field's text.
        const int32_t code = fieldCodeBefore(t, d - 1);
        if (code < 0) return 0;
        int32_t numEnd = code + 1;
        while (numEnd < length && t.at(numEnd) != 0) ++numEnd;
        const int32_t numStart = code + 1;
        const int digits = numEnd - numStart;
        // An underscore stands for an empty number, so a further deletion removes the whole
        // element. With the code at 10, the underscore at 11 and the closing 0 at 12, count is 3.
        if (t.at(numStart) == '_') {
            d = code;
            count = numEnd + 1 - code;
            caretInfo.typingMode = HIT_NOTHING;
            caretInfo.caretElementValue = -1;
        } else if (t.at(numStart) == '-' || digits == 1) {
            // The last digit, or a text that starts with a minus sign, gives way to the
            // underscore, so the field is never left without text. For -12 the sign is overwritten
            // and two bytes go; for a single digit count is 0, and only the relayout follows.
            if (!overwriteChar(para, numStart, '_')) return 0;
            d = numStart + 1;
            count = digits - 1;
            if (count == 0) {
                caretInfo.caretChar = numStart;
                d = numStart;
            }
        } else {
            // With two or more digits one of them goes. Behind the last digit, d is drawn back
            // onto it.
            d = std::clamp(d, numStart, numEnd - 1);
            count = 1;
        }
    } else if (d >= length) {
        // The paragraph's end: join the next paragraph, or remove an empty
        // last one.
        qParaSpec* next = paraSpec(para + 1);
        if (next) {
            qParaSpec* ps = paraSpec(para);
            // A join is an undo step of its own: the open step is closed here, and the new one at
            // the end of the method.
            closeUndoStep();
            if (length > 0) after = styleCharAttrs(para + 1);
            wide = ps->styleIndex != next->styleIndex || ps->para.differs(next->para);
            d = length;
            // The paragraph's end counts as one byte lying at its length, which
            // deleteBytesKeepingAttrs recognises as a join.
            count = 1;
            joined = true;
        } else {
            // The last paragraph has no end to delete unless it is empty and another stands before
            // it. In that case the end of the previous paragraph goes and the caret moves there.
            if (length > 0 || para == 0 || !paraSpec(para - 1)) return 0;
            closeUndoStep();
            --para;
            caretInfo.caretPara = para;
            d = lineLength(para);
            caretInfo.caretChar = d;
            before = after = attrsBefore(para, d);
            count = 1;
            joined = true;
            wide = true;
        }
    } else {
        const uint8_t b = t.at(d);
        // The distance to the next position is 1 for a plain character and the full length for an
        // element, so no element is cut in two.
        count = t.next(d) - d;
        if (b == PC_OBJECT || b == PC_EQUATION) {
            const int index = b == PC_OBJECT ? t.numberAt(d + 1) : t.numberAt(d + 3);
            qObjectEntry& e = objectTable.entryAt(index);
            // The table entry stays and only loses its live mark. The index goes into the undo
            // record, so the release of the object is part of the step.
            e.flags = uint8_t(e.flags & ~OBJENTRY_LIVE);
            recordMark(UNDO_OBJECT_RELEASED, index);
            objectGone = true;
        }
        after = attrsBefore(para, d + count);
    }
    if (count > 0 && !deleteBytesKeepingAttrs(para, d, count, before, after)) return 0;
    (void)objectGone;
    if (caretInfo.typingMode != HIT_FIELD || caretInfo.caretChar > d) caretInfo.caretChar = std::min(caretInfo.caretChar, lineLength(para));
    // Inside a field the caret must not stay in front of the digits. If Delete came from before
    // the field's code at 10, d is 11 and the caret ends at 11.
    const int newPara = para, newChar = caretInfo.typingMode == HIT_FIELD ? std::max<int32_t>(caretInfo.caretChar, d) : caretInfo.caretChar;
    if (wide) relayoutCaretParagraph(newPara, newChar, para + (joined ? 1 : 0));
    else relayoutAtCaret(newPara, newChar, para);
    noteLayoutCursor(joined ? para + 1 : para);
    // Backspace has already set the character state from the attributes read before its step. The
    // other deletions, and a join by either key, need the format read again.
    if (key != DOC_KEY_BACKSPACE || joined) queueOp(DOP_SYNC_FORMAT, 0, 0);
    amendUndoPositions(startPara, startChar, newPara, newChar, 0);
    if (joined) closeUndoStep();
    return 1;
}

// ---------------------------------------------------------------- typing

int qDocEditor::typeChar(int ch) {
    if (caretInfo.typingMode == HIT_FIELD) {
        qEditLine* rec = caretInfo.caretPara >= 0 && caretInfo.caretPara < lineCount() ? lineAt(caretInfo.caretPara) : nullptr;
        if (!rec || !paraSpecOf(*rec) || !isNumberFieldCode(caretInfo.caretFieldCode)) return 0;
        // A character that is no digit cannot go into a number field, but at either edge it leaves
        // the field and is typed beside it. With the code at 10, digits at 11 and 12 and the
        // closing 0 at 13, a caret at 13 goes behind the element and one at 11 goes in front of
        // it. Between the digits the character is refused.
        if (!(ch >= '0' && ch <= '9')) {
            const qParaText t(rec->text, rec->length);
            int32_t p = caretInfo.caretChar;
            if (t.at(p) == 0 && p < t.length) {
                skipToElementEnd(*rec, p);
            } else if (p > 0 && isNumberFieldCode(t.at(p - 1))) {
                elementStartBefore(*rec, p);
            } else {
                return 0;
            }
            caretInfo.caretChar = p;
            caretInfo.caretLine = -1;
            caretInfo.typingMode = HIT_NOTHING;
            caretInfo.caretElementValue = -1;
        }
    }
    if (!isBusy()) {
        const char c = char(ch);
        return typeText(&c, 1);
    }
    int32_t code = 0, first = 0, second = 0;
    // When typing is the next queued operation and its first block already holds eight characters,
    // one idle step is run first, so that the queue is worked off while the user types on.
    if (opQueue.peek(code, first, second) && code == DOP_TYPE && charQueue.head && charQueue.head->count >= 8)
        idleStep();
    if (!charQueue.addChar(uint8_t(ch))) return 0;
    // An operation is queued only when the character opened a new block, not for each character,
    // since typeQueuedChars takes a whole block at a time.
    if (charQueue.opened) queueOp(DOP_TYPE, 0, 0);
    return 1;
}

// Runs for a queued typing operation and takes one block of at most eight characters. The key
// press has long returned, so a refusal has to beep here.
void qDocEditor::typeQueuedChars() {
    char buffer[8];
    int count = 0;
    if (charQueue.pop(buffer, count) && count > 0)
        if (!typeText(buffer, count)) qUI().beep();
}

// Puts a run of characters in at the caret, replacing a selection the caret is in. Returns 0 when
// the text is refused, and the beep is left to the caller. The caret's paragraph is read after the
// selection is gone, because that deletion may move it.
int qDocEditor::typeText(const char* text, int count) {
    if (count < 1) return 1;
    if (caretInSelection()) deleteSelection();
    else clearSelection();
    int para = caretInfo.caretPara;
    qParaSpec* ps = paraSpec(para);
    if (!ps) return 0;
    ensureCaretVisible();
    // A header never grows past its area.
    if (caretInfo.caretInHeader && caretInfo.caretLine >= 0) {
        double top = 0, bottom = 0;
        headerArea(std::max(caretInfo.caretPage, 0), top, bottom);
        if (caretInfo.lineBottomMm >= bottom) return 0;
    }
    const int startPara = para, startChar = caretInfo.caretChar;
    checkUndoStep(para, startChar, uint8_t(text[0]));

    if (caretInfo.typingMode == HIT_FIELD) {
        // Typing into a number field: at most four digits.
        qParaText t = textOfLine(*this, para);
        const int32_t code = fieldCodeBefore(t, startChar - 1);
        if (code < 0) return 0;
        const int32_t numStart = code + 1;
        int32_t numEnd = numStart;
        while (numEnd < t.length && t.at(numEnd) != 0) ++numEnd;
        if (t.at(numStart) == '-') return 0;
        const bool placeholder = t.at(numStart) == '_';
        const int digits = placeholder ? 0 : numEnd - numStart;
        // The caret is held between the first digit and the closing 0. In a placeholder the new
        // digits go in front of the underscore, which is removed afterwards.
        const int32_t at = placeholder ? numStart : std::clamp<int32_t>(startChar, numStart, numEnd);
        const bool insert = docInsertMode() != 0;
        // Overwriting replaces what lies behind the caret, so only the digits before it use up
        // room. In 12 with the caret after the 1, insert mode has room for 2 more digits and
        // overwrite mode for 3.
        const int room = insert ? kMaxFieldDigits - digits : kMaxFieldDigits - (at - numStart);
        if (room <= 0) return 0;
        std::string keep;
        for (int i = 0; i < count && i < room; ++i)
            if (text[i] >= '0' && text[i] <= '9') keep += text[i];
        if (keep.empty()) return 0;
        // Characters typed ahead while busy arrive together: those past the
        // room are refused as a single one would be.
        if (count > room) qUI().beep();
        if (!insertChars(para, at, keep.data(), int(keep.size()))) return 0;
        const int32_t after = at + int32_t(keep.size());
        t = textOfLine(*this, para);
        // The digits went in first and the underscore goes now, so the field has text at each
        // moment. In overwrite mode as many old digits go as new ones came, never the closing 0: 5
        // typed at the start of 12 gives 512 and then 52.
        if (t.at(after) == '_') {
            deleteChars(para, after, 1);
        } else if (!insert) {
            int32_t end = after;
            while (end < t.length && t.at(end) != 0 && end - after < int32_t(keep.size())) ++end;
            if (end > after) deleteChars(para, after, end - after);
        }
        if (qEditLine* rec = lineAt(para)) shiftLineStarts(*rec, at, int32_t(keep.size()));
        relayoutAtCaret(para, after, para);
        noteLayoutCursor(para);
        amendUndoPositions(startPara, startChar, para, after, 0);
        return 1;
    }

    const qCharAttr before = caretInfo.caretChar > 0 ? attrsBefore(para, caretInfo.caretChar) : styleCharAttrs(para);
    const qCharAttr wanted = typingAttrs(before);
    const bool tab = uint8_t(text[0]) == PC_TAB;
    const char* bytes = tab ? reinterpret_cast<const char*>(kTabElement) : text;
    // A tab counts as one typed character but goes in as the six bytes of its element, so the byte
    // count and the typed count below differ.
    const int n = tab ? int(sizeof kTabElement) : count;
    int32_t position = caretInfo.caretChar;
    if (!insertTextWithAttrs(para, position, before, bytes, n, wanted, wanted, -1)) return 0;

    // Overwrite: as many characters as were typed go, never an element.
    if (!docInsertMode() && para == startPara && position < lineLength(para)) {
        const int typed = tab ? 1 : count;
        qEditLine* rec = lineAt(para);
        int32_t end = position;
        for (int k = 0; k < typed; ++k) {
            int32_t probe = end;
            skipAttrCodesForward(*rec, probe);
            const qParaText t(rec->text, rec->length);
            if (probe >= t.length || isUnitCode(t.at(probe))) break;
            end = t.next(probe);
        }
        if (end > position) {
            // The range may include attribute codes between the characters, so the look of what
            // follows is read before they are deleted.
            const qCharAttr follow = attrsBefore(para, end);
            deleteBytesKeepingAttrs(para, position, end - position, wanted, follow);
        }
    }
    relayoutAtCaret(para, position, para);
    noteLayoutCursor(para);
    if (para != startPara) queueOp(DOP_SYNC_FORMAT, 0, 0);
    amendUndoPositions(startPara, startChar, para, position, 0);
    return 1;
}

// ---------------------------------------------------------------- the pane's characters and keys

int qDocEditor::onChar(uint8_t ch) {
    // Returns 1 when the character is dealt with, which includes a refusal with a beep, and 0 when
    // it is left to others, as with Alt, Escape and most Ctrl combinations.
    const uint32_t mods = charModifiers();
    if (mods & qMOD_ALT) return 0;
    const bool shift = mods & qMOD_SHIFT, ctrl = mods & qMOD_CONTROL;
    if (ch == qVK_ESCAPE) {
        // Cancels a rubber band; nothing else.
        if (selectedObject && objectMoving) cancelZoomBand();
        return 0;
    }
    if (ctrl && ch != qVK_RETURN && !(ch == qVK_SPACE && shift)) return 0;
    // Ctrl+Enter and Ctrl+Shift+Space arrive by their key; a character the
    // toolkit sends after it is the same one again.
    if (ctrl && !charFromKeyDown) return 1;
    int ok = 0;
    // In a read-only document, during a mouse action or under the wait cursor nothing is typed, ok
    // stays 0 and the beep follows.
    if (editable && !mouseSelecting && !autoScroll && !objectSizing && !objectMoving && !waitCursor) {
        // With an object selected, Enter opens it for editing and types nothing. Otherwise Shift
        // is tested before Ctrl, so both together with Enter give a line break and not a page
        // break.
        if (ch == qVK_RETURN && selectedObject) ok = 1, editSelectedObject();
        else if (ch == qVK_RETURN) ok = typeChar(shift ? PC_LINE_BREAK : ctrl ? PC_PAGE_BREAK : kNewline);
        else if (ch == qVK_BACK) ok = deleteAtCaretWhenReady(DOC_KEY_BACKSPACE);
        else if (ch == qVK_SPACE && ctrl) ok = typeChar(PC_NBSP);
        else if (ch >= 32 || ch == qVK_TAB) ok = typeChar(ch);
    }
    if (!ok) qUI().beep();
    return 1;
}

// Handles the keys that do not come as characters; Backspace arrives through onChar. In mods, 2 is
// Shift and 4 is Ctrl, and with either one held, or in a read-only document, the key is ignored
// without a beep.
void qDocEditor::editingKey(int key, int mods) {
    const bool shift = mods & 2, ctrl = mods & 4;
    if (!editable || shift || ctrl) return;
    if (key == qVK_DELETE) {
        if (!deleteAtCaretWhenReady(DOC_KEY_DELETE)) qUI().beep();
    } else if (key == qVK_F12) {
        showFieldPopup(nullptr);
    }
}
