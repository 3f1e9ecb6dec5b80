// Cut, Copy and Paste of the document editor: the private record in which
// a fragment travels between documents (and within one), the text form
// beside it, and the paste of either. The record is outside input when it
// comes back: every count, length, element and value is checked, reading
// stops at the first bad piece and keeps those before it. A second private
// entry stamps the record with the process, editor and copy that wrote it,
// so that only this editor's own last fragment takes the own-fragment path
// (fonts and colours kept, outside references replayed, cut objects
// reused); any other record is fitted in as a foreign one. Leans on the
// range scan and the renumbering passes (qdocnumbering.cpp), the deletion
// of the selection (qdocdelete.cpp), the typing primitives and the toolkit
// layer's clipboard. A selected object (or the first of a copied range)
// travels as pictures too: its recording as a picture and its cached
// bitmap; pasted, either becomes an object of the registered picture kind.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "doceditor/editor/qdocattrcodes.h"
#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qpicturemakers.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocundoops.h"
#include "docmodel/objects/qobject.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qdocrecord.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparaquery.h"
#include "docmodel/qparasetters.h"
#include "docmodel/qparatext.h"
#include "docmodel/qparawriters.h"
#include "foundation/qstream.h"
#include "platform/qt/zclipboard.h"
#include "platform/qui.h"
#include "ui/qpastedlg.h"

namespace {

// Who wrote the record: process, editor and copy serial.
constexpr const char* kClipStampFormat = "application/x-tavoret-document-stamp";

uint32_t nextClipSerial() {
    static uint32_t serial = 0;
    return ++serial;
}

std::string stampOf(const void* editor, uint32_t serial) {
    char b[80];
    std::snprintf(b, sizeof b, "%ld:%p:%u", long(getpid()), editor, unsigned(serial));
    return b;
}

// Whether character attributes read from a record hold values an
// attribute code can carry (its operand is never below 32): indexes and
// sizes up to inherit, vertical offsets within their range, and the three
// two-bit states of the style byte set.
bool clipCharAttrValid(const qCharAttr& a) {
    if (a.fontIndex > CHAR_INHERIT || a.size > CHAR_INHERIT || a.colorIndex > CHAR_INHERIT) return false;
    if (a.vpos < -111 || a.vpos > VPOS_INHERIT) return false;
    for (int shift = 0; shift < 6; shift += 2)
        if (((a.styleBits >> shift) & 3) == 0) return false;
    return true;
}

}  // namespace

std::string qDocEditor::clipStamp() const { return clipSerial ? stampOf(this, clipSerial) : std::string(); }

namespace {

// Pictures are pasted only when a picture kind can take them.
bool pictureKindRegistered() { return objectKind('P') != nullptr; }

}  // namespace

std::string qDocEditor::clipFormatName() { return std::string("Tavoret") + "-Document"; }

int qDocEditor::canPasteDocument() { return pasteSpecialChoices().empty() ? 0 : 1; }

std::vector<int> qDocEditor::pasteSpecialChoices() {
    std::vector<int> out;
    if (zClipboard::hasFormat(zCF_DOCUMENT)) out.push_back(0);
    if (zClipboard::hasText()) out.push_back(1);
    if (pictureKindRegistered()) {
        if (zClipboard::hasPicture()) out.push_back(2);
        if (zClipboard::hasBitmap()) out.push_back(3);
    }
    return out;
}

