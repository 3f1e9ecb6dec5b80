// Numbers of captions, equations and the fields that refer to them: the
// range scan that Copy, Cut, Paste and Delete run over their range (which
// also carries the object, font and colour bookkeeping of the clipboard),
// the removal and insertion passes that keep the numbers after the range
// in step one paragraph per idle step, the number a new caption gets, and
// the rewrite of a field's text. A caption holds its own number; a field
// holds its target's number as decimal text, "_" when unresolved, or "-"
// and the old number while its caption travels on the clipboard. Every
// rewrite goes through the line store, so Undo takes it back.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocundoops.h"
#include "docmodel/objects/qobject.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparasetters.h"
#include "docmodel/qparatext.h"

namespace {

// Renumbering here works in two stages joined by fieldsInfo. scanRange walks the affected range in
// one go and leaves, for each kind of caption, the first and last number, the count and the
// range's bounds. renumberFields closes the gap after a removal and renumberInserted opens one
// after an insertion; both read those results over many idle steps, so the scan has to come first
// and its results must stay untouched until the pass ends. fieldCounters holds the old totals all
// through a pass and changes only in its last step. fieldQ carries the numbers of references that
// point outside a copied fragment from the copying scan to the pasting one.
constexpr int kMaxFieldNumber = 9999;
// Paragraphs a renumbering step walks at most before it hands the rest to
// the next idle step: a long stretch without captions or fields must not
// hold the user's input up either.
constexpr int kStepParagraphs = 64;

// A field's text between b and its terminating 0: -1 for "_", the number
// (and pending set) otherwise; -2 for anything else.
int readFieldNumber(const qParaText& t, int32_t b, bool& pending) {
    // pending can come back set together with -2, for a "-" without digits, so callers that test
    // pending first also catch that case.
    pending = false;
    int32_t i = b;
    if (t.at(i) == '_') return -1;
    if (t.at(i) == '-') {
        pending = true;
        ++i;
    }
    long v = 0;
    int digits = 0;
    // The cap at 1000000 keeps a long run of digits from overflowing; the loop still walks all of
    // them so that the terminator test below looks at the right byte.
    for (; t.at(i) >= '0' && t.at(i) <= '9'; ++i, ++digits) v = std::min(v * 10 + (t.at(i) - '0'), 1000000L);
    // Digits must run right up to the terminating 0: "12" gives 12, while "12a" and an empty text
    // give -2.
    if (!digits || t.at(i) != 0) return -2;
    return int(v);
}

}  // namespace

// ---------------------------------------------------------------- helpers

int qDocEditor::rewriteCaptionNumber(int para, int32_t at, int number) {
    uint8_t b[2];
    // The number takes two bytes whatever its value, so a rewrite never moves the text behind it
    // and callers need not adjust their offsets.
    encodeBase223(std::clamp(number, 0, kMaxFieldNumber), b);
    qParaText t(lineAt(para)->text, lineLength(para));
    // An unchanged number is not written and answers 0, which lets the passes leave the paragraph
    // out of relayout and undo.
    if (t.at(at) == b[0] && t.at(at + 1) == b[1]) return 0;
    int32_t pos = at;
    return replaceCode(para, pos, reinterpret_cast<const char*>(b), 2);
}

// Replaces the text of a field, where b is its first character and c the start of the next
// element, just past the terminating 0. The answer is the change in length, which callers add to c
// to go on. With the code at 10 and the text "12", b is 11 and c is 14; writing 9 answers -1, and
// the walk goes on at 13. A number of 0 or less writes "_".
int qDocEditor::writeFieldNumber(int para, int32_t b, int32_t c, int number) {
    char text[16];
    if (number <= 0) std::strcpy(text, "_");
    else std::snprintf(text, sizeof text, "%d", std::min(number, kMaxFieldNumber));
    const int32_t oldLength = c - b - 1;
    const int32_t newLength = int32_t(std::strlen(text));
    if (oldLength > 0 && !deleteChars(para, b, oldLength)) return 0;
    // The old text is already gone here, so the length has changed even though the insertion
    // failed.
    if (!insertChars(para, b, text, newLength)) return -oldLength;
    const int32_t delta = newLength - oldLength;
    // The record is fetched again after the edits; line starts behind b no longer fit once the
    // length has changed.
    if (qEditLine* rec = lineAt(para)) resetLineStarts(*rec, b);
    shiftSelectionEnd(para, b, delta);
    return delta;
}

