// Save All: modules in tab order, the Input text, then the program.
#include "program/qsaveall.h"

#include "program/qmoduleentry.h"

#include <algorithm>
#include <string>

int qSaveAll(const std::vector<qModuleEntry*>& tabEntries, const qSaveAllSteps& steps) {
    // One file is written once: a second text of a file already written
    // (two copies of one module) would overwrite the first's edits. It
    // stays unsaved, and Save All does not say all was saved.
    std::vector<std::string> written;
    int result = 1;
    for (std::size_t i = 1; i < tabEntries.size(); ++i) {
        qModuleEntry* e = tabEntries[i];
        if (!e || !e->editor) continue;
        if (!e->editor->isModified() && !(e->flags & MODULE_MUST_SAVE)) continue;
        const std::string path = e->firstInstance()->resolvedPath();
        if (!path.empty() && std::find(written.begin(), written.end(), path) != written.end()) {
            result = 0;
            continue;
        }
        if (!steps.saveModule(e)) return 0;
        written.push_back(path);
        e->flags = static_cast<uint8_t>(e->flags & ~MODULE_MUST_SAVE);
    }
    if (steps.saveInput && !steps.saveInput()) return 0;
    qModuleEntry* main = tabEntries.empty() ? nullptr : tabEntries[0];
    // The Draft is no reason: the program file keeps only its format.
    const bool mustSave = steps.programChanged() || (main && (main->flags & MODULE_MUST_SAVE));
    if (mustSave && !steps.saveProgram()) return 0;
    if (main) main->flags = static_cast<uint8_t>(main->flags & ~MODULE_MUST_SAVE);
    return result;
}
