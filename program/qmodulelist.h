// qModuleList: the list of module files one module uses - the program's top
// list (the main module's) or a module file's own. Its entries' relative
// paths are resolved against the list's folder. Stream form, path
// resolution, the module dialog's edits, the resolution of entries into
// instance chains, and the walks over the module tree that compiling,
// linking, saving and closing use.
//
// Paths use '/' only and keep their case; a path is absolute when it begins
// with '/'. ".." is resolved lexically. A '\' read from a list written
// elsewhere becomes '/'.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/qfilename.h"

class qFileStream;
class qModule;
class qModuleEntry;
class qModuleHost;
class qExModule;
class qProc;

inline constexpr uint8_t qModuleListTag = 0xA0;
inline constexpr int qMaxModuleListEntries = 32767;

class qModuleList {
public:
    uint32_t formatVersion = 0;
    qModuleHost* program = nullptr;   // null for lists made only to be written
    std::vector<qModuleEntry*> entries;  // owned, in display order
    qModuleEntry* owner = nullptr;
    qFileName folder;                 // its directory is used, its full path stored
    int32_t pendingAction = 0;
    int16_t pendingIndex = 0;
    uint8_t modified = 0;             // changed since the program was saved
    uint8_t relinkNeeded = 0;         // changed since the program was linked
    uint8_t editable = 0;
    int32_t relativeFolder = 0;       // the folder comes from where the file lies now

    qModuleList(qModuleHost* program, qModuleEntry* owner, int relative, uint32_t formatVersion);
    ~qModuleList();
    qModuleList(const qModuleList&) = delete;
    qModuleList& operator=(const qModuleList&) = delete;

    int count() const { return static_cast<int>(entries.size()); }
    qModuleEntry* entry(int i) const { return i >= 0 && i < count() ? entries[i] : nullptr; }

    // ---- stream form: A0, folder string, int16 count, (name, path) each ----
    int read(qFileStream& stream, int relative);
    int write(qFileStream& stream) const;

    // ---- paths ----
    // The owner's folder (an owner below the main module), else the
    // program's, else the current directory; always ending in '/'.
    std::string computeFolder() const;
    std::string resolvePath(const qFileName& name) const;
    std::string entryPath(int index) const;
    std::string makeRelativePath(const std::string& path) const;
    bool isRelative() const { return relativeFolder != 0; }
    void setRelative(int flag);
    void setFolder(const std::string& path);

    // ---- the module dialog's edits (each marks the list edited) ----
    int insertEntry(int index, const char* name, const char* path);
    void deleteEntry(int index);
    void moveUp(int index);
    void moveDown(int index);
    void setEntryPath(int index, const std::string& path);

    // ---- tree walks ----
    // The list at the top of the tree this list lies in: the main module's.
    qModuleList* topList();
    int resolveInstances(qModuleList* top);
    // The first entry, depth first from top in list order, whose entryPath
    // is path, looking only before index in `list` (where the walk stops);
    // answers list's entry at index itself when there is none earlier.
    static qModuleEntry* findEarlier(qModuleList* top, qModuleList* list, int index, const std::string& path);
    static qModuleEntry* findLaterLoaded(qModuleList* list, int index, const std::string& path);
    qModuleEntry* findModuleToCompile();
    int reloadByPath(const std::string& path, qModuleList* top);
    int queryCloseTree(qModule* ancestor);
    void resetRunState();
    int fillLinkTable(qExModule& holder, int flag);
    int writeCompiledTree(qFileStream& stream, int flag);
    void setParentOfAll(qModule* module);
    void unloadAll();
    void leaveAllChains();

    void markEdited() { modified = relinkNeeded = 1; }

private:
    void deleteAll();
};

// A path with '\' turned into '/', ".." and "." resolved lexically (a
// leading "/.." stays at the root), case kept.
std::string qNormalPath(const std::string& path);
