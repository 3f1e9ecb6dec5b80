// qProgEditor: Copy, Cut and Paste. A copy puts two forms on the clipboard:
// the private data, which carries block marks and folds as events (a fold
// record 22 + 32-bit count, opening columns of two bytes, a closing 21) in
// front of each line's text, lines ending in 10, and plain text with CR LF
// line ends. A paste prefers the private data. Clipboard data comes from
// outside: the parser reads only what is there, treats a fold record
// without its 4 bytes as the end, clamps fold counts to the lines below
// and keeps only folds that close over a block.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "editors/panes/qprogeditor.h"
#include "editors/qblockmarks.h"
#include "editors/qprogtext.h"
#include "foundation/qmessage.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zclipboard.h"

namespace {

// The place after the line end (CR, CR LF or LF) at i of pasted text, or i
// when none stands there.
size_t pastLineEnd(const std::string& text, size_t i) {
    const size_t n = text.size();
    if (i < n && text[i] == 13) return i + 1 < n && text[i + 1] == 10 ? i + 2 : i + 1;
    return i < n && text[i] == 10 ? i + 1 : i;
}

void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}

// Text whose lines begin with block marks (bytes 16 to 21, the form of a
// module file, of tavrun's examples and of the help): when the marks form
// blocks as the editor's own text must, the private form of the same
// blocks, which pastePrivate takes in; false when the text has no marks at
// a line's start or they do not form blocks (then every control byte
// pastes as a blank). Other control bytes become blanks either way.
bool markedTextAsPrivate(const std::string& text, std::string& priv) {
    const size_t n = std::min(text.find('\0'), text.size());
    std::vector<std::string> lines;
    bool endsWithBreak = false, anyMarks = false;
    for (size_t i = 0; i < n;) {
        size_t j = i;
        while (j < n && text[j] != 13 && text[j] != 10) ++j;
        std::string line = text.substr(i, j - i);
        const int prefix = blockPrefixOf(line.data(), int(line.size()));
        anyMarks = anyMarks || prefix > 0;
        for (size_t k = size_t(prefix); k < line.size(); ++k)
            if (uint8_t(line[k]) < 32) line[k] = ' ';
        lines.push_back(std::move(line));
        endsWithBreak = j < n;
        i = pastLineEnd(text, j);
    }
    if (!anyMarks) return false;
    qProgText check;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!check.qTextStream::insertLine(int(i), lines[i].data(), int(lines[i].size()))) return false;
    if (check.lineCount() > int(lines.size())) check.qTextStream::deleteLine(check.lineCount() - 1);
    if (!check.marksAreConsistent()) return false;
    // Each line keeps only its mark event: the column that opens a block,
    // or the mark that closes one.
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const int prefix = blockPrefixOf(line.data(), int(line.size()));
        int from = prefix;
        if (prefix >= 2) {
            const char inner = line[size_t(prefix) - 1];
            if (inner == BLOCK_BEGIN || inner == BLOCK_ONE) from = prefix - 2;
            else if (inner == BLOCK_END) from = prefix - 1;
        }
        priv.append(line, size_t(from), std::string::npos);
        if (i + 1 < lines.size() || endsWithBreak) priv += char(10);
    }
    return true;
}
}  // namespace

int qProgEditor::canPaste() {
    if (zClipboard::hasText()) return 1;
    return !plainMode() && zClipboard::hasFormat(zCF_EDITOR) ? 1 : 0;
}