void qDocEditor::putObjectPictures(zClipboardData& data) {
    qObject* o = selectedObject;
    if (!o) return;
    // Hundredths of a millimetre.
    const int32_t x = int32_t(std::floor(o->width() * 100 + 0.5));
    const int32_t y = int32_t(std::floor(o->height() * 100 + 0.5));
    if (o->cachedMetafile && o->cachedMetafile->metafile) {
        data.setPicture(*o->cachedMetafile->metafile, x, y);
    } else if (o->isNotPicture()) {
        // The object draws itself into a recording at 100 pixels a
        // millimetre with a margin of 0.1 mm; an image keeps its own
        // pixels and a margin of one.
        const bool image = o->kindLetter() == 'I';
        const int W = image ? o->pixelWidth(&display()) : x;
        const int H = image ? o->pixelHeight(&display()) : y;
        const int m = image ? 2 : 20;
        if (W > 0 && H > 0) {
            zMetafile recording;
            const zRect frame{0, 0, W + m, H + m};
            const double xScale = docInfo.xScale, yScale = docInfo.yScale;
            zDisplay* current = docInfo.currentDisplay;
            {
                zRecordDisplay recorder(recording, frame, image ? 96 : 2540);
                if (!image) docInfo.xScale = docInfo.yScale = 100.0;
                docInfo.currentDisplay = &recorder;
                recorder.acquire();
                o->paint(m / 2, H + m / 2, W, H, 0, qDrawTarget{&recorder, frame}, 0);
                recorder.release();
            }
            docInfo.xScale = xScale;
            docInfo.yScale = yScale;
            docInfo.currentDisplay = current;
            data.setPicture(recording, x + 20, y + 20);
            if (image) o->onScaleChanged();
        }
    } else if (o->isBitmap() && o->cachedBitmap && !o->cachedBitmap->isNull()) {
        // A bitmap picture: the bitmap whole in a recording of its pixels.
        zMetafile recording;
        const zRect frame{0, 0, o->cachedBitmap->width(), o->cachedBitmap->height()};
        {
            zRecordDisplay recorder(recording, frame);
            recorder.acquire();
            recorder.drawBitmap(0, 0, *o->cachedBitmap);
            recorder.release();
        }
        data.setPicture(recording, x, y);
    }
    if (o->cachedBitmap && !o->cachedBitmap->isNull()) data.setBitmap(*o->cachedBitmap);
}

// ---------------------------------------------------------------- writing

int qDocEditor::writeClipboardRecord(int firstObject) {
    int sp = 0, ep = 0;
    int32_t sc = 0, ec = 0;
    if (!selectionBounds(sp, sc, ep, ec)) return 0;
    // A range ending at character 0 of a paragraph stops at the break
    // before it.
    int lastPara = ep;
    int32_t lastEnd = ec;
    if (ec == 0 && ep > sp) {
        lastPara = ep - 1;
        lastEnd = lineLength(lastPara) + 1;
    }
    if (clipWriteFaults > 0) {
        --clipWriteFaults;
        return 0;
    }
    qTape tape(256);
    if (tape.failed()) return 0;
    clipCopiedHere = 1;
    scanInfo.clipObjects.writeToTape(tape);
    objectTable.writeToTape(tape, scanInfo.clipObjects);
    docInfo.fontTable.writeToTape(tape);
    docInfo.colorTable.writeToTape(tape);
    qCharAttr startAttrs = selInfo.selStart->attr, endAttrs = selInfo.selEnd->attr;
    reduceCharAttr(startAttrs, styleCharAttrs(sp));
    reduceCharAttr(endAttrs, styleCharAttrs(lastPara));
    writeCharAttrToTape(startAttrs, tape);
    writeCharAttrToTape(endAttrs, tape);
    for (int p = sp; p <= lastPara && tape.good(); ++p) {
        qEditLine* rec = lineAt(p);
        qParaSpec* ps = rec ? paraSpecOf(*rec) : nullptr;
        if (!ps) break;
        const int32_t len = rec->length;
        const int32_t from = p == sp ? std::min<int32_t>(sc, len) : 0;
        const int32_t to = p == lastPara ? lastEnd : len + 1;
        const int32_t n = std::min(to, len) - from + (to > len ? 1 : 0);
        if (n > 32767) return 0;  // a piece's count is 16-bit
        tape.writeInt16(n).writeByte(ps->styleIndex);
        ps->para.writeToTape(tape);
        qCharAttr chars = ps->chars;
        reduceCharAttr(chars, styleCharAttrs(p));
        writeCharAttrToTape(chars, tape);
        copyRangeToTape(*rec, tape, from, to);
    }
    tape.writeInt16(-1);
    if (!tape.good()) return 0;

    zClipboardData data;
    data.setPrivate(zCF_DOCUMENT, std::string(reinterpret_cast<const char*>(tape.buffer()), tape.position()));
    clipSerial = nextClipSerial();
    data.setPrivate(kClipStampFormat, clipStamp());
    if (!(selectedObject && selectedObject->isSelected())) {
        qTape text(256);
        for (int p = sp; p <= lastPara && text.good(); ++p) {
            qEditLine* rec = lineAt(p);
            if (!rec || !paraSpecOf(*rec)) break;
            const int32_t from = p == sp ? std::min<int32_t>(sc, rec->length) : 0;
            const int32_t to = p == lastPara ? lastEnd : rec->length + 1;
            writeParaPlainText(*rec, text, from, to, &objectTable);
        }
        // The text ends at its first 0 for whoever reads it: an object's
        // "#" comes with one, which would cut off everything after it.
        std::string plain;
        if (text.good())
            for (uint32_t k = 0; k < text.position(); ++k)
                if (text.buffer()[k] != 0) plain += char(text.buffer()[k]);
        if (!plain.empty()) data.setText(std::move(plain));
    }
    if (selectedObject && selectedObject->isSelected()) {
        putObjectPictures(data);
    } else if (qObject* first = firstObject >= 0 ? objectTable.objectAt(firstObject) : nullptr) {
        selectedObject = first;
        putObjectPictures(data);
        selectedObject = nullptr;
    }
    if (!zClipboard::set(data)) return 0;
    onPasteStateChanged();
    return 1;
}

