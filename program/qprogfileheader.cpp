// The program file header: the current layout and the two older ones.
#include "program/qprogfileheader.h"

#include "foundation/qstream.h"

void qProgFileHeader::setDefaults(int panesFlag) {
    flags = FH_ARRANGEMENT | FH_REPORT_SHOWN | FH_EVALUATOR_SHOWN | FH_RELATIVE_MODULES;
    splitFirst = 0;
    splitSecond = panesFlag ? 10 : 50;
    for (uint32_t& p : partOffset) p = 0;
}

int qProgFileHeader::write(qFileStream& stream) const {
    // The tags are the format's constants, whatever an earlier read left in
    // the record: saving an older file converts it to the current layout.
    const unsigned magic = isLibrary ? qMagicLibrary : qMagicProgram;
    stream.writeByte(magic).writeByte(magic);
    stream.writeString(qProductWord).writeString(qPlatformTag).writeString(qVersionTag).writeString(qCodeTag);
    stream.writeValue(flags).writeValue(splitFirst).writeValue(splitSecond);
    for (uint32_t p : partOffset) stream.writeValue(p);
    return stream.good() ? 1 : 0;
}

bool qVersionFromTag(const std::string& tag, int32_t& version) {
    version = 0;
    if (tag.size() < 2) return false;
    // strtol's reading in the C locale, without its locale and without
    // overflow: the value saturates well above the folding bounds.
    std::size_t i = 1;
    while (i < tag.size() && (tag[i] == ' ' || (tag[i] >= '\t' && tag[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < tag.size() && (tag[i] == '+' || tag[i] == '-')) negative = tag[i++] == '-';
    int64_t n = 0;
    for (; i < tag.size() && tag[i] >= '0' && tag[i] <= '9'; ++i)
        if (n < 1000000000) n = n * 10 + (tag[i] - '0');
    if (negative) n = -n;
    if (n > 160000)
        n = 1601;
    else if (n > 9999)
        n = 1600;
    version = static_cast<int32_t>(n);
    return true;
}

int qProgFileHeader::read(qFileStream& stream) {
    unsigned char magic[2] = {0, 0};
    stream.readByte(magic[0]).readByte(magic[1]);
    if (stream.failed()) return 0;
    if (magic[0] != magic[1] || (magic[0] != qMagicProgram && magic[0] != qMagicLibrary)) return 0;

    std::string product;
    stream.readString(product);
    if (stream.failed() || product != qProductWord) return 0;
    stream.readString(platformTag);
    if (stream.failed() || platformTag != qPlatformTag) return 0;
    stream.readString(versionTag);
    if (stream.failed()) return 0;
    // A tag too short to carry a number is refused rather than read past
    // its end.
    if (!qVersionFromTag(versionTag, version)) return 0;

    if (version >= 1620) {
        stream.readString(codeTag);
        stream.readValue(flags);
    } else {
        codeTag = qOldCodeTag;
        unsigned char b = 0;
        stream.readByte(b);
        // Old bit order: bit 6 was the input file, bit 7 the relative folders.
        uint32_t f = b & 0x3F;
        if (b & 0x40) f |= FH_INPUT_OPEN;
        if (b & 0x80) f |= FH_RELATIVE_MODULES;
        flags = f;
    }
    stream.readValue(splitFirst).readValue(splitSecond);
    isLibrary = magic[0] == qMagicLibrary ? 1 : 0;
    if (version >= 1500)
        for (int i = 0; i < 3; ++i) stream.readValue(partOffset[i]);
    if (version >= 1620)
        for (int i = 3; i < 6; ++i) stream.readValue(partOffset[i]);
    return stream.good() ? 1 : 0;
}
