// The inline attribute codes of paragraph text as small value objects: one
// class per code (font, size, bold/italic/underline byte, vertical position,
// colour), each holding the code's value and knowing its inherit value and
// its byte encoding. The range formatting and the typing code build every
// code they write through these, so that a value equal to the paragraph
// style's is always stored as inherit. Leans on the document model's
// character attributes and paragraph codes.
#pragma once

#include <cstdint>

#include "docmodel/qcharattr.h"
#include "docmodel/qparatext.h"

class qTape;
struct qStyleAttr;

// Masks of character-attribute fields (the bits of markCharAttrDifferences).
enum qCharAttrMask : int16_t {
    CAM_UNDERLINE = 0x01,
    CAM_ITALIC = 0x02,
    CAM_BOLD = 0x04,
    CAM_STYLE_BITS = 0x07,
    CAM_FONT = 0x08,
    CAM_SIZE = 0x10,
    CAM_COLOR = 0x20,
    CAM_VPOS = 0x40,
    CAM_ALL = 0x7F,
};

// One inline attribute code: the code byte, one value byte, a terminating 0.
class qParam {
public:
    virtual ~qParam() = default;
    virtual bool isInherit() const = 0;
    virtual qParam& makeInherit() = 0;
    // An inherit value takes v (the style byte field by field).
    virtual void inheritFrom(uint8_t v) = 0;
    // A value equal to v becomes inherit (the style byte field by field).
    virtual void inheritIfEqual(uint8_t v) = 0;
    virtual void encodeValue(uint8_t* buffer) const = 0;
    virtual void encode(uint8_t* buffer) const = 0;
    virtual void writeToTape(qTape& tape) const = 0;
    virtual void decode(const uint8_t* code) = 0;
    virtual int codeLength() const { return 3; }
    virtual uint8_t value() const = 0;
    virtual void setValue(int v) = 0;
};

// The shared form of the five classes: code byte, inherit value and the
// offset between value and value byte.
template <uint8_t Code, uint8_t Inherit, int Offset>
class qParamOf : public qParam {
public:
    qParamOf() = default;
    explicit qParamOf(int v) { setValue(v); }
    bool isInherit() const override { return v_ == Inherit; }
    qParam& makeInherit() override {
        v_ = Inherit;
        return *this;
    }
    void inheritFrom(uint8_t v) override {
        if (v_ == Inherit) v_ = v;
    }
    void inheritIfEqual(uint8_t v) override {
        if (v_ == v) v_ = Inherit;
    }
    void encodeValue(uint8_t* buffer) const override { buffer[1] = uint8_t(v_ + Offset); }
    void encode(uint8_t* buffer) const override {
        buffer[0] = Code;
        encodeValue(buffer);
        buffer[2] = 0;
    }
    void writeToTape(qTape& tape) const override;
    void decode(const uint8_t* code) override { v_ = uint8_t(code[1] - Offset); }
    uint8_t value() const override { return v_; }
    void setValue(int v) override {
        if constexpr (Code == PC_VPOS) v_ = uint8_t(v > 112 ? 112 : v);
        else v_ = uint8_t(v <= 0 ? 0 : v > 223 ? 223 : v);
    }

protected:
    uint8_t v_ = Inherit;
};

using qFontNumX = qParamOf<PC_FONT, CHAR_INHERIT, 32>;
using qFontSizeX = qParamOf<PC_SIZE, CHAR_INHERIT, 32>;
using qColorNumX = qParamOf<PC_COLOR, CHAR_INHERIT, 32>;
// Signed -111..112 held in a byte; the value byte is (value - 113) mod 256.
using qVposX = qParamOf<PC_VPOS, uint8_t(VPOS_INHERIT), -113>;

// The bold/italic/underline byte: three two-bit fields (1 on, 2 off, 3
// inherit) in bits 0-5, bits 6-7 kept set.
class qBiuX : public qParam {
public:
    qBiuX() = default;
    explicit qBiuX(int v) { setValue(v); }
    bool isInherit() const override { return v_ == 0xFF; }
    qParam& makeInherit() override {
        v_ = 0xFF;
        return *this;
    }
    void inheritFrom(uint8_t v) override;
    void inheritIfEqual(uint8_t v) override;
    void encodeValue(uint8_t* buffer) const override { buffer[1] = v_; }
    void encode(uint8_t* buffer) const override {
        buffer[0] = PC_BIU;
        buffer[1] = v_;
        buffer[2] = 0;
    }
    void writeToTape(qTape& tape) const override;
    void decode(const uint8_t* code) override { v_ = code[1]; }
    uint8_t value() const override { return v_; }
    void setValue(int v) override { v_ = uint8_t(v); }

private:
    uint8_t v_ = 0xFF;
};

// A style byte with each of underline, italic, bold from newBits where the
// mask names it, else from oldBits; bits 6-7 from newBits.
uint8_t mergeStyleBits(uint8_t oldBits, uint8_t newBits, int mask);

// Applies the run of attribute codes starting at text to attr, then resolves
// attr against the style. Returns the bytes consumed (3 per code); a null
// text returns 0 and leaves attr alone. The text must end with a byte that
// is no attribute code (paragraph text read through qParaText does).
int readAttrCodes(const uint8_t* text, qCharAttr& attr, const qCharAttr& style);
// The same over a bounded paragraph text from position.
int readAttrCodes(const qParaText& text, int32_t position, qCharAttr& attr, const qCharAttr& style);

// The value of attr for the code group (1-5), as the value the code holds.
uint8_t attrValueOf(const qCharAttr& attr, uint8_t code);
// Stores a code group's value into attr.
void setAttrValue(qCharAttr& attr, uint8_t code, uint8_t value);
// The mask bits of a code group.
int maskOfCode(uint8_t code);