// ---------------------------------------------------------------- Copy and Cut

void qDocEditor::copy() { copyOrCut(0); }

void qDocEditor::cut() { copyOrCut(1); }

void qDocEditor::copyOrCut(int cutting) {
    const bool objectSelected = selectedObject && selectedObject->isSelected();
    if (selInfo.empty() && !objectSelected) return;
    if (!canRunCommand()) {
        qUI().beep();
        return;
    }
    if (cutting) closeUndoStep();
    if (objectSelected && !selectedObject->isNotPicture() && selectedObject->tapeSize() > 256) {
        // A large picture travels as its pictures only.
        zClipboardData pictures;
        putObjectPictures(pictures);
        if (pictures.empty()) zClipboard::clear();
        else zClipboard::set(pictures);
        onPasteStateChanged();
        if (cutting) {
            deselectObject();
            if (!deleteAtCaretWhenReady(DOC_KEY_DELETE)) qUI().beep();
        }
        return;
    }
    beginWait();
    clipFromCut = 0;
    if (objectSelected) {
        // The object's element is the range.
        anchorSelection();
        qEditLine* rec = lineAt(caretInfo.caretPara);
        int32_t end = caretInfo.caretChar;
        if (rec) stepRight(*rec, end);
        selInfo.moving = selInfo.anchor;
        selInfo.moving.chr = end;
        selInfo.next = selInfo.moving;
        selInfo.selStart = &selInfo.anchor;
        selInfo.selEnd = &selInfo.moving;
        mirrorSelectionEnds();
    }
    int sp = 0, ep = 0;
    int32_t sc = 0, ec = 0;
    selectionBounds(sp, sc, ep, ec);
    scanInfo.remapping = 0;
    scanInfo.collecting = 1;
    scanInfo.rangeStartPara = sp;
    scanInfo.rangeStartChar = sc;
    scanInfo.rangeEndPara = ep;
    scanInfo.rangeEndChar = ec;
    scanInfo.clipObjects.count = 0;
    scanInfo.clipObjects.cursor = 0;
    fieldsInfo.clearCounters();
    const int16_t firstObject = scanRange();
    if (!writeClipboardRecord(firstObject)) {
        if (objectSelected) {
            // The pictures of the selected object are offered all the same.
            zClipboardData pictures;
            putObjectPictures(pictures);
            if (!pictures.empty()) zClipboard::set(pictures);
        }
        showDocMessage("Insufficient memory to complete Copy operation");
    } else if (!cutting) {
        fieldsInfo.clearCounters();
        fieldsInfo.clearMarks = 1;
        startRenumbering();
    } else {
        clipFromCut = 1;
        // The cut objects stay in the table for a paste here to reuse;
        // their marks go only now that the record holds them.
        for (int k = 0; k < scanInfo.clipObjects.count; ++k) {
            const int index = scanInfo.clipObjects.values[k];
            if (index >= 0 && index < objectTable.count)
                objectTable.entries[index].flags = uint8_t(objectTable.entries[index].flags & ~OBJENTRY_LIVE);
        }
        if (objectSelected) deselectObject();
        removeSelectedRange(1);
        fieldsInfo.recordUndo = 1;
        fieldsInfo.clearMarks = 1;
        fieldsInfo.markRemoved = 1;
        fieldsInfo.renumberRefs = 1;
        startRenumbering();
    }
    if (objectSelected && !cutting) collapseSelectionAtCaret();
    scanInfo.clipObjects.count = 0;
    scanInfo.clipObjects.cursor = 0;
    queueOp(DOP_END_WAIT, 0, 0);
}

