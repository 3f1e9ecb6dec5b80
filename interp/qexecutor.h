// qExecutor: the state of one running program: the registers of the
// interpreter loop, the run-time error registers with the latched error, the
// requests that end a time slice, the output settings and seven constants.
#pragma once

#include "interp/qvar.h"
#include "values/numlib/qcalculus.h"
#include "values/qworkpoll.h"

#include <bit>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <string>

class qExModule;
class qExFunction;
class qExOpList;
class qExStack;
class qIndexStack;
class qModule;
class qProgramOutput;
class qInputCursor;
class qExecutor;

// The clock of time slices and WAIT: milliseconds of a monotonic clock.
class qRunClock {
public:
    virtual ~qRunClock() = default;
    virtual int64_t now() = 0;
    // True when the loop may leave out readings at line marks that follow
    // nothing but quick scalar instructions or statement plans (a few
    // microseconds between readings at most), so that a tight loop does
    // not pay a clock reading per line.
    // A clock whose readings are counted (the tests' fake clocks) keeps
    // the default: read at every line mark.
    virtual bool readingsMayBeSpaced() const { return false; }
    // CLOCK's reading: milliseconds since the process started (a test
    // clock: its own reading).
    virtual int64_t sinceStart() { return now(); }
    // TIME's reading: the calendar time in seconds.
    virtual std::time_t calendarTime() { return std::time(nullptr); }
};
// The process's monotonic clock.
qRunClock& qSteadyClock();

// What the executor needs of the window that runs it: one message of the
// window system pumped while a nested run keeps the user-interface thread,
// and the menu-choice field that the window's command handler fills while a
// popup menu of MENU is up.
class qRunHost {
public:
    virtual ~qRunHost() = default;
    virtual void pumpOneMessage() = 0;
    // Handles every pending event of the window system, dropping none (a
    // long value operation calls it between units of work). Answers true
    // when the user released the Escape key among them; a stop request of
    // the window's Stop command is left in the executor's stopRequest.
    virtual bool pumpPendingEvents() {
        pumpOneMessage();
        return false;
    }
    // Breakpoints: while the executor's lineStops is set, every line
    // instruction of the run asks whether the run stops before that line
    // of the module's code (the quick path and statement plans included).
    // It must answer in constant time; true ends the slice at the line,
    // before it runs, with the run state of a line mark.
    virtual bool stopsAtLine(const qExModule* /*module*/, int32_t /*line*/) { return false; }
    int32_t menuChoice = 0;
};

// A built-in function's handler: reads its operands from the executor's
// operand stack (the instruction's operand is ex.operand), leaves its
// result there and reports through ex.errorCode.
using qBuiltinHandler = void (*)(qExecutor& ex);
// A call of a user-library function (the foreign-library bridge installs
// it): takes the arguments from the operand stack, leaves the result there.
using qDllCaller = void (*)(qExecutor& ex, qExFunction& function);

class qExecutor {
public:
    enum Constant { C_TRUE, C_FALSE, C_PI, C_E, C_MAXNUM, C_ERRVAL, C_MENU, C_COUNT };

