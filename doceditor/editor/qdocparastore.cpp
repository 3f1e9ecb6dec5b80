// The document editor's paragraph store: the line-store operations it
// replaces so that every paragraph keeps its qParaSpec and the editor's
// paragraph indexes (relayout start, page starts, section starts) follow
// every inserted and removed line, during edits and during undo and redo;
// the limit messages; the undo queries; and the routines that create, read
// and write the paragraphs of one section. Leans on the line store
// (foundation/qtextstream) and the paragraph records of the document model.
#include <cstring>
#include <new>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocopcodes.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparasetters.h"
#include "docmodel/qparatext.h"
#include "foundation/qstream.h"
#include "ui/qpanescroller.h"

namespace {

// A format record with every attribute unset and no layout.
qParaSpec* newInheritSpec() {
    auto* ps = new (std::nothrow) qParaSpec;
    if (!ps) return nullptr;
    ps->styleIndex = 0;
    ps->chars = qCharAttr{CHAR_INHERIT, CHAR_INHERIT, CHAR_INHERIT, VPOS_INHERIT, 0xFF};
    return ps;
}

}  // namespace

// ---------------------------------------------------------------- limits

int qDocEditor::lineTooLong() {
    if (!outputMode) showDocMessage("Paragraph size limit exceeded");
    return 0;
}

int qDocEditor::tooManyLines() {
    showDocMessage("Document size limit exceeded");
    return 0;
}

int qDocEditor::outOfMemory() {
    showDocMessage("Insufficient memory");
    return 0;
}

int qDocEditor::canUndo() {
    return selUndo.canStepBack() && ops && ops->canUndo() ? 1 : 0;
}

int qDocEditor::canRedo() {
    return selUndo.canStepForward() && ops && ops->canRedo() ? 1 : 0;
}

// ---------------------------------------------------------------- lookups

qParaSpec* qDocEditor::paraSpec(int line) {
    qEditLine* rec = line >= 0 && line < lineCount() ? lineAt(line) : nullptr;
    return rec ? paraSpecOf(*rec) : nullptr;
}

qDocSection* qDocEditor::sectionRecord(int storeOrder) {
    switch (storeOrder) {
    case 0: return &headerSection;
    case 1: return &firstHeaderSection;
    case 2: return &leftHeaderSection;
    case 3: return &footerSection;
    case 4: return &firstFooterSection;
    case 5: return &leftFooterSection;
    default: return nullptr;
    }
}

int qDocEditor::sectionOfLine(int line) {
    if (line >= bodyStart()) return 6;
    for (int s = 5; s > 0; --s)
        if (line >= sectionRecord(s)->firstPara) return s;
    return 0;
}

// ---------------------------------------------------------------- index bookkeeping

void qDocEditor::paragraphInserted(int p) {
    if (p <= relayoutFrom) ++relayoutFrom;
    // A page that begins with the paragraph's first line keeps it: the new
    // paragraph becomes the page's first. The table shifts a run of lines
    // at one place in one walk.
    pages.paragraphInserted(p);
    for (int s = 5; s >= 0; --s) {
        qDocSection* sec = sectionRecord(s);
        if (sec->firstPara <= p) break;
        ++sec->firstPara;
    }
}

void qDocEditor::paragraphRemoved(int p) {
    if (p < relayoutFrom) --relayoutFrom;
    pages.paragraphRemoved(p);
    for (int s = 5; s >= 0; --s) {
        qDocSection* sec = sectionRecord(s);
        if (sec->firstPara <= p) break;
        --sec->firstPara;
    }
}

// ---------------------------------------------------------------- primitives

int qDocEditor::createParagraph(int position, const char* text, int length, int fromPrevious) {
    // The limit is tested before anything changes, so a refused paragraph
    // leaves no empty line behind.
    if (text && *text && length > maxLineLength) return lineTooLong();
    qParaSpec* ps = newInheritSpec();
    if (!ps) return outOfMemory();
    if (!qTextStream::insertLine(position, text, length)) {
        delete ps;
        return 0;
    }
    qParaSpec* neighbour = nullptr;
    bool before = fromPrevious && position > 0 && paraSpec(position - 1);
    if (before) neighbour = paraSpec(position - 1);
    else neighbour = paraSpec(position + 1);
    if (neighbour) {
        bool empty = lineLength(position) == 0;
        bool title = neighbour->styleIndex >= 1 && neighbour->styleIndex <= 3;
        if (!(empty && title)) {
            ps->styleIndex = neighbour->styleIndex;
            ps->para.copyFrom(neighbour->para);
            ps->chars = neighbour->chars;
        }
        ps->top = ps->bottom = before ? neighbour->bottom : neighbour->top;
    }
    qEditLine* rec = lineAt(position);
    delete rec->info;
    rec->info = ps;
    paragraphInserted(position);
    return 1;
}

