// The registry of the equation templates: one entry per template code
// 0-30, each answering from the code's constants (slot count, main slot,
// level steps, slot order), with the code's measure and paint. The kinds
// built so far are the Rows (code 1); an entry without them measures and
// paints nothing.
#pragma once

#include <memory>

#include <cstdint>

#include "equations/qeqtemplatecode.h"

class qEqGroup;
class qEqWriter;

// A template's measure: places the slot groups of the template group and
// fills box (passed zeroed) in the template's frame, x 0 at its left and
// y 0 on its baseline. Its paint: the slot groups and the template's own
// marks, on the template's baseline y.
using qEqMeasureFn = void (*)(int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]);
using qEqPaintFn = void (*)(int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY);

struct qEqTemplateEntry {
    int code = 0;
    const qEqTemplateInfo* info = nullptr;
    qEqMeasureFn measure = nullptr;
    qEqPaintFn paint = nullptr;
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
    // The code's measure and paint; nothing for a code outside the table,
    // a missing group or a kind not built.
    void measure(int code, int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const;
    void paint(int code, int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const;

    // Makes the next registry fail to allocate its table (tests of the
    // service's readiness); cleared by that registry.
    static void failNextTableAllocation();

private:
    std::unique_ptr<qEqTemplateEntry[]> table_;
};