    int32_t constantsBuilt = 0;
    int32_t errorCode = 0;
    int32_t latchedCode = 0;
    int32_t waiting = 0;
    int32_t fetchNext = 1;
    int32_t errorLine = -1;
    int32_t outputWritten = 0;
    int32_t yieldRequest = 0;
    int32_t pollRequest = 0;
    int32_t stopOnError = 1;
    int32_t stopRequest = 0;
    // What every general instruction looks at after it runs, in one word so
    // that the common case is one test (anyStopNote):
    //  - workStopped: set when the executor's poll told long work to stop
    //    (qRunPoll); the instruction then takes the stop from the work poll
    //    rather than calling into the poll each time;
    //  - heldToAssign: set while the Stop is held from a statement's first
    //    operator that writes into the assigned variable's memory up to that
    //    assignment (interp/qresultinto.h); released after the assignment,
    //    or when the statement ends otherwise.
    struct StopNotes {
        uint8_t workStopped = 0;
        uint8_t heldToAssign = 0;
    };
    StopNotes stopNotes;
    bool anyStopNote() const { return std::bit_cast<uint16_t>(stopNotes) != 0; }
    // A flag that an interrupt raises from outside the run's code (tavrun's
    // SIGINT; one that stays down in the window): read at every statement's line mark, so
    // that the statement it came in is the last that runs and the break is
    // reported there.
    const volatile std::sig_atomic_t* interruptFlag = &kNeverInterrupted;
    static const volatile std::sig_atomic_t kNeverInterrupted;
    // The run clock at the last line mark of the slice (kNoMark before the
    // first, after every reading of a clock that counts from 0 or later): a
    // statement that ran a poll interval or more without letting the host
    // in is followed by a question to the host (Stop pressed while it ran
    // is a user break at that statement).
    static constexpr int64_t kNoMark = INT64_MAX;
    int64_t markTicks = kNoMark;
    const char* errorVarName = nullptr;
    const char* latchedVarName = nullptr;
    std::string customErrorText;  // copied from the library's report
    qModule* errorModule = nullptr;
    int64_t sliceDeadline = 0;
    int64_t waitStart = 0;
    int32_t waitTicks = 0;
    int32_t ticksPerSecond = 1000;
    int32_t outWidth = 0;
    int32_t outPrecision = 4;
    int32_t outFormat = 0;
    double outZero = 1e-15;
    int32_t countRegister = 0;
    int32_t firstIndex = 1;
    // The working directory: the program's folder at the run's start,
    // DIRECTORY changes it. Held as the system names it (UTF-8 bytes), so
    // that the names the program joins to it are converted alone.
    std::string runName;
    qExModule* runModule = nullptr;
    qProgramOutput* outputDocument = nullptr;
    qProgramOutput* reportDocument = nullptr;
    qInputCursor** inputEditorRef = nullptr;
    qRunClock* clock = &qSteadyClock();
    qRunHost* host = nullptr;
    int32_t ownMenuChoice = 0;  // the menu-choice field when no host is set
    int32_t stepMode = 0;
    qExModule* currentModule = nullptr;
    qExFunction* currentInstance = nullptr;
    qExOpList* opReader = nullptr;
    qExStack* operandStack = nullptr;
    qIndexStack* indexStack = nullptr;
    qExFunction* inspectedInstance = nullptr;
    qVar** locals = nullptr;
    int32_t localCount = 0;
    int16_t opcode = 0;
    int16_t operand = 0;
    qExModule* pendingRouteModule = nullptr;
    int16_t pendingRouteIndex = 0;
    int32_t dllCallDepth = 0;
    // Bytes the recursion copies of the run hold, and the most they may hold.
    // A call that would go past the budget ends the run with error 36 "Stack
    // error" at the call, long before the process runs out of memory and
    // takes the user's unsaved work with it. The budget is derived from the
    // memory available when the executor is made (qRecursionBudget); tests
    // set a small one.
    int64_t recursionBytes = 0;
    int64_t recursionBudget = 0;
    // Set by startRun, cleared by unwind: the run has instances above MAIN,
    // argument copies or open files that only unwinding gives back.
    bool runStanding = false;
    // The loop finishes the common real-scalar instructions on a quick path
    // of its own; off, every instruction takes the general path (the tests
    // compare the two).
    bool quickScalars = true;
    // The host is asked at every line instruction whether a breakpoint
    // stops the run there (qRunHost::stopsAtLine); off, line instructions
    // cost nothing extra.
    bool lineStops = false;
    // A breakpoint met at a function's opening mark stops once the
    // parameters are bound, after the binding that follows the mark.
    bool stopAfterBinding = false;
    // Array results of a statement written into the block of the variable
    // it assigns them to (interp/qresultinto.h); off, every result takes a
    // fresh block (the tests compare the two).
    bool resultsIntoTargets = true;
    // The Stop held to the statement's assignment (stopNotes.heldToAssign).
    void holdStopToAssign() {
        if (stopNotes.heldToAssign) return;
        qWorkPollHold();
        stopNotes.heldToAssign = 1;
    }
    void releaseStopHeldToAssign() {
        if (!stopNotes.heldToAssign) return;
        stopNotes.heldToAssign = 0;
        qWorkPollRelease();
        // A stop kept meanwhile is the thread's stop mark now: noted, so
        // that the check after this instruction takes it at this statement
        // (the note of the poll's answer was cleared by the instruction
        // that asked).
        if (qWorkPollStopped()) stopNotes.workStopped = 1;
    }
    // The least milliseconds between two questions to the window while
    // long work runs (qWorkPollScope); the tests ask at every chance (0).
    int workPollMillis = qWorkPollMillis;
    // Calls of leaf functions computed on the quick path without entering
    // them (interp/qleafcall.h); off, they are entered as any other call
    // (the tests compare the two).
    bool leafCalls = true;
    // Calls of recursive functions over real scalars run as their body
    // plans (interp/qbodyplan.h); off, they are entered one by one (the
    // tests compare the two).
    bool bodyPlans = true;
    qVar constants[C_COUNT];

