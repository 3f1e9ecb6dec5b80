#include "docmodel/qparaformat.h"

#include <cstring>
#include <new>

#include "foundation/qstream.h"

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

namespace {
// The fixed part of a record after the length: style byte, paragraph record
// tag, the 17 base bytes, tab record tag and stop count.
constexpr int kFixed = 1 + 1 + qParaAttrBase::kBytes + 1 + 2;
// Stops and the character record: at most 127 stops.
constexpr int kMaxTail = 5 * MAX_TAB_CAPACITY + 6;

void putInt16(unsigned char* p, int v) {
    p[0] = uint8_t(v & 0xFF);
    p[1] = uint8_t((v >> 8) & 0xFF);
}
}  // namespace

// The record is laid out field by field in a local buffer and handed to the
// stream in one transfer: a document holds thousands of paragraphs.
int qParaSpec::write(qFileStream& stream, int length) const {
    unsigned char head[3] = {TAG_PARA_SPEC, 0, 0};
    putInt16(head + 1, length);
    if (length < 0) {
        stream.writeRaw(head, 3);
        return stream.good() ? 1 : 0;
    }
    unsigned char buf[3 + kFixed + kMaxTail];
    std::memcpy(buf, head, 3);
    unsigned char* p = buf + 3;
    *p++ = styleIndex;
    *p++ = TAG_PARA_ATTR;
    para.base.toBytes(p);
    p += qParaAttrBase::kBytes;
    *p++ = TAG_TAB_ARRAY;
    putInt16(p, para.tabs.count);
    p += 2;
    for (int i = 0; i < para.tabs.count; ++i) {
        *p++ = para.tabs.stops[i].kind;
        std::memcpy(p, &para.tabs.stops[i].pos, 4);
        p += 4;
    }
    *p++ = TAG_CHAR_ATTR;
    *p++ = chars.fontIndex;
    *p++ = chars.size;
    *p++ = chars.colorIndex;
    *p++ = uint8_t(chars.vpos);
    *p++ = chars.styleBits;
    stream.writeRaw(buf, std::size_t(p - buf));
    return stream.good() ? 1 : 0;
}

// Read in three transfers (the head, the fixed part, the stops with the
// character record). A nested record with a wrong tag or a bad count fails
// the whole format record, so reading its bytes ahead loses nothing.
int qParaSpec::read(qFileStream& stream, int& length) {
    unsigned char head[3];
    stream.readRaw(head, 1);
    if (stream.failed() || head[0] != TAG_PARA_SPEC) return 0;
    stream.readRaw(head + 1, 2);
    if (stream.failed()) return 0;
    int16_t n = int16_t(head[1] | (head[2] << 8));
    length = n;
    if (n == -1) return 1;
    if (n < -1) return 0;
    // The fixed part and the character record of a paragraph without stops
    // in one transfer; stops, when there are any, follow in a second.
    unsigned char f[kFixed + kMaxTail];
    stream.readRaw(f, kFixed + 6);
    if (stream.failed() || f[1] != TAG_PARA_ATTR || f[2 + qParaAttrBase::kBytes] != TAG_TAB_ARRAY) return 0;
    int stops = int16_t(f[kFixed - 2] | (f[kFixed - 1] << 8));
    if (stops < 0 || stops > MAX_TAB_CAPACITY) return 0;
    unsigned char* tail = f + kFixed;
    if (stops > 0) stream.readRaw(tail + 6, std::size_t(5 * stops));
    if (stream.failed() || tail[5 * stops] != TAG_CHAR_ATTR) return 0;
    styleIndex = f[0];
    para.base.fromBytes(f + 2);
    para.tabs.clear();
    for (int i = 0; i < stops; ++i) {
        float pos;
        std::memcpy(&pos, tail + 5 * i + 1, 4);
        para.tabs.setTab(tail[5 * i], pos, TAB_TOLERANCE);
    }
    const unsigned char* c = tail + 5 * stops + 1;
    chars = qCharAttr{c[0], c[1], c[2], int8_t(c[3]), c[4]};
    return 1;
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
    line.info = fresh;
}
