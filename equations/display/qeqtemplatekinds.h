// The template kinds of codes 1-30, one class per kind, named by what
// they lay out; the registry (qeqtemplates) makes one of each. Their
// measure and paint are defined by family: qeqfences.cpp (fences and
// bra-kets), qeqfractions.cpp (fractions and radicals), qeqscripts.cpp
// (scripts, under and over), qeqbigops.cpp (big symbols and integrals),
// qeqarrows.cpp (arrows and lines), qeqarrays.cpp (arrays). Also the
// helpers those files share: sizes through the metrics seam, slot access,
// pens and the layout cache of a template.
#pragma once

#include <cstdint>

#include "equations/display/qeqtemplates.h"
#include "equations/qeqgrouplist.h"
#include "platform/qt/zdisplay.h"

class qEqTemRows : public qEqTemplate {
public:
    qEqTemRows() : qEqTemplate(EQT_ROWS) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
    void paint(int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const override;
};

// ---- fences and bra-kets (qeqfences.cpp)

class qEqTemFence : public qEqTemplate {
public:
    qEqTemFence() : qEqTemplate(EQT_FENCE) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
    void paint(int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const override;
};

class qEqTemBraKet : public qEqTemplate {
public:
    qEqTemBraKet() : qEqTemplate(EQT_BRAKET) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
    void paint(int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const override;
};

// ---- fractions and radicals (qeqfractions.cpp)

class qEqTemFraction : public qEqTemplate {
public:
    explicit qEqTemFraction(int code = EQT_FRACTION) : qEqTemplate(code) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
    void paint(int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const override;
};

// Both slots one level smaller.
class qEqTemSmallFraction : public qEqTemFraction {
public:
    qEqTemSmallFraction() : qEqTemFraction(EQT_SMALL_FRACTION) {}
};

// A root with an index (slot 0) over its radicand (slot 1).
class qEqTemSqrt : public qEqTemplate {
public:
    explicit qEqTemSqrt(int code = EQT_SQRT) : qEqTemplate(code) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
    void paint(int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const override;
};

// The square root: the radicand alone.
class qEqTemSqrt2 : public qEqTemSqrt {
public:
    qEqTemSqrt2() : qEqTemSqrt(EQT_SQRT2) {}
};

// ---- scripts, under and over (qeqscripts.cpp)

class qEqTemSubOrSuper : public qEqTemplate {
public:
    qEqTemSubOrSuper() : qEqTemplate(EQT_SUB_OR_SUPER) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
    void paint(int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const override;
};

class qEqTemSubSuper : public qEqTemplate {
public:
    qEqTemSubSuper() : qEqTemplate(EQT_SUB_SUPER) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
    void paint(int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const override;
};

class qEqTemUnder : public qEqTemplate {
public:
    qEqTemUnder() : qEqTemplate(EQT_UNDER) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
    void paint(int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const override;
};

class qEqTemOver : public qEqTemplate {
public:
    qEqTemOver() : qEqTemplate(EQT_OVER) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
    void paint(int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const override;
};

class qEqTemUnderOver : public qEqTemplate {
public:
    qEqTemUnderOver() : qEqTemplate(EQT_UNDER_OVER) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
    void paint(int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const override;
};

// ---- big symbols and integrals (qeqbigops.cpp)

// One big symbol (the variant's symbol-font byte) before its body.
class qEqTemSym : public qEqTemplate {
public:
    explicit qEqTemSym(int code = EQT_SYM) : qEqTemplate(code) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
    void paint(int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const override;

    // The document font of the signs.
    int16_t symbolFont = 2;

protected:
    // Draws glyphs (one sign, or count signs 242) centred on the axis at
    // the offset measure kept.
    void paintSigns(int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY, int count) const;
};

class qEqTemUnderSym : public qEqTemSym {
public:
    explicit qEqTemUnderSym(int code = EQT_UNDER_SYM) : qEqTemSym(code) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
};

class qEqTemSubSym : public qEqTemUnderSym {
public:
    qEqTemSubSym() : qEqTemUnderSym(EQT_SUB_SYM) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
};

class qEqTemUnderOverSym : public qEqTemSym {
public:
    explicit qEqTemUnderOverSym(int code = EQT_UNDER_OVER_SYM) : qEqTemSym(code) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
};

class qEqTemSubSuperSym : public qEqTemUnderOverSym {
public:
    qEqTemSubSuperSym() : qEqTemUnderOverSym(EQT_SUB_SUPER_SYM) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
};

// Two or more integral signs (the variant's count).
class qEqTemMultiInt : public qEqTemSym {
public:
    explicit qEqTemMultiInt(int code = EQT_MULTI_INT) : qEqTemSym(code) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
    void paint(int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const override;
};

class qEqTemMultiUnderInt : public qEqTemMultiInt {
public:
    explicit qEqTemMultiUnderInt(int code = EQT_MULTI_UNDER_INT) : qEqTemMultiInt(code) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
};

class qEqTemMultiSubInt : public qEqTemMultiUnderInt {
public:
    explicit qEqTemMultiSubInt(int code = EQT_MULTI_SUB_INT) : qEqTemMultiUnderInt(code) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
};

class qEqTemMultiUnderOverInt : public qEqTemMultiInt {
public:
    explicit qEqTemMultiUnderOverInt(int code = EQT_MULTI_UNDER_OVER_INT) : qEqTemMultiInt(code) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
};

class qEqTemMultiSubSuperInt : public qEqTemMultiUnderOverInt {
public:
    qEqTemMultiSubSuperInt() : qEqTemMultiUnderOverInt(EQT_MULTI_SUB_SUPER_INT) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
};

// Contour integrals: measured as the multiple integrals, an ellipse
// across the signs.
class qEqTemContInt : public qEqTemMultiInt {
public:
    qEqTemContInt() : qEqTemMultiInt(EQT_CONT_INT) {}
    void paint(int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const override;
};

class qEqTemContUnderInt : public qEqTemMultiUnderInt {
public:
    qEqTemContUnderInt() : qEqTemMultiUnderInt(EQT_CONT_UNDER_INT) {}
    void paint(int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const override;
};

class qEqTemContSubInt : public qEqTemMultiSubInt {
public:
    qEqTemContSubInt() : qEqTemMultiSubInt(EQT_CONT_SUB_INT) {}
    void paint(int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const override;
};

// ---- arrows and lines (qeqarrows.cpp)

class qEqTemOverArrow : public qEqTemplate {
public:
    explicit qEqTemOverArrow(int code = EQT_OVER_ARROW) : qEqTemplate(code) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
    void paint(int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const override;
};

class qEqTemUnderArrow : public qEqTemOverArrow {
public:
    qEqTemUnderArrow() : qEqTemOverArrow(EQT_UNDER_ARROW) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
};

class qEqTemUnderOverLine : public qEqTemplate {
public:
    qEqTemUnderOverLine() : qEqTemplate(EQT_UNDER_OVER_LINE) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
    void paint(int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const override;
};

// ---- arrays (qeqarrays.cpp)

class qEqTemArray : public qEqTemplate {
public:
    explicit qEqTemArray(int code = EQT_ARRAY) : qEqTemplate(code) {}
    void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const override;
    void paint(int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const override;

    // Makes the next column allocation of an array measure fail (tests).
    static void failNextColumnAllocation();
};

class qEqTemSmallArray : public qEqTemArray {
public:
    qEqTemSmallArray() : qEqTemArray(EQT_SMALL_ARRAY) {}
};

// ---- shared by the families

namespace eqtem {

// What more than one family draws with: sizes in percent of the level's
// size (for S), the symbol face's font code and the regular style.
constexpr int kThinLine = 3;
constexpr int kUnderGap = 6;
constexpr int kFractionGap = 10;
constexpr int kDelimiterUnit = 50;
constexpr int kSymbolFont = 2;
constexpr uint8_t kRegular = 255;

// Sizes through the metrics seam: S(L, p), A(L), G(L).
inline int S(qEqWriter& w, int level, int percent) { return eqTemplateMetrics().scaled(w, level, percent); }
inline int A(qEqWriter& w, int level) { return eqTemplateMetrics().axis(w, level); }
inline int G(qEqWriter& w, int level) { return eqTemplateMetrics().operatorGap(w, level); }
inline void measureSlot(qEqWriter& w, qEqGroup* slot) {
    if (slot) eqTemplateMetrics().measureSlot(w, slot);
}
// The i-th slot group of a template group; null when it has fewer.
qEqGroup* slotAt(const qEqGroup* group, int i);
inline int width(const qEqGroup* g) { return g->right - g->left; }
inline int height(const qEqGroup* g) { return g->bottom - g->top; }
// The script level of slot i of a code at the template's level.
int slotLevel(int code, int level, int slot);
// The horizontal offset a measure keeps for its paint (layoutA at the
// template's position), and its reading (0 when nothing was stored).
void storeOffset(qEqWriter& w, const qEqGroup* group, int value);
int storedOffset(qEqWriter& w, const qEqGroup* group);
// The paint display's pen of a width in its text colour for the scope,
// the one before restored after.
class PenScope {
public:
    PenScope(qEqWriter& w, int width);
    ~PenScope();
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;
    zDisplay* display() const { return display_; }

private:
    zDisplay* display_;
    zPen previous_;
};
// A straight stroke on the paint display (stopping before its end point,
// as display lines do).
void line(qEqWriter& w, int x0, int y0, int x1, int y1);
// One byte drawn with its cell top at y in the selected font.
void glyph(qEqWriter& w, int x, int y, unsigned char byte);
// The advance of a byte and the metrics of the selected font.
inline int advance(qEqWriter& w, unsigned char byte) { return eqTemplateMetrics().advance(w, byte); }
inline zRect inkBox(qEqWriter& w, unsigned char byte) { return eqTemplateMetrics().inkBox(w, byte); }
inline int cellHeight(qEqWriter& w) { return eqTemplateMetrics().cellHeight(w); }
int ascentOf(qEqWriter& w);
int descentOf(qEqWriter& w);

}  // namespace eqtem