bool qProgEditor::selectionData(std::string& priv, std::string& plain, bool& truncated) {
    priv.clear();
    plain.clear();
    truncated = false;
    if (selectionEmpty()) return false;
    const int sl = selStartLine, sc = selStartColumn, el = selEndLine, ec = selEndColumn;
    const int D = plainMode() ? 0 : blockDepth;
    int lastLine = el, lastCol = ec;
    if (el > sl && ec <= markPrefixLength(el)) {
        lastLine = el - 1;
        lastCol = trueLength(lastLine) + 1;
    }
    lastLine = std::min(lastLine, lineCount() - 1);
    if (lastLine < sl) return false;
    int f = 0, g = 0;
    getSelectedColumns(sl, f, g);
    if (lastLine == sl) g = std::min(g, lastCol);
    auto text = [&](int line, int& length) { return Model::lineText(line, length); };
    if (!plainMode()) {
        const int h = markPrefixLength(sl);
        if (f < h && rawChar(sl, f) >= BLOCK_MID) --f;
        int len = 0;
        const char* p = text(sl, len);
        const int k = foldList.foldLengthAt(sl);
        if (k && sc < h && (lastLine > sl || ec >= h)) {
            priv += char(22);
            put32(priv, uint32_t(k));
        }
        bool columns = false;
        for (int c = f; c + 1 < h; c += 2) {
            priv += p[c];
            const bool innermost = c + 2 >= h;
            priv += char(innermost && (p[c + 1] == BLOCK_ONE || p[c + 1] == BLOCK_END) ? BLOCK_ONE : BLOCK_BEGIN);
            columns = true;
        }
        const int from = std::max(f, h), to = std::min(g, len);
        if (to > from) priv.append(p + from, size_t(to - from));
        // Copy loses no byte: a selected line break is always written.
        if (g > len) priv += char(10);
        (void)columns;
        for (int line = sl + 1; line <= lastLine; ++line) {
            const char* q = text(line, len);
            const int hh = markPrefixLength(line);
            const int kk = foldList.foldLengthAt(line);
            if (kk && (line < el || hh <= ec)) {
                priv += char(22);
                put32(priv, uint32_t(kk));
            }
            int skip = hh;
            if (hh <= D) skip = std::min(D, len);
            else if (q[hh - 1] == BLOCK_BEGIN || q[hh - 1] == BLOCK_ONE) skip = hh - 2;
            else if (q[hh - 1] == BLOCK_END) skip = hh - 1;
            if (line < lastLine) {
                if (len > skip) priv.append(q + skip, size_t(len - skip));
                priv += char(10);
            } else {
                const int end = std::min(lastCol, len);
                if (end > skip) priv.append(q + skip, size_t(end - skip));
                if (lastCol > len && hh <= D) priv += char(10);
            }
            if (priv.size() > size_t(0x7FFFFFFF)) {
                truncated = true;
                break;
            }
        }
    }
    // The plain text: marks left out, CR LF after every selected line break.
    int len = 0;
    const char* p = text(sl, len);
    {
        const int from = std::max(markPrefixLength(sl), f), to = std::min(len, g);
        if (to > from) plain.append(p + from, size_t(to - from));
        if (g > len) plain += "\r\n";
    }
    for (int line = sl + 1; line <= lastLine; ++line) {
        const char* q = text(line, len);
        const int from = std::min(std::max(markPrefixLength(line), D), len);
        const int to = line == lastLine ? std::min(lastCol, len) : len;
        if (to > from) plain.append(q + from, size_t(to - from));
        if (line < lastLine || lastCol > len) plain += "\r\n";
    }
    return true;
}

void qProgEditor::copy() {
    std::string priv, plain;
    bool truncated = false;
    try {
        if (!selectionData(priv, plain, truncated)) return;
    } catch (const std::bad_alloc&) {
        reportNoMemory();
        return;
    }
    zClipboardData data;
    if (!plainMode()) data.setPrivate(zCF_EDITOR, priv);
    data.setText(plain);
    if (!zClipboard::set(data)) {
        zApp::instance().beep();
        return;
    }
    if (!plainMode()) onClipboardChanged();
    if (truncated) qIMessage("Text is too long!\nOnly part of it copied to clipboard.", "Editor", this);
}

void qProgEditor::cut() {
    copy();
    deleteSelection();
}

void qProgEditor::paste() {
    if (!plainMode() && zClipboard::hasFormat(zCF_EDITOR)) {
        const std::string data = zClipboard::privateData(zCF_EDITOR);
        if (!data.empty()) pastePrivate(data);
        return;
    }
    if (zClipboard::hasText()) pasteText(zClipboard::text());
    else zApp::instance().beep();
}

