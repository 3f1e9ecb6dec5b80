// Program output into a document: the qProgramOutput side of the document
// editor. A running program writes text, frozen graphs and frozen tables at
// an output position that starts at the document's end; the caret stands
// there while the program runs and goes back to where output began when it
// pauses or stops. Program text is outside input and is made safe here: no
// byte of it can start an inline code or an element. Leans on the line
// store's insertion, the relayout at the caret and the idle step (which
// lays the output out although the document is not editable during a run).
#include <algorithm>
#include <string>
#include <string_view>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocopcodes.h"
#include "output/qplaindraft.h"
#include "output/qprogramobjects.h"
#include "docmodel/objects/qobject.h"
#include "docmodel/qparasetters.h"
#include "docmodel/qparatext.h"
#include "platform/qt/zapp.h"

namespace {

constexpr char kTabElement[6] = {char(PC_TAB), 32, 32, 32, 32, 0};

// Where text may be cut at or before cut without splitting a tab element
// (the only element program text forms; its other bytes are never 9).
std::size_t elementSafeCut(std::string_view bytes, std::size_t from, std::size_t cut) {
    const std::size_t low = cut > from + 5 ? cut - 5 : from;
    for (std::size_t j = cut; j > low; --j)
        if (bytes[j - 1] == char(PC_TAB)) return j - 1;
    return cut;
}

}  // namespace

// ---------------------------------------------------------------- begin and end

void qDocEditor::beginProgramOutput() {
    // Queued work first, so that the document's end is laid out where the
    // output starts and the caret can stand there.
    if (isBusy()) {
        const int32_t kept = flushPending;
        flushPending = 1;
        while (isBusy() && idleStep()) {
        }
        flushPending = kept;
    }
    if (selectedObject) deselectObject();
    clearSelection();
    // The end of the body: its last paragraph's end.
    int last = lineCount() - 1;
    while (last > bodyStart() && !paraSpec(last)) --last;
    if (paraSpec(last)) placeCaretAt(last, lineLength(last));
    ensureCaretVisible();
    outputReturnPara = caretInfo.caretPara;
    outputReturnChar = caretInfo.caretChar;
    layoutCursor = qDocLayoutCursor{};
    suspendRecording();
    outputError = 0;
    layoutFailed = 0;
    outputMode = 1;
}

void qDocEditor::endProgramOutput() {
    if (!outputMode) return;
    outputMode = 0;
    caretInfo.caretPara = outputReturnPara;
    caretInfo.caretChar = outputReturnChar;
    caretInfo.caretLine = -1;
    caretInfo.caretAtLineEnd = 0;
    refreshCaret();
    ensureCaretVisible();
    resumeRecording();
    releaseOutputPaints();
}

void qDocEditor::clearOutputFailure() {
    outputError = 0;
    layoutFailed = 0;
}

// ---------------------------------------------------------------- text

int qDocEditor::splitProgramParagraph(int& para, int32_t& chr, int& lastPara) {
    // The document's limit is tested here, before the store would say so
    // with a message box: the window reports the run-time error instead.
    if (lineCount() >= maxLineCount) return 0;
    const int length = lineLength(para);
    std::string rest;
    if (chr < length) {
        rest.assign(charPtr(para, chr), std::size_t(length - chr));
        if (!deleteChars(para, chr, length - chr)) return 0;
    }
    if (!insertLineAfter(para, rest.data(), int(rest.size()))) {
        if (!rest.empty()) insertChars(para, chr, rest.data(), int(rest.size()));
        return 0;
    }
    ++para;
    chr = 0;
    lastPara = std::max(lastPara, para);
    return 1;
}

int qDocEditor::putProgramBytes(int& para, int32_t& chr, const char* bytes, std::size_t count, int& lastPara) {
    const std::string_view all(bytes, count);
    std::size_t pos = 0;
    while (pos < count) {
        const int length = lineLength(para);
        const std::size_t room = maxLineLength > length ? std::size_t(maxLineLength - length) : 0;
        std::size_t take = std::min(room, count - pos);
        if (take < count - pos) take = elementSafeCut(all, pos, pos + take) - pos;
        if (take == 0) {
            // The paragraph is full: the text goes on in a new one.
            if (length == 0 || !splitProgramParagraph(para, chr, lastPara)) return 0;
            continue;
        }
        if (!insertChars(para, chr, all.data() + pos, int(take))) return 0;
        if (qEditLine* rec = lineAt(para)) shiftLineStarts(*rec, chr, int32_t(take));
        chr += int32_t(take);
        pos += take;
    }
    return 1;
}

void qDocEditor::holdOutputPaints() {
    if (!exists()) return;
    const int64_t now = zApp::instance().now();
    if (outputPaintsHeld && now - outputPaintsSince < kOutputPaintMs) return;
    // Due: what collected is painted, then held again.
    releaseOutputPaints();
    holdPaints(true);
    outputPaintsHeld = 1;
    outputPaintsSince = now;
}