void qDocEditor::shiftSelectionEnd(int para, int32_t at, int32_t delta) {
    if (!delta || selInfo.empty()) return;
    qSelPos& end = *selInfo.selEnd;
    // An end exactly at the edited position stays put; only one behind it moves with the text.
    if (end.para == para && end.chr > at) end.chr += delta;
}

// Walks backwards from chr in para to the nearest paragraph holding a caption of this kind and
// answers its last number plus one, or 1 when there is none. Captions at or after the position are
// not looked at, so scanRange can ask for the range's start while the range itself still carries
// foreign numbers.
int qDocEditor::nextCaptionNumber(int kind, int para, int32_t chr) {
    const uint8_t code = captionCodeOf(kind);
    for (int p = para; p >= 0; --p) {
        qEditLine* rec = lineAt(p);
        if (!rec || !paraSpecOf(*rec)) continue;
        const qParaText t(rec->text, rec->length);
        // Element by element: a style byte may hold the caption's code.
        const int32_t end = p == para ? std::min(chr, t.length) : t.length;
        int found = -1;
        // The loop does not stop at the first hit, because the caption closest to the position is
        // the last one in the paragraph.
        for (int32_t i = 0; i < end; i = t.next(i))
            if (t.at(i) == code) found = t.numberAt(i + 1);
        if (found >= 0) return found + 1;
    }
    return 1;
}

int qDocEditor::nextFigureNumber(int para, int32_t chr) { return nextCaptionNumber(FK_FIGURE, para, chr); }
int qDocEditor::nextTableNumber(int para, int32_t chr) { return nextCaptionNumber(FK_TABLE, para, chr); }
int qDocEditor::nextReferenceNumber(int para, int32_t chr) { return nextCaptionNumber(FK_REFERENCE, para, chr); }
int qDocEditor::nextEquationNumber(int para, int32_t chr) { return nextCaptionNumber(FK_EQUATION, para, chr); }

void qDocEditor::mergeClipTables() {
    qFontTable& fonts = docInfo.fontTable;
    for (int i = 0; i < scanInfo.clipFonts.count; ++i) {
        const qFontItem& it = scanInfo.clipFonts.item(i);
        const int at = fonts.findByFontIndex(it.listIndex);
        if (at >= 0) fonts.items[at].used = 1;
        else if (it.name != "???") fonts.findOrAdd(it.name, it.listIndex);
    }
    qColorTable& colors = docInfo.colorTable;
    // The first three colour entries are left out of the merge, and a match among them is not
    // marked either.
    for (int i = 3; i < scanInfo.clipColors.count; ++i) {
        const qColorEntry& e = scanInfo.clipColors.entry(i);
        const int at = colors.find(e.red, e.green, e.blue);
        if (at >= 3) colors.entries[at].used = 1;
        else colors.findOrAdd(qRgb{e.red, e.green, e.blue, 0});
    }
}

// ---------------------------------------------------------------- the range scan