    qExecutor(qProgramOutput* output, qProgramOutput* report, qInputCursor** inputEditor);
    ~qExecutor();
    qExecutor(const qExecutor&) = delete;
    qExecutor& operator=(const qExecutor&) = delete;

    void buildConstants(int* err);
    // Hands what the run has written in this slice to its document at once
    // (before native code runs that might never come back).
    void showOutputSoFar();
    // The registers to their defaults. A run still standing (paused after
    // an error, say) is unwound first: its instances would otherwise keep
    // items on their stacks that point into frames about to go.
    void reset();
    void startRun(qExModule* module, const std::string& folder);
    // Ends the run where it stands: the instances are left and the run
    // module's data files closed. False when a file could not write its
    // last bytes.
    bool unwind();
    // Destroys a recursion copy that has finished, giving its bytes back.
    // left: it has just left its call (finishCall).
    void dropRecursionCopy(qExFunction* copy, bool left = false);
    // Loads locals, op reader and stacks from the current instance (inline:
    // every call and return loads them).
    void loadRegisters();

    // The owner module of the current compiled module: the program module
    // that errors are reported against (the owner is held by the caller).
    qModule* currentOwner() const;

    // Error latching before an op (codes 1 to 31); true when the loop must
    // take the error exit instead (32 and above, or negative).
    bool latchError();
    // At a statement line: returns the latched code to report (the slice
    // then ends with its negation), or 0 to go on.
    int32_t statementErrorCheck();
    // RESETERROR: pending codes, latched code, error code and the
    // floating-point exception flags cleared.
    void resetError();

    const std::string& runtimeErrorText(int32_t code) const;
    // The line an error is reported at: the executing line for 23 (the
    // Draft's output error, found after the slice), else the latched line.
    int32_t reportedErrorLine(int32_t code) const;
    // Forgets the reported error's text and variable once its line is
    // written.
    void clearReportedError();
    static int32_t runtimeErrorHelpId(int32_t code);
    static int32_t isDllErrorCode(int32_t code) { return code > 9999 ? 1 : 0; }
    static int32_t isFatalErrorCode(int32_t code) { return code >= RTE_FIRST_FATAL ? 1 : 0; }

    int32_t viewCallingFunction();
    int32_t viewCalledFunction();

    // Ops 128 to 132.
    void applyOutputSetting(int op, int16_t value);
    // Reads and clears the floating-point status; overflow sets 1, zero
    // divide 2, an invalid operation 4 (replacing codes below 32).
    void takeFpuStatus();

