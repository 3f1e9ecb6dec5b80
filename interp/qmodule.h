// qModule: one entry of a program's module tree, as the compiler, the linker
// and the executor see it. The program window keeps one entry per module
// (the main module, its sub-modules and theirs, the Extra module) and owns
// the compiled modules the entries point at; a window-less runner keeps the
// same tree.
#pragma once

#include <string>

class qExModule;

class qModule {
public:
    // The name a declaration's module prefix (B.f) is compared with, by
    // length and bytes.
    std::string name;
    // The module this one is a sub-module of; null for the main module and
    // the Extra module. Messages of a module with a parent carry its name.
    qModule* parent = nullptr;
    // The earlier entry of the tree for the same module file; null unless
    // this entry repeats a file that is already in the tree.
    qModule* earlier = nullptr;
    // The compiled form (owned by whoever fills the tree); null while the
    // module is not compiled.
    qExModule* compiled = nullptr;
    // Drive and directory of the module's file; for the main module the
    // program's folder. Empty when the module has no file yet.
    std::string folder;

    qModule() = default;
    explicit qModule(std::string moduleName, qModule* parentModule = nullptr)
        : name(std::move(moduleName)), parent(parentModule) {}
    virtual ~qModule() = default;

    bool hasParent() const { return parent != nullptr; }

    // The compiled module of an entry: null for a null entry, for an entry
    // that is not compiled and always for an entry that repeats a file.
    static qExModule* exModule(const qModule* entry) {
        return entry && !entry->earlier ? entry->compiled : nullptr;
    }
    // The first entry of the chain of entries of the same module file.
    static qModule* firstInstance(qModule* entry) {
        // The chain is short; the bound only guards against a broken tree.
        for (int guard = 0; entry && entry->earlier && guard < 4096; ++guard) entry = entry->earlier;
        return entry;
    }
    // The folder against which the module resolves relative paths.
    static void getFolder(const qModule* entry, std::string& out) { out = entry ? entry->folder : std::string(); }
};
