// The editing primitives of the equation writer: characters of each kind,
// slot groups and whole templates inserted at the caret, deletion at the
// caret, accents, the grouping of edits into undo steps, queries on the
// layout tree and the sync of the equation dialog (see qeqwriter.h). Each
// keeps the two layers, the twelve runs and the layout tree in step and
// logs what Undo needs: the line store the text, qeqrecords.cpp the runs.
//
// Group marks are read in the kind layer: the character byte of an array's
// row or column count may hold the values 30 and 31 too.
#include <algorithm>

#include "docmodel/qdocinfo.h"
#include "docmodel/qfacelist.h"
#include "docmodel/qfonttable.h"
#include "equations/qeqcharinfo.h"
#include "equations/qeqcharkind.h"
#include "equations/qeqdlg.h"
#include "equations/qequndoop.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqtemplatecode.h"
#include "equations/qeqwriter.h"

namespace {

// Edit-step command codes.
constexpr int kStepTextTyping = 97;
constexpr int kStepMathTyping = 43;
constexpr int kStepBackspace = 8;
constexpr int kStepDelete = 127;

// Faces of the script small l, in the order they are tried.
constexpr const char* kScriptLFaces[] = {"MT Extra", "Brush Script MT"};

int16_t clampPercent(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

}  // namespace

// ================================================================ helpers

int qEqWriter::currentLevel() const { return tree && tree->current ? tree->current->level() : 0; }

int16_t qEqWriter::dialogSizePercent() { return clampPercent(pointsToPercent(currentLevel(), dialog->size())); }

int qEqWriter::fontEntryForFace(int listIndex) {
    if (!document || listIndex < 0) return -1;
    qFontTable& table = document->fontTable;
    const int entry = table.findByFontIndex(listIndex);
    return entry >= 0 ? entry : table.findOrAdd(g_fontComboBox.at(listIndex), listIndex);
}

int qEqWriter::insertLayerByte(int line, int pos, int byte) {
    qOpRecord* before = ops && ops->usable() ? ops->log->current() : nullptr;
    const int16_t beforeCount = before ? before->count : 0;
    if (!insertChar(line, pos, char(byte))) return 0;
    if (!undoRecording || !ops || !ops->isRecording()) return 1;
    // The line store goes on when it cannot log; an edit Undo would miss
    // is refused here instead. The insertion is logged as a new operation
    // or merged into the last one (typing on).
    const qOpRecord* cur = ops->usable() ? ops->log->current() : nullptr;
    if (!cur || cur->code != qOpInsertChars || cur->line != line) return 0;
    if (cur == before && cur->count == beforeCount) return 0;
    return pos >= cur->column && pos < cur->column + cur->count ? 1 : 0;
}

int qEqWriter::deleteLayerBytes(int line, int pos, int count) {
    qOpRecord* before = ops && ops->usable() ? ops->log->current() : nullptr;
    const int16_t beforeCount = before ? before->count : 0;
    if (!qTextStream::deleteChars(line, pos, count)) return 0;
    if (!undoRecording || !ops || !ops->isRecording()) return 1;
    // As for insertions: logged as a new operation, or merged into the
    // last one (deleting on), or refused.
    const qOpRecord* cur = ops->usable() ? ops->log->current() : nullptr;
    if (!cur || cur->code != qOpDeleteChars || cur->line != line || cur->column != pos) return 0;
    return cur != before || cur->count != beforeCount ? 1 : 0;
}

// ================================================================ characters

int qEqWriter::setNewPosition(uint8_t newMode, int16_t font, int16_t size, uint8_t newStyle) {
    const int c = caret;
    // Logged before each change, so that the records hold the values the
    // new position inherited.
    if (!logRunChange(EU_MODE, c, 1, newMode) || !mode.set(c, newMode, 1)) return 0;
    if (!logRunChange(EU_FONT, c, 1, font) || !fontNumber.set(c, font, 1)) return 0;
    if (!logRunChange(EU_SIZE, c, 1, size) || !sizePercent.set(c, size, 1)) return 0;
    if (!logStyleChange(c, 1, 0, newStyle) || !style.set(c, newStyle, 1)) return 0;
    // A slot's opening mark follows the slot's first character.
    if (c > 0 && kindAt(c - 1) == EQK_OPEN) return copyAttributesFromNext(c - 1);
    return 1;
}

int qEqWriter::prepareMathPosition(int font, int italic) {
    if (!insertInheritedAttributes(caret, 1)) return 0;
    const uint8_t inherited = style.valueAt(caret);
    int16_t size = 100;
    uint8_t s = uint8_t(inherited | 1);
    if (dialog) {
        size = dialogSizePercent();
        const int i = dialog->italic();
        s = uint8_t(inherited & ~7u);
        if (i == -1) s |= 1;
        if ((i == 0 || i == 1) ? i == 1 : italic != 0) s |= 2;
        if (dialog->bold() == 1) s |= 4;
    }
    return setNewPosition(0, int16_t(font), size, s);
}

int qEqWriter::prepareTextPosition() {
    if (!insertInheritedAttributes(caret, 1)) return 0;
    const uint8_t inherited = style.valueAt(caret);
    uint8_t s = uint8_t(inherited & ~15u);
    if (dialog->italic() != 0) s |= 2;
    if (dialog->bold() == 1) s |= 4;
    if (dialog->underline() == 1) s |= 8;
    const int face = dialog->fontIndex();
    // No face chosen: the automatic font. A face the document's table has
    // no room for fails the character rather than change its font.
    const int entry = face >= 0 ? fontEntryForFace(face) : -1;
    if (face >= 0 && entry < 0) return 0;
    return setNewPosition(1, int16_t(entry), dialogSizePercent(), s);
}

int qEqWriter::insertCharacter(int ch, int kind) {
    const int at = caret;
    if (!insertLayerByte(0, at, ch)) return 0;
    caret = int16_t(at + 1);
    if (!insertLayerByte(1, at, kind)) return 0;
    if (tree) tree->shiftPositions(at, 1);
    return 1;
}

int qEqWriter::insertOperator(int ch) { return prepareMathPosition(-1, 0) && insertCharacter(ch, EQK_OPERATOR); }

int qEqWriter::insertDigit(int ch) { return prepareMathPosition(-1, 0) && insertCharacter(ch, EQK_DIGIT); }

int qEqWriter::insertVariable(int ch) { return prepareMathPosition(-1, 0) && insertCharacter(ch, EQK_VARIABLE); }

int qEqWriter::insertGreek(int ch, int italic) {
    return prepareMathPosition(-1, italic) && insertCharacter(ch, EQK_GREEK);
}

int qEqWriter::insertSymbol(int ch, int font, int italic) {
    if (font < 0 && ch == 'l') {
        // The script l: no font the document already names holds it.
        int face = -1;
        for (const char* name : kScriptLFaces)
            if (face < 0) face = g_fontComboBox.selectString(name);
        if (face < 0) return 0;
        font = fontEntryForFace(face);
        if (font < 0) return 0;
    }
    return prepareMathPosition(font, italic) && insertCharacter(ch, EQK_SYMBOL);
}

int qEqWriter::insertSpace(int ch) {
    if (ch == EQ_TAB_CHAR) return insertTab(ch);
    return prepareMathPosition(-1, 0) && insertCharacter(ch, EQK_SPACE);
}

int qEqWriter::insertTab(int ch) { return prepareMathPosition(-1, 0) && insertCharacter(ch, EQK_TAB); }

int qEqWriter::insertTextChar(int ch) {
    if (!dialog) return 0;
    return prepareTextPosition() && insertCharacter(ch, EQK_DIGIT);
}

// ================================================================ structure

int qEqWriter::insertSlot(bool stepBack, bool asChild, int levelStep) {
    if (!tree) return 0;
    if (undoRecording) stepStructural = 1;
    const int at = caret;
    if (!insertInheritedAttributes(at, 2)) return 0;
    if (!insertLayerByte(0, at, EQK_OPEN) || !insertLayerByte(1, at, EQK_OPEN)) return 0;
    if (!insertLayerByte(0, at + 1, EQK_CLOSE) || !insertLayerByte(1, at + 1, EQK_CLOSE)) return 0;
    caret = int16_t(at + 2);
    tree->shiftPositions(at, 2);
    if (!(asChild ? tree->insertChild(at, levelStep) : tree->appendSibling(at, levelStep))) return 0;
    if (stepBack) caret = int16_t(caret - 1);
    return 1;
}

int qEqWriter::insertTemplate(int code, int variant, int slotCount, int paramCount, const unsigned char* params) {
    if (code <= EQT_NONE || code >= EQT_COUNT || paramCount < 0 || (paramCount > 0 && !params)) return 0;
    if (!insertSlot(true, true, 0)) return 0;
    qEqGroup* group = tree->current;
    if (!prepareMathPosition(-1, 0)) return 0;
    if (paramCount > 0 && !insertInheritedAttributes(caret, paramCount)) return 0;
    const int head = caret;
    if (!insertLayerByte(0, head, variant) || !insertLayerByte(1, head, EQK_HEAD_FIRST + code)) return 0;
    for (int i = 0; i < paramCount; ++i)
        if (!insertLayerByte(0, head + 1 + i, params[i]) || !insertLayerByte(1, head + 1 + i, EQK_PARAM)) return 0;
    caret = int16_t(head + 1 + paramCount);
    tree->shiftPositions(head, paramCount + 1);

    const qEqTemplateInfo& info = qEqTemplateInfoOf(code);
    const int8_t* steps = qEqLevelTable(info.levelRow);
    const int own = info.slotCount;
    int n = slotCount == 0 ? own : slotCount;
    if (n == 1) return insertSlot(true, true, steps[0]);
    if (n > 1) {
        if (!insertSlot(false, true, steps[0])) return 0;
        for (int i = 1; i < n; ++i)
            if (!insertSlot(false, false, own > 0 && i < 4 ? steps[i] : steps[0])) return 0;
        tree->current = group;
        qEqGroup* slot = group->firstChild;
        for (int i = 0; slot && i < info.mainSlot; ++i) slot = slot->next;
        if (!slot) return 0;
        tree->current = slot;
        caret = int16_t(slot->position + 1);
        return 1;
    }
    // No slots: the caret goes on after the template.
    tree->current = group;
    tree->toParent();
    caret = int16_t(caret + 1);
    return 1;
}

int qEqWriter::deleteChars(int count) {
    const int at = caret;
    if (count < 1 || at < 0 || at + count > textLength()) return 0;
    // A deletion at a slot's start gives the slot's opening mark the
    // attributes of the first character first, logged before the runs go:
    // Undo puts the characters back (the mark following the first again)
    // and then the mark's own values, which may differ from the
    // character's (a size or a style set on the slot's content only).
    if (at > 0 && kindAt(at - 1) == EQK_OPEN && kindAt(at) != EQK_CLOSE && !copyAttributesFromNext(at - 1)) return 0;
    if (!deleteLayerBytes(0, at, count) || !deleteLayerBytes(1, at, count)) return 0;
    if (!removeAttributes(at, count)) return 0;
    if (at > 0 && kindAt(at - 1) == EQK_OPEN && kindAt(at) != EQK_CLOSE && !copyAttributesFromNext(at - 1)) return 0;
    if (tree) tree->shiftPositions(at, -count);
    return 1;
}

// ================================================================ accents

int qEqWriter::addHat(int pos, int code) {
    if (pos <= 0 || pos > textLength()) return 1;
    const int at = pos - 1;
    const unsigned kind = kindAt(at);
    const unsigned ch = charAtPos(at);
    // Characters only: not spaces, tab stops, marks or heads; among the
    // special glyphs only the barred h and l (17, 18) take accents.
    if (kind < EQK_OPERATOR || kind > EQK_SYMBOL || (ch < 32 && ch != 17 && ch != 18)) return 1;
    int level = 3;
    for (int i = 0; i < 4; ++i) {
        if (hats[i].valueAt(at) == 0) {
            level = i;
            break;
        }
    }
    if (!logHatChange(at, level, hats[level].valueAt(at), code)) return 0;
    return hats[level].set(at, uint8_t(code), 1);
}

int qEqWriter::removeHat(int pos) {
    if (pos <= 0 || pos > textLength()) return 0;
    const int at = pos - 1;
    int level = -1;
    for (int i = 0; i < 4 && hats[i].valueAt(at) != 0; ++i) level = i;
    if (level < 0) return 0;
    if (!logHatChange(at, level, hats[level].valueAt(at), 0)) return 0;
    return hats[level].set(at, 0, 1);
}

// ================================================================ edit steps

int qEqWriter::beginEditStep(int code) {
    bool continues = false;
    if (stepStart >= 0 && code > 0 && code == stepLastCommand) {
        switch (code) {
        case kStepTextTyping:
        case kStepMathTyping: continues = caret == stepLastPos + 1; break;
        case kStepBackspace: continues = caret == stepLastPos - 1; break;
        case kStepDelete: continues = caret == stepLastPos; break;
        default: break;
        }
    }
    if (!continues) {
        endEditStep();
        stepStart = caret;
    }
    stepLastCommand = code;
    stepLastPos = caret;
    stepStructural = 0;
    return caret;
}

void qEqWriter::endEditStep() {
    if (stepStart >= 0) {
        if (posRing.push(0, stepStart, 0, caret, -1, stepStructural) && ops) ops->dropOldestGroup();
        if (!posRing.locked) {
            const int appended = closeGroup();
            posRing.lock(appended == 0);
        }
    }
    stepStart = -1;
    stepStructural = 0;
}

// ================================================================ tree queries

qEqGroup* qEqWriter::childGroupAtCaret() {
    if (!tree || !tree->current) return nullptr;
    for (qEqGroup* c = tree->current->firstChild; c; c = c->next)
        if (c->position == caret) return c;
    return nullptr;
}

qEqGroup* qEqWriter::mainSlotOf(qEqGroup* group) {
    if (!group || !eqIsHeadKind(kindAt(group->position + 1))) return nullptr;
    const int main = qEqTemplateInfoOf(int(kindAt(group->position + 1)) - EQK_HEAD_FIRST).mainSlot;
    qEqGroup* slot = group->firstChild;
    for (int i = 0; slot && i < main; ++i) slot = slot->next;
    return slot;
}

int qEqWriter::canMoveHorizontally(qEqGroup* group) {
    if (!group || !eqIsHeadKind(kindAt(group->position + 1))) return 0;
    const int code = int(kindAt(group->position + 1)) - EQK_HEAD_FIRST;
    return qEqHasHorizontalSlotOrder(code, charAtPos(group->position + 1)) ? 1 : 0;
}

int qEqWriter::canMoveVertically(qEqGroup* group) {
    if (!group || !eqIsHeadKind(kindAt(group->position + 1))) return 0;
    const int code = int(kindAt(group->position + 1)) - EQK_HEAD_FIRST;
    return qEqHasVerticalSlotOrder(code, charAtPos(group->position + 1)) ? 1 : 0;
}

int qEqWriter::isTextMode() { return dialog ? dialog->isTextMode() : 0; }

int qEqWriter::isGreekInput() { return dialog ? dialog->isGreekInput() : 0; }

void qEqWriter::inflateRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    left -= 2;
    top -= 1;
    right += 2;
    bottom += 1;
}