// Steps every paste begins with: the selection goes, the insertion point is
// checked. ok false: nothing may be inserted.
void qProgEditor::beginPaste(int& line, int& column, bool& ok, int firstPiece) {
    ok = false;
    // Bytes that must join the insertion line cannot go onto a line that is
    // full (the selection's text counted as gone): the paste is refused as
    // a whole, before anything changes, instead of leaving empty lines.
    if (firstPiece > 0 && roomAtInsertion() <= 0) {
        reportLineLimit();
        return;
    }
    if (!selectionEmpty()) {
        const int row = vSelStartRow, col = vSelStartColumn;
        deleteSelection();
        line = row < rowCount() ? foldList.viewLineToTextLine(row) : lineCount();
        column = col;
    } else {
        line = caretLine;
        column = caretColumn;
        if (!plainMode() && line < lineCount() && foldList.foldLengthAt(line)) {
            showMessage("Unfold block before inserting");
            return;
        }
    }
    if (line >= lineCount()) {
        if (!qTextStream::insertLine(lineCount(), "", 0)) return;
        line = lineCount() - 1;
        column = 0;
    }
    if (column < markPrefixLength(line)) {
        zApp::instance().beep();
        return;
    }
    column = std::min(column, trueLength(line));
    closeUndoStep();
    ok = true;
}

int qProgEditor::roomAtInsertion() {
    if (selectionEmpty()) return caretLine < lineCount() ? maxLineLen - trueLength(caretLine) : maxLineLen;
    const int L = selStartLine, M = selEndLine;
    if (L >= lineCount()) return maxLineLen;
    const int lenL = trueLength(L), sc = std::min(selStartColumn, lenL);
    if (M == L) return maxLineLen - (lenL - (std::min(selEndColumn, lenL) - sc));
    const int tail = M < lineCount() ? std::max(trueLength(M) - selEndColumn, 0) : 0;
    return maxLineLen - (sc + tail);
}

int qProgEditor::pasteBytes(int& line, int& column, const char* bytes, int count, LongLines& longLines) {
    int i = 0;
    while (i < count) {
        // The end of this line of the piece is found once: a line too long
        // for the room wraps within it piece by piece, so that a paste of
        // one long line costs its length, not its length times its wraps.
        const void* end = std::memchr(bytes + i, 10, size_t(count - i));
        auto roomOn = [this](int l) { return std::max(maxLineLen - trueLength(l), 0); };
        const int j = end ? int(static_cast<const char*>(end) - bytes) : count;
        for (int room = roomOn(line); j - i > room; room = roomOn(line)) {
            // The line is full: the rest of the piece wraps onto new lines.
            const int n = room;
            longLines.wrapped = true;
            if (n > 0 && !insertChars(line, column, bytes + i, n)) return 0;
            column += n;
            if (!insertChar(line, column, 10)) return 0;
            ++line;
            column = markPrefixLength(line);
            i += n;
            if (n == 0) {
                ++i;  // a byte is lost where not even one fits
                longLines.lost = true;
            }
        }
        const int n = j - i;
        if (n > 0 && !insertChars(line, column, bytes + i, n)) return 0;
        column += n;
        if (j < count) {
            if (!insertChar(line, column, 10)) return 0;
            ++line;
            column = markPrefixLength(line);
        }
        i = j + 1;
    }
    return 1;
}

void qProgEditor::endPaste(int startLine, int startColumn, int line, int column, bool, LongLines longLines) {
    updateScrollRange();
    line = std::clamp(line, 0, std::max(lineCount() - 1, 0));
    int row = foldList.textLineToViewLine(line);
    if (foldList.isInFold(line)) {
        row = std::min(row + 1, rowCount());
        line = row < rowCount() ? foldList.viewLineToTextLine(row) : lineCount();
        column = markPrefixLength(line);
    }
    placeCaret(row, std::min(column, visibleLineLength(line)));
    repaintAll();
    recordEdit(startLine, startColumn, caretLine, caretColumn);
    closeUndoStep();
    // Say what happened to the long lines: cut only where a byte was lost,
    // else wrapped whole.
    if (longLines.lost) {
        qIMessage("Long line(s) truncated", "Editor", this);
    } else if (longLines.wrapped) {
        const std::string text = "Long line(s) wrapped onto new lines of at most " + std::to_string(maxLineLen) +
                                 " characters";
        qIMessage(text.c_str(), "Editor", this);
    }
}

