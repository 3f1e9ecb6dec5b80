// qModuleEntry: one place in a program's module tree where a module file is
// named - the main module, a module of some module list, or the Extra
// module. It is the core's qModule (what the compiler, the linker and the
// executor see) with what the program window adds: the module file, the
// editor with the module's text, the compiled-code holder and the module's
// own module list.
//
// One module file named at several places gives several entries linked into
// an instance chain; only the chain's first instance holds the editor, the
// code and the list, and the others use the first instance's. Destroying or
// moving the first instance hands what it holds to the next entry of the
// chain outside its own subtree.
//
// The program window is reached through qModuleHost; the editor through
// qModuleEditor. The file operations (create, load, save, close question,
// compiled tree) are in qmodulefile.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/qfilename.h"
#include "interp/qmodule.h"
#include "output/qcompiledmodule.h"
#include "program/qmoduleeditor.h"

class qFileStream;
class qModuleHost;
class qModuleList;
class qProc;

enum qModuleFlags : uint8_t {
    MODULE_FILE_EXISTS = 0x01,  // created, or its module list was read from it
    MODULE_LIBRARY = 0x02,      // the module file is a library
    MODULE_MUST_SAVE = 0x04,    // left for Save All: save even when unchanged
};

inline constexpr const char* qModuleExtension = ".tav";

class qModuleEntry : public qModule, public qCompiledModule {
public:
    uint8_t flags = 0;
    uint32_t formatVersion = 0;
    std::unique_ptr<qFileName> fileName;         // as stored: relative to the list's folder, or absolute
    std::unique_ptr<qModuleEditor> editor;       // the open text; first instances only
    std::unique_ptr<qProc> proc;                 // compiled code; first instances only
    std::unique_ptr<qModuleList> subModules;     // the module's own list; first instances only
    int16_t tabIndex = 0;                        // tab key; 0 none, -1 the Extra module
    qModuleHost* program = nullptr;              // the program window; null for lists made only to be written

    // name or path may be null. The path becomes the file name with the
    // default extension ".tav".
    qModuleEntry(const char* name, const char* path, qModule* parent, uint32_t formatVersion,
                 qModuleHost* program = nullptr);
    // Takes the entry's messages off the message pane (entries below the
    // main module) and leaves the chain.
    ~qModuleEntry() override;

    // ---- views ----
    qExModule* heldExModule() const override;
    // What the program's documents bind their live objects to.
    qExModule* compiledVariables() const override { return heldExModule(); }
    void getFolder(std::string& out) const override;
    // The linked compiled module of this entry's own holder, or null.
    qExModule* exModule() const { return heldExModule(); }
    qModuleEntry* firstInstance() { return static_cast<qModuleEntry*>(qModule::firstInstance(this)); }
    qModuleEntry* parentEntry() const { return static_cast<qModuleEntry*>(parent); }
    qModuleEntry* prevEntry() const { return static_cast<qModuleEntry*>(prevInstance); }
    qModuleEntry* nextEntry() const { return static_cast<qModuleEntry*>(nextInstance); }
    // The absolute path of the module file as the parent's list resolves it;
    // empty for the main module and the Extra module.
    std::string resolvedPath() const;
    // Directory of resolvedPath, ending in '/'; empty when that is empty.
    std::string ownFolder() const;
    // The entry of the chain with the smallest depth above 0; this entry
    // when none is shallower (ties keep the earlier one).
    qModuleEntry* shallowestInstance();
    // Names the entry after its file when it has no name of its own.
    void deriveName();
    // Replaces the file name (null or empty: none).
    void setFileName(const std::string& path);

    // ---- chains ----
    // Appends a newcomer that is in no chain after this chain's last entry,
    // and applies the owner rule to the list the first instance holds.
    void joinChain(qModuleEntry* newcomer);
    // Links the neighbours past this entry; shared parts do not move.
    void unlinkFromChain();
    // Leaves the chain, handing what the entry holds to its successor (the
    // first later entry outside its subtree) or destroying it; afterwards
    // the entry holds nothing and belongs to no chain.
    void leaveChain();

    // ---- text and code ----
    // Destroys the editor; drops the code first when the text changed since
    // it was compiled. Code that matches the text survives.
    void closeEditor();
    // Destroys the compiled code (the window lets go of it first) and
    // clears the editor's pointer to it.
    void dropCompiled();
    // Destroys editor, code and list and clears the entry; the neighbours'
    // links are not touched.
    void unload();

    // ---- linking ----
    void removeLinkedModule(qModule* entry);
    void resetRunState();
    // Resets the run state and fills the linked-module tables of this
    // entry's code and of its sub-modules' code, recursively.
    int prepareLinkTables(int flag);

    // ---- module files (qmodulefile.cpp) ----
    int createFile();
    int loadFile(const std::string& path, qModuleList* top);
    int saveFile();
    int queryClose();
    int queryCloseTree();
    int writeCompiledTree(qFileStream& stream, int moduleFlag);

private:
    qModuleHost* host() const { return program; }
    // Gives the shared parts to the successor and reorders the chain.
    void handOver(qModuleEntry* successor);
    // Destroys editor, code and list, telling the window first.
    void destroyShared(bool tellWindow);
};

// Depth of the entry's list owner rule: the shallowest entry at or after
// `from` in its chain (smallest depth; a tie keeps the earlier one).
qModuleEntry* qShallowestFrom(qModuleEntry* from);