// ---------------------------------------------------------------- Paste

void qDocEditor::paste(int choice) {
    if (!commandGuard()) {
        qUI().beep();
        return;
    }
    if (isBusy()) queueOp(DOP_PASTE, choice, 0);
    else insertFromClipboard(choice);
}

void qDocEditor::pasteSpecial(int choice) {
    if (!canRunCommand()) {
        qUI().beep();
        return;
    }
    const std::vector<int> present = pasteSpecialChoices();
    if (std::find(present.begin(), present.end(), choice) == present.end()) return;
    if (!selInfo.empty()) {
        // The deletion's renumbering runs first; the paste follows it.
        deleteSelection();
        queueOp(DOP_PASTE, choice, 0);
        return;
    }
    insertFromClipboard(choice);
}

void qDocEditor::pasteSpecial() {
    if (!canRunCommand()) {
        qUI().beep();
        return;
    }
    qPasteSpecialDlg dialog(this, clipFormatName(), pasteSpecialChoices());
    // What the dialog covered is drawn again at once.
    repaintAll();
    updateWindowNow();
    if (dialog.ok()) pasteSpecial(dialog.choice());
}

void qDocEditor::insertClipPicture(int choice) {
    const qObjectKind* kind = objectKind('P');
    if (!kind) return;
    double wMm = 0, hMm = 0;
    std::unique_ptr<qMetafilePict> recording;
    std::unique_ptr<zBitmap> bitmap;
    if (choice == 2) {
        recording = std::make_unique<qMetafilePict>();
        recording->metafile = std::make_unique<zMetafile>();
        if (!zClipboard::picture(*recording->metafile, recording->xExt, recording->yExt)) return;
        wMm = recording->xExt / 100.0;
        hMm = recording->yExt / 100.0;
    } else {
        bitmap = std::make_unique<zBitmap>();
        if (!zClipboard::bitmap(*bitmap)) return;
        // Screen pixels.
        wMm = bitmap->width() * 25.4 / 96;
        hMm = bitmap->height() * 25.4 / 96;
    }
    // The picture kind's own constructors size and fit it themselves.
    const qPictureMakers& makers = pictureMakers();
    if (choice == 2 ? makers.fromRecording != nullptr : makers.fromBitmap != nullptr) {
        qObject* made = choice == 2 ? makers.fromRecording(&docInfo, std::move(recording))
                                    : makers.fromBitmap(&docInfo, std::move(bitmap));
        if (!made) outOfMemory();
        else insertObject(made);
        return;
    }
    qObject* picture = kind->make(&docInfo);
    if (!picture) {
        outOfMemory();
        return;
    }
    // Fitted into the text area of a page, its shape kept.
    const double roomW = docInfo.pageWidth - docInfo.leftMargin - docInfo.rightMargin;
    const double roomH = docInfo.bodyHeight;
    if (wMm > 0 && hMm > 0) {
        double f = 1;
        if (roomW > 0 && wMm > roomW) f = std::min(f, roomW / wMm);
        if (roomH > 0 && hMm > roomH) f = std::min(f, roomH / hMm);
        picture->setWidth(wMm * f);
        picture->setHeight(hMm * f);
    }
    picture->cachedMetafile = std::move(recording);
    picture->cachedBitmap = std::move(bitmap);
    insertObject(picture);
}

