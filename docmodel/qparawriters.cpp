/*
 * Writes a paragraph as raw bytes, plain text or RTF. The raw copy keeps the inline codes, while
 * the other two walk the text element by element, translate the codes and hand embedded objects to
 * the qParaObjects callbacks, which may be null. The RTF writer emits just the differences from
 * the attributes it wrote last. These live in a state carried from one paragraph to the next, so
 * paragraphs have to pass through the same state in the order of output.
 */
#include "docmodel/qparawriters.h"

#include <cstring>

#include "docmodel/qdate.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "docmodel/qrtfout.h"
#include "docmodel/qstyletable.h"
#include "foundation/qstream.h"

namespace {
// The style a paragraph's inherit values come from, itself resolved against
// the default style, so that what is written is what is shown.
void effectiveStyle(const qStyleTable& styles, int index, qStyleAttr& out) {
    out.copyFrom(styles.paragraphStyle(index));
    out.resolve(styles.defaultStyle);
}

int32_t elementEnd(const qParaText& t, int32_t i) {
    int32_t p = i + 1;
    while (t.at(p) != 0) ++p;
    return p + 1;
}
}  // namespace

void copyRangeToTape(const qEditLine& para, qTape& tape, int32_t start, int32_t end) {
    int32_t len = para.length;
    int32_t last = end < len ? end : len;
    if (para.text && start < last && start >= 0) tape.writeBytes(para.text + start, uint32_t(last - start));
    // An end beyond the length takes in the paragraph's break: with length 5, end 5 copies the
    // text alone and end 6 adds the break.
    if (end > len) tape.writeChar(10);
}

void writeParaPlainText(const qEditLine& para, qTape& tape, int32_t start, int32_t end, qParaObjects* objects) {
    if (!paraSpecOf(para)) return;
    qParaText t(para.text, para.length);
    int32_t last = end < t.length ? end : t.length;
    bool beyond = end > t.length;
    for (int32_t i = start < 0 ? 0 : start; i < last;) {
        uint8_t b = t.at(i);
        // Decides the step at the foot of the loop: true goes past the element's terminating 0,
        // false goes one byte on. Attribute codes and equations have no branch, so they write
        // nothing but are still skipped whole.
        bool element = true;
        if (b >= 32) {
            tape.writeChar(char(b));
            element = false;
        } else if (b == PC_NBSP) {
            tape.writeChar(' ');
            element = false;
        } else if (b == 0 || b == PC_PAGE_BREAK || b == PC_LINE_BREAK) {
            element = false;
        } else if (b == PC_TAB) {
            tape.writeChar(9);
        } else if (isNumberFieldCode(b)) {
            uint8_t m = t.at(i + 1);
            if (m == '-') tape.writeChar('?');
            else if (m == '_') tape.writeChar('_');
            else element = false;  // the digits follow as characters
        } else if (b == PC_OBJECT) {
            int idx = t.numberAt(i + 1);
            if (objects && objects->kindLetter(idx)) objects->writePlainText(idx, tape);
        } else if (b == PC_FIGURE_CAPTION || b == PC_TABLE_CAPTION || b == PC_REFERENCE_CAPTION) {
            // The number is in base 223: operands 37 and 33 give 5 + 223 = 228.
            std::string s = captionText(b, t.numberAt(i + 1));
            tape.writeBytes(s.data(), uint32_t(s.size()));
        } else if (b == PC_DATE) {
            // The operand is the format number plus 32, so a byte of 34 asks for format 2.
            if (const char* d = qDate::global().formatText(int(t.at(i + 1)) - 32))
                tape.writeBytes(d, uint32_t(std::strlen(d)));
        } else if (b == PC_PAGE_NUMBER) {
            tape.writeChar('#');
        }
        i = element ? elementEnd(t, i) : i + 1;
    }
    if (beyond) tape.writeChar(13).writeChar(10);
}