int16_t qDocEditor::scanRange() {
    // Runs in one of three modes: collecting gathers objects and outside references, remapping
    // adapts inserted text to the document, and neither of the two means deleting. The result is
    // the first object index met while collecting, and -1 in the other modes or when there is no
    // object.
    qScanInfo& s = scanInfo;
    qFieldsInfo& f = fieldsInfo;
    // A first number of 0 stands for a kind not met yet, which the caption branch and present both
    // rely on.
    for (int k = 0; k < FK_COUNT; ++k) f.first[k] = f.last[k] = f.origFirst[k] = f.origLast[k] = 0;
    // The passes run later from fieldsInfo alone and compare positions with this copy of the
    // range.
    f.rangeStartPara = s.rangeStartPara;
    f.rangeEndPara = s.rangeEndPara;
    f.rangeStartChar = s.rangeStartChar;
    f.rangeEndChar = s.rangeEndChar;
    // Must precede the first pass, which looks up the clipboard's fonts and colours in the
    // document's tables.
    if (!clipCopiedHere) mergeClipTables();
    const bool deleting = !s.remapping && !s.collecting;
    const bool foreign = s.remapping && !clipCopiedHere;
    int lastPara = s.rangeEndPara;
    // A range that ends before the first character of a paragraph holds nothing of it: from
    // paragraph 3 to character 0 of paragraph 5, only 3 and 4 are walked.
    if (s.rangeEndChar == 0 && lastPara > s.rangeStartPara) --lastPara;
    int16_t firstObject = -1;

    // The end of the walk in paragraph p; rewrites that change a length
    // move it (and the range's end) along.
    auto walkEnd = [&](int p) -> int32_t {
        const int32_t len = lineLength(p);
        if (p == s.rangeEndPara) return std::min(s.rangeEndChar, len);
        return len;
    };
    auto moved = [&](int p, int32_t delta) {
        if (p == s.rangeEndPara) {
            s.rangeEndChar += delta;
            // Both copies of the end must agree, since renumberInserted uses the one in fieldsInfo
            // to tell inserted captions from those behind them.
            f.rangeEndChar = s.rangeEndChar;
        }
    };

    // First pass: codes, objects and captions.
    for (int p = s.rangeStartPara; p <= lastPara; ++p) {
        qEditLine* rec = p >= 0 && p < lineCount() ? lineAt(p) : nullptr;
        if (!rec || !paraSpecOf(*rec)) continue;
        const qCharAttr styleChars = styleCharAttrs(p);
        // walkEnd is asked anew for each element because the rewrites below can change the
        // paragraph's length.
        for (int32_t i = p == s.rangeStartPara ? s.rangeStartChar : 0; i < walkEnd(p);) {
            qParaText t(lineAt(p)->text, lineLength(p));
            const uint8_t code = t.at(i);
            // A code's operand is its value + 32.
            if ((code == PC_FONT || code == PC_COLOR) && foreign && t.at(i + 1) - 32 != CHAR_INHERIT) {
                const int v = t.at(i + 1) - 32;
                int found = -1;
                bool keep = false;
                if (code == PC_FONT) {
                    const int li = s.clipFonts.item(v).listIndex;
                    // When the same slot holds the same font in both tables, the operand is right
                    // as it stands.
                    if (v < docInfo.fontTable.count && docInfo.fontTable.item(v).listIndex == li) keep = true;
                    else found = docInfo.fontTable.findByFontIndex(li);
                    // A font equal to the style's own is written as CHAR_INHERIT instead of by its
                    // index; colours are treated alike below.
                    if (!keep && found == styleChars.fontIndex) found = -1;
                } else {
                    const qColorEntry& e = s.clipColors.entry(v);
                    const qColorEntry& d = docInfo.colorTable.entry(v);
                    if (v < docInfo.colorTable.count && d.red == e.red && d.green == e.green && d.blue == e.blue)
                        keep = true;
                    else found = docInfo.colorTable.find(e.red, e.green, e.blue);
                    if (!keep && found == styleChars.colorIndex) found = -1;
                }
                if (!keep) {
                    // No match, or an index too large for the operand, becomes CHAR_INHERIT. A
                    // match at index 4 is stored as byte 36. One byte replaces one byte, so i and
                    // the walk's end stay valid.
                    const char b = char((found < 0 ? CHAR_INHERIT : std::min(found, int(CHAR_INHERIT))) + 32);
                    int32_t pos = i + 1;
                    replaceCode(p, pos, &b, 1);
                }
            } else if (code == PC_OBJECT || code == PC_EQUATION) {
                // An equation has its caption number in the two bytes after the code, so its
                // object index starts two bytes later than a plain object's.
                const int32_t at = code == PC_OBJECT ? i + 1 : i + 3;
                const int index = t.numberAt(at);
                if (deleting) {
                    // Only a live entry is released and recorded, so meeting the same object twice
                    // leaves a single undo mark. The entry itself stays in the table.
                    if (index < objectTable.count && (objectTable.entries[index].flags & OBJENTRY_LIVE)) {
                        objectTable.entries[index].flags = uint8_t(objectTable.entries[index].flags & ~OBJENTRY_LIVE);
                        recordMark(UNDO_OBJECT_RELEASED, index);
                    }
                } else if (s.collecting) {
                    s.clipObjects.addUnique(int16_t(index));
                    if (firstObject < 0) firstObject = int16_t(index);
                } else {
                    int newIndex = index;
                    // After a cut the indices in the text are used as they are; after a copy each
                    // one is translated through clipObjects, and a negative answer leads to the
                    // removal below.
                    if (!clipFromCut) {
                        const int16_t at2 = s.clipObjects.cursor >= 0 ? s.clipObjects.indexOf(int16_t(index)) : -1;
                        newIndex = at2;
                    }
                    if (newIndex < 0 || newIndex >= objectTable.count) {
                        // Not part of the fragment's objects: the element
                        // cannot stand (an equation keeps its caption
                        // number, so only a plain object goes).
                        if (code == PC_OBJECT) {
                            const int32_t n = t.next(i) - i;
                            if (deleteChars(p, i, n)) {
                                if (qEditLine* r = lineAt(p)) resetLineStarts(*r, i);
                                moved(p, -n);
                                // i stays where it is because the next element has moved up into
                                // its place.
                                continue;
                            }
                        }
                    } else {
                        if (!clipFromCut && newIndex != index) {
                            uint8_t b[2];
                            encodeBase223(newIndex, b);
                            int32_t pos = at;
                            replaceCode(p, pos, reinterpret_cast<const char*>(b), 2);
                        }
                        qObjectEntry& e = objectTable.entries[newIndex];
                        if (e.object && !clipFromCut) {
                            // An object pasted from a copy has its fonts, colours and variables
                            // tied to this document; one that comes back from a cut skips this.
                            e.object->remapFonts(s.clipFonts, docInfo.fontTable);
                            e.object->remapColors(s.clipColors, docInfo.colorTable);
                            e.object->bindVariables(mainVariables());
                        }
                        // Applies to cut objects too: deleting cleared the live flag, and the
                        // paste sets it again.
                        e.flags = uint8_t(e.flags | OBJENTRY_USED | OBJENTRY_LIVE);
                    }
                }
            }
            const int kind = captionKind(code);
            if (kind >= 0) {
                const int number = t.numberAt(i + 1);
                // Only the first caption of a kind fixes the base; later ones just count up from
                // it. Pasting captions 2, 3 and 4 behind an existing 4 gives origFirst 2 and first
                // 5, and the captions become 5, 6 and 7.
                if (f.first[kind] == 0 && f.last[kind] == 0) {
                    if (s.remapping) {
                        f.origFirst[kind] = number;
                        f.first[kind] = nextCaptionNumber(kind, s.rangeStartPara, s.rangeStartChar);
                    } else {
                        f.first[kind] = number;
                    }
                    f.last[kind] = f.first[kind];
                } else {
                    ++f.last[kind];
                }
                // With equal bases nothing is rewritten, which relies on the fragment's captions
                // being numbered in sequence.
                if (s.remapping && f.first[kind] != f.origFirst[kind]) rewriteCaptionNumber(p, i + 1, f.last[kind]);
            }
            // The text is read anew because the branches above may have rewritten it since t was
            // set up.
            i = qParaText(lineAt(p)->text, lineLength(p)).next(i);
        }
    }
    for (int k = 0; k < FK_COUNT; ++k) {
        f.present[k] = f.first[k] > 0 ? 1 : 0;
        // Captions 5 to 7 give a count of 3, the distance by which the passes shift the numbers
        // behind the range.
        f.count[k] = f.present[k] ? f.last[k] - f.first[k] + 1 : 0;
    }
    // Text about to be deleted needs no work on its fields; references elsewhere are left to
    // renumberFields.
    if (deleting) return firstObject;

    for (int k = 0; k < FK_COUNT; ++k) {
        // Rebuilds the fragment's old last number from its new one: 7 + 2 - 5 gives 4 for the old
        // captions 2 to 4.
        if (f.origFirst[k] > 0) f.origLast[k] = f.last[k] + f.origFirst[k] - f.first[k];
        if (s.remapping && clipCopiedHere) {
            // A paste of text copied here replays the list from its start, so the entries are
            // kept; in the other case the list starts out empty.
            f.fieldQ[k].cursor = 0;
        } else {
            f.fieldQ[k].count = 0;
            f.fieldQ[k].cursor = 0;
        }
    }
    // Second pass: the number fields.
    for (int p = s.rangeStartPara; p <= lastPara; ++p) {
        qEditLine* rec = p >= 0 && p < lineCount() ? lineAt(p) : nullptr;
        if (!rec || !paraSpecOf(*rec)) continue;
        for (int32_t i = p == s.rangeStartPara ? s.rangeStartChar : 0; i < walkEnd(p);) {
            qParaText t(lineAt(p)->text, lineLength(p));
            const int kind = numberFieldKind(t.at(i));
            if (kind < 0) {
                i = t.next(i);
                continue;
            }
            const int32_t b = i + 1, c = t.next(i);
            bool pending = false;
            const int n = readFieldNumber(t, b, pending);
            int32_t delta = 0;
            if (n == -1 || n == -2) {
                // "_" (or a text that is no number) stays.
            } else if (pending) {
                // A mark already in the text does not come from this scan, so its number cannot be
                // matched with the fragment's captions and the field becomes "_".
                delta = writeFieldNumber(p, b, c, 0);
            } else if (s.remapping && f.origFirst[kind] > 0 && n >= f.origFirst[kind] && n <= f.origLast[kind]) {
                // The field follows its caption; the insertion pass resolves it.
                if (insertChars(p, b, "-", 1)) {
                    if (qEditLine* r = lineAt(p)) resetLineStarts(*r, b);
                    delta = 1;
                }
            } else if (s.collecting && f.present[kind] && n >= f.first[kind] && n <= f.last[kind]) {
                // Points inside the fragment.
            } else if (s.collecting) {
                const int16_t before = f.fieldQ[kind].count;
                // Numbers are pushed in reading order, and the pasting scan takes them back in the
                // same order, so both must agree on which fields count as outside references.
                f.fieldQ[kind].push(int16_t(std::min(n, 32767)));
                (void)before;
            } else if (!clipCopiedHere) {
                // A reference out of a fragment from another document has no target in this one.
                delta = writeFieldNumber(p, b, c, 0);
            } else {
                qShortArray& q = f.fieldQ[kind];
                if (q.cursor >= q.count) {
                    // More outside references than the list could keep.
                    delta = writeFieldNumber(p, b, c, 0);
                } else {
                    int16_t v = int16_t(std::min(n, 32767));
                    // v goes in with the field's own number, and the text is rewritten only when
                    // nextDistinct answers true. The listed numbers follow later caption shifts
                    // through shiftRange, which the copied text does not.
                    if (q.nextDistinct(v)) delta = writeFieldNumber(p, b, c, v);
                }
            }
            moved(p, delta);
            // c was measured before the rewrite, so delta brings it to the start of the next
            // element in the new text.
            i = c + delta;
        }
    }
    return firstObject;
}

