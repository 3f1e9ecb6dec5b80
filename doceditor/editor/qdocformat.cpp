// Formatting of character ranges: the code-level edits (insert, delete or
// overwrite one attribute code; insert or delete one code per attribute
// group) and the rewrite of one paragraph's range so that the range takes
// the new attributes, the text after it keeps its own, and no code is left
// that sets a value already in effect. Leans on the attribute code classes
// (qdocattrcodes.h), the line store for every byte, the paragraph records
// and the undo recorders.
#include <algorithm>

#include "doceditor/editor/qdocattrcodes.h"
#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocundoops.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparasetters.h"

namespace {

// The groups in the order the rewrite visits them at a range's start and
// end, and in the order the mask routines insert and delete.
constexpr uint8_t kRewriteOrder[5] = {PC_FONT, PC_SIZE, PC_BIU, PC_COLOR, PC_VPOS};
constexpr uint8_t kMaskOrder[5] = {PC_FONT, PC_SIZE, PC_BIU, PC_VPOS, PC_COLOR};

qParaText textOfLine(qDocEditor& ed, int para) {
    qEditLine* rec = para >= 0 && para < ed.lineCount() ? ed.lineAt(para) : nullptr;
    return rec ? qParaText(rec->text, rec->length) : qParaText();
}

// A code's value resolved against the style (the style byte field by field).
uint8_t resolvedValue(uint8_t code, uint8_t raw, const qCharAttr& ref) {
    qCharAttr a{CHAR_INHERIT, CHAR_INHERIT, CHAR_INHERIT, VPOS_INHERIT, 0xFF};
    applyAttrCode(a, code, raw);
    resolveCharAttr(a, ref);
    return attrValueOf(a, code);
}

}  // namespace

qCharAttr qDocEditor::styleCharAttrs(int para) {
    qParaSpec* ps = paraSpec(para);
    qStyleAttr s;
    docInfo.styleTable.resolvedStyle(ps && ps->styleIndex < docInfo.styleTable.count ? ps->styleIndex : 0, s);
    return s.chars;
}

qCharAttr qDocEditor::attrsBefore(int para, int32_t position) {
    const qCharAttr ref = styleCharAttrs(para);
    qCharAttr a = ref;
    const qParaText t = textOfLine(*this, para);
    if (t.length == 0) {
        if (qParaSpec* ps = paraSpec(para)) {
            a = ps->chars;
            resolveCharAttr(a, ref);
        }
        return a;
    }
    for (int32_t i = 0; i < position && i < t.length; i = t.next(i))
        if (isAttrCode(t.at(i))) {
            qCharAttr raw{CHAR_INHERIT, CHAR_INHERIT, CHAR_INHERIT, VPOS_INHERIT, 0xFF};
            applyAttrCode(raw, t.at(i), t.at(i + 1));
            resolveCharAttr(raw, ref);
            setAttrValue(a, t.at(i), attrValueOf(raw, t.at(i)));
        }
    return a;
}

// ---------------------------------------------------------------- code edits

int qDocEditor::insertAttrCode(int para, int32_t& position, qParam& code, uint8_t styleValue) {
    code.inheritIfEqual(styleValue);
    uint8_t b[3];
    code.encode(b);
    const int32_t at = position;
    if (!insertCode(para, position, reinterpret_cast<const char*>(b), 3)) return 0;
    ++attrCodeEdits;
    if (qEditLine* rec = lineAt(para)) shiftLineStarts(*rec, at, 3);
    return 1;
}

void qDocEditor::deleteAttrCode(int para, int32_t position, int length) {
    if (!deleteChars(para, position, length)) return;
    ++attrCodeEdits;
    if (qEditLine* rec = lineAt(para)) shiftLineStarts(*rec, position, -length);
}

int qDocEditor::writeAttrCodeOver(int para, int32_t& position, qParam& code, uint8_t styleValue) {
    code.inheritIfEqual(styleValue);
    uint8_t b[3];
    code.encode(b);
    // The same code again is no change (and no undo step).
    const qParaText t = textOfLine(*this, para);
    if (t.at(position) == b[0] && t.at(position + 1) == b[1] && t.at(position + 2) == 0) {
        position += 3;
        return 1;
    }
    ++attrCodeEdits;
    return replaceCode(para, position, reinterpret_cast<const char*>(b), 3);
}

void qDocEditor::deleteAttrCodesByMask(int para, int32_t position, int mask) {
    for (uint8_t code : kMaskOrder)
        if (mask & maskOfCode(code)) deleteAttrCode(para, position, 3);
}

