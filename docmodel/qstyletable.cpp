/*
 * Stores paragraph styles as tagged file records and untagged tape records, and exports them as an
 * RTF stylesheet. A style record holds the paragraph attributes and then the character attributes,
 * and the readers depend on that order. A table takes its size from g_styleCount when it is
 * constructed; reading never resizes it, but parses surplus records into a scratch style so that
 * the stream stands behind the whole table. For RTF, inherit values are first filled from
 * defaultStyle, then each style is written relative to a reference style.
 */
#include "docmodel/qstyletable.h"

#include <new>

#include "docmodel/qrtfout.h"
#include "foundation/qstream.h"

int16_t g_styleCount = 8;
std::vector<std::string> g_styleNames = {"Normal", "MainTitle", "SubTitle", "Caption",
                                         "User1",  "User2",     "User3",    "User4"};

// ---------------------------------------------------------------- qStyleAttr

int qStyleAttr::read(qFileStream& stream) {
    unsigned char tag = 0;
    stream.readByte(tag);
    if (stream.failed() || tag != TAG_STYLE) return 0;
    if (!para.read(stream)) return 0;
    if (!readCharAttr(chars, stream)) return 0;
    return stream.good() ? 1 : 0;
}

int qStyleAttr::write(qFileStream& stream) const {
    stream.writeByte(TAG_STYLE);
    para.write(stream);
    writeCharAttr(chars, stream);
    return stream.good() ? 1 : 0;
}

int qStyleAttr::readFromTape(qTape& tape) {
    if (!para.readFromTape(tape)) return 0;
    return readCharAttrFromTape(chars, tape);
}

int qStyleAttr::writeToTape(qTape& tape) const {
    para.writeToTape(tape);
    return writeCharAttrToTape(chars, tape);
}

int qStyleAttr::writeRtf(qRtfOut& out, const qStyleAttr& ref) const {
    para.writeRtf(out, ref.para);
    return writeRtfCharAttrs(chars, out, ref.chars);
}

const qStyleAttr& rtfResetState() {
    // Built on the first call and never deleted, so the reference stays valid until the program
    // ends.
    static const qStyleAttr* state = [] {
        auto* s = new qStyleAttr;
        s->para.base.keep = 0xFA;  // keep together off, keep with next off
        s->para.base.align = ALIGN_LEFT;
        s->para.base.spaceBefore = 0;
        s->para.base.spaceAfter = 0;
        s->para.base.lineSpacing = 0;
        s->para.base.leftIndent = 0.0f;
        s->para.base.rightIndent = 0.0f;
        s->para.base.firstIndent = 0.0f;
        s->chars = qCharAttr{0, 12, RTF_AUTO_COLOR, 0, 0xEA};
        return s;
    }();
    return *state;
}

// ---------------------------------------------------------------- qStyleTable

qStyleTable::qStyleTable() {
    count = g_styleCount;
    // A failed allocation leaves styles null while count keeps its value, which is why the methods
    // here test styles before they use count.
    if (count > 0) styles = new (std::nothrow) qStyleAttr[std::size_t(count)];
}

qStyleTable::~qStyleTable() { delete[] styles; }

void qStyleTable::resolvedStyle(int i, qStyleAttr& out) const {
    // Resolving works on the copy; the table's own style keeps its inherit values.
    out.copyFrom(style(i));
    out.resolve(defaultStyle);
}

void qStyleTable::copyTo(qStyleTable& other) const {
    if (!styles || !other.styles) return;
    // The target's size decides. Copying 5 styles into a table of 8 gives styles 5 to 7 a copy of
    // style 0; the target's defaultStyle is not touched.
    for (int i = 0; i < other.count; ++i) other.styles[i].copyFrom(styles[i < count ? i : 0]);
}

