// The label-text tokenizer and the RTF writer of label texts.
#include "objects/qlabeltext.h"

#include "docmodel/qrtfout.h"

// Walks a label's bytes from left to right, handing out one run of plain text or one decoded code
// per call, and turns that stream into RTF. The reader keeps its place in p_, so a label is read
// once and in order, and a run's text points into the caller's bytes, which must outlive the
// token. The writer takes tokens until the reader answers false, escapes the bytes RTF would read
// as syntax, and remembers which formats are still on so that it can close them at the end.
bool qLabelReader::next(qLabelToken& t) {
    t = qLabelToken{};
    if (*p_ == 0) return false;
    if (*p_ != '\\' || p_[1] == '\\') {
        // A run: up to the next backslash; a pair of them ends the run with
        // one backslash as its last byte and the second skipped.
        const char* start = p_;
        // The run is the first backslash alone: p_ moves by two and the length is 2 - 1 = 1.
        if (*p_ == '\\') {
            p_ += 2;
            t.pairedBackslash = true;
        } else {
            while (*p_ && *p_ != '\\') ++p_;
            // Reading p_[1] is in bounds because p_[0] is a backslash and not the NUL. A single
            // backslash stays unread for the next call.
            if (p_[0] == '\\' && p_[1] == '\\') {
                p_ += 2;
                t.pairedBackslash = true;
            }
        }
        t.text = start;
        t.length = static_cast<int>(p_ - start) - (t.pairedBackslash ? 1 : 0);
        return true;
    }
    // A single backslash: a code. A lone one at the very end ends the text.
    ++p_;
    const char letter = *p_;
    // p_ now stands on the NUL, so further calls answer false too.
    if (letter == 0) return false;
    ++p_;
    bool oneLetter = true;
    switch (letter) {
        case 'b': t.code = qLabelCode::Bold; break;
        case 'i': t.code = qLabelCode::Italic; break;
        case 'g': t.code = qLabelCode::Greek; break;
        case 'n': t.code = qLabelCode::Line; break;
        case 's':
            if (*p_ == 'p' || *p_ == 'b') {
                t.code = *p_ == 'p' ? qLabelCode::Super : qLabelCode::Sub;
                ++p_;
                oneLetter = false;
            } else {
                t.code = qLabelCode::Size;
            }
            break;
        case 'u':
            if (*p_ == 'p') {
                t.code = qLabelCode::Up;
                ++p_;
                oneLetter = false;
            } else {
                t.code = qLabelCode::Underline;
            }
            break;
        case 'd':
            if (*p_ == 'n') {
                t.code = qLabelCode::Down;
                ++p_;
                oneLetter = false;
            } else {
                t.code = qLabelCode::Other;
            }
            break;
        default: t.code = qLabelCode::Other; break;
    }
    if (t.code == qLabelCode::Up || t.code == qLabelCode::Down) {
        if (rtf_) return true;
        int digits = 0;
        while (*p_ >= '0' && *p_ <= '9') {
            if (digits < 3) t.number = t.number * 10 + (*p_ - '0');
            ++digits;
            ++p_;
        }
        if (*p_ == ' ') ++p_;
        return true;
    }
    // The two-letter codes have no '0' form, so "x\sp0" raises a zero.
    if (oneLetter && *p_ == '0') {
        t.off = true;
        ++p_;
    }
    // One blank after a code is its terminator, not text; a second one is kept.
    if (*p_ == ' ') ++p_;
    return true;
}

void writeRtfLabelText(qRtfOut& out, const char* text, int fontNumber) {
    if (!text) text = "";
    if (*text) {
        out.write("\\f");
        out.writeInt(fontNumber);
        out.put(' ');
    }
    // What the closing words depend on: the last of each kind of code.
    bool greek = false, bold = false, italic = false, underline = false, supersub = false;
    bool pendingBlank = false;  // after \up or \dn: before the first non-digit
    qLabelReader reader(text, true);
    qLabelToken t;
    while (reader.next(t)) {
        switch (t.code) {
            case qLabelCode::Run:
                for (int i = 0; i < t.length; ++i) {
                    const char c = t.text[i];
                    if (pendingBlank && !(c >= '0' && c <= '9')) {
                        out.put(' ');
                        pendingBlank = false;
                    }
                    if (c == '{' || c == '}') out.put('\\');
                    out.put(c);
                }
                // The run already ended in one backslash; this second one makes it RTF's escaped
                // backslash.
                if (t.pairedBackslash) out.put('\\');
                continue;
            case qLabelCode::Bold:
                out.write(t.off ? "\\b0" : "\\b");
                bold = !t.off;
                break;
            case qLabelCode::Italic:
                out.write(t.off ? "\\i0" : "\\i");
                italic = !t.off;
                break;
            case qLabelCode::Underline:
                out.write(t.off ? "\\ul0" : "\\ul");
                underline = !t.off;
                break;
            case qLabelCode::Greek:
                out.write("\\f");
                out.writeInt(t.off ? fontNumber : 2);
                greek = !t.off;
                break;
            case qLabelCode::Super:
                out.write("\\super");
                supersub = true;
                break;
            case qLabelCode::Sub:
                out.write("\\sub");
                supersub = true;
                break;
            case qLabelCode::Size:
                if (t.off) out.write("\\nosupersub");
                supersub = !t.off;
                break;
            case qLabelCode::Line: out.write("\\line"); break;
            case qLabelCode::Up:
                out.write("\\up");
                pendingBlank = true;
                continue;
            case qLabelCode::Down:
                out.write("\\dn");
                pendingBlank = true;
                continue;
            case qLabelCode::Other: break;
        }
        out.put(' ');
    }
    // Formats still on are closed so that they do not spill into RTF written after the label.
    if (greek) {
        out.write("\\f");
        out.writeInt(fontNumber);
        out.put(' ');
    }
    if (bold) out.write("\\b0 ");
    if (italic) out.write("\\i0 ");
    if (underline) out.write("\\ul0 ");
    if (supersub) out.write("\\nosupersub ");
    out.write("\\up0 \\dn0 ");
}