void qDocEditor::releaseOutputPaints() {
    if (!outputPaintsHeld) return;
    outputPaintsHeld = 0;
    holdPaints(false);
    updateWindow();
}

void qDocEditor::finishProgramOutput(int para, int32_t chr, int lastPara) {
    holdOutputPaints();
    relayoutAtCaret(para, chr, lastPara);
    // The output is laid out although the document is not editable while
    // the program runs.
    if (isBusy()) flushPending = 1;
}

void qDocEditor::appendProgramText(const char* text, std::size_t length) {
    if (!text || length < 1) return;
    int para = caretInfo.caretPara;
    int32_t chr = caretInfo.caretChar;
    if (!paraSpec(para)) return;
    chr = std::clamp(chr, 0, lineLength(para));
    const int first = para;
    int lastPara = para;
    std::string piece;
    piece.reserve(std::min<std::size_t>(length, 4096));
    int ok = 1;
    for (std::size_t i = 0; i < length && ok; ++i) {
        const uint8_t c = uint8_t(text[i]);
        if (c == '\n') {
            ok = putProgramBytes(para, chr, piece.data(), piece.size(), lastPara) &&
                 splitProgramParagraph(para, chr, lastPara);
            piece.clear();
        } else if (c == '\t') {
            piece.append(kTabElement, sizeof kTabElement);
        } else if (c < 32 && c != PC_NBSP && c != PC_PAGE_BREAK && c != PC_LINE_BREAK) {
            piece.push_back(' ');
        } else {
            piece.push_back(char(c));
        }
    }
    if (ok && !piece.empty()) ok = putProgramBytes(para, chr, piece.data(), piece.size(), lastPara);
    if (!ok) outputError = 1;
    if (para != first || chr != caretInfo.caretChar) finishProgramOutput(para, chr, lastPara);
}

// ---------------------------------------------------------------- graphs and tables

void qDocEditor::appendProgramGraph(qVar* const* const tables[4], const char* const* const names[4], int curves) {
    appendProgramObject('G', tables, names, curves);
}

void qDocEditor::appendProgramTable(qVar* const* const tables[2], const char* const* const names[2], int columns) {
    appendProgramObject('T', tables, names, columns);
}

void qDocEditor::appendProgramImage(qVar* x, qVar* y, qVar* image, qVar* colorTable) {
    // One entry in each of four tables: X, Y, image matrix, colour table.
    qVar* const list[4] = {x, y, image, colorTable};
    qVar* const* const tables[4] = {&list[0], &list[1], &list[2], &list[3]};
    if (!programObjectMaker('I')) {
        showDocMessage("Cannot insert Image");
        outputError = 1;
        return;
    }
    appendProgramObject('I', tables, nullptr, 1);
}

void qDocEditor::appendProgramObject(char kind, qVar* const* const* tables, const char* const* const* names,
                                     int count) {
    if (count < 1) return;
    const qProgramObjectMaker make = programObjectMaker(kind);
    if (!make) {
        // No kind of this subsystem yet: the line that names the variables.
        const std::string line = kind == 'G' ? qPlainDraft::graphLine(names, count)
                                             : qPlainDraft::tableLine(names, count);
        appendProgramText(line.data(), line.size());
        return;
    }
    auto fail = [&](qObject* object) {
        delete object;
        showDocMessage(kind == 'G' ? "Cannot insert Graph" : kind == 'I' ? "Cannot insert Image" : "Cannot insert Table");
        outputError = 1;
    };
    qObject* object = make(&docInfo, tables, count);
    if (!object) return fail(nullptr);
    const int16_t index = objectTable.add(object);
    if (index < 0) return fail(object);
    const int value = std::clamp<int>(index, 0, 49729);
    const char element[4] = {char(PC_OBJECT), char(value % 223 + 32), char(value / 223 + 32), 0};
    int para = caretInfo.caretPara;
    int32_t chr = std::clamp(caretInfo.caretChar, 0, std::max(lineLength(para), 0));
    int lastPara = para;
    // The object's own insertion is never recorded either, even outside a
    // run.
    suspendRecording();
    int ok = paraSpec(para) && putProgramBytes(para, chr, element, sizeof element, lastPara);
    if (ok && !splitProgramParagraph(para, chr, lastPara)) {
        deleteChars(para, chr - int32_t(sizeof element), int(sizeof element));
        chr -= int32_t(sizeof element);
        ok = 0;
    }
    resumeRecording();
    if (!ok) {
        qObjectEntry& entry = objectTable.entryAt(index);
        entry.object = nullptr;
        entry.flags = 0;
        return fail(object);
    }
    finishProgramOutput(para, chr, lastPara);
}
