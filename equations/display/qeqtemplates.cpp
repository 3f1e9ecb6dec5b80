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
}

qEqTemplates::~qEqTemplates() = default;

const qEqTemplateEntry* qEqTemplates::entry(int code) const {
    if (!table_ || code < 0 || code >= EQT_COUNT) return nullptr;
    return &table_[code];
}
