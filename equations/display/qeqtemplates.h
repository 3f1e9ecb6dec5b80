// The registry of the equation templates: one stateless singleton per
// template code 0-30, made when the equation service starts and shared by
// every writer. Each answers its code's constants (slot count, main slot,
// level steps, slot order) and measures and paints its kind; the kinds
// live one family per file (qeqfences, qeqfractions, qeqscripts,
// qeqbigops, qeqarrows, qeqarrays; the Rows with the layout).
#pragma once

#include <memory>

#include <cstdint>

#include "equations/qeqtemplatecode.h"
#include "platform/qt/zgeom.h"

class qEqGroup;
class qEqWriter;

// The base of every template kind and the singleton of code 0 (no
// template): its measure and paint do nothing.
class qEqTemplate {
public:
    virtual ~qEqTemplate() = default;
    explicit qEqTemplate(int code = EQT_NONE) : code_(code) {}

    int code() const { return code_; }
    // The code's constants (qEqTemplateInfoOf).
    virtual int slotCount() const;
    virtual int mainSlot() const;
    virtual const int8_t* slotLevelSteps() const;
    // Places the slot groups of the template group and fills box (passed
    // zeroed) in the template's frame: x 0 at its left, y 0 on its
    // baseline.
    virtual void measure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const;
    // Paints the slot groups and the template's own marks, the group in
    // display coordinates, its baseline at baselineY.
    virtual void paint(int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const;
    virtual bool hasHorizontalSlotOrder(int variant) const;
    virtual bool hasVerticalSlotOrder(int variant) const;

private:
    int code_;
};

// The sizes every template measures with, and the measuring of its slot
// groups: the writer's own by default. Tests install other values to lay a
// template out from given sizes and slot boxes.
class qEqTemplateMetrics {
public:
    virtual ~qEqTemplateMetrics() = default;
    // S(L, p): p per cent of the size at level L in pixels.
    virtual int scaled(qEqWriter& writer, int level, int percent);
    // A(L): baseline to the middle of the minus sign, negative above.
    virtual int axis(qEqWriter& writer, int level);
    // G(L): the gap around operators.
    virtual int operatorGap(qEqWriter& writer, int level);
    // Lays a slot group out from x 0 on baseline 0.
    virtual void measureSlot(qEqWriter& writer, qEqGroup* slot);
    // The advance of a byte and the cell height (ascent + descent) of the
    // font selected last.
    virtual int advance(qEqWriter& writer, unsigned char byte);
    virtual int cellHeight(qEqWriter& writer);
    // The box of a byte's ink in that font, from its cell's top left.
    virtual zRect inkBox(qEqWriter& writer, unsigned char byte);
};
// The metrics in force; eqSetTemplateMetrics(null) restores the writer's.
qEqTemplateMetrics& eqTemplateMetrics();
void eqSetTemplateMetrics(qEqTemplateMetrics* metrics);

struct qEqTemplateEntry {
    int code = 0;
    const qEqTemplateInfo* info = nullptr;
    const qEqTemplate* kind = nullptr;  // the code's singleton
};

// The Rows template (code 1): rows stacked with the line spacing between
// them, the baseline on the middle row (the mean of the two middle ones),
// aligned by the variant: 1 left, 2 centre, 3 right, 4 at the first "="
// operator, 5 at the first "." of each row.
void eqRowsMeasure(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]);
void eqRowsPaint(int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY);

class qEqTemplates {
public:
    qEqTemplates();
    ~qEqTemplates();
    qEqTemplates(const qEqTemplates&) = delete;
    qEqTemplates& operator=(const qEqTemplates&) = delete;

    // Whether the table of templates could be made.
    bool hasTable() const { return table_ != nullptr; }
    // The entry of a code; null for a code outside 0-30 or without a table.
    const qEqTemplateEntry* entry(int code) const;
    // The singleton of a code; code 0's for a code outside 0-30 (null
    // without a table).
    const qEqTemplate* templateAt(int code) const;
    // The constants of a code; a code outside 0-30 answers those of code 0.
    void describe(int code, int& slotCount, int& mainSlot, const int8_t*& levelSteps) const;
    // The code's measure and paint; nothing for a code outside the table
    // or a missing group.
    void measure(int code, int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const;
    void paint(int code, int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const;
    // False for a code outside the table.
    bool hasHorizontalSlotOrder(int code, int variant) const;
    bool hasVerticalSlotOrder(int code, int variant) const;

    // Makes the next registry fail to allocate its table (tests of the
    // service's readiness); cleared by that registry. failNextSingleton
    // makes the singleton of that code fail instead (-1: none).
    static void failNextTableAllocation();
    static void failNextSingleton(int code);

private:
    std::unique_ptr<qEqTemplateEntry[]> table_;
    std::unique_ptr<qEqTemplate> kinds_[EQT_COUNT];
};
