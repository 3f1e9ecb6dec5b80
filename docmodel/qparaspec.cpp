/*
 * Copies, frees and stores a paragraph's format record and converts it to and from the
 * qParaAttrSpec form. File and tape use the same order: 16-bit length, style index, paragraph
 * attributes, character attributes, with a tag byte in front in the file. A negative length ends
 * the record right there.
 */
#include "docmodel/qparaspec.h"

#include <new>

#include "foundation/qstream.h"

// The line list is not copied: each record deletes its own list, and a shared one would be deleted
// twice.
qParaSpec::qParaSpec(const qParaSpec& s) : qLineInfo(), styleIndex(s.styleIndex), chars(s.chars) {
    para.copyFrom(s.para);
}

qParaSpec::qParaSpec(const qParaAttrSpec& s) : styleIndex(s.styleIndex), chars(s.chars) { para.copyFrom(s.para); }

qParaSpec::~qParaSpec() { freeLines(); }

void qParaSpec::freeLines() {
    while (lines) {
        qDocLine* n = lines->next;
        delete lines;
        lines = n;
    }
}

int qParaSpec::write(qFileStream& stream, int length) const {
    stream.writeByte(TAG_PARA_SPEC).writeInt16(length);
    if (length < 0) return 1;
    stream.writeByte(styleIndex);
    int ok = para.write(stream);
    ok &= writeCharAttr(chars, stream);
    return ok && stream.good() ? 1 : 0;
}

int qParaSpec::read(qFileStream& stream, int& length) {
    unsigned char tag = 0;
    stream.readByte(tag);
    if (stream.failed() || tag != TAG_PARA_SPEC) return 0;
    int16_t n = 0;
    stream.readInt16(n);
    if (stream.failed()) return 0;
    length = n;
    // Nothing follows a length of -1, so the style and attributes keep their former values.
    if (n == -1) return 1;
    if (n < -1) return 0;
    stream.readByte(styleIndex);
    if (!para.read(stream)) return 0;
    if (!readCharAttr(chars, stream)) return 0;
    return stream.good() ? 1 : 0;
}

int qParaSpec::writeToTape(qTape& tape, int length) const {
    tape.writeInt16(length);
    if (length < 0) return tape.good() ? 1 : 0;
    tape.writeByte(styleIndex);
    para.writeToTape(tape);
    return writeCharAttrToTape(chars, tape);
}

int qParaSpec::readFromTape(qTape& tape, int& length) {
    int16_t n = 0;
    tape.readInt16(n);
    if (tape.failed()) return 0;
    length = n;
    if (n < 0) return 1;
    tape.readByte(styleIndex);
    if (!para.readFromTape(tape)) return 0;
    return readCharAttrFromTape(chars, tape);
}

void makeParaAttrSpec(qEditLine& line) {
    qParaSpec* s = paraSpecOf(line);
    if (!s) return;
    // The new record is filled before the old one is deleted, as its values come from there. If
    // the allocation fails, the line keeps its full record.
    auto* a = new (std::nothrow) qParaAttrSpec;
    if (!a) return;
    a->styleIndex = s->styleIndex;
    a->para.copyFrom(s->para);
    a->chars = s->chars;
    delete line.info;
    line.info = a;
}

void cloneParaSpec(qEditLine& line) {
    if (!line.info) return;
    qParaSpec* fresh = nullptr;
    if (auto* s = dynamic_cast<qParaSpec*>(line.info)) fresh = new (std::nothrow) qParaSpec(*s);
    else if (auto* a = dynamic_cast<qParaAttrSpec*>(line.info)) fresh = new (std::nothrow) qParaSpec(*a);
    delete line.info;
    // Null when the allocation failed or the old info was of neither kind.
    line.info = fresh;
}