int qStyleTable::read(qFileStream& stream, int* fromStream) {
    if (fromStream) *fromStream = 0;
    unsigned char tag = 0;
    stream.readByte(tag);
    if (stream.failed() || tag != TAG_STYLE_TABLE) return 0;
    int16_t n = 0;
    stream.readInt16(n);
    if (stream.failed() || n < 0) return 0;
    // With 8 styles in the table, a record of 10 fills all 8 and sends two to scratch, while a
    // record of 5 leaves styles 5 to 7 to be set from defaultStyle.
    int keep = styles ? (n < count ? n : count) : 0;
    // Stored before the styles are read, so after a failure it tells how many were expected, not
    // how many arrived.
    if (fromStream) *fromStream = keep;
    for (int i = 0; i < keep; ++i)
        if (!styles[i].read(stream)) return 0;
    if (styles)
        for (int i = keep; i < count; ++i) styles[i].copyFrom(defaultStyle);
    qStyleAttr scratch;
    for (int i = keep; i < n; ++i)
        if (!scratch.read(stream)) return 0;
    return stream.good() ? 1 : 0;
}

int qStyleTable::write(qFileStream& stream) const {
    int n = styles ? count : 0;
    stream.writeByte(TAG_STYLE_TABLE).writeInt16(n);
    for (int i = 0; i < n; ++i) styles[i].write(stream);
    return stream.good() ? 1 : 0;
}

int qStyleTable::readFromTape(qTape& tape) {
    int16_t n = 0;
    tape.readInt16(n);
    if (tape.failed() || n < 0) return 0;
    // Unlike read, styles the tape does not hold keep their present values here.
    int keep = styles ? (n < count ? n : count) : 0;
    for (int i = 0; i < keep; ++i)
        if (!styles[i].readFromTape(tape)) return 0;
    qStyleAttr scratch;
    for (int i = keep; i < n; ++i)
        if (!scratch.readFromTape(tape)) return 0;
    return tape.good() ? 1 : 0;
}

int qStyleTable::writeToTape(qTape& tape) const {
    int n = styles ? count : 0;
    tape.writeInt16(n);
    for (int i = 0; i < n; ++i) styles[i].writeToTape(tape);
    return tape.good() ? 1 : 0;
}

int qStyleTable::tapeSize() const {
    int n = 2;
    // The leading 2 is the int16 count. A stop takes 5 bytes, its kind byte and a 4-byte float, so
    // a style with 3 stops adds 24 + 15 = 39. This must change together with the tape writers.
    if (styles)
        for (int i = 0; i < count; ++i) n += 24 + 5 * styles[i].para.tabs.count;
    return n;
}

int qStyleTable::writeRtf(qRtfOut& out) const {
    out.write("{\\stylesheet{");
    // Style 0 against the state a reader starts from; the others against
    // style 0, on which they are based.
    qStyleAttr base;
    // Without a style array this yields defaultStyle, so the stylesheet still has its first entry.
    resolvedStyle(0, base);
    base.writeRtf(out, rtfResetState());
    out.write("\\snext0");
    if (!g_styleNames.empty()) out.put(' ').write(g_styleNames[0]).put(';');
    out.write("}\n");
    int n = styles ? count : 0;
    for (int i = 1; i < n; ++i) {
        qStyleAttr s;
        resolvedStyle(i, s);
        out.write("{\\s").writeUInt(unsigned(i));
        s.writeRtf(out, base);
        // Styles 1 to 3 name style 0 as the style of the following paragraph; from 4 on a style
        // names itself.
        out.write("\\sbasedon0\\snext").writeUInt(i <= 3 ? 0u : unsigned(i));
        if (std::size_t(i) < g_styleNames.size()) out.put(' ').write(g_styleNames[std::size_t(i)]).put(';');
        out.put('}');
        // Breaks the line after every fourth style but not after the last: with 8 styles only
        // after style 3.
        if ((i + 1) % 4 == 0 && i + 1 < n) out.put('\n');
    }
    out.write("}\n");
    return out.good() ? 1 : 0;
}
