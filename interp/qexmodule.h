// qExModule: the compiled form of one module (function instances with the
// main function first, literal constants, COMMON list, reroutings, DLL
// names) and the compiled-module stream that program, library and
// executable files carry.
#pragma once

#include "interp/qexfunction.h"

#include <cstdint>

class qModule;  // the program window's module-tree entry
struct qVar;

struct qGlobalVarEntry {
    int16_t index = -1;
    qVar* var = nullptr;
};

class qGlobalVarList {
public:
    qGlobalVarList* next = nullptr;
    int32_t ok = 0;
    int32_t count = 0;
    qGlobalVarEntry* entries = nullptr;

    qGlobalVarList() = default;
    ~qGlobalVarList();
    qGlobalVarList(const qGlobalVarList&) = delete;
    qGlobalVarList& operator=(const qGlobalVarList&) = delete;

    void init(int n);
    void build(const char* const* names, int n, qExFunction& main);
    bool read(qFileStream& s, qExFunction& main);
    void apply(qExFunction& main);
};

class qExFuncRoute {
public:
    int32_t ok = 0;
    int32_t count = 0;
    int16_t* fromFunction = nullptr;
    int16_t* toFunction = nullptr;
    int32_t* line = nullptr;

    qExFuncRoute() = default;
    ~qExFuncRoute();
    qExFuncRoute(const qExFuncRoute&) = delete;
    qExFuncRoute& operator=(const qExFuncRoute&) = delete;

    void init(int n);
    bool read(qFileStream& s);
};

class qExModule {
public:
    int32_t status = 0;
    qModule* owner = nullptr;
    qModule** linked = nullptr;
    void** dllHandles = nullptr;
    char** dllNames = nullptr;
    qExFunction** functions = nullptr;
    qVar** constants = nullptr;
    qGlobalVarList* commonList = nullptr;
    qVar** sharedVars = nullptr;
    qExFuncRoute* routes = nullptr;
    int16_t linkedCount = 0;
    int16_t functionCount = 0;
    int16_t constantCount = 0;
    int16_t dllCount = 0;
    int16_t sharedCount = 0;
    int32_t linkedBorrowed = 0;

    // An empty module owned by `owner`, to be filled by readModule.
    explicit qExModule(qModule* ownerModule = nullptr) : owner(ownerModule) {}
    ~qExModule();
    qExModule(const qExModule&) = delete;
    qExModule& operator=(const qExModule&) = delete;

    // Reads the whole stream. Besides the tags and counts it checks every
    // index the code and the tables hold against the table it refers to; a
    // stream that fails any check is refused (false) like a damaged one.
    // executable: the stream is an executable's (tag-only function records
    // are taken).
    bool readModule(qFileStream& s, bool executable = false);
    bool writeModule(qFileStream& s, bool forExecutable) const;
    qVar* findVariable(const char* qualifiedName, bool withParams) const;
    // Closes the data files of every function instance, and those of the
    // linked modules in turn unless the links are borrowed, so that a run
    // that ends (END, STOP, an error) leaves no file of a sub-module open
    // and unflushed. False when a file could not write its last bytes.
    bool closeFiles();
    qExFunction* main() const { return functions && functionCount > 0 ? functions[0] : nullptr; }

    // Releases the library handles (installed by the bridge; none: handles
    // are left alone).
    using qLibraryReleaser = void (*)(void* handle);
    static void setLibraryReleaser(qLibraryReleaser releaser);

    // The checks of readModule on code and tables, usable on any module.
    bool validate() const;

private:
    bool closeFilesWithin(int depth);
};
