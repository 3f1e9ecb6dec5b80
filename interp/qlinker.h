// The linker: connects the compiled modules of a program before a run. It
// routes every external declaration to the function that serves it (the
// first linked module that has a match wins), binds COMMON variables by
// name, loads the user libraries a module declares and resolves their
// exports, hands each library the program's error callback, checks the
// reroutings and has the callbacks built. It also resets a module tree for
// a new run, lends the main program's variables to the Extra module, drops
// routes into a module that goes away and unloads libraries for FREEDLL.
//
// Problems are written as numbered link messages to a message sink and make
// the link fail; every pass reports all the problems of its kind first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class qExModule;
class qExFunction;
class qGlobalVarList;
class qModule;

enum qLinkMessageCode : int {
    LM_REROUTE_PARAMETER_COUNT = 2500,
    LM_CALLBACK_PARAMETER_COUNT = 2501,
    LM_UNRESOLVED_FUNCTION = 2502,
    LM_CANNOT_OPEN_DLL = 2503,
    LM_UNRESOLVED_DLL_EXPORT = 2504,
    LM_OUT_OF_MEMORY = 1008,
};

inline constexpr const char* lmTextOutOfMemory = "Insufficient memory to complete link";

// Receiver of link messages: the program's message pane, or a log.
class qLinkMessageSink {
public:
    virtual ~qLinkMessageSink() = default;
    // line: the module text's line the message is about, -1 for none.
    // owner: the module whose link found the problem.
    virtual void addLinkError(int line, int code, const std::string& text, const qModule* owner) = 0;
};

// The line a message pane shows for a link message: "Main - Link Error: %s",
// or "%s - Link Error: %s" with the module's name when it has a parent.
std::string qLinkErrorLine(const std::string& text, const qModule* owner);

// A sink that keeps the messages in memory.
class qLinkMessageLog : public qLinkMessageSink {
public:
    struct Entry {
        int line;
        int code;
        std::string text;       // the message's own text
        std::string shownLine;  // the whole line as the pane shows it
        const qModule* owner;
    };
    void addLinkError(int line, int code, const std::string& text, const qModule* owner) override;
    const std::vector<Entry>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
};

namespace qLinker {

// ------------------------------------------------ message texts
// The parameter pattern of an unresolved declaration: numbers for ordinary
// parameters and alternating braces for Structure brackets, f(1,{2,3},4).
std::string parameterPattern(const qExFunction& d);
std::string unresolvedFunctionText(const qExFunction& d);
std::string rerouteText(const qExFunction& from, const qExFunction& to);
std::string cannotOpenDllText(const char* dllName);
std::string unresolvedDllText(const char* exportName, bool variable);
std::string callbackCountText(const char* variableName, int functionParams, const char* dllName, int declaredArgs);

// ------------------------------------------------ linked tables
// Frees the old table and makes one of n (unfilled) entries; status says
// whether that worked.
bool allocLinkedModules(qExModule& m, int n);
// Removes the first entry equal to the module, moving the later ones down.
void removeLinkedModule(qExModule& m, qModule* module);

// ------------------------------------------------ the link
bool linkModule(qExModule& m, qLinkMessageSink* pane, bool tolerant);
bool resolveFunctions(qExModule& m, qLinkMessageSink* pane);
// Routes the external declaration d to a function of the target module.
bool routeToModule(qExModule& target, qExFunction& d);
// Routes what of e is still unresolved into t, silently.
void routeExternalFunctions(qExModule& e, qExModule& t);
// Appends m's COMMON list and those of its linked modules, depth first, to
// the chain whose last list is tail (null: none yet); tail moves along.
void chainGlobalLists(qExModule& m, qGlobalVarList*& tail);
void bindGlobals(qExModule& m, qGlobalVarList* head);
bool loadModuleDlls(qExModule& m, qLinkMessageSink* pane, bool tolerant);
bool checkRoutes(qExModule& m, qLinkMessageSink* pane);
bool makeCallbacks(qExModule& m, qLinkMessageSink* pane);

// ------------------------------------------------ runs
bool shareMainVariables(qExModule& mainModule, qExModule& extraModule);
void resetRunState(qExModule& m, bool full);
bool dropRoutesTo(qExModule& m, const qExModule* target);
// FREEDLL: releases the library of that name (null: all of them).
void freeDlls(qExModule& m, const char* name);

// ------------------------------------------------ bridge hooks
// The foreign-library bridge builds callbacks and supplies the error
// function a library receives. Until it installs its own, callbacks are
// left as they are and libraries receive qLinkerDllErrorCallback.
using qCallbackThunkMaker = bool (*)(qExFunction& instance, qExModule& module, qLinkMessageSink* pane,
                                     qModule* owner);
void setCallbackThunkMaker(qCallbackThunkMaker maker);
void setDllErrorCallback(void* callback);
void* dllErrorCallback();

// Installs the interpreter's FREEDLL handler: releases the library named on
// the operand stack (or, without a name, every library) of the running
// module and of the modules it links.
void installFreeDllHandler();

}  // namespace qLinker

// The error function a library is handed until the bridge installs its own:
// records the library's code and text as the pending library error.
extern "C" void qLinkerDllErrorCallback(int code, const char* text);