namespace {

// A temporary code object of the group holding value.
struct AnyParam {
    qFontNumX font;
    qFontSizeX size;
    qBiuX biu;
    qVposX vpos;
    qColorNumX color;
    qParam& of(uint8_t code, uint8_t value) {
        switch (code) {
        case PC_FONT: font.setValue(value); return font;
        case PC_SIZE: size.setValue(value); return size;
        case PC_BIU: biu.setValue(value); return biu;
        case PC_VPOS: vpos.setValue(int8_t(value)); return vpos;
        default: color.setValue(value); return color;
        }
    }
};

}  // namespace

int qDocEditor::insertAttrCodesByMask(int para, int32_t& position, const qCharAttr& attrs, const qCharAttr& ref,
                                      int& mask) {
    for (uint8_t code : kMaskOrder) {
        const int bits = maskOfCode(code);
        if (!(mask & bits)) continue;
        AnyParam p;
        if (!insertAttrCode(para, position, p.of(code, attrValueOf(attrs, code)), attrValueOf(ref, code))) return 0;
        mask &= ~bits;
    }
    return 1;
}

// ---------------------------------------------------------------- one paragraph

void qDocEditor::restoreAttrsAt(int para, int32_t position, const qCharAttr& oldAttrs, const qCharAttr& newAttrs,
                                int mask) {
    const qCharAttr ref = styleCharAttrs(para);
    qParaText t = textOfLine(*this, para);
    if (position >= t.length) return;
    if (t.at(position) == PC_PAGE_BREAK || t.at(position) == PC_LINE_BREAK) ++position;
    for (uint8_t code : kRewriteOrder) {
        if (!(mask & maskOfCode(code))) continue;
        const uint8_t oldValue = attrValueOf(oldAttrs, code);
        const uint8_t newValue =
            code == PC_BIU ? mergeStyleBits(oldAttrs.styleBits, newAttrs.styleBits, mask) : attrValueOf(newAttrs, code);
        if (oldValue == newValue) continue;
        int32_t pos = position;
        bool met = false, settled = false;
        t = textOfLine(*this, para);
        while (isAttrCode(t.at(pos))) {
            if (t.at(pos) == code) {
                met = true;
                if (resolvedValue(code, t.at(pos + 1), ref) != newValue) {
                    settled = true;  // it already sets what follows
                    break;
                }
                deleteAttrCode(para, pos, 3);
                t = textOfLine(*this, para);
                continue;
            }
            pos += 3;
        }
        if (settled || met) continue;
        AnyParam p;
        insertAttrCode(para, pos, p.of(code, oldValue), attrValueOf(ref, code));
    }
}