void qDocEditor::insertFromClipboard(int choice) {
    if (!paraSpec(caretInfo.caretPara)) return;
    if (caretInfo.typingMode == HIT_FIELD) {
        // The caret stands inside a number field being typed: at its
        // terminating 0 the paste goes after the field, right after its
        // code before it; anywhere else in it the paste is refused.
        qEditLine* rec = lineAt(caretInfo.caretPara);
        const qParaText t(rec->text, rec->length);
        int32_t at = caretInfo.caretChar;
        if (t.at(at) == 0 && at < t.length) {
            skipToElementEnd(*rec, at);
        } else if (at == 0 || !isUnitCode(t.at(at - 1))) {
            qUI().beep();
            return;
        } else {
            elementStartBefore(*rec, at);
        }
        caretInfo.caretChar = at;
        caretInfo.caretLine = -1;
        caretInfo.typingMode = HIT_NOTHING;
        caretInfo.caretElementValue = -1;
    }
    closeUndoStep();
    layoutCursor = qDocLayoutCursor();
    if (!selInfo.empty()) {
        deleteSelection();
        queueOp(DOP_PASTE, choice, 0);
        return;
    }
    if ((choice == -1 || choice == 0) && zClipboard::hasFormat(zCF_DOCUMENT)) {
        // A long record takes a while to fetch: the wait shows before it.
        beginWait();
        showPasteProgress(0, 1);
        const std::string bytes = zClipboard::privateData(zCF_DOCUMENT);
        if (bytes.empty()) {
            queueOp(DOP_END_WAIT, 0, 0);
            return;
        }
        const bool own = clipSerial != 0 && zClipboard::privateData(kClipStampFormat) == clipStamp();
        insertClipRecord(bytes.data(), bytes.size(), own ? 1 : 0);
    } else if ((choice == -1 || choice == 1) && zClipboard::hasText()) {
        // A long text takes a while to fetch: the wait shows before it.
        beginWait();
        showPasteProgress(0, 1);
        insertClipText(zClipboard::text());
    } else if ((choice == -1 || choice == 2) && pictureKindRegistered() && zClipboard::hasPicture()) {
        insertClipPicture(2);
    } else if ((choice == -1 || choice == 3) && pictureKindRegistered() && zClipboard::hasBitmap()) {
        insertClipPicture(3);
    } else {
        return;
    }
    queueOp(DOP_SYNC_FORMAT, 0, 0);
}