void qProgEditor::pasteText(const std::string& text) {
    if (!plainMode()) {
        std::string priv;
        if (markedTextAsPrivate(text, priv)) {
            pastePrivate(priv);
            return;
        }
    }
    int line = 0, column = 0;
    bool ok = false;
    const size_t firstEnd = text.find_first_of(std::string("\r\n\0", 3));
    beginPaste(line, column, ok, int(std::min(firstEnd, text.size())));
    if (!ok) return;
    const int startLine = line, startColumn = column;
    LongLines longLines;
    std::string piece;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] != 0) {
        size_t j = i;
        while (j < n && text[j] != 13 && text[j] != 10 && text[j] != 0) ++j;
        piece.assign(text, i, j - i);
        for (char& c : piece)
            if (uint8_t(c) < 32) c = ' ';
        const bool lineEnd = j < n && (text[j] == 13 || text[j] == 10);
        if (lineEnd) piece += char(10);
        if (!pasteBytes(line, column, piece.data(), int(piece.size()), longLines)) break;
        i = pastLineEnd(text, j);
    }
    endPaste(startLine, startColumn, line, column, false, longLines);
}

void qProgEditor::pastePrivate(const std::string& data) {
    if (plainMode()) return;
    int line = 0, column = 0;
    bool ok = false;
    // The text bytes before the first mark, line break or fold record join
    // the insertion line.
    size_t first = 0;
    while (first < data.size() && uint8_t(data[first]) > 21) ++first;
    beginPaste(line, column, ok, int(first));
    if (!ok) return;
    const int startLine = line, startColumn = column;
    LongLines longLines;
    bool endedBreak = false;
    std::vector<std::pair<int, int>> folds;
    const size_t n = data.size();
    size_t i = 0;
    bool failed = false;
    while (i < n && !failed) {
        // A fold record at the start of a line.
        int64_t foldCount = -1;
        if (uint8_t(data[i]) == 22) {
            if (n - i < 5) break;
            uint32_t k = 0;
            for (int b = 0; b < 4; ++b) k |= uint32_t(uint8_t(data[i + 1 + size_t(b)])) << (8 * b);
            foldCount = int64_t(k);
            i += 5;
        }
        bool endRemembered = false;
        uint8_t ended = 0;
        for (;;) {
            size_t j = i;
            while (j < n && uint8_t(data[j]) > 21) ++j;
            ended = j < n ? uint8_t(data[j]) : 0;
            const bool withBreak = ended == 10 && !endRemembered;
            std::string run = data.substr(i, j - i);
            if (withBreak) run += char(10);
            if (!run.empty() && !pasteBytes(line, column, run.data(), int(run.size()), longLines)) {
                failed = true;
                break;
            }
            i = j;
            if (ended == 21 && j < n) {
                endRemembered = true;
                ++i;
                continue;
            }
            if ((ended == 16 || ended == 17) && j < n) {
                ++i;
                // A new column opens here: the text from the position on
                // becomes a one-line block on a line of its own.
                if (!insertChar(line, column, 10)) {
                    failed = true;
                    break;
                }
                int l = line, c = column;
                if (!Model::makeBlockAtCaret(l, c)) {
                    failed = true;
                    break;
                }
                line = l;
                column = c;
                if (ended == 17) setMark(line, column - 2, BLOCK_OFF);
                if (i < n && (data[i] == BLOCK_ONE || data[i] == BLOCK_BEGIN)) {
                    if (data[i] == BLOCK_ONE) endRemembered = true;
                    ++i;
                }
                continue;
            }
            break;
        }
        if (failed) break;
        const bool breakInserted = ended == 10 && !endRemembered;
        endedBreak = breakInserted;
        if (foldCount >= 0) folds.emplace_back(breakInserted ? line - 1 : line, int(std::min<int64_t>(foldCount, INT32_MAX)));
        if (i >= n) break;
        ++i;  // the byte that ended the run
        if (ended == 10 && endRemembered) {
            // The line break closed a block: the next line of the data goes
            // on below the block.
            if (line + 1 >= lineCount() && !qTextEditor::insertLine(lineCount(), "", 0)) break;
            ++line;
            column = markPrefixLength(line);
        }
    }
    // Folds stay only where they close over a block; counts are clamped to
    // the lines below.
    for (const auto& [header, k] : folds) {
        if (header < 0 || header >= lineCount()) continue;
        int t = header, c = maxLineLen, count = 0;
        findBlockAt(t, c, count);
        if (t != header || count <= 0) continue;
        const int clamped = std::min({k, count, lineCount() - 1 - header});
        if (clamped > 0 && !foldList.foldLengthAt(header)) foldList.addFold(header, count);
    }
    endPaste(startLine, startColumn, line, column, endedBreak, longLines);
}
