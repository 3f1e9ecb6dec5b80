/*
 * Changes single fields of a paragraph's format record and corrects line starts after text edits.
 * The public setters pick a field by member pointer or bit mask and pass it to a shared helper,
 * which compares the new value with the stored one first and with the reference second. On a line
 * without a format record the setters answer 0 and the line-start functions do nothing.
 */
#include "docmodel/qparasetters.h"

#include "docmodel/qparaformat.h"

namespace {
// With a reference of 6 and an own value of 9, setting 6 stores PARA_INHERIT and answers 1;
// setting 6 again finds the field inheriting and answers 0.
int setByte(qEditLine& line, uint8_t qParaAttrBase::*field, uint8_t value, const qParaAttr& ref) {
    qParaSpec* s = paraSpecOf(line);
    if (!s) return 0;
    uint8_t& f = s->para.base.*field;
    if (f == value) return 0;
    if (value == ref.base.*field) {
        if (f == PARA_INHERIT) return 0;
        f = PARA_INHERIT;
        return 1;
    }
    f = value;
    return 1;
}

int setFloat(qEditLine& line, float qParaAttrBase::*field, float value, const qParaAttr& ref) {
    qParaSpec* s = paraSpecOf(line);
    if (!s) return 0;
    float& f = s->para.base.*field;
    if (f == value) return 0;
    // The comparison is exact, so a value that is off from the reference by a rounding step is
    // stored as the paragraph's own.
    if (value != ref.base.*field) {
        f = value;
        return 1;
    }
    if (isFloatInherit(f)) return 0;
    f = FLOAT_INHERIT;
    return 1;
}

// The keep byte holds two separate two-bit states, and the mask protects the other one. With keep
// 15, mask 3, state 1 and reference bits 2, the result is 12 | 1 = 13.
int setKeepBits(qEditLine& line, uint8_t mask, uint8_t state, const qParaAttr& ref) {
    qParaSpec* s = paraSpecOf(line);
    if (!s) return 0;
    uint8_t& k = s->para.base.keep;
    state &= mask;
    if ((k & mask) == state) return 0;
    if (state == (ref.base.keep & mask)) {
        // All bits of the mask set is the inherit state, so there is nothing to change.
        if ((k & mask) == mask) return 0;
        k |= mask;
        return 1;
    }
    k = uint8_t((k & ~mask) | state);
    return 1;
}
}  // namespace

int setParaSpaceBefore(qEditLine& l, uint8_t v, const qParaAttr& r) { return setByte(l, &qParaAttrBase::spaceBefore, v, r); }
int setParaSpaceAfter(qEditLine& l, uint8_t v, const qParaAttr& r) { return setByte(l, &qParaAttrBase::spaceAfter, v, r); }
int setParaLineSpacing(qEditLine& l, uint8_t v, const qParaAttr& r) { return setByte(l, &qParaAttrBase::lineSpacing, v, r); }
int setParaAlignment(qEditLine& l, uint8_t v, const qParaAttr& r) { return setByte(l, &qParaAttrBase::align, v, r); }
int setParaFirstIndent(qEditLine& l, float v, const qParaAttr& r) { return setFloat(l, &qParaAttrBase::firstIndent, v, r); }
int setParaLeftIndent(qEditLine& l, float v, const qParaAttr& r) { return setFloat(l, &qParaAttrBase::leftIndent, v, r); }
int setParaRightIndent(qEditLine& l, float v, const qParaAttr& r) { return setFloat(l, &qParaAttrBase::rightIndent, v, r); }
int setParaKeep(qEditLine& l, uint8_t state, const qParaAttr& r) { return setKeepBits(l, 3, state, r); }
int setParaKeepWithNext(qEditLine& l, uint8_t state, const qParaAttr& r) { return setKeepBits(l, 12, state, r); }

int setParaTabs(qEditLine& line, const qTabArray& stops, const qParaAttr& ref) {
    qParaSpec* s = paraSpecOf(line);
    if (!s) return 0;
    if (!stops.differs(s->para.tabs)) return 0;
    if (stops.differs(ref.tabs)) {
        s->para.tabs.assign(stops);
        return 1;
    }
    // Tab stops have no inherit value; an empty list takes that part, so stops equal to the
    // reference clear the paragraph's own.
    if (s->para.tabs.empty()) return 0;
    s->para.tabs.clear();
    return 1;
}

int applyParaAttrs(qEditLine& line, const qParaAttr& a, const qParaAttr& ref) {
    const qParaAttrBase& b = a.base;
    int changed = 0;
    // Each call stands in its own statement, so a setter runs whatever the ones before it
    // answered.
    changed |= setParaSpaceBefore(line, b.spaceBefore, ref);
    changed |= setParaSpaceAfter(line, b.spaceAfter, ref);
    changed |= setParaLineSpacing(line, b.lineSpacing, ref);
    changed |= setParaAlignment(line, b.align, ref);
    changed |= setParaFirstIndent(line, b.firstIndent, ref);
    changed |= setParaLeftIndent(line, b.leftIndent, ref);
    changed |= setParaRightIndent(line, b.rightIndent, ref);
    changed |= setParaTabs(line, a.tabs, ref);
    changed |= setParaKeep(line, uint8_t(b.keep & 3), ref);
    changed |= setParaKeepWithNext(line, uint8_t(b.keep & 12), ref);
    return changed;
}

namespace {
// The first line that begins after position (the first line never does).
qDocLine* firstLineAfter(qParaSpec* s, int32_t position) {
    qDocLine* l = s->lines;
    while (l && l->start <= position) l = l->next;
    return l;
}
}  // namespace

void shiftLineStarts(qEditLine& line, int32_t position, int32_t delta) {
    qParaSpec* s = paraSpecOf(line);
    if (!s) return;
    // From the first line found, the rest move without a further test, which relies on starts
    // rising along the list.
    for (qDocLine* l = firstLineAfter(s, position); l; l = l->next) {
        l->start += delta;
        // With starts 10 and 20, deleting 8 bytes at position 5 gives 2 and 12, and the 2 is
        // raised to 5.
        if (l->start < position) l->start = position;
    }
}

void resetLineStarts(qEditLine& line, int32_t position) {
    qParaSpec* s = paraSpecOf(line);
    if (!s) return;
    // paraLineOfPosition stops at a start of 0, so later positions count on the last line that
    // kept its start.
    for (qDocLine* l = firstLineAfter(s, position); l; l = l->next) l->start = 0;
}
