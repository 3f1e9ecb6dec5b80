// qParaAttr: a paragraph's layout attributes - the 17-byte qParaAttrBase
// (keep states, alignment, spacing, indents) and its tab stops - with the
// resolve, reduce and compare operations against a style, the tagged record,
// the tape form and the RTF control words.
#pragma once

#include <cstdint>

#include "docmodel/qdocrecord.h"
#include "docmodel/qtabarray.h"

class qFileStream;
class qTape;
class qRtfOut;

// A paragraph's alignment (qParaAttrBase::align).
enum qParaAlign : uint8_t {
    ALIGN_LEFT = 0,
    ALIGN_CENTRE = 1,
    ALIGN_RIGHT = 2,
    ALIGN_JUSTIFY = 3,
};

struct qParaAttrBase {
    uint8_t keep = 0xFF;         // bits 0-1 keep together, bits 2-3 keep with next
    uint8_t align = PARA_INHERIT;  // qParaAlign
    uint8_t spaceBefore = PARA_INHERIT;  // points
    uint8_t spaceAfter = PARA_INHERIT;
    uint8_t lineSpacing = PARA_INHERIT;
    float leftIndent = FLOAT_INHERIT;   // mm
    float rightIndent = FLOAT_INHERIT;
    float firstIndent = FLOAT_INHERIT;

    static constexpr int kBytes = 17;
    void toBytes(unsigned char b[kBytes]) const;
    void fromBytes(const unsigned char b[kBytes]);
    bool operator==(const qParaAttrBase&) const = default;
};

class qParaAttr {
public:
    qParaAttrBase base;
    qTabArray tabs;

    qParaAttr() = default;
    // A copy of base and stops (the stop block is the copy's own).
    void copyFrom(const qParaAttr& other);

    int differs(const qParaAttr& other) const;
    void resolve(const qParaAttr& ref);
    void reduce(const qParaAttr& ref);
    static int needsPard(const qParaAttr& cur, const qParaAttr& prev, const qParaAttr& ref);

    int read(qFileStream& stream);
    int write(qFileStream& stream) const;
    int readFromTape(qTape& tape);
    int writeToTape(qTape& tape) const;
    int writeRtf(qRtfOut& out, const qParaAttr& ref) const;
};

// Millimetres as RTF twips: floor(mm x 56.69... + 0.5), held to 32 bits.
long long mmToTwips(double mm);