// ---------------------------------------------------------------- the passes

void qDocEditor::startRenumbering() {
    // Switches off only the rewriting of references; the captions are renumbered all the same.
    if (!autoUpdateFields || !fieldsInfo.anyPresent()) fieldsInfo.renumberRefs = 0;
    // The pass resumes from this paragraph, and references may stand anywhere, so it starts at the
    // top of the document.
    fieldsInfo.cursor = 0;
    queueOp(DOP_RENUMBER, 0, 0);
}

void qDocEditor::startRenumberingInserted() {
    fieldsInfo.renumberRefs = autoUpdateFields && fieldsInfo.anyPresent() ? 1 : 0;
    fieldsInfo.cursor = 0;
    queueOp(DOP_RENUMBER_INSERTED, 0, 0);
}

// Queues the layout from the paragraph on and, if wanted, records the same for Undo. The insertion
// pass asks for the record each time, the removal pass leaves it to recordUndo.
void qDocEditor::paragraphRenumbered(int para, int always) {
    queueOp(DOP_RELAYOUT_FROM, para, para);
    if (always || fieldsInfo.recordUndo) recordMark(UNDO_RELAYOUT_FROM, para);
}

void qDocEditor::renumberFields() {
    // Closes the gap left by removed captions. With 3 and 4 gone out of 6, the count is 2:
    // captions 5 and 6 become 3 and 4, a field "5" becomes "3", and a field "3" becomes "-3" with
    // markRemoved set or "_" without it.
    qFieldsInfo& f = fieldsInfo;
    const int32_t* total = fieldCounters;
    int walked = 0;
    for (int p = f.cursor; p < lineCount(); ++p) {
        qEditLine* rec = lineAt(p);
        if (!rec || !paraSpecOf(*rec)) continue;
        bool changed = false;
        for (int32_t i = 0; i < lineLength(p);) {
            qParaText t(lineAt(p)->text, lineLength(p));
            const uint8_t code = t.at(i);
            const int ck = captionKind(code);
            // Limits the caption shift to what stood behind the removed text; fields are handled
            // wherever they are.
            const bool after = p > f.rangeStartPara || (p == f.rangeStartPara && i >= f.rangeStartChar);
            if (ck >= 0 && f.present[ck] && after) {
                const int n = t.numberAt(i + 1);
                if (rewriteCaptionNumber(p, i + 1, n < f.count[ck] ? 0 : n - f.count[ck])) changed = true;
                i = qParaText(lineAt(p)->text, lineLength(p)).next(i);
                continue;
            }
            const int fk = numberFieldKind(code);
            if (fk < 0) {
                i = t.next(i);
                continue;
            }
            const int32_t b = i + 1, c = t.next(i);
            bool pending = false;
            const int n = readFieldNumber(t, b, pending);
            int32_t delta = 0;
            if (pending) {
                // Without clearMarks an earlier "-" stays, so that a later insertion can still
                // resolve it.
                if (f.clearMarks) {
                    delta = writeFieldNumber(p, b, c, 0);
                    changed = true;
                }
            } else if (n > 0 && f.renumberRefs && f.present[fk]) {
                if (f.markRemoved && n >= f.first[fk] && n <= f.last[fk]) {
                    if (insertChars(p, b, "-", 1)) {
                        if (qEditLine* r = lineAt(p)) resetLineStarts(*r, b);
                        shiftSelectionEnd(p, b, 1);
                        delta = 1;
                        changed = true;
                    }
                } else if (f.last[fk] < total[fk] && n >= f.first[fk] && n <= total[fk]) {
                    delta = writeFieldNumber(p, b, c, n > f.last[fk] ? n - f.count[fk] : 0);
                    changed = true;
                }
            }
            i = c + delta;
        }
        if (changed) paragraphRenumbered(p, 0);
        // A step ends after one changed paragraph or after kStepParagraphs unchanged ones. A
        // paragraph must not be visited twice, as its numbers would be shifted again, so the next
        // step starts at p + 1.
        if ((changed || ++walked >= kStepParagraphs) && p + 1 < lineCount()) {
            f.cursor = p + 1;
            opQueue.pushFront(DOP_RENUMBER, 0, 0);
            setIdleActive(1);
            return;
        }
    }
    for (int k = 0; k < FK_COUNT; ++k) {
        if (!f.present[k]) continue;
        // The clipboard's outside references shift with the captions they name. This needs the old
        // total, so it comes before the counter is reduced.
        if (autoUpdateFields) f.fieldQ[k].shiftRange(int16_t(f.last[k]), int16_t(std::min(fieldCounters[k], 32767)),
                                                     int16_t(-f.count[k]));
        fieldCounters[k] -= f.count[k];
        recordNumberShift(UNDO_FIGURE_NUMBERS + k, f.last[k], -f.count[k]);
    }
    // Without recordUndo the undo step is left open here.
    if (f.recordUndo) {
        pushUndoPositions(caretInfo.caretPara, caretInfo.caretChar, caretInfo.caretPara, caretInfo.caretChar, 1);
        closeUndoStep();
    }
    f.cursor = 0;
}

