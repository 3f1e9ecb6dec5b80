// Save All: modules in tab order, then the program.
#include "program/qsaveall.h"

#include "program/qmoduleentry.h"

int qSaveAll(const std::vector<qModuleEntry*>& tabEntries, const qSaveAllSteps& steps) {
    for (std::size_t i = 1; i < tabEntries.size(); ++i) {
        qModuleEntry* e = tabEntries[i];
        if (!e || !e->editor) continue;
        if (!e->editor->isModified() && !(e->flags & MODULE_MUST_SAVE)) continue;
        if (!steps.saveModule(e)) return 0;
        e->flags = static_cast<uint8_t>(e->flags & ~MODULE_MUST_SAVE);
    }
    qModuleEntry* main = tabEntries.empty() ? nullptr : tabEntries[0];
    // The Draft is no reason: the program file keeps only its format.
    const bool mustSave = steps.programChanged() || (main && (main->flags & MODULE_MUST_SAVE));
    if (mustSave && !steps.saveProgram()) return 0;
    if (main) main->flags = static_cast<uint8_t>(main->flags & ~MODULE_MUST_SAVE);
    return 1;
}
