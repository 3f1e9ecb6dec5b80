// The Insert commands that put something other than typed characters into
// the text: views of program variables and other objects of the kind
// registry (made on the document, edited in their dialog, referred to from
// the text), number fields, the page number and the three breaks. An
// inserted object and its reference are one undo step. Leans on the kind
// registry, typing (typeText, insertTextWithAttrs) and the undo records.
#include <algorithm>
#include <cstring>
#include <string>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qpicturemakers.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocundoops.h"
#include "docmodel/objects/qobject.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "docmodel/qstyletable.h"
#include "platform/qui.h"
#include "foundation/qstream.h"
#include "platform/qt/zapp.h"

namespace {

void beep() { zApp::instance().beep(); }

}  // namespace

int qDocEditor::insertCommandReady(bool notInField) {
    if (!canRunCommand() || (notInField && caretInfo.typingMode == HIT_FIELD)) {
        beep();
        return 0;
    }
    return 1;
}

int qDocEditor::insertObject(qObject* object) {
    int endPara = 0;
    int32_t endChar = 0;
    return placeObjectElement(object, -1, endPara, endChar);
}

int qDocEditor::placeObjectElement(qObject* object, int number, int& endPara, int32_t& endChar) {
    const int para = caretInfo.caretPara;
    if (!object || !paraSpec(para)) {
        delete object;
        return 0;
    }
    // The object joins the insertion's own step: one Undo takes back the
    // reference and the object together.
    closeUndoStep();
    const int16_t index = objectTable.add(object);
    if (index < 0) {
        delete object;
        outOfMemory();
        return 0;
    }
    recordMark(UNDO_OBJECT_ADDED, index);
    const char low = char(index % 223 + 32), high = char(index / 223 + 32);
    char element[6] = {char(PC_OBJECT), low, high, 0};
    int length = 4;
    if (number >= 0) {
        uint8_t n[2];
        encodeBase223(number, n);
        const char numbered[6] = {char(PC_EQUATION), char(n[0]), char(n[1]), low, high, 0};
        std::memcpy(element, numbered, sizeof numbered);
        length = 6;
    }
    const int32_t before = caretInfo.caretChar;
    const qCharAttr around = before > 0 ? caretInfo.caretCharAttr : styleCharAttrs(para);
    const qCharAttr wanted = typingAttrs(around);
    clearSelection();
    ensureCaretVisible();
    destroyCaret();
    int p = para;
    int32_t position = before;
    if (!insertTextWithAttrs(p, position, around, element, length, wanted, around, -1)) {
        // The object stays in the table, without a reference.
        closeUndoStep();
        beep();
        return 0;
    }
    relayoutAtCaret(p, position, p);
    recordCurrentLayoutCursor(0);
    // A numbered equation's step is chained to the renumbering after it.
    if (number >= 0) recordMark(UNDO_CHAIN_FORWARD, 0);
    pushUndoPositions(para, before, p, position, 0);
    closeUndoStep();
    if (number >= 0) recordMark(UNDO_CHAIN_BACK, 0);
    endPara = p;
    endChar = position;
    return 1;
}

int qDocEditor::insertViewer(char kindLetter) {
    if (!insertCommandReady(true)) return 0;
    qObject* object = makeNewObject(kindLetter, &docInfo);
    if (!object) {
        outOfMemory();
        return 0;
    }
    qTape before, after;
    qExModule* module = mainVariables();
    const int confirmed = object->editInDialog(this, before, after, module, isStandalone);
    updateWindowNow();
    if (confirmed != 1) {
        delete object;
        return 0;
    }
    return insertObject(object);
}

int qDocEditor::insertPicture() {
    if (!insertCommandReady(true)) return 0;
    const qPictureMakers& makers = pictureMakers();
    if (!makers.insertFromFile || !makers.pictureToInsert) {
        qUI().beep();
        return 0;
    }
    qObject* object = makers.insertFromFile(this, &docInfo);
    if (!object) {
        outOfMemory();
        return 0;
    }
    updateWindowNow();
    if (!makers.pictureToInsert(object)) {
        delete object;
        return 0;
    }
    return insertObject(object);
}

void qDocEditor::resetSelectedCounter() {
    if (!selectedObject) return;
    selectedObject->resetCounter();
    // Its ticks come from the idle list.
    if (selectedObject->inOverdrawMode()) setIdleActive(1);
}