void qDocEditor::renumberInserted() {
    // Opens a gap for inserted captions. If two come in as 3 and 4 where there were 5, the old
    // captions 3 to 5 become 5 to 7, and a field "4" becomes "6".
    qFieldsInfo& f = fieldsInfo;
    const int32_t* total = fieldCounters;
    int32_t newTotal[FK_COUNT];
    // Computed anew in every step, which works because the counters keep their old values until
    // the pass has finished.
    for (int k = 0; k < FK_COUNT; ++k) newTotal[k] = total[k] + f.count[k];
    int walked = 0;
    for (int p = f.cursor; p < lineCount(); ++p) {
        qEditLine* rec = lineAt(p);
        if (!rec || !paraSpecOf(*rec)) continue;
        bool changed = false;
        for (int32_t i = 0; i < lineLength(p);) {
            qParaText t(lineAt(p)->text, lineLength(p));
            const uint8_t code = t.at(i);
            const int ck = captionKind(code);
            // Captions inside the inserted range already got their final numbers from scanRange
            // and must not be shifted again.
            const bool after = p > f.rangeEndPara || (p == f.rangeEndPara && i >= f.rangeEndChar);
            if (ck >= 0 && f.present[ck] && after) {
                const int n = t.numberAt(i + 1);
                if (rewriteCaptionNumber(p, i + 1, std::min(n + f.count[ck], kMaxFieldNumber))) changed = true;
                i = qParaText(lineAt(p)->text, lineLength(p)).next(i);
                continue;
            }
            const int fk = numberFieldKind(code);
            if (fk < 0) {
                i = t.next(i);
                continue;
            }
            const int32_t b = i + 1, c = t.next(i);
            bool pending = false;
            const int n = readFieldNumber(t, b, pending);
            int32_t delta = 0;
            if (pending) {
                // Resolves marked fields in the fragment and elsewhere by the distance their
                // captions moved, even when renumberRefs is off. A mark outside the fragment's old
                // numbers stays.
                if (f.origFirst[fk] > 0 && n >= f.origFirst[fk] && n <= f.origLast[fk]) {
                    delta = writeFieldNumber(p, b, c, n + f.first[fk] - f.origFirst[fk]);
                    changed = true;
                }
            } else if (n > 0 && f.renumberRefs && f.present[fk] && f.first[fk] <= total[fk] && n >= f.first[fk] &&
                       n <= newTotal[fk]) {
                // A number above the old total had no caption before the insertion; kept as it is,
                // it would now seem to name a different one, so it becomes "_".
                delta = writeFieldNumber(p, b, c, n <= total[fk] ? n + f.count[fk] : 0);
                changed = true;
            }
            i = c + delta;
        }
        if (changed) paragraphRenumbered(p, 1);
        if ((changed || ++walked >= kStepParagraphs) && p + 1 < lineCount()) {
            f.cursor = p + 1;
            opQueue.pushFront(DOP_RENUMBER_INSERTED, 0, 0);
            setIdleActive(1);
            return;
        }
    }
    for (int k = 0; k < FK_COUNT; ++k) {
        if (!f.present[k]) continue;
        // The lower bound is the last number that stays, and the upper one is the old total, so
        // this has to run before the counter grows.
        if (autoUpdateFields) f.fieldQ[k].shiftRange(int16_t(f.first[k] - 1),
                                                     int16_t(std::min(fieldCounters[k], 32767)),
                                                     int16_t(f.count[k]));
        fieldCounters[k] += f.count[k];
        recordNumberShift(UNDO_FIGURE_NUMBERS + k, f.first[k] - 1, f.count[k]);
    }
    // Unlike the removal pass, this one closes the undo step in every case.
    pushUndoPositions(caretInfo.caretPara, caretInfo.caretChar, caretInfo.caretPara, caretInfo.caretChar, 1);
    closeUndoStep();
    f.cursor = 0;
}

// Empties the lists along with the counters, so no collected reference outlives the numbering it
// belonged to.
void qDocEditor::resetFieldNumbering() {
    for (int k = 0; k < FK_COUNT; ++k) {
        fieldCounters[k] = 0;
        fieldsInfo.fieldQ[k].count = 0;
        fieldsInfo.fieldQ[k].cursor = 0;
    }
    fieldsInfo.clearCounters();
}