int writeParaRtf(const qEditLine& para, qRtfOut& out, qParaObjects* objects, const qStyleTable& styles,
                 qRtfParaState& st) {
    qParaSpec* ps = paraSpecOf(para);
    if (!ps) return out.good() ? 1 : 0;
    const qStyleAttr& D = rtfResetState();
    // Paragraph values are resolved against the style, and the style against the default style, so
    // P and C hold what is shown, with the paragraph's own settings first.
    qStyleAttr S;
    effectiveStyle(styles, ps->styleIndex, S);
    qParaAttr P;
    P.copyFrom(ps->para);
    P.resolve(S.para);
    qCharAttr C = ps->chars;
    resolveCharAttr(C, S.chars);

    const int64_t mark = out.position();
    auto styleWord = [&] {
        if (ps->styleIndex != 0) out.write("\\s").writeUInt(ps->styleIndex);
    };
    // Readers do not all take \plain as the end of raised or lowered text
    // (LibreOffice then loses what follows): it is ended in so many words
    // first.
    auto leaveRaised = [&] {
        if (st.lastChars.vpos != 0 && st.lastChars.vpos != VPOS_INHERIT) out.write("\\nosupersub");
    };
    if (ps->styleIndex != st.lastStyle) {
        st.lastStyle = ps->styleIndex;
        // Has to run before lastChars is reset below, because it looks at the old raised or
        // lowered state.
        leaveRaised();
        out.write("\\pard\\plain");
        styleWord();
        // \pard\plain puts the reader back to its defaults. The state has to follow, or the writes
        // below would leave out values the reader has just lost.
        st.lastPara.copyFrom(D.para);
        st.lastChars = D.chars;
    } else {
        if (qParaAttr::needsPard(P, st.lastPara, D.para)) {
            // "\pard" also drops the paragraph's style: name it again.
            out.write("\\pard");
            styleWord();
            st.lastPara.copyFrom(D.para);
        }
        if (charAttrNeedsPlain(C, st.lastChars, D.chars)) {
            leaveRaised();
            out.write("\\plain");
            st.lastChars = D.chars;
        }
    }
    P.writeRtf(out, st.lastPara);
    writeRtfCharAttrs(C, out, st.lastChars);
    st.lastPara.copyFrom(P);
    st.lastChars = C;
    // A control word needs a delimiter, or the text behind it would be read as part of it. When no
    // control word went out, a space would show up as text.
    if (out.position() != mark) out.put(' ');

    // R follows the attribute codes through the text. They are collected while pending is set and
    // written before the next byte that is not an attribute code, so several codes in a row give
    // one set of control words, and codes at the very end give none.
    qCharAttr R = st.lastChars;
    bool pending = false;
    int64_t lineMark = mark;
    // Breaks the output once 201 or more bytes have gone out since the last mark. RTF readers
    // ignore a bare newline, so the text does not change.
    auto lineCheck = [&] {
        if (out.position() - lineMark >= 201) {
            out.put('\n');
            lineMark = out.position();
        }
    };
    for (int32_t i = 0; i < int32_t(para.length);) {
        qParaText t(para.text, para.length);
        uint8_t b = t.at(i);
        if (pending && !isAttrCode(b)) {
            resolveCharAttr(R, S.chars);  // the running style is this paragraph's
            if (charAttrNeedsPlain(R, st.lastChars, D.chars)) {
                leaveRaised();
                out.write("\\plain ");
                st.lastChars = D.chars;
            }
            if (!(R == st.lastChars)) {
                writeRtfCharAttrs(R, out, st.lastChars);
                st.lastChars = R;
                out.put(' ');
            }
            pending = false;
        }
        if (b >= 33) {
            // These three are RTF syntax and stand for themselves only behind a backslash.
            if (b == '\\' || b == '{' || b == '}') {
                out.put('\\').put(char(b));
                ++i;
                continue;
            }
            // A run of plain characters goes out in one piece: they never
            // end an RTF line, so nothing needs looking at between them.
            int32_t j = i + 1;
            while (j < t.length) {
                // j stays below the length, so the byte can be read directly instead of through
                // at().
                uint8_t c = t.bytes[j];
                if (c < 33 || c == '\\' || c == '{' || c == '}') break;
                ++j;
            }
            out.write(std::string_view(reinterpret_cast<const char*>(t.bytes) + i, std::size_t(j - i)));
            i = j;
            continue;
        }
        // An empty byte, or the terminating 0 of a number field whose digits went out as
        // characters.
        if (b == 0) {
            ++i;
            continue;
        }
        // Bytes the element takes, with its code and terminating 0: a caption has a code, two
        // number bytes and a 0, hence 4.
        int32_t step = 1;
        switch (b) {
            case ' ': out.put(' '); break;
            case PC_FONT: case PC_SIZE: case PC_BIU: case PC_VPOS: case PC_COLOR:
                applyAttrCode(R, b, t.at(i + 1));
                pending = true;
                step = 3;
                break;
            case PC_TAB: out.write("\\tab "); step = 6; break;
            case PC_NBSP: out.write("\\~"); break;
            case PC_PAGE_BREAK: out.write("\\page "); break;
            case PC_LINE_BREAK: out.write("\\line "); break;
            case PC_FIGURE_NUMBER: case PC_TABLE_NUMBER: case PC_REFERENCE_NUMBER: case PC_EQUATION_NUMBER: {
                // A mark is written here and the whole field skipped. With digits the step stays
                // 1, and the loop writes them as ordinary characters.
                uint8_t m = t.at(i + 1);
                if (m == '-' || m == '_') {
                    out.put(m == '-' ? '?' : '_');
                    step = elementEnd(t, i) - i;
                }
                break;
            }
            case PC_OBJECT: {
                int idx = t.numberAt(i + 1);
                // Without callbacks, or for an object with no kind letter, nothing is written, but
                // the element is still skipped.
                char kind = objects ? objects->kindLetter(idx) : 0;
                if (kind) {
                    // Kinds other than 'X' and 'E' get output lines of their own; the position
                    // test avoids an empty line when one has just begun.
                    bool block = kind != 'X' && kind != 'E';
                    if (block && out.position() != lineMark) out.put('\n');
                    objects->writeRtf(idx, out);
                    if (block) {
                        out.put('\n');
                        lineMark = out.position();
                    }
                }
                step = 4;
                break;
            }
            case PC_EQUATION: {
                // An equation holds two numbers: the object's index comes second, at i + 3, and
                // the one at i + 1 is handed on to the callback.
                int idx = t.numberAt(i + 3);
                if (objects && objects->kindLetter(idx)) {
                    if (out.position() != lineMark) out.put('\n');
                    objects->writeEquationRtf(idx, out, t.numberAt(i + 1));
                    out.put('\n');
                    lineMark = out.position();
                }
                step = 6;
                break;
            }
            case PC_FIGURE_CAPTION: case PC_TABLE_CAPTION: case PC_REFERENCE_CAPTION:
                out.write(captionText(b, t.numberAt(i + 1)));
                step = 4;
                break;
            case PC_PAGE_NUMBER: out.write("\\chpgn "); step = 2; break;
            case PC_DATE:
                out.write("\\chdate ");
                // The whole element: its format byte is no character.
                step = elementEnd(t, i) - i;
                break;
            default: break;
        }
        lineCheck();
        i += step;
    }
    // No delimiter follows, so the next output has to begin with something that ends the control
    // word.
    out.write("\\par");
    return out.good() ? 1 : 0;
}