// ================================================================ the dialog

void qEqWriter::syncDialog(bool modeChange) {
    if (!dialog) return;
    qEqDlg& d = *dialog;
    qEqGroup* group = tree ? tree->current : nullptr;
    const int level = currentLevel();
    const int from = std::min(selAnchor, selEnd);
    const int to = std::max(selAnchor, selEnd);
    if (from == to) {
        const int mark = group ? group->position : 0;
        d.setHorizontalOffset(offsetX.valueAt(mark) * zoom / 4);
        d.setVerticalOffset(offsetY.valueAt(mark) * zoom / 4);
        const int16_t saved = caret;
        qEqCharInfo info;
        caret = int16_t(std::max(saved - 1, 0));
        info.peek(*this);
        caret = saved;
        const bool stop = modeChange && d.isTextMode() != info.mode;
        if (!stop) {
            d.setMode(info.mode);
            if (info.mode == 0) {
                d.setItalic((info.style & 1) ? -1 : (info.style >> 1) & 1);
            } else {
                d.setItalic((info.style >> 1) & 1);
                d.setUnderline((info.style >> 3) & 1);
                const int entry = info.fontNumber < 0 ? 0 : info.fontNumber;
                d.setFontIndex(document ? document->fontTable.item(entry).listIndex : -1);
            }
            d.setSize(percentToPoints(level, info.size));
            d.setBold((info.style >> 2) & 1);
            qEqGroup* parent = group ? group->parent : nullptr;
            if (parent) {
                const int head = parent->position + 1;
                const int kind = kindAt(head);
                const int variant = charAtPos(head);
                if (kind == int(EQK_HEAD_FIRST) + EQT_ROWS) d.setRowsAlignment(variant - 1);
                if (kind == int(EQK_HEAD_FIRST) + EQT_ARRAY || kind == int(EQK_HEAD_FIRST) + EQT_SMALL_ARRAY) {
                    d.showArrayAtCursor(variant - 1, charAtPos(head + 1), charAtPos(head + 2));
                } else {
                    d.showNoArray();
                }
            }
        }
    } else {
        if (modeChange) return;
        bool hasMark = false;
        for (int p = from; p < to && !hasMark; ++p) hasMark = kindAt(p) == EQK_OPEN;
        int16_t x = 0, y = 0;
        if (!hasMark && offsetX.isUniform(from, to, x)) {
            d.setHorizontalOffset(x * zoom / 4);
        } else {
            d.clearHorizontalOffset();
        }
        if (!hasMark && offsetY.isUniform(from, to, y)) {
            d.setVerticalOffset(y * zoom / 4);
        } else {
            d.clearVerticalOffset();
        }
        uint8_t m = 0;
        if (!mode.isUniform(from, to, m)) m = 0;
        d.setMode(m);
        uint8_t bits = 0;
        if (!style.isUniformMasked(from, to, 1, bits) || bits) {
            d.setItalic(-1);
        } else {
            d.setItalic(style.isUniformMasked(from, to, 2, bits) ? bits >> 1 : -1);
        }
        d.setBold(style.isUniformMasked(from, to, 4, bits) ? bits >> 2 : -1);
        if (m == 1) {
            d.setUnderline(style.isUniformMasked(from, to, 8, bits) ? bits >> 3 : -1);
            int16_t font = 0;
            if (fontNumber.isUniform(from, to, font) && document) {
                d.setFontIndex(document->fontTable.item(font < 0 ? 0 : font).listIndex);
            } else {
                d.setFontIndex(-1);
            }
        }
        int16_t size = 0;
        d.setSize(sizePercent.isUniform(from, to, size) ? percentToPoints(level, size) : 0);
        d.showNoArray();
    }
    d.setBaseSize(baseSize);
    d.updateClipboardButtons();
    d.updateUndoButtons();
}