int qDocEditor::insertEquation(int numbered) {
    if (!insertCommandReady(true)) return 0;
    qObjectVariantMaker make = objectVariantMaker('E');
    if (!make) {
        qUI().beep();
        return 0;
    }
    const int32_t barSize = formatBarState[BAR_SIZE];
    const int points = barSize >= 1 ? barSize : (docInfo.lastFontPoints >= 1 ? docInfo.lastFontPoints : 12);
    qObject* object = make(&docInfo, numbered ? 1 : 0, points);
    if (!object) {
        outOfMemory();
        return 0;
    }
    qTape before, after;
    qExModule* module = mainVariables();
    const int confirmed = object->editInDialog(this, before, after, module, isStandalone);
    updateWindowNow();
    if (confirmed != 1) {
        delete object;
        return 0;
    }
    if (!numbered) return insertObject(object);

    const int para = caretInfo.caretPara;
    if (!paraSpec(para)) {
        delete object;
        return 0;
    }
    const int32_t chr = caretInfo.caretChar;
    const int number = std::clamp(nextEquationNumber(para, chr), 0, 49729);
    int p = para;
    int32_t position = chr;
    if (!placeObjectElement(object, number, p, position)) return 0;
    // The equations after it, and the fields that name them, move up by
    // one; Undo takes the insertion and the renumbering back at once.
    fieldsInfo.clearCounters();
    fieldsInfo.rangeStartPara = para;
    fieldsInfo.rangeEndPara = p;
    fieldsInfo.rangeStartChar = chr;
    fieldsInfo.rangeEndChar = position;
    fieldsInfo.present[FK_EQUATION] = 1;
    fieldsInfo.first[FK_EQUATION] = fieldsInfo.last[FK_EQUATION] = number;
    fieldsInfo.count[FK_EQUATION] = 1;
    startRenumberingInserted();
    return 1;
}

int qDocEditor::insertNumberField(int code) {
    if (!insertCommandReady(false)) return 0;
    const char field[3] = {char(code), '_', 0};
    if (!typeText(field, 3)) return 0;
    stepCaretBackOne();
    return 1;
}

int qDocEditor::insertCaption(int code) {
    const int kind = captionKind(unsigned(code));
    if (kind < 0 || kind == FK_EQUATION || !insertCommandReady(true)) return 0;
    int para = caretInfo.caretPara;
    const int32_t chr = caretInfo.caretChar;
    qParaSpec* ps = paraSpec(para);
    if (!ps) return 0;
    const int number = std::clamp(nextCaptionNumber(kind, para, chr), 0, 49729);
    uint8_t b[2];
    encodeBase223(number, b);
    const char element[6] = {char(code), char(b[0]), char(b[1]), 0, '.', ' '};
    // Figures and tables stand in the Caption style, references in Normal.
    const int style = code == PC_REFERENCE_CAPTION ? 0 : 3;
    qCharAttr before;
    if (lineLength(para) > 0) {
        before = caretInfo.caretCharAttr;
    } else {
        recordParaCharAttr(para, ps->chars, qCharAttr());
        ps->chars = qCharAttr();
        before = styleCharAttrs(para);
    }
    qStyleAttr s;
    docInfo.styleTable.resolvedStyle(style < docInfo.styleTable.count ? style : 0, s);
    const qCharAttr wanted = s.chars;
    closeUndoStep();
    clearSelection();
    ensureCaretVisible();
    int32_t position = chr;
    if (!insertTextWithAttrs(para, position, before, element, 6, wanted, wanted, -1)) {
        qUI().beep();
        return 0;
    }
    ps = paraSpec(para);
    const bool styleChanged = ps && ps->styleIndex != style && style < docInfo.styleTable.count;
    if (styleChanged) {
        recordParaStyle(para, ps->styleIndex, style);
        ps->styleIndex = uint8_t(style);
    }
    if (chr > 0 && styleChanged) relayoutCaretParagraph(para, position, para);
    else relayoutAtCaret(para, position, para);
    recordCurrentLayoutCursor(0);
    queueOp(DOP_SYNC_FORMAT, 0, 0);
    recordMark(UNDO_CHAIN_FORWARD, 0);
    pushUndoPositions(para, chr, para, position, 0);
    closeUndoStep();
    recordMark(UNDO_CHAIN_BACK, 0);
    // The captions after it, and the fields that follow them, move up by
    // one in the insertion pass; Undo takes both back at once.
    fieldsInfo.clearCounters();
    fieldsInfo.rangeStartPara = fieldsInfo.rangeEndPara = para;
    fieldsInfo.rangeStartChar = chr;
    fieldsInfo.rangeEndChar = position;
    fieldsInfo.present[kind] = 1;
    fieldsInfo.first[kind] = fieldsInfo.last[kind] = number;
    fieldsInfo.count[kind] = 1;
    startRenumberingInserted();
    return 1;
}

int qDocEditor::insertPageNumber() {
    if (!insertCommandReady(false)) return 0;
    const char field[2] = {char(PC_PAGE_NUMBER), 0};
    return typeText(field, 2);
}

int qDocEditor::insertBreak(int code) {
    if (code != PC_PAGE_BREAK && code != PC_LINE_BREAK && code != PC_NBSP) return 0;
    return typeChar(code);
}
