// Save All without the window: the modules of the module tabs in tab
// order, each one whose text changed or that is marked to be saved, then
// the Input text, then the program when it changed; the first failure
// stops it. The program
// window supplies its module save (with its notices to the other windows)
// and its program save (Save-As for an untitled program), then shows
// "All saved" on success.
#pragma once

#include <functional>
#include <vector>

class qModuleEntry;

struct qSaveAllSteps {
    std::function<int(qModuleEntry*)> saveModule;
    // Saves the Input text when it changed (1 when it did not). Before the
    // program: the program file keeps the name a first save gives it.
    std::function<int()> saveInput;
    // The program's main text, its Report or its module list changed.
    std::function<bool()> programChanged;
    std::function<int()> saveProgram;
};

// tabEntries: the entry of each module tab by tab key, the main module's
// at 0 (null for a tab without one). 1 when everything was saved; 0 also
// when two tabs held texts of one file (the first tab's is written, the
// other stays unsaved).
int qSaveAll(const std::vector<qModuleEntry*>& tabEntries, const qSaveAllSteps& steps);
