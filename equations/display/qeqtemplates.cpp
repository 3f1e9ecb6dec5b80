// The registry of the equation templates over the per-code constants.
#include "equations/display/qeqtemplates.h"

#include <new>

namespace {
bool g_failTableAllocation = false;
}

void qEqTemplates::failNextTableAllocation() { g_failTableAllocation = true; }

qEqTemplates::qEqTemplates() {
    if (g_failTableAllocation) {
        g_failTableAllocation = false;
        return;
    }
    table_.reset(new (std::nothrow) qEqTemplateEntry[EQT_COUNT]);
    if (!table_) return;
    for (int code = 0; code < EQT_COUNT; ++code) table_[code] = qEqTemplateEntry{code, &qEqTemplateInfoOf(code)};
    table_[EQT_ROWS].measure = eqRowsMeasure;
    table_[EQT_ROWS].paint = eqRowsPaint;
}

qEqTemplates::~qEqTemplates() = default;

const qEqTemplateEntry* qEqTemplates::entry(int code) const {
    if (!table_ || code < 0 || code >= EQT_COUNT) return nullptr;
    return &table_[code];
}

void qEqTemplates::measure(int code, int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const {
    const qEqTemplateEntry* e = entry(code);
    if (e && e->measure && group) e->measure(variant, group, writer, level, box);
}

void qEqTemplates::paint(int code, int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const {
    const qEqTemplateEntry* e = entry(code);
    if (e && e->paint && group) e->paint(variant, group, writer, level, baselineY);
}