int qDocEditor::insertLine(int line, const char* text, int length) {
    return createParagraph(line, text, length, 0);
}

int qDocEditor::insertLineAfter(int line, const char* text, int length) {
    return createParagraph(line + 1, text, length, 1);
}

int qDocEditor::deleteLine(int line) {
    qEditLine* rec = line >= 0 && line < lineCount() ? lineAt(line) : nullptr;
    if (!rec || !paraSpecOf(*rec)) return 0;
    makeParaAttrSpec(*rec);
    if (!qTextStream::deleteLine(line)) {
        cloneParaSpec(*rec);
        return 0;
    }
    paragraphRemoved(line);
    return 1;
}

int qDocEditor::joinNextLine(int line, int column, int fromColumn) {
    qParaSpec* ps = paraSpec(line);
    if (ps && lineLength(line) == 0) {
        // The empty paragraph goes and the next one takes its place: it
        // begins where the removed one began.
        const double top = ps->top;
        if (!deleteLine(line)) return 0;
        if (qParaSpec* next = paraSpec(line)) next->top = top;
        return 1;
    }
    qParaSpec* next = paraSpec(line + 1);
    if (!ps || !next) return qTextStream::joinNextLine(line, column, fromColumn);
    uint8_t style = next->styleIndex;
    qParaAttr attr;
    attr.copyFrom(next->para);
    if (!qTextStream::joinNextLine(line, column, fromColumn)) return 0;
    ps = paraSpec(line);
    if (!ps) return 1;
    if (style != ps->styleIndex) {
        recordParaStyle(line, ps->styleIndex, style);
        ps->styleIndex = style;
    }
    if (attr.differs(ps->para)) {
        recordParaAttr(line, ps->para, attr);
        ps->para.copyFrom(attr);
    }
    return 1;
}

void qDocEditor::lineRestored(int line) {
    if (qEditLine* rec = line >= 0 && line < lineCount() ? lineAt(line) : nullptr) cloneParaSpec(*rec);
    paragraphInserted(line);
}

void qDocEditor::lineRemoving(int line) {
    if (qEditLine* rec = line >= 0 && line < lineCount() ? lineAt(line) : nullptr) makeParaAttrSpec(*rec);
    paragraphRemoved(line);
}

void qDocEditor::charsRestored(int line, int column, int count) {
    qEditLine* rec = count > 0 && paraSpec(line) ? lineAt(line) : nullptr;
    if (rec) shiftLineStarts(*rec, column, count);
}

void qDocEditor::charsRemoving(int line, int column, int count) {
    qEditLine* rec = count > 0 && paraSpec(line) ? lineAt(line) : nullptr;
    if (rec) shiftLineStarts(*rec, column, -count);
}

// ---------------------------------------------------------------- sections

int qDocEditor::appendEmptySection(int32_t& start) {
    start = lineCount();
    if (!qTextStream::insertLine(start, nullptr, 0)) return 0;
    qParaSpec* ps = newInheritSpec();
    if (!ps) {
        outOfMemory();
        return 0;
    }
    qEditLine* rec = lineAt(start);
    delete rec->info;
    rec->info = ps;
    return qTextStream::insertLine(lineCount(), nullptr, 0);
}

