// The registry of the equation templates: one entry per template code
// 0-30, each answering from the code's constants (slot count, main slot,
// level steps, slot order). Measuring and painting of a template join their
// entry as the template kinds are built; until then an entry measures
// nothing.
#pragma once

#include <memory>

#include "equations/qeqtemplatecode.h"

struct qEqTemplateEntry {
    int code = 0;
    const qEqTemplateInfo* info = nullptr;
};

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

    // Makes the next registry fail to allocate its table (tests of the
    // service's readiness); cleared by that registry.
    static void failNextTableAllocation();

private:
    std::unique_ptr<qEqTemplateEntry[]> table_;
};
