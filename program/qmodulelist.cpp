// Module lists: stream form, path resolution, edits, instance resolution and
// the walks over the module tree.
#include "program/qmodulelist.h"

#include "interp/qstreamlimit.h"

#include <filesystem>
#include <new>

#include "compiler/qcompile.h"
#include "foundation/qstream.h"
#include "interp/qexmodule.h"
#include "program/qmoduleentry.h"
#include "program/qmodulehost.h"

namespace {

// Works on its own copy, so the caller's string stays as it was. Later tests for a leading or
// trailing '/' and the path comparisons rely on this form: "lib\a.tav" becomes "lib/a.tav".
std::string slashes(std::string p) {
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

// The path an entry's own file is known by: resolved for a module below the
// main module, the program file's for the main module.
std::string ownPath(const qModuleEntry* e) {
    if (!e) return std::string();
    if (e->isSubModule()) return e->resolvedPath();
    return e->fileName ? qNormalPath(e->fileName->fullPath) : std::string();
}

// The other entries of e's chain all lie inside ancestor's subtree.
bool othersInside(qModuleEntry* e, qModule* ancestor) {
    // Starts at the chain's first instance, so the answer is the same whichever entry of the chain
    // is passed. An entry alone in its chain gives true; with a null ancestor a second entry gives
    // false.
    for (qModuleEntry* x = e->firstInstance(); x; x = x->nextEntry())
        if (x != e && x != ancestor && !(ancestor && ancestor->isAncestorOf(x))) return false;
    return true;
}

// Depth-first search for findEarlier; stop is set once the walk reached
// the entry it stops at.
qModuleEntry* walkEarlier(qModuleList* at, qModuleList* list, int index, const std::string& path, bool& stop) {
    for (int j = 0; j < at->count(); ++j) {
        qModuleEntry* e = at->entries[j];
        // The place to stop is tested before the path, and the entry there is returned itself.
        // Callers therefore have to read a result equal to their own entry as "nothing earlier".
        if (at == list && j == index) {
            stop = true;
            return e;
        }
        if (at->entryPath(j) == path) return e;
        if (e->subModules) {
            // An entry is compared before its sublist is walked, so the outer of two nested copies
            // is found first. Without stop, the walk would go on past the given place after coming
            // back from the recursion.
            qModuleEntry* r = walkEarlier(e->subModules.get(), list, index, path, stop);
            if (r || stop) return r;
        }
    }
    return nullptr;
}

}  // namespace

// Works on the text only: the file need not exist and links are not followed. "/p/a/../b/./x.tav"
// gives "/p/b/x.tav", so two spellings of one place compare equal.
std::string qNormalPath(const std::string& path) {
    if (path.empty()) return path;
    return std::filesystem::path(slashes(path)).lexically_normal().generic_string();
}

qModuleList::qModuleList(qModuleHost* host, qModuleEntry* ownerEntry, int relative, uint32_t version)
    : formatVersion(version), program(host), owner(ownerEntry), relativeFolder(relative) {
    // Done in the body because computeFolder reads owner and program, which must be set by then.
    folder.setPath(computeFolder());
}

qModuleList::~qModuleList() { deleteAll(); }

void qModuleList::deleteAll() {
    // Last first: a repeated file then leaves its chain as a later
    // instance instead of handing its parts to an entry about to go. Each
    // entry is taken out before it is destroyed, so the list never names a
    // destroyed entry.
    while (!entries.empty()) {
        qModuleEntry* e = entries.back();
        entries.pop_back();
        delete e;
    }
}

// ------------------------------------------------------------------ stream form

int qModuleList::read(qFileStream& stream, int relative) {
    unsigned char tag = 0;
    stream.readByte(tag);
    // A wrong tag is refused before anything changes, so the folder and the present entries
    // survive this failure. Failures after deleteAll below leave an empty or partly filled list,
    // which loadFile throws away.
    if (stream.failed() || tag != qModuleListTag) return 0;
    std::string stored;
    stream.readString(stored);
    if (stream.failed()) return 0;
    relativeFolder = relative;
    // With the relative flag the stored folder is read but dropped in favour of the one computed
    // now, so a tree moved to another place still finds its modules.
    if (relative) stored = computeFolder();
    stored = slashes(stored);
    if (!stored.empty() && stored.back() != '/') stored += '/';
    folder.setPath(stored);
    deleteAll();
    int16_t n = 0;
    stream.readInt16(n);
    // Each entry holds two strings of at least three bytes each.
    if (stream.failed() || n < 0 || !qStreamCanHold(stream, n, 6)) return 0;
    try {
        // Room is made beforehand so that push_back in the loop cannot throw and lose an entry
        // that no list holds yet.
        entries.reserve(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int i = 0; i < n && stream.good(); ++i) {
        auto* e = new (std::nothrow) qModuleEntry(nullptr, nullptr, owner, formatVersion, program);
        if (!e) return 0;
        // The list takes the entry before its strings are read; if reading fails, the entry is
        // destroyed with the list.
        entries.push_back(e);
        std::string entryName, path;
        stream.readString(entryName).readString(path);
        e->name = entryName;
        e->setFileName(path);
        // Comes after the name and the file name are set, because it fills in a name from the file
        // only when the stored one is empty. Nothing is loaded here: chains and code come later,
        // from resolveInstances.
        e->deriveName();
    }
    return stream.good() ? 1 : 0;
}

int qModuleList::write(qFileStream& stream) const {
    stream.writeByte(qModuleListTag);
    stream.writeString(folder.fullPath);
    stream.writeInt16(count());
    for (const qModuleEntry* e : entries) {
        stream.writeString(e->name);
        // Paths go out as stored, not resolved. An entry without a file still writes an empty
        // string, since read expects two strings per entry.
        stream.writeString(e->fileName ? e->fileName->fullPath : std::string());
    }
    return stream.good() ? 1 : 0;
}

// ------------------------------------------------------------------ paths

std::string qModuleList::computeFolder() const {
    std::string f;
    // The first source that gives a folder wins: the owner's module file, then the program, then
    // the current directory. If all fail the result is "/", so it ends in '/' in every case.
    if (owner && owner->isSubModule()) f = owner->ownFolder();
    if (f.empty() && program) program->getFolder(f);
    if (f.empty()) {
        std::error_code ec;
        f = std::filesystem::current_path(ec).generic_string();
        if (ec) f.clear();
    }
    if (f.empty() || f.back() != '/') f += '/';
    return f;
}

std::string qModuleList::resolvePath(const qFileName& name) const {
    const std::string p = slashes(name.fullPath);
    if (p.empty()) return p;
    // A path starting with '/' ignores the list's folder. With folder "/p/", "sub/x.tav" becomes
    // "/p/sub/x.tav" and "../x.tav" becomes "/x.tav".
    if (p[0] == '/') return qNormalPath(p);
    return qNormalPath(folder.folder() + p);
}

std::string qModuleList::entryPath(int index) const {
    const qModuleEntry* e = entry(index);
    return e && e->fileName ? resolvePath(*e->fileName) : std::string();
}

std::string qModuleList::makeRelativePath(const std::string& path) const {
    const std::string p = slashes(path);
    const qFileName f(qModuleExtension, p);
    const std::string base = f.name + f.extension;
    const std::string mine = folder.folder();
    if (f.directory.empty() || f.directory == mine) return base;
    // The prefix must be a whole folder, which the ending '/' ensures. With folder "/p/",
    // "/p/sub/x.tav" shortens to "sub/x.tav", while "/p2/x.tav" is returned in full.
    if (!mine.empty() && f.directory.size() > mine.size() && f.directory.compare(0, mine.size(), mine) == 0)
        return f.directory.substr(mine.size()) + base;
    return p;
}

void qModuleList::setRelative(int flag) {
    relativeFolder = flag;
    if (program) program->setRelativeModules(flag);
}

void qModuleList::setFolder(const std::string& path) {
    std::string p = slashes(path);
    if (!p.empty() && p.back() != '/') p += '/';
    if (p == folder.fullPath) return;
    // Chains were formed from paths resolved against the old folder, so they are dissolved before
    // it changes. The entries then hold no code, and resolveInstances joins or loads them again by
    // their new paths.
    leaveAllChains();
    folder.setPath(p);
    resolveInstances(this);
    markEdited();
}

// ------------------------------------------------------------------ edits

int qModuleList::insertEntry(int index, const char* entryName, const char* path) {
    // An index equal to the count appends. The new entry is neither loaded nor put in a chain
    // here; setEntryPath or resolveInstances does that.
    if (index < 0 || index > count() || count() >= qMaxModuleListEntries) return 0;
    auto* e = new (std::nothrow) qModuleEntry(entryName, path, owner, formatVersion, program);
    if (!e) return 0;
    try {
        entries.insert(entries.begin() + index, e);
    } catch (const std::bad_alloc&) {
        delete e;
        return 0;
    }
    markEdited();
    return 1;
}

void qModuleList::deleteEntry(int index) {
    qModuleEntry* e = entry(index);
    if (!e) return;
    // The link table filled by fillLinkTable may hold this entry's pointer, so it is taken out
    // before the entry is destroyed. The code with that table belongs to the owner's first
    // instance.
    if (owner) owner->firstInstance()->removeLinkedModule(e);
    entries.erase(entries.begin() + index);
    delete e;
    markEdited();
}

// Only the order within the list changes; chains and loaded code stay. The first entry has nowhere
// to go and is ignored.
void qModuleList::moveUp(int index) {
    if (index <= 0 || index >= count()) return;
    std::swap(entries[index], entries[index - 1]);
    markEdited();
}

void qModuleList::moveDown(int index) {
    if (index < 0 || index >= count() - 1) return;
    std::swap(entries[index], entries[index + 1]);
    markEdited();
}

void qModuleList::setEntryPath(int index, const std::string& path) {
    qModuleEntry* e = entry(index);
    if (!e || path.empty()) return;
    e->setFileName(slashes(path));
    // Whatever the entry held belongs to the old file and goes to its successor or is destroyed.
    // joinChain below also requires a newcomer that is in no chain.
    e->leaveChain();
    if (e->name.empty()) e->deriveName();
    const std::string p = entryPath(index);
    // A copy of the file already in the tree is found from the tree's top,
    // as the tree's load finds it: not only in this list and below it.
    qModuleList* top = topList();
    const std::string topPath = top->owner ? ownPath(top->owner) : std::string();
    // The file is the main module's own. Joining its chain instead of loading it keeps a module
    // that names its own program from being loaded inside itself; the next branch does the same
    // for the owner.
    if (top->owner && !topPath.empty() && p == topPath) {
        top->owner->joinChain(e);
    } else if (owner && p == ownPath(owner)) {
        owner->joinChain(e);
    } else {
        qModuleEntry* found = findEarlier(top, this, index, p);
        // The walk hands back this very entry when it finds nothing before it, and an entry must
        // not join itself. The later searches are checked for the same reason.
        if (found == e) found = nullptr;
        if (!found) found = findLaterLoaded(top, -1, p);
        if (found == e) found = nullptr;
        // Searches the rest of this list directly, for the case that the walk from the top does
        // not reach it.
        if (!found) found = findLaterLoaded(this, index, p);
        if (found == e) found = nullptr;
        if (found)
            found->joinChain(e);
        else
            e->loadFile(p, top);
    }
    markEdited();
}

qModuleList* qModuleList::topList() {
    qModuleEntry* m = owner;
    // Climbs to the main module or to an entry without a parent; the counter ends the climb even
    // if the parent links form a ring. When the entry reached holds no list, this list counts as
    // the top.
    for (int depth = 0; m && m->isSubModule() && m->parentEntry() && depth < 65536; ++depth) m = m->parentEntry();
    return m && m->subModules ? m->subModules.get() : this;
}

// ------------------------------------------------------------------ tree walks

qModuleEntry* qModuleList::findEarlier(qModuleList* top, qModuleList* list, int index, const std::string& path) {
    bool stop = false;
    return top ? walkEarlier(top, list, index, path, stop) : nullptr;
}

qModuleEntry* qModuleList::findLaterLoaded(qModuleList* list, int index, const std::string& path) {
    if (!list) return nullptr;
    // An index of -1 searches the whole list, as the recursion does for sublists. An entry without
    // MODULE_FILE_EXISTS is passed over together with everything below it.
    for (int j = index + 1; j < list->count(); ++j) {
        qModuleEntry* e = list->entries[j];
        if (!(e->flags & MODULE_FILE_EXISTS)) continue;
        if (list->entryPath(j) == path) return e;
        if (qModuleEntry* r = findLaterLoaded(e->subModules.get(), -1, path)) return r;
    }
    return nullptr;
}

// Works together with loadFile, which calls it again for the list it has just read, so the tree
// loads depth first. If the main list names A and B, and A also names B, the B under A is loaded
// first and the main list's B then joins its chain. A failed load makes the result 0, but the
// remaining entries are still tried.
int qModuleList::resolveInstances(qModuleList* top) {
    int result = 1;
    const std::string topPath = top ? ownPath(top->owner) : std::string();
    for (int i = 0; i < count(); ++i) {
        qModuleEntry* e = entries[i];
        if (e->firstInstance()->proc || !e->fileName || e->fileName->name.empty()) continue;
        const std::string p = entryPath(i);
        if (top && top->owner && !topPath.empty() && p == topPath) {
            top->owner->joinChain(e);
            continue;
        }
        // This also ends cycles: a module that names itself or one above it finds that entry here
        // and joins it rather than loading again.
        qModuleEntry* found = findEarlier(top, this, i, p);
        if (found && found != e) {
            found->joinChain(e);
            continue;
        }
        // A copy loaded anywhere in the tree, not only later in this list:
        // a module file read again (reloaded after a save elsewhere) finds
        // the instance the rest of the program already holds.
        found = top ? findLaterLoaded(top, -1, p) : nullptr;
        if (!found || found == e) found = findLaterLoaded(this, i, p);
        if (found == e) found = nullptr;
        if (found) {
            found->joinChain(e);
            continue;
        }
        if (!e->loadFile(p, top)) result = 0;
    }
    return result;
}

qModuleEntry* qModuleList::findModuleToCompile() {
    for (qModuleEntry* e : entries) {
        // Later instances are skipped because the chain's first one holds the code. An entry is
        // returned before its sublist is looked at, so sub-modules come up once their parent has
        // current code.
        if (e->prevInstance || !e->fileName || e->fileName->name.empty()) continue;
        if (!e->proc) return e;
        if (e->editor && e->editor->changedSinceCompiled()) {
            // Outdated code is dropped during the search, so a returned entry has no code in
            // either case.
            e->dropCompiled();
            return e;
        }
        if (e->subModules)
            if (qModuleEntry* r = e->subModules->findModuleToCompile()) return r;
    }
    return nullptr;
}

int qModuleList::reloadByPath(const std::string& path, qModuleList* top) {
    int result = 0;
    for (int i = 0; i < count(); ++i) {
        qModuleEntry* e = entries[i];
        // A module with an open editor is left alone, as unload would destroy its text.
        if (e->proc && !e->editor && entryPath(i) == path) {
            // The chain stays as it is: the entry is loaded again at once.
            qModule* prev = e->prevInstance;
            qModule* next = e->nextInstance;
            e->unload();
            // unload clears the entry's own links but not its neighbours', so both are put back
            // before loadFile searches the tree. The result is 1 even when that load fails.
            e->prevInstance = prev;
            e->nextInstance = next;
            e->loadFile(path, top);
            result = 1;
            continue;
        }
        if (e->subModules && e->subModules->reloadByPath(path, top)) result = 1;
    }
    return result;
}

int qModuleList::queryCloseTree(qModule* ancestor) {
    for (qModuleEntry* e : entries) {
        // A module also named outside the closing subtree stays open there, so no question is
        // asked for it. Cancel or a failed save ends the walk with 0.
        if (e->editor && othersInside(e, ancestor) && !e->queryClose()) return 0;
        if (e->subModules && !e->subModules->queryCloseTree(ancestor)) return 0;
    }
    return 1;
}

void qModuleList::resetRunState() {
    for (qModuleEntry* e : entries)
        if (e->proc) e->resetRunState();
}

int qModuleList::fillLinkTable(qExModule& holder, int flag) {
    int k = 0;
    for (qModuleEntry* e : entries) {
        // A slot is used for an entry whose chain has code, and it holds the entry itself, not the
        // first instance. If A has code, B has none and C shares A's, the table is A, C. Running
        // out of slots fails.
        if (e->firstInstance()->proc) {
            if (k >= holder.linkedCount || !holder.linked) return 0;
            holder.linked[k++] = e;
        }
        // Only the holder of the code goes deeper, so a shared module's table is filled once and a
        // cycle ends at the later instance.
        if (e->proc && !e->prepareLinkTables(flag)) return 0;
    }
    return 1;
}

int qModuleList::writeCompiledTree(qFileStream& stream, int flag) {
    // Later instances are skipped, which puts shared code in the stream once, at its first
    // instance's place.
    for (qModuleEntry* e : entries)
        if (e->proc && !e->writeCompiledTree(stream, flag)) return 0;
    return 1;
}

void qModuleList::setParentOfAll(qModule* module) {
    // Needed when the list changes hands: topList and the ancestor tests follow these pointers.
    for (qModuleEntry* e : entries) e->parent = module;
}

void qModuleList::unloadAll() {
    // Entries stay in the list and neighbours in other lists keep their links to them;
    // leaveAllChains is the one that unlinks and hands parts over.
    for (qModuleEntry* e : entries) e->unload();
}

void qModuleList::leaveAllChains() {
    for (qModuleEntry* e : entries) e->leaveChain();
}