    // ------------------------------------------------ operator routines
    // Each decides where an operator's result lives: null (errorCode still
    // at most 4) to compute in place into the first operand, a pooled
    // scalar temporary, or a new temporary shaped from the operands. With
    // errorCode above 4 on entry they do nothing and return null.
    // overwritten: the caller computes every element of a new result before
    // anything can read it (the operators), so its block need not be zeroed.
    qVar* prepareArithResult(qVar* a, qVar* b, bool overwritten = false);
    qVar* prepareUnaryResult(qVar* a, int t, bool overwritten = false);
    // fresh: the result a compound assignment would compute in place into
    // its target is made in a new temporary instead (a target of the wider
    // type, not the target promoted).
    qVar* prepareArithAssign(qVar* target, qVar* value, bool fresh = false);
    void checkArithAssignPart(qVar* target, qVar* value);
    qVar* prepareOuterResult(qVar* a, qVar* b);
    qVar* prepareMatrixProduct(qVar* a, qVar* b);
    qVar* prepareFft(qVar* a, int inPlace);
    qVar* prepareFftAlong(qVar* a, qVar* dimension, int* outIndex, int inPlace);
    qVar* prepareReduction(qVar** outA, qVar** outDimension, int* outIndex, int* hasDimension);
    qVar* prepareConcatResult(qVar* a, qVar* b);
    qVar* prepareStringUnaryResult(qVar* a);
    qVar* prepareConcatAssign(qVar* target, qVar* value, bool fresh = false);
    void checkConcatAssignPart(qVar* target, qVar* value);
    qVar* prepareCompareResult(qVar* a, qVar* b, int ordered);
    qVar* prepareInResult(qVar* value, qVar* set);
    qVar* prepareLogicResult(qVar* a, qVar* b);
    qVar* prepareNotResult(qVar* a);
    qVar* prepareIndexResult(qVar* value, qVar* array);
    qVar* prepareParityResult(qVar* a);
    static int32_t extentsArePowersOfTwo(int which, const qVar* a);

    // The same routines under the names the interpreter loop and the
    // built-in handlers call them by.
    qVar* unaryResultTemp(qVar* a, int wantedType, bool overwritten = false) {
        return prepareUnaryResult(a, wantedType, overwritten);
    }
    qVar* binaryResultTemp(qVar* a, qVar* b) { return prepareArithResult(a, b); }
    qVar* linearProductTemp(qVar* a, qVar* b) { return prepareMatrixProduct(a, b); }
    qVar* compoundResultTemp(qVar* target, qVar* value, bool fresh = false) {
        return prepareArithAssign(target, value, fresh);
    }
    qVar* stringResultTemp(qVar* a, qVar* b) { return prepareConcatResult(a, b); }
    qVar* stringCompoundTemp(qVar* target, qVar* value, bool fresh = false) {
        return prepareConcatAssign(target, value, fresh);
    }
    qVar* compareResultTemp(qVar* a, qVar* b, int ordering) { return prepareCompareResult(a, b, ordering); }
    qVar* containsResultTemp(qVar* element, qVar* set) { return prepareInResult(element, set); }
    qVar* logicalResultTemp(qVar* a, qVar* b) { return prepareLogicResult(a, b); }
    qVar* notResultTemp(qVar* a) { return prepareNotResult(a); }
    qVar* testResultTemp(qVar* a) { return prepareParityResult(a); }
    qVar* unaryStringResultTemp(qVar* a) { return prepareStringUnaryResult(a); }
    qVar* broadcastResultTemp(qVar* a, qVar* b) { return prepareOuterResult(a, b); }
    qVar* locateResultTemp(qVar* value, qVar* array) { return prepareIndexResult(value, array); }
    qVar* reductionSetup(qVar** source, qVar** dimension, int* index, int* twoArguments) {
        return prepareReduction(source, dimension, index, twoArguments);
    }
    void checkIndexedOperands(qVar* part, qVar* x) { checkArithAssignPart(part, x); }
    void checkIndexedStringOperands(qVar* part, qVar* x) { checkConcatAssignPart(part, x); }
    // statementForm 1: the statement works on the variable itself.
    qVar* fftPrepare(qVar* x, int statementForm) { return prepareFft(x, statementForm); }
    qVar* fftPrepareAlong(qVar* x, qVar* k, int* dimension, int statementForm) {
        return prepareFftAlong(x, k, dimension, statementForm);
    }

