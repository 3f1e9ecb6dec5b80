// qModule: one entry of a program's module tree, as the compiler, the linker
// and the executor see it. The program window's entries (program/
// qmoduleentry.h) derive from it and add the module file, the editor, the
// compiled-code holder and the sub-module list; a window-less runner uses
// qRunModule below. There is one tree: the core walks the same entries the
// window edits, through the links and the two views declared here.
//
// Every entry that names the same module file is linked into an instance
// chain (prevInstance, nextInstance); only the first entry of a chain holds
// what the chain shares, so the core asks the first instance for code.
#pragma once

#include <string>

class qExModule;

class qModule {
public:
    // The name a declaration's module prefix (B.f) is compared with, by
    // length and bytes; also the name message lines carry.
    std::string name;
    // The entry whose module list holds this one; null for the main module;
    // the Extra module is its own parent. Messages of a module with a parent
    // carry its name.
    qModule* parent = nullptr;
    // The instance chain of entries naming the same module file.
    qModule* prevInstance = nullptr;
    qModule* nextInstance = nullptr;

    qModule() = default;
    explicit qModule(std::string moduleName, qModule* parentModule = nullptr)
        : name(std::move(moduleName)), parent(parentModule) {}
    virtual ~qModule() = default;
    qModule(const qModule&) = delete;
    qModule& operator=(const qModule&) = delete;

    bool hasParent() const { return parent != nullptr; }
    // A module of the tree below the main module (not the main module, not
    // the Extra module, which is its own parent).
    bool isSubModule() const { return parent != nullptr && parent != this; }

    // ---- the views the core reads ----
    // The linked compiled module this entry holds itself (for the program's
    // entries: the one in its compiled-code holder); null when it holds none.
    virtual qExModule* heldExModule() const { return nullptr; }
    // The folder against which the module resolves relative paths (drive and
    // directory, ending in '/'); empty when the module has no file yet.
    virtual void getFolder(std::string& out) const { out.clear(); }

    // The compiled module of an entry: null for a null entry, for an entry
    // that is not compiled and always for an entry that repeats a file.
    static qExModule* exModule(const qModule* entry) {
        return entry && !entry->prevInstance ? entry->heldExModule() : nullptr;
    }
    // The first entry of the chain of entries of the same module file.
    static qModule* firstInstance(qModule* entry) {
        // The chain is short; the bound only guards against a broken tree.
        for (int guard = 0; entry && entry->prevInstance && guard < 65536; ++guard) entry = entry->prevInstance;
        return entry;
    }
    static const qModule* firstInstance(const qModule* entry) {
        return firstInstance(const_cast<qModule*>(entry));
    }
    // The folder of an entry; empty for a null entry.
    static void getFolder(const qModule* entry, std::string& out) {
        if (entry)
            entry->getFolder(out);
        else
            out.clear();
    }

    // ---- tree structure ----
    // The number of parent steps up to the main module (0 for the main
    // module and for the Extra module, which is its own parent).
    int depth() const {
        int d = 0;
        for (const qModule* m = this; m->parent && m->parent != m && d < 65536; m = m->parent) ++d;
        return d;
    }
    // True when this entry is found by following parent from other (an
    // entry is not its own ancestor).
    bool isAncestorOf(const qModule* other) const {
        for (int guard = 0; other && guard < 65536; ++guard) {
            const qModule* up = other->parent;
            if (!up || up == other) return false;
            if (up == this) return true;
            other = up;
        }
        return false;
    }
    // The last entry of this entry's chain.
    qModule* lastInstance() {
        qModule* m = this;
        for (int guard = 0; m->nextInstance && guard < 65536; ++guard) m = m->nextInstance;
        return m;
    }
    bool inChain() const { return prevInstance || nextInstance; }
};

// An entry of a window-less runner (tavrun, tests): it keeps the compiled
// module and the folder itself.
class qRunModule : public qModule {
public:
    qExModule* compiled = nullptr;  // owned by whoever fills the tree
    std::string folder;

    using qModule::qModule;
    qExModule* heldExModule() const override { return compiled; }
    void getFolder(std::string& out) const override { out = folder; }
};
