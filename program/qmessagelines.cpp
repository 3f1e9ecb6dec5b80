// The message pane's sections, prefixes, appends, queries and removal.
#include "program/qmessagelines.h"

#include <charconv>
#include <cstring>

#include "foundation/qtextstream.h"
#include "interp/qmodule.h"
#include "interp/qrunerrorline.h"

namespace {

// 24 characters hold any int64_t: the longest, the minimum value, takes 20 with its sign. No
// terminator is written, so the string is built from the end pointer.
std::string decimal(int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

qMessageLines::qMessageLines(qTextStream& text) : text_(text) {
    text_.maxLineCount = qMessageLineLimit;
    text_.maxLineLength = qMessageLineLength;
    text_.newlineEndsLine = 0;
    text_.trimBlanks = 0;
    text_.suspendRecording();
}

std::string qMessageLines::lineName(const qModule* module) {
    return module && module->hasParent() ? module->name : std::string("Main");
}

// Opens a line at the end of its section, in the text and in the error list at the same index, and
// makes it the current line for the appends. With ends 2, 3 and 5, a new error goes in at 2 and
// the ends become 3, 4 and 6; a new warning would go in at 3 and give 2, 4 and 6.
int qMessageLines::addLine(Section section, std::string prefix, int32_t line, int32_t column, int16_t code,
                           qModule* module) {
    const uint32_t index = section == ERRORS ? errorEnd : section == WARNINGS ? warningEnd : lineTotal;
    const int limit = text_.maxLineLength < qMessageLineLength ? text_.maxLineLength : qMessageLineLength;
    if (static_cast<int>(prefix.size()) > limit) prefix.resize(static_cast<std::size_t>(limit));
    const int before = text_.lineCount();
    if (!text_.insertLine(static_cast<int>(index), prefix.data(), static_cast<int>(prefix.size()))) {
        // A line put in before the refusal goes again: no count changes.
        if (text_.lineCount() > before) text_.deleteLine(static_cast<int>(index));
        // With no current line, appends meant for the refused message are dropped instead of
        // landing in an earlier one.
        currentLine = -1;
        return 0;
    }
    if (!errorList.insert(static_cast<int32_t>(index), line, column, code, module)) {
        // The line could not be tied to its source: it goes too, so that
        // line i of the pane is always entry i of the list.
        text_.deleteLine(static_cast<int>(index));
        currentLine = -1;
        return 0;
    }
    // The selection stays with its message, which has moved down one line if it was at or below
    // index.
    if (selectedLine >= static_cast<int32_t>(index)) ++selectedLine;
    if (section == ERRORS) ++errorEnd;
    // Warnings start where errors end, so a new error pushes this end down as well.
    if (section != NOTICES) ++warningEnd;
    ++lineTotal;
    currentLine = static_cast<int32_t>(index);
    currentColumn = static_cast<uint32_t>(prefix.size());
    // Called once the counts and the current line are updated, so an override sees the finished
    // state.
    linesChanged();
    return 1;
}

// line is what the error list keeps and later shifts; shown is only printed in the text, which
// does not change when source lines move.
int qMessageLines::addError(int32_t line, int32_t shown, int32_t column, int16_t code, qModule* module) {
    return addLine(ERRORS, lineName(module) + " - Error (line " + decimal(shown) + "): ", line, column, code,
                   module);
}

int qMessageLines::addWarning(int32_t line, int32_t shown, int32_t column, int16_t code, qModule* module) {
    return addLine(WARNINGS, lineName(module) + " - Warning (line " + decimal(shown) + "): ", line, column, code,
                   module);
}

int qMessageLines::addNotice(int32_t line, int32_t shown, int32_t column, int16_t code, qModule* module) {
    return addLine(NOTICES, lineName(module) + " - Notice (line " + decimal(shown) + "): ", line, column, code,
                   module);
}

// The text is part of the prefix here, so addLine cuts both together at the line limit. The
// printed line carries no number; the position is only in the entry, at column 0.
int qMessageLines::addLinkError(int32_t line, int16_t code, const char* text, qModule* module) {
    return addLine(ERRORS, lineName(module) + " - Link Error: " + (text ? text : ""), line, 0, code, module);
}

// The caller's code goes only into the entry; the line's wording is built with a fixed 1 where
// addRunError passes the real run-time code.
int qMessageLines::addExecutionError(int32_t line, int32_t shown, int32_t column, int16_t code, const char* text,
                                     qModule* module, const char* variableName) {
    return addLine(ERRORS, qRunErrorLine(lineName(module), 1, shown, text ? text : "", variableName), line, column,
                   code, module);
}

// A plain result goes among the notices and drops the help code, so its entry holds 0.
int qMessageLines::addRunError(int32_t line, int32_t shown, int32_t code, int16_t help, const std::string& text,
                               qModule* module, const char* variableName) {
    const bool plain = qRunErrorIsPlain(code);
    return addLine(plain ? NOTICES : ERRORS, qRunErrorLine(lineName(module), code, shown, text, variableName), line,
                   0, plain ? int16_t(0) : help, module);
}

int qMessageLines::addMessage(int32_t line, int32_t shown, int32_t column, int16_t code, const char* text,
                              qModule* module) {
    std::string prefix = lineName(module) + " - ";
    // A shown of 0 or less leaves the number out, giving "Main - " followed directly by the text.
    if (shown > 0) prefix += "(line " + decimal(shown) + "): ";
    if (!addLine(NOTICES, std::move(prefix), line, column, code, module)) return 0;
    appendText(text);
    return 1;
}

// Inserts at currentColumn, so successive calls build up one message. With a limit of 500 and 480
// characters in the line, only the first 20 of the text go in. Without a valid current line
// nothing happens.
qMessageLines& qMessageLines::appendText(const char* text) {
    if (!text || currentLine < 0 || currentLine >= text_.lineCount()) return *this;
    const int limit = text_.maxLineLength < qMessageLineLength ? text_.maxLineLength : qMessageLineLength;
    const int room = limit - text_.lineLength(currentLine);
    if (room <= 0) return *this;
    std::size_t n = std::strlen(text);
    if (n > static_cast<std::size_t>(room)) n = static_cast<std::size_t>(room);
    if (n == 0) return *this;
    // The column advances only when the store took the text, so a refused piece leaves the next
    // one at the right place.
    if (text_.insertChars(currentLine, static_cast<int>(currentColumn), text, static_cast<int>(n))) {
        currentColumn += static_cast<uint32_t>(n);
        linesChanged();
    }
    return *this;
}

qMessageLines& qMessageLines::appendChar(char c) {
    const char s[2] = {c, 0};
    if (c == 0) return *this;
    return appendText(s);
}

qMessageLines& qMessageLines::appendLong(long value) { return appendText(decimal(value).c_str()); }

qMessageLines& qMessageLines::appendDouble(double value) {
    // "%f" of the C locale: fixed notation, six decimals (a double's largest
    // value has 309 integer digits).
    char buf[400];
    // One byte is held back for the terminator appendText needs. 1.5 becomes "1.500000".
    auto r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::fixed, 6);
    if (r.ec != std::errc()) return *this;
    *r.ptr = 0;
    return appendText(buf);
}

// More than a lookup: it may change the selection, and selectionMoved runs after selectedLine is
// set. at() turns an index of -1 or past the end into null.
const qErrorEntry* qMessageLines::selectedEntry() {
    if (selectedLine < 0 && currentLine >= 0) {
        const int32_t old = selectedLine;
        selectedLine = currentLine;
        selectionMoved(old, selectedLine);
    }
    return errorList.at(selectedLine);
}

qModule* qMessageLines::selectedModule() {
    const qErrorEntry* e = selectedEntry();
    return e ? e->module : nullptr;
}

int32_t qMessageLines::selectedSourceLine() {
    const qErrorEntry* e = selectedEntry();
    return e ? e->line : -1;
}

int32_t qMessageLines::selectedColumn() {
    const qErrorEntry* e = selectedEntry();
    return e ? e->column : -1;
}

int32_t qMessageLines::selectedCode() {
    const qErrorEntry* e = selectedEntry();
    return e ? e->code : -1;
}

// Resets the selection without calling selectionMoved; linesChanged comes last, when text, entries
// and counts are all empty.
void qMessageLines::clearMessages() {
    errorEnd = warningEnd = lineTotal = 0;
    currentLine = selectedLine = -1;
    currentColumn = 0;
    errorList.clear();
    text_.clear();
    linesChanged();
}

int qMessageLines::removeModuleMessages(const qModule* module) {
    if (lineTotal == 0) return 0;
    int removed = 0;
    // Goes from the last line up, so a deletion moves only lines already visited and the indexes
    // still to come stay valid.
    for (int32_t i = static_cast<int32_t>(lineTotal) - 1; i >= 0; --i) {
        const qErrorEntry* e = errorList.at(i);
        if (!e || e->module != module) continue;
        text_.deleteLine(i);
        errorList.removeAt(i);
        const uint32_t u = static_cast<uint32_t>(i);
        if (u < errorEnd) --errorEnd;
        if (u < warningEnd) --warningEnd;
        --lineTotal;
        // Lines below the deleted one move up; a deleted current or selected
        // line is gone.
        if (currentLine == i)
            currentLine = -1;
        else if (currentLine > i)
            --currentLine;
        if (selectedLine == i)
            selectedLine = -1;
        else if (selectedLine > i)
            --selectedLine;
        ++removed;
    }
    // One notification covers the whole batch, however many lines went.
    if (removed) linesChanged();
    return removed ? 1 : 0;
}