    // ------------------------------------------------ the interpreter loop
    // Runs the current instance for one time slice (see qexecute.cpp for
    // the results and run states).
    int execute(int stepModeIn, int* runState);
    // The slice itself, which execute runs in a run scope of the memory
    // budget (foundation/qmemory.h).
    int executeSlice(int stepModeIn, int* runState);
    // One instruction of the loop's general path (every instruction the
    // quick scalar path does not finish), kept out of the loop itself.
    int generalStep(int n, int* runState, int* out);
    [[gnu::noinline]] void takeStopNotes();

    // Nested runs: a program expression evaluated by a numerical routine at
    // `count` points (the results overwrite them), and a program function
    // called back by a user library. Both run to completion here, pumping
    // the host's messages; a stop request ends them with error 31.
    void runNested(double* points, uint32_t count, int* err);
    int32_t runCallback(qExFunction* function);
    // The window's pause, stop and close ask through it while a nested run
    // or a library call is in progress; 1 when a stop is requested.
    int32_t queryInterrupt(const char* text, const char* caption);

    // The interactive built-ins and the output statements.
    void printItems(int n, int mode);
    void outputGraph(int n);
    void outputTable(int n);
    void inputDialog(int n);
    void seekInput();
    void readInput(int n);
    void readInputTable(int n);
    void readInputLine();
    int32_t isInputAtEnd();
    void menuHandler();
    void fileDialogHandler(bool save);

    int32_t& menuChoiceField() { return host ? host->menuChoice : ownMenuChoice; }
    bool inNestedRun() const;
    // The instruction after the one being run binds the caller's arguments
    // to the parameters: the line mark a function's code opens with.
    bool parametersBindNext() const;

    static void setBuiltinHandler(int opcode, qBuiltinHandler handler);
    static qBuiltinHandler builtinHandler(int opcode);
    static void setDllCaller(qDllCaller caller);
    static qDllCaller dllCaller();

    // Error helper shared by the operator routines.
    void fail(int code, const qVar* about) { qSetError(&errorCode, &errorVarName, code, about); }
    // Error 10 for a name or command the system cannot be given (a
    // character 1252 lacks, a byte 0), the message naming why.
    void refuseName(std::string_view name, const char* what);
};

// The nested run as the numerical library's function evaluator: ROOT,
// INTEG, DEFINT and DERIV hand it to their routines.
class qNestedEvaluator : public qFunctionEvaluator {
public:
    explicit qNestedEvaluator(qExecutor& ex) : ex_(ex) {}
    void evaluate(double* block, int n, int* err) override {
        ex_.runNested(block, n > 0 ? static_cast<uint32_t>(n) : 0u, err);
    }

private:
    qExecutor& ex_;
};

// The error exit of the interpreter loop for codes of 32 and above and for
// negative codes: latches, unwinds and returns the slice result.
int32_t raiseRuntimeError(qExecutor& ex, int32_t* outState);

// The recursion budget for a machine with `availableBytes` of memory
// available (0: unknown): an eighth of it, at least 16 MB and at most 256 MB
// of recursion copies, which keeps a runaway recursion's resident memory far
// below a gigabyte while a finite one of a few hundred thousand calls fits.
int64_t qRecursionBudget(uint64_t availableBytes);

#include "interp/qexfunction.h"
#include "interp/qexstack.h"

inline void qExecutor::loadRegisters() {
    if (!currentInstance) {
        locals = nullptr;
        localCount = 0;
        opReader = nullptr;
        operandStack = nullptr;
        indexStack = nullptr;
        return;
    }
    locals = currentInstance->vars;
    localCount = currentInstance->varCount;
    opReader = &currentInstance->code;
    operandStack = currentInstance->operandStack;
    indexStack = currentInstance->indexStack;
    // The pools of a function reset since its last run.
    if (operandStack && operandStack->fillPending) [[unlikely]]
        operandStack->fillPools();
}