int qDocEditor::readSectionParagraphs(int32_t& start, qFileStream& stream) {
    start = lineCount();
    for (;;) {
        qParaSpec* ps = newInheritSpec();
        if (!ps) return 0;
        int length = 0;
        // A length the store cannot hold, or lengths no page can have, are
        // as bad as a wrong tag.
        if (!ps->read(stream, length) || length > maxLineLength || (length >= 0 && !paraAttrInRange(ps->para))) {
            delete ps;
            return 0;
        }
        if (length == -1) {
            // A section holds at least one paragraph (the caret and typing
            // need one): a section stored without any gets its empty one.
            delete ps;
            if (lineCount() == start) {
                qParaSpec* empty = newInheritSpec();
                if (!empty || !qTextStream::insertLine(start, nullptr, 0)) {
                    delete empty;
                    return 0;
                }
                qEditLine* rec = lineAt(start);
                delete rec->info;
                rec->info = empty;
            }
            return qTextStream::insertLine(lineCount(), nullptr, 0);
        }
        qEditLine* rec = readLine(stream, length);
        if (!rec) {
            delete ps;
            return 0;
        }
        delete rec->info;
        rec->info = ps;
        // Every reader steps element by element: a text cut off inside an
        // element, or holding a code without meaning, is refused.
        if (!isValidParaText(rec->text, rec->length)) return 0;
    }
}

int qDocEditor::writeSectionParagraphs(int32_t start, qFileStream& stream) {
    int result = 1;
    for (int line = start; line < lineCount(); ++line) {
        qEditLine* rec = lineAt(line);
        qParaSpec* ps = rec ? paraSpecOf(*rec) : nullptr;
        if (!ps) break;
        int length = rec->length;
        if (!ps->write(stream, length)) {
            result = 0;
            break;
        }
        if (length > 0) {
            stream.writeRaw(rec->text, std::size_t(length));
            if (stream.failed()) {
                result = 0;
                break;
            }
        }
    }
    if (!result) return 0;
    qParaSpec end;
    end.write(stream, -1);
    return 1;
}

int qDocEditor::writeBinary(qFileStream& stream) {
    for (int s = 0; s < 7; ++s) {
        int32_t start = s < 6 ? sectionRecord(s)->firstPara : bodyStart();
        if (!writeSectionParagraphs(start, stream)) return 0;
    }
    return 1;
}

int qDocEditor::clearDocument() {
    suspendRecording();
    int ok = 1;
    for (int s = 0; s < 7 && ok; ++s) {
        int32_t start = 0;
        ok = appendEmptySection(start);
        setSectionStart(s, start);
    }
    resumeRecording();
    startAtBody();
    return ok;
}

void qDocEditor::setSectionStart(int section, int32_t start) {
    if (section < 6) {
        sectionRecord(section)->firstPara = start;
    } else {
        pages.pageAt(0).firstPara = start;
        pages.pageAt(0).firstLine = 0;
    }
}

void qDocEditor::startAtBody() {
    caretInfo.caretPara = bodyStart();
    caretInfo.caretChar = 0;
    caretInfo.caretLine = -1;
    caretInfo.caretInHeader = caretInfo.caretInFooter = 0;
    relayoutAll(0);
    queueOp(DOP_SYNC_FORMAT, 0, 0);
}

void qDocEditor::relayoutAll(int showCaret) {
    for (int section = DOC_SECTION_FIRST_HEADER; section <= DOC_SECTION_BODY; ++section)
        queueOp(DOP_RELAYOUT_SECTION, section, 0);
    relayoutRequested = 0;
    layoutPending = 0;
    relayoutFrom = -1;
    queueOp(DOP_PLACE_CARET, 0, 0);
    if (showCaret) queueOp(DOP_SHOW_CARET, 0, 0);
}

void qDocEditor::clear() {
    if (selectedObject) deselectObject();
    clearSelection();
    // Characters typed while the editor was busy, and the work queued
    // before them, were meant for the text that goes now.
    dropQueuedWork();
    if (hasScroller()) scroller().scrollToLine(0);
    objectTable.clear();
    // No caption is left to count, nor a copied field to follow.
    resetFieldNumbering();
    pages.reset();
    updateVerticalRange();
    // Emptying the log keeps the recording state: a program's CLEAR OUTPUT
    // leaves its output unrecorded.
    qTextStream::clear();
    relayoutFrom = -1;
    clearDocument();
    outputReturnPara = caretInfo.caretPara;
    outputReturnChar = caretInfo.caretChar;
    selUndo.reset();
    // The open step's layout restart point belonged to the text that went.
    std::memset(undoRecording, 0, sizeof undoRecording);
    lastEditWasDeletion = 0;
    onUndoStateChanged();
}