void qDocEditor::insertClipText(const std::string& text) {
    beginWait();
    const int oldPara = caretInfo.caretPara;
    const int32_t oldChar = caretInfo.caretChar;
    int para = oldPara;
    int32_t position = oldChar;
    std::string line;
    // The status line counts the text in every fiftieth of it (a long one).
    const std::size_t progressStep = std::max<std::size_t>(text.size() / 50, std::size_t(1) << 16);
    std::size_t nextProgress = progressStep;
    for (std::size_t i = 0; i < text.size();) {
        if (i >= nextProgress) {
            showPasteProgress(i, text.size());
            nextProgress = i + progressStep;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        const bool broken = end < text.size();
        line.assign(text, i, end - i);
        for (char& c : line)
            if (uint8_t(c) < 32) c = ' ';
        if (broken) line += '\n';
        i = broken ? end + 1 : end;
        // CR LF is one break, and so is LF LF.
        if (broken && i < text.size() && text[i] == '\n') ++i;
        if (line.empty()) continue;
        const qCharAttr at = position > 0 ? attrsBefore(para, position) : styleCharAttrs(para);
        if (!insertTextWithAttrs(para, position, at, line.data(), int(line.size()), at, at, -1)) break;
    }
    caretInfo.caretPara = oldPara;
    caretInfo.caretChar = oldChar;
    caretInfo.caretLine = -1;
    relayoutCaretParagraph(para, position, para);
    recordCurrentLayoutCursor(oldPara);
    pushUndoPositions(oldPara, oldChar, para, position, 0);
    closeUndoStep();
    anchorSelection();
    queueOp(DOP_END_WAIT, 0, 0);
}

int qDocEditor::insertClipRecord(const char* bytes, std::size_t length, int own) {
    if (!bytes || length == 0 || length > 0x7FFFFFFF) {
        // The paste may have shown the wait before it fetched the record.
        queueOp(DOP_END_WAIT, 0, 0);
        return 0;
    }
    if (!own) clipFromCut = 0;
    qTape tape(bytes, uint32_t(length));
    beginWait();
    // 1-2: the object index list and the objects, appended (or, after a
    // Cut here, read and dropped: the cut objects are still in the table).
    qShortArray& list = scanInfo.clipObjects;
    list.readFromTape(tape);
    if (tape.failed()) {
        list.count = 0;
        queueOp(DOP_END_WAIT, 0, 0);
        return 0;
    }
    list.cursor = clipFromCut ? 0 : objectTable.count;
    const int appended = !clipFromCut && int(objectTable.count) + list.count <= objectTable.maximum;
    if (!appended) list.cursor = -1;  // no list position gives a valid index
    objectTable.readFromTape(tape, list, appended);
    // 3: the tables, then the start and end attributes.
    scanInfo.clipFonts.readFromTape(tape);
    scanInfo.clipColors.readFromTape(tape);
    qCharAttr startAttrs, endAttrs;
    readCharAttrFromTape(startAttrs, tape);
    readCharAttrFromTape(endAttrs, tape);
    // Attributes no code can carry: no piece can go in.
    if (!clipCharAttrValid(startAttrs) || !clipCharAttrValid(endAttrs)) tape.error = 1;
    const int oldPara = caretInfo.caretPara;
    const int32_t oldChar = caretInfo.caretChar;
    int para = oldPara;
    int32_t position = oldChar;
    bool firstChanged = false;
    int pieces = 0;
    std::string text;
    // The status line counts the record in every fiftieth of it (a long one).
    const std::size_t progressStep = std::max<std::size_t>(length / 50, std::size_t(1) << 16);
    std::size_t nextProgress = progressStep;
    while (tape.good()) {
        if (tape.position() >= nextProgress) {
            showPasteProgress(tape.position(), length);
            nextProgress = tape.position() + progressStep;
        }
        int16_t n = 0;
        tape.readInt16(n);
        if (tape.failed() || n < 0) break;
        unsigned char style = 0;
        qParaAttr pattrs;
        qCharAttr pchars;
        tape.readByte(style);
        if (!pattrs.readFromTape(tape) || !readCharAttrFromTape(pchars, tape)) break;
        if (uint32_t(n) > tape.remaining()) break;
        text.assign(reinterpret_cast<const char*>(tape.buffer() + tape.position()), std::size_t(n));
        tape.skip(uint32_t(n));
        const bool complete = n > 0 && text.back() == '\n';
        const int32_t body = complete ? n - 1 : n;
        if (!isValidParaText(text.data(), body) || !paraAttrInRange(pattrs) || !clipCharAttrValid(pchars)) break;
        if (style >= uint8_t(std::max<int>(docInfo.styleTable.count, 1))) style = 0;
        qCharAttr inForce = position > 0 ? attrsBefore(para, position) : styleCharAttrs(para);
        // The first piece takes the start attributes; a later one begins
        // its own paragraph with that paragraph's defaults, and the codes
        // it carries do the rest.
        qCharAttr wanted = pieces == 0 ? startAttrs : inForce;
        if (pieces == 0) resolveCharAttr(wanted, styleCharAttrs(para));
        int32_t skip = 0;
        if (pieces == 0 && position > 0) {
            // Leading codes of the first piece join the start attributes.
            const qParaText t(text.data(), body);
            while (skip < body && isAttrCode(t.at(skip))) {
                applyAttrCode(wanted, t.at(skip), t.at(skip + 1));
                skip = t.next(skip);
            }
        }
        qCharAttr atEnd = endAttrs;
        resolveCharAttr(atEnd, styleCharAttrs(para));
        const int receiving = para;
        if (n - skip > 0 &&
            !insertTextWithAttrs(para, position, inForce, text.data() + skip, n - skip, wanted, complete ? wanted : atEnd, -1))
            break;
        if (complete) {
            // The paragraph that took the piece takes its formatting.
            qParaSpec* ps = paraSpec(receiving);
            if (ps) {
                resolveCharAttr(pchars, styleCharAttrs(receiving));
                if (ps->styleIndex != style) {
                    if (pieces == 0) recordParaStyle(receiving, ps->styleIndex, style);
                    ps->styleIndex = style;
                    firstChanged = firstChanged || pieces == 0;
                }
                if (ps->para.differs(pattrs)) {
                    if (pieces == 0) recordParaAttr(receiving, ps->para, pattrs);
                    ps->para.copyFrom(pattrs);
                    firstChanged = firstChanged || pieces == 0;
                }
                if (!(ps->chars == pchars)) {
                    if (pieces == 0) recordParaCharAttr(receiving, ps->chars, pchars);
                    ps->chars = pchars;
                }
            }
        }
        ++pieces;
        if (!complete) break;
    }
    // The fragment fitted in: object indexes, tables, captions and fields.
    scanInfo.remapping = 1;
    scanInfo.collecting = 0;
    scanInfo.rangeStartPara = oldPara;
    scanInfo.rangeStartChar = oldChar;
    scanInfo.rangeEndPara = para;
    scanInfo.rangeEndChar = position;
    fieldsInfo.clearCounters();
    const int32_t copiedHere = clipCopiedHere;
    if (!own) clipCopiedHere = 0;
    // The faces and colours the scan merges in go with the paste's step:
    // its Undo takes them out of the tables again.
    const qColorTable& colors = docInfo.colorTable;
    const qFontTable& fonts = docInfo.fontTable;
    const std::vector<qColorEntry> colorsBefore(colors.entries, colors.entries + colors.count);
    const std::vector<qFontItem> fontsBefore(fonts.items, fonts.items + fonts.count);
    scanRange();
    recordTableEntries(int(colorsBefore.size()), colorsBefore.data(), int(fontsBefore.size()), fontsBefore.data(), 0);
    clipCopiedHere = copiedHere;
    clipFromCut = 0;
    scanInfo.clipFonts.clear();
    scanInfo.clipColors.clear();
    list.count = 0;
    list.cursor = 0;
    // Lay out from the first paragraph.
    caretInfo.caretPara = oldPara;
    caretInfo.caretChar = oldChar;
    caretInfo.caretLine = -1;
    const int32_t endChar = std::min(position, lineLength(para));
    relayoutCaretParagraph(para, endChar, firstChanged && pieces > 1 ? lineCount() : para);
    recordCurrentLayoutCursor(oldPara);
    recordMark(UNDO_CHAIN_FORWARD, 0);
    pushUndoPositions(oldPara, oldChar, para, endChar, 0);
    closeUndoStep();
    recordMark(UNDO_CHAIN_BACK, 0);
    anchorSelection();
    startRenumberingInserted();
    queueOp(DOP_END_WAIT, 0, 0);
    return pieces;
}
