// Module entries: construction, the views the core reads, names, instance
// chains, closing and dropping code, and the linked-module tables.
#include "program/qmoduleentry.h"

#include <filesystem>

#include "compiler/qcompile.h"
#include "interp/qexmodule.h"
#include "interp/qlinker.h"
#include "program/qmodulehost.h"
#include "program/qmodulelist.h"

namespace {

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string stripBlanks(const std::string& s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    const std::size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

std::string currentFolder() {
    std::error_code ec;
    std::string cwd = std::filesystem::current_path(ec).string();
    if (ec) cwd.clear();
    if (cwd.empty() || cwd.back() != '/') cwd += '/';
    return cwd;
}

}  // namespace

qModuleEntry::qModuleEntry(const char* entryName, const char* path, qModule* parentModule, uint32_t version,
                           qModuleHost* host)
    : qModule(entryName ? std::string(entryName) : std::string(), parentModule),
      formatVersion(version),
      program(host) {
    if (path) setFileName(path);
}

qModuleEntry::~qModuleEntry() {
    if (isSubModule() && program) program->removeModuleMessages(this);
    leaveChain();
}

qExModule* qModuleEntry::heldExModule() const { return proc ? proc->exModule : nullptr; }

void qModuleEntry::getFolder(std::string& out) const {
    if (isSubModule()) {
        out = ownFolder();
        return;
    }
    // The main module and the Extra module resolve against the program's
    // folder, or the current directory for an untitled program.
    out.clear();
    if (program) program->getFolder(out);
    if (out.empty()) out = currentFolder();
}

void qModuleEntry::setFileName(const std::string& path) {
    if (path.empty()) {
        fileName.reset();
        return;
    }
    std::string p = path;
    for (char& c : p)
        if (c == '\\') c = '/';
    fileName = std::make_unique<qFileName>(qModuleExtension, p);
}

std::string qModuleEntry::resolvedPath() const {
    if (!isSubModule() || !fileName || fileName->fullPath.empty()) return std::string();
    auto* holder = static_cast<qModuleEntry*>(qModule::firstInstance(parent));
    if (holder && holder->subModules) return holder->subModules->resolvePath(*fileName);
    // A parent without its list (being rebuilt): resolve against its folder.
    if (fileName->isAbsolute()) return qNormalPath(fileName->fullPath);
    std::string folder;
    parent->getFolder(folder);
    return qNormalPath(folder + fileName->fullPath);
}

std::string qModuleEntry::ownFolder() const {
    const std::string p = resolvedPath();
    const std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

qModuleEntry* qShallowestFrom(qModuleEntry* from) {
    qModuleEntry* best = from;
    int bestDepth = from ? from->depth() : 0;
    for (qModuleEntry* e = from ? from->nextEntry() : nullptr; e; e = e->nextEntry()) {
        const int d = e->depth();
        if (d < bestDepth) {
            best = e;
            bestDepth = d;
        }
    }
    return best;
}

qModuleEntry* qModuleEntry::shallowestInstance() {
    qModuleEntry* best = this;
    int bestDepth = depth();
    for (qModuleEntry* e = firstInstance(); e; e = e->nextEntry()) {
        if (e == this) continue;
        const int d = e->depth();
        if (d > 0 && d < bestDepth) {
            best = e;
            bestDepth = d;
        }
    }
    return best;
}

void qModuleEntry::deriveName() {
    if (!fileName || fileName->name.empty()) {
        name.clear();
        return;
    }
    name = stripBlanks(name);
    if (!name.empty()) return;
    const std::string& base = fileName->name;
    std::size_t i = 0;
    while (i < base.size() && !isNameChar(base[i])) ++i;
    std::string derived;
    while (i < base.size() && isNameChar(base[i]) && derived.size() < 16) derived += base[i++];
    name = derived.empty() ? std::string("???") : derived;
}

// ------------------------------------------------------------------ chains

void qModuleEntry::joinChain(qModuleEntry* newcomer) {
    if (!newcomer || newcomer == this || newcomer->inChain()) return;
    // A newcomer holds nothing: the chain's first instance holds it all.
    if (newcomer->editor || newcomer->proc || newcomer->subModules) newcomer->destroyShared(true);
    qModuleEntry* last = static_cast<qModuleEntry*>(lastInstance());
    last->nextInstance = newcomer;
    newcomer->prevInstance = last;
    newcomer->flags = 0;
    newcomer->tabIndex = 0;
    qModuleList* list = firstInstance()->subModules.get();
    if (list && (!list->owner || newcomer->depth() < list->owner->depth())) {
        list->owner = newcomer;
        list->setParentOfAll(newcomer);
    }
}

void qModuleEntry::unlinkFromChain() {
    if (prevInstance) prevInstance->nextInstance = nextInstance;
    if (nextInstance) nextInstance->prevInstance = prevInstance;
    prevInstance = nextInstance = nullptr;
}

void qModuleEntry::handOver(qModuleEntry* successor) {
    // What the chain shares moves to the successor, and so do the pointers
    // back to the holder that the compiled code keeps.
    // The window's tab names this entry through its editor: told while the
    // editor is still here, it names the successor instead (told after the
    // move, it would keep naming an entry about to go).
    if (editor && program) program->releaseModuleEditor(editor.get(), successor);
    successor->flags = flags;
    successor->tabIndex = tabIndex;
    successor->editor = std::move(editor);
    successor->proc = std::move(proc);
    successor->subModules = std::move(subModules);
    if (successor->proc) {
        successor->proc->module = successor;
        if (successor->proc->exModule) successor->proc->exModule->owner = successor;
    }
    if (successor->subModules) successor->subModules->setParentOfAll(successor);

    // New order: the successor, the entries after it, then the entries that
    // lay between this entry and the successor.
    qModuleEntry* between = nextEntry() == successor ? nullptr : nextEntry();
    qModuleEntry* beforeSuccessor = successor->prevEntry();
    qModuleEntry* afterTail = static_cast<qModuleEntry*>(successor->lastInstance());
    successor->prevInstance = nullptr;
    if (between) {
        afterTail->nextInstance = between;
        between->prevInstance = afterTail;
        beforeSuccessor->nextInstance = nullptr;
    }
    prevInstance = nextInstance = nullptr;
}

void qModuleEntry::destroyShared(bool tellWindow) {
    if (tellWindow && isSubModule() && program) {
        if (editor) program->releaseModuleEditor(editor.get(), nullptr);
        if (proc) program->forgetCompiledModule(proc.get());
    }
    if (editor) editor->setCompiledModule(nullptr);
    editor.reset();
    proc.reset();
    // The list's entries may point back at this entry while they go.
    std::unique_ptr<qModuleList> list = std::move(subModules);
    list.reset();
}

void qModuleEntry::leaveChain() {
    qModuleEntry* successor = nullptr;
    if (!prevInstance)
        for (qModuleEntry* e = nextEntry(); e; e = e->nextEntry())
            if (!isAncestorOf(e)) {
                successor = e;
                break;
            }

    if (successor) {
        const bool wasOwner = subModules && subModules->owner == this;
        handOver(successor);
        qModuleList* list = successor->subModules.get();
        if (list) {
            if (wasOwner || !list->owner) list->owner = qShallowestFrom(successor);
            list->setParentOfAll(list->owner);
        }
    } else if (prevInstance) {
        qModuleEntry* first = firstInstance();
        qModuleList* list = first->subModules.get();
        unlinkFromChain();
        if (list && list->owner == this) {
            list->owner = qShallowestFrom(first);
            list->setParentOfAll(list->owner);
        }
    } else {
        // A first instance without successor: the rest of its chain lies in
        // its own subtree and goes with it.
        for (qModuleEntry* e = nextEntry(); e;) {
            qModuleEntry* n = e->nextEntry();
            e->prevInstance = e->nextInstance = nullptr;
            e = n;
        }
        nextInstance = nullptr;
        destroyShared(true);
    }
    flags = 0;
    prevInstance = nextInstance = nullptr;
    editor.reset();
    proc.reset();
    subModules.reset();
    tabIndex = 0;
}

// ------------------------------------------------------------------ text and code

void qModuleEntry::closeEditor() {
    if (!editor) return;
    if (isSubModule() && program) program->releaseModuleEditor(editor.get(), nullptr);
    if (proc && editor->changedSinceCompiled()) dropCompiled();
    editor.reset();
}

void qModuleEntry::dropCompiled() {
    if (proc && isSubModule() && program) program->forgetCompiledModule(proc.get());
    proc.reset();
    if (editor) editor->setCompiledModule(nullptr);
}

void qModuleEntry::unload() {
    destroyShared(true);
    flags = 0;
    prevInstance = nextInstance = nullptr;
    tabIndex = 0;
}

// ------------------------------------------------------------------ linking

void qModuleEntry::removeLinkedModule(qModule* entry) {
    if (qExModule* ex = exModule()) qLinker::removeLinkedModule(*ex, entry);
}

void qModuleEntry::resetRunState() {
    if (qExModule* ex = exModule()) qLinker::resetRunState(*ex, false);
    if (subModules) subModules->resetRunState();
}

int qModuleEntry::prepareLinkTables(int flag) {
    qExModule* ex = exModule();
    if (ex) qLinker::resetRunState(*ex, flag != 0);
    int n = 0;
    if (subModules)
        for (qModuleEntry* e : subModules->entries)
            if (e->firstInstance()->proc) ++n;
    if (n > 0 && !ex) return 0;
    // A table of 0 is made too: a table left from an earlier link may name
    // entries that are gone.
    if (ex && !qLinker::allocLinkedModules(*ex, n)) return 0;
    if (!subModules || !ex) return 1;
    return subModules->fillLinkTable(*ex, flag);
}