void qDocEditor::formatParagraphRange(int para, int32_t start, int32_t& end, const qCharAttr* before,
                                      const qCharAttr& beforeEnd, const qCharAttr& attrs, int mask) {
    qParaSpec* ps = paraSpec(para);
    if (!ps) return;
    int32_t length = lineLength(para);
    if (length == 0) {
        // An empty paragraph keeps its look in its defaults: all five
        // values, whatever the mask.
        const qCharAttr old = ps->chars;
        if (!(old == attrs)) {
            recordParaCharAttr(para, old, attrs);
            ps->chars = attrs;
            ++attrCodeEdits;
        }
        return;
    }
    end = std::min(end, length);
    if (!(start < end && start < length)) return;
    const qCharAttr ref = styleCharAttrs(para);
    const qCharAttr prior = before ? *before : ref;
    uint8_t biuInEffect = mergeStyleBits(prior.styleBits, attrs.styleBits, mask);

    // The run of codes at the start.
    for (uint8_t code : kRewriteOrder) {
        const int bits = maskOfCode(code);
        if (!(mask & bits)) continue;
        const uint8_t beforeValue = attrValueOf(prior, code);
        uint8_t newValue = attrValueOf(attrs, code);
        bool found = false;
        int32_t pos = start;
        qParaText t = textOfLine(*this, para);
        while (isAttrCode(t.at(pos))) {
            if (t.at(pos) != code) {
                pos += 3;
                continue;
            }
            if (found) {
                deleteAttrCode(para, pos, 3);
                t = textOfLine(*this, para);
                continue;
            }
            found = true;
            if (code == PC_BIU) {
                newValue = mergeStyleBits(resolvedValue(code, t.at(pos + 1), ref), attrs.styleBits, mask);
                biuInEffect = newValue;
            }
            if (newValue == beforeValue) {
                deleteAttrCode(para, pos, 3);
            } else {
                AnyParam p;
                writeAttrCodeOver(para, pos, p.of(code, newValue), attrValueOf(ref, code));
            }
            t = textOfLine(*this, para);
        }
        if (!found && newValue != beforeValue && code != PC_BIU) {
            AnyParam p;
            insertAttrCode(para, pos, p.of(code, newValue), attrValueOf(ref, code));
        } else if (!found && code == PC_BIU && biuInEffect != beforeValue) {
            AnyParam p;
            insertAttrCode(para, pos, p.of(code, biuInEffect), attrValueOf(ref, code));
        }
    }
    const int32_t newLength = lineLength(para);
    end = std::min(end + (newLength - length), newLength);
    length = newLength;
    {
        const qParaText t = textOfLine(*this, para);
        while (isAttrCode(t.at(start))) start += 3;
    }

    // Inside the range.
    const bool wholeBiu = (mask & CAM_STYLE_BITS) == CAM_STYLE_BITS;
    for (int32_t pos = start; pos < end;) {
        const qParaText t = textOfLine(*this, para);
        const uint8_t b = t.at(pos);
        if (!isAttrCode(b)) {
            ++pos;
            continue;
        }
        const int bits = maskOfCode(b);
        if (b != PC_BIU) {
            if (mask & bits) {
                deleteAttrCode(para, pos, 3);
                end -= 3;
            } else {
                pos += 3;
            }
            continue;
        }
        if (wholeBiu) {
            deleteAttrCode(para, pos, 3);
            end -= 3;
            continue;
        }
        if (!(mask & CAM_STYLE_BITS)) {
            pos += 3;
            continue;
        }
        const uint8_t own = resolvedValue(b, t.at(pos + 1), ref);
        const uint8_t merged = mergeStyleBits(own, attrs.styleBits, mask);
        if (merged == biuInEffect) {
            deleteAttrCode(para, pos, 3);
            end -= 3;
        } else if (merged == own) {
            biuInEffect = own;
            pos += 3;
        } else {
            AnyParam p;
            writeAttrCodeOver(para, pos, p.of(b, merged), ref.styleBits);
            biuInEffect = merged;
        }
    }

    // Restore at the end.
    if (end < lineLength(para)) restoreAttrsAt(para, end, beforeEnd, attrs, mask);
}

void qDocEditor::applyCharAttrsToRange(int startPara, int32_t startChar, int endPara, int32_t& endChar,
                                       const qCharAttr& attrs, int mask) {
    if (startPara == endPara && startChar == endChar) return;
    // Table records a format just wrote begin this step; else whatever was
    // open ends here.
    const bool withTables = tableRecordsOpen && selUndo.locked;
    if (!withTables) closeUndoStep();
    const int caretPara = caretInfo.caretPara, caretChar = caretInfo.caretChar;
    const long edits = attrCodeEdits;
    const int lastPara = endChar == 0 && endPara > startPara ? endPara - 1 : endPara;
    const int32_t oldEndChar = endChar;
    for (int p = startPara; p <= lastPara; ++p) {
        if (!paraSpec(p)) break;
        const bool first = p == startPara;
        const int32_t from = first ? startChar : 0;
        int32_t to = p == endPara ? endChar : lineLength(p) + 1;
        // A range that takes the paragraph's end in keeps it in, however
        // the paragraph's length changed.
        const bool throughEnd = to > lineLength(p);
        qCharAttr before;
        if (first) before = attrsBefore(p, from);
        const qCharAttr beforeEnd = attrsBefore(p, std::min(to, lineLength(p)));
        formatParagraphRange(p, from, to, first ? &before : nullptr, beforeEnd, attrs, mask);
        if (p == endPara) endChar = throughEnd ? lineLength(p) + 1 : to;
    }
    // The caret at the range's end goes with it: it must not stay behind
    // at a character the rewrite moved, nor past a paragraph that shrank.
    if (caretInfo.caretPara == endPara && caretInfo.caretChar == oldEndChar && endChar != oldEndChar) {
        caretInfo.caretChar = endChar;
        caretInfo.caretLine = -1;
    }
    // Nothing rewritten: no relayout, and no step but the tables' own.
    if (attrCodeEdits == edits) {
        if (withTables) closeUndoStep();
        return;
    }
    relayoutFromPara(startPara, lastPara);
    // Undo breaks the same paragraphs anew.
    recordCurrentLayoutCursor(lastPara);
    queueOp(DOP_SYNC_FORMAT, 0, 0);
    pushUndoPositions(caretPara, caretChar, caretInfo.caretPara, caretInfo.caretChar, 0);
    closeUndoStep();
}
