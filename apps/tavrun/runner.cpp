#include "apps/tavrun/runner.h"

#include "apps/tavrun/answers.h"
#include "apps/tavrun/streamdraft.h"
#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "output/qplaindraft.h"
#include "editors/qblockmarks.h"
#include "editors/qprogtext.h"
#include "ffi/qdllbridge.h"
#include "foundation/qmemory.h"
#include "foundation/qtavinfo.h"
#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qinputcursor.h"
#include "interp/qlinker.h"
#include "interp/qrunerrorline.h"
#include "interp/qmodule.h"
#include "interp/qslicestate.h"
#include "platform/qimageplugin.h"
#include "platform/qwin1252.h"
#include "program/qmoduleentry.h"
#include "program/qheadlessmodulehost.h"
#include "program/qmodulelist.h"
#include "program/qprogramfile.h"
#include "program/qtextrecord.h"
#include "values/qruntimeerror.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

volatile std::sig_atomic_t qRunInterrupted = 0;

namespace {

namespace fs = std::filesystem;

// Reads the rest of an open file of outside bytes, up to qRunFileLimit
// bytes in all (with what bytes holds already): a longer one (or an endless
// one, such as a device) is refused as too large before it can take the
// memory.
bool readRest(std::FILE* f, const std::string& path, std::string& bytes, std::string& error) {
    // A file of known size is read into a block of that size: growing the
    // text as it came took every size up to twice the file's (copying it
    // each time), and a module of some 600 KB ended in a 1 MB block of
    // fresh pages of its own.
    // A file whose size says it is too large is refused before a byte of
    // it is read.
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const auto size = static_cast<std::uint64_t>(st.st_size);
        if (size > qRunFileLimit) {
            bytes.clear();
            error = qEscapedForMessage(path) + ": file too large (" + std::to_string(size) + " bytes, more than " +
                    std::to_string(qRunFileLimit) + ")";
            return false;
        }
        bytes.reserve(static_cast<std::size_t>(size) + 1);
    }
    char chunk[16384];
    std::size_t got = 0;
    bool tooLarge = false;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (bytes.size() + got > qRunFileLimit) {
            tooLarge = true;
            break;
        }
        bytes.append(chunk, got);
    }
    const int readErrno = std::ferror(f) ? errno : 0;
    if (tooLarge) {
        bytes.clear();
        error = qEscapedForMessage(path) + ": file too large (more than " + std::to_string(qRunFileLimit) + " bytes)";
        return false;
    }
    if (std::ferror(f)) {
        error = "cannot read " + qEscapedForMessage(path) + (readErrno ? std::string(": ") + std::strerror(readErrno) : std::string());
        return false;
    }
    return true;
}

// Opens a file named on the command line; "-" is standard input (a copy of
// its descriptor, so that closing the file leaves it alone).
std::FILE* openNamed(const std::string& path, std::string& error) {
    std::FILE* f = nullptr;
    if (path == "-") {
        const int fd = dup(STDIN_FILENO);
        f = fd >= 0 ? fdopen(fd, "rb") : nullptr;
        if (!f && fd >= 0) close(fd);
    } else {
        f = std::fopen(path.c_str(), "rb");
    }
    if (!f) error = "cannot read " + qEscapedForMessage(path) + ": " + std::strerror(errno);
    return f;
}

// Reads a file of outside bytes whole (see readRest).
bool readWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    std::FILE* f = openNamed(path, error);
    if (!f) return false;
    bytes.clear();
    const bool ok = readRest(f, path, bytes, error);
    std::fclose(f);
    return ok;
}

// A module file named on the command line, opened and read once: its first
// bytes tell a program file from a module text. Standard input ("-"), a
// pipe or a process substitution can be read only once (a second open
// finds them drained, or waits for a writer that is gone).
struct NamedFile {
    std::string path;
    bool programFile = false;      // begins with a program file's magic bytes
    bool library = false;          // ... with a library's
    std::string bytes;             // a module text: all of it
    std::FILE* stream = nullptr;   // a program file, at its start
    bool regular = false;          // the stream is a file that can be opened again

    NamedFile() = default;
    NamedFile(const NamedFile&) = delete;
    NamedFile& operator=(const NamedFile&) = delete;
    ~NamedFile() {
        if (stream) std::fclose(stream);
    }
    // Gives the stream to a file stream, which closes it.
    void handTo(qFileStream& in) {
        in.handle = stream;
        in.error = stream ? 0 : 1;
        stream = nullptr;
    }
};

bool openModuleFile(const std::string& path, NamedFile& file, std::string& error) {
    file.path = path;
    std::FILE* f = openNamed(path, error);
    if (!f) return false;
    unsigned char magic[2] = {0, 0};
    const std::size_t got = std::fread(magic, 1, 2, f);
    if (got < 2 && std::ferror(f)) {
        error = "cannot read " + qEscapedForMessage(path) + ": " + std::strerror(errno);
        std::fclose(f);
        return false;
    }
    file.programFile = got == 2 && magic[0] == magic[1] && (magic[0] == qMagicProgram || magic[0] == qMagicLibrary);
    file.library = file.programFile && magic[0] == qMagicLibrary;
    file.bytes.assign(reinterpret_cast<const char*>(magic), got);
    if (file.programFile) {
        // A program file is read where it lies; one that cannot go back to
        // its start (a pipe) is read whole and read from memory.
        struct stat st;
        file.regular = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && std::fseek(f, 0, SEEK_SET) == 0;
        if (file.regular) {
            file.bytes.clear();
            file.stream = f;
            return true;
        }
        const bool read = readRest(f, path, file.bytes, error);
        std::fclose(f);
        if (!read) return false;
        file.stream = fmemopen(file.bytes.data(), file.bytes.size(), "rb");
        if (!file.stream) {
            error = "cannot read " + qEscapedForMessage(path) + ": " + std::strerror(errno);
            return false;
        }
        return true;
    }
    const bool read = readRest(f, path, file.bytes, error);
    std::fclose(f);
    return read;
}

bool isMark(unsigned char b) { return b >= 16 && b <= 21; }

// Whether all eight bytes of a word are printable (blank to '~'): the
// exact tests of a byte below 0x20 and of one above 0x7E, each on the whole
// word at once, so that a module's lines are checked eight bytes a step.
bool printable8(std::uint64_t w) {
    constexpr std::uint64_t ones = ~std::uint64_t{0} / 255, highs = ones * 128;
    const std::uint64_t below = (w - ones * 0x20) & ~w & highs;
    const std::uint64_t above = ((w + ones * (127 - 0x7e)) | w) & highs;
    return (below | above) == 0;
}

// The end of the run of printable bytes from `from` (at most `stop`).
std::size_t printableRunEnd(const char* bytes, std::size_t from, std::size_t stop) {
    std::size_t i = from;
    for (std::uint64_t w; i + 8 <= stop; i += 8) {
        std::memcpy(&w, bytes + i, 8);
        if (!printable8(w)) break;
    }
    while (i < stop && bytes[i] >= ' ' && bytes[i] <= '~') ++i;
    return i;
}

// A path that names an open descriptor rather than a file of its own:
// standard input ("-", /dev/stdin) or /dev/fd/N, as a shell's <(...) gives.
bool isDescriptorPath(const std::string& path) {
    return qIsStandardInput(path) || path.rfind("/dev/fd/", 0) == 0 || path.rfind("/proc/self/fd/", 0) == 0;
}

// The file a path stands for: itself, or for a descriptor path the file
// behind the descriptor; empty when no file is behind it (a pipe, a
// terminal).
std::string fileBehind(const std::string& path) {
    if (!isDescriptorPath(path)) return path;
    std::error_code ec;
    const fs::path real = fs::canonical(path == "-" ? std::string("/dev/stdin") : path, ec);
    if (ec || !fs::is_regular_file(real, ec)) return std::string();
    return real.string();
}

// The name a module is known by (B in a call written B.f): its file name
// without the extension, in the system's 1252 as the program's text that
// names it (qNameFromSystem). A UTF-8 name with a character 1252 lacks is
// a label only, with ~ for that character (no call can name the module,
// and no file is opened by its name); a name that is not UTF-8 was written
// in 1252 and stands as it is. A module read through a descriptor takes
// the name of the file behind it, "Main" when none is.
std::string moduleNameOf(const std::string& path) {
    const std::string file = fileBehind(path);
    if (file.empty()) return "Main";
    const std::string stem = fs::path(file).stem().string();
    std::string name;
    if (qNameFromSystem(stem, name)) return name;
    return qIsValidUtf8(stem) ? qUtf8ToCp1252(stem, '~') : stem;
}

// The folder of a module's file, where its relative names are looked for:
// for a descriptor, that of the file behind it, else the current folder.
std::string folderOf(const std::string& path) {
    const std::string file = fileBehind(path);
    std::error_code ec;
    if (file.empty()) {
        const fs::path here = fs::current_path(ec);
        return ec ? std::string(".") : here.string();
    }
    fs::path abs = fs::absolute(fs::path(file), ec);
    if (ec) abs = fs::path(file);
    return abs.parent_path().string();
}

std::string identityOf(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(path), ec);
    return ec ? path : p.string();
}

// A message of the compiler, the linker or the run, whose text is the
// system's 1252 (module names, names and strings of the program), as a
// line of UTF-8. tavrun's own messages name files as the system gave them.
void writeMessage(std::FILE* f, const std::string& text) { std::fprintf(f, "%s\n", qCp1252ToUtf8(text).c_str()); }

class StreamLinkSink : public qLinkMessageSink {
public:
    explicit StreamLinkSink(std::FILE* f) : f_(f) {}
    void addLinkError(int, int, const std::string& text, const qModule* owner) override {
        writeMessage(f_, qLinkErrorLine(text, owner));
    }

private:
    std::FILE* f_;
};

// The window's share of a nested run or a long read: the one message
// pumped is the interrupt signal, served as the Stop command serves it;
// what the program printed so far is shown meanwhile, as a window would
// repaint it.
class RunHost : public qRunHost {
public:
    RunHost(qExecutor& ex, qStreamDraft& draft) : ex_(ex), draft_(draft) {
        // Test seam: TAVRUN_STARTED_FD names a descriptor that gets the shown line of each statement as it starts
        // ("12\n"), when it first asks for an interrupt ("12a\n"), and "end\n" once the run has ended.
        if (const char* fd = std::getenv("TAVRUN_STARTED_FD")) {
            startedFd_ = std::atoi(fd);
            ex_.lineStops = true;
        }
    }
    void pumpOneMessage() override {
        note("a\n");
        if (qRunInterrupted) ex_.stopRequest = 1;
        draft_.flush();
    }
    // Inside a long value operation the interrupt is a stop request.
    bool pumpPendingEvents() override {
        note("a\n");
        if (qRunInterrupted) ex_.stopRequest = 1;
        return false;
    }
    bool stopsAtLine(const qExModule*, int32_t line) override {
        asked_ = false;
        note(line, "\n");
        return false;
    }

    // The run has ended and its last message is written: what follows is
    // the way out of the process.
    void noteEnd() {
        if (startedFd_ >= 0 && ::write(startedFd_, "end\n", 4) < 0) startedFd_ = -1;
    }

private:
    // The seam's note of a statement: its start, or its first ask.
    void note(const char* what) {
        if (ex_.currentInstance && !asked_) note(ex_.currentInstance->line, what);
        asked_ = true;
    }
    void note(int32_t line, const char* what) {
        if (startedFd_ < 0) return;
        const std::string text = std::to_string(line + 1) + what;
        if (::write(startedFd_, text.data(), text.size()) < 0) startedFd_ = -1;
    }

    qExecutor& ex_;
    qStreamDraft& draft_;
    int startedFd_ = -1;
    bool asked_ = false;
};

struct ModuleSlot {
    std::string path;
    std::unique_ptr<qRunModule> entry;   // a module text
    qModuleEntry* fileEntry = nullptr;   // a library or module file: its entry in the list of those
    std::unique_ptr<qProgText> text;
    std::unique_ptr<qProc> proc;

    // The entry the main module links.
    qModule* module() const { return fileEntry ? static_cast<qModule*>(fileEntry) : entry.get(); }
};

std::string moduleLabel(const qModule* m) { return m && m->hasParent() ? m->name : std::string("Main"); }

// The run-error line as the message pane writes it (lines are held from
// 0; the pane shows them from 1).
void writeRunError(std::FILE* f, const qExecutor& ex, int code, int line, const qModule* module,
                   const char* varName) {
    const std::string s = qRunErrorLine(moduleLabel(module), code, line >= 0 ? line + 1 : 0,
                                        ex.runtimeErrorText(code), varName);
    writeMessage(f, s);
}

}  // namespace

namespace {

// Runs a linked main module slice after slice, as the program window's run
// step does; the result is the exit status.
int runLinked(qExModule* mainModule, qModule* owner, const std::string& folder, qLineInputCursor* input,
              std::uint64_t memoryLimit, std::FILE* out, std::FILE* messages) {
    qStreamDraft draft(out);
    // Seen within a tenth of a second whatever the run is doing.
    draft.flushEvery(std::chrono::milliseconds(100));
    qPlainDraft report;
    qInputCursor* inputCursor = input;
    int result = RUN_EXIT_OK;
    {
        qExecutor ex(&draft, &report, &inputCursor);
        RunHost host(ex, draft);
        ex.host = &host;
        // An interrupt is seen at the next statement, not only between
        // slices: the statement it came in is the last that runs.
        ex.interruptFlag = &qRunInterrupted;
        if (!ex.constantsBuilt) {
            writeRunError(messages, ex, RTE_OUT_OF_MEMORY, 0, owner, nullptr);
            return RUN_EXIT_RUNTIME_ERROR;
        }
        // The limit is what the run may take: reading and compiling the
        // program came before it, and what they hold is not the program's.
        // The run's start sets the budget from the limit, as the window's
        // runs do; the budget before it comes back with the run's end.
        qMemBudgetScope budget(qMemBudget());
        // tavrun has no window: beyond the run's limit it keeps room for
        // its messages and the Draft's lines alone.
        constexpr std::uint64_t kTavrunReserve = std::uint64_t{16} << 20;
        struct RunLimit {
            explicit RunLimit(std::uint64_t bytes) { qMemSetRunLimit(bytes, kTavrunReserve); }
            ~RunLimit() { qMemClearRunLimit(); }
        } runLimit(memoryLimit);
        ex.startRun(mainModule, folder);
        int runState = 0;
        for (;;) {
            if (qRunInterrupted) {
                // The Stop command: the run ends where it stands.
                const int line = ex.currentInstance ? ex.currentInstance->line : -1;
                writeRunError(messages, ex, RTE_USER_BREAK, line, ex.currentOwner(), nullptr);
                ex.unwind();
                result = RUN_EXIT_STOPPED;
                break;
            }
            const int r = ex.execute(0, &runState);
            draft.flush();
            ex.outputWritten = 0;
            // The Draft's output-error flag becomes error 23 after the slice,
            // unless the slice reported an error of its own.
            const bool outputFailed = draft.outputError != 0;
            draft.outputError = 0;
            if (r < 0 || outputFailed) {
                const int code = r < 0 ? -r : RTE_OUTPUT;
                writeRunError(messages, ex, code, ex.reportedErrorLine(code),
                              ex.errorModule ? ex.errorModule : ex.currentOwner(),
                              code == RTE_OUTPUT ? nullptr : ex.latchedVarName);
                ex.clearReportedError();
                // A latched error leaves the run standing, as a window keeps
                // it for the inspector; tavrun ends here, and the instances
                // must give back what they hold before the code goes.
                ex.unwind();
                result = code == RTE_USER_BREAK ? RUN_EXIT_STOPPED : RUN_EXIT_RUNTIME_ERROR;
                break;
            }
            if (r == 1 || r == 2) {
                // An instruction waits (WAIT, a document still busy): give
                // the clock a moment before calling again.
                if (ex.waiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if (r == 3) continue;
            if (runState == SLICE_END) break;
            // Line marks, slice points, PAUSE (there is nobody to resume a
            // paused run: it goes on), REFRESH (no views to redraw), and
            // REPORT and DRAFT (nothing to show).
        }
        host.noteEnd();
        if (!draft.finish() && result == RUN_EXIT_OK) {
            const int line = ex.currentInstance ? ex.currentInstance->line : -1;
            writeRunError(messages, ex, RTE_OUTPUT, line, ex.currentOwner(), nullptr);
            result = RUN_EXIT_RUNTIME_ERROR;
        }
    }
    return result;
}


// ---- program files and executables


void printCompileMessages(const qMessageLog& log, std::FILE* messages) {
    for (const auto& e : log.entries()) writeMessage(messages, e.text);
}

// What compiling the modules came to: errors in some, or memory that ran
// out (which ends tavrun with RUN_EXIT_NO_MEMORY, not as a fault of the
// program's text).
struct CompileOutcome {
    bool failed = false;
    bool outOfMemory = false;
    int exitStatus() const {
        return outOfMemory ? RUN_EXIT_NO_MEMORY : failed ? RUN_EXIT_COMPILE_OR_LINK : RUN_EXIT_OK;
    }
};

// Writes a compile's messages and notes how it ended: the compiler reports
// memory that ran out as its error 1008, or, when not even that message
// could be made, gives no module and no error.
void noteCompile(const qProc& proc, int result, const qMessageLog& log, const qModule* module, std::FILE* messages,
                 CompileOutcome& outcome) {
    printCompileMessages(log, messages);
    bool outOfMemory = result < 0 || (!proc.hasErrors && !proc.exModule);
    for (const auto& e : log.entries())
        if (e.code == CM_OUT_OF_MEMORY) outOfMemory = true;
    if (outOfMemory && !proc.hasErrors) writeMessage(messages, moduleLabel(module) + " - Error: " + cmTextOutOfMemory);
    if (outOfMemory) outcome.outOfMemory = true;
    if (outOfMemory || proc.hasErrors) outcome.failed = true;
}

// Compiles the entry's text into a new holder; false with the messages
// written when it has errors or the memory ran out.
bool compileEntry(qModuleEntry& e, qTextRecord& text, bool isMain, std::FILE* messages, CompileOutcome& outcome) {
    e.proc.reset();
    auto proc = std::make_unique<qProc>(&e, isMain ? 0 : 1);
    qMessageLog log(isMain ? std::string() : e.name);
    const int r = proc->compile(&text.text, &log, nullptr, nullptr);
    CompileOutcome mine;
    noteCompile(*proc, r, log, &e, messages, mine);
    outcome.failed |= mine.failed;
    outcome.outOfMemory |= mine.outOfMemory;
    if (mine.failed) return false;
    proc->exModule->status = 1;
    text.notCompiled = false;
    e.proc = std::move(proc);
    return true;
}

// Every module of the tree whose file is a program or module file is
// compiled from its text; a library brings its code. False when a module
// cannot be read or has errors (the messages are written).
bool compileTree(qModuleList& list, std::FILE* messages, CompileOutcome& outcome, int depth) {
    if (depth > 256) return false;
    for (int i = 0; i < list.count(); ++i) {
        qModuleEntry* e = list.entries[std::size_t(i)];
        if (e->firstInstance() != e) continue;
        const std::string path = list.entryPath(i);
        if (!(e->flags & MODULE_LIBRARY)) {
            auto text = std::make_unique<qTextRecord>();
            if (!qReadMainModuleText(path, *text)) {
                std::fprintf(messages, "tavrun: cannot read module %s\n", qEscapedForMessage(path).c_str());
                return false;
            }
            compileEntry(*e, *text, false, messages, outcome);
            e->editor = std::move(text);
        } else if (!e->proc || !e->proc->exModule) {
            std::fprintf(messages, "tavrun: cannot read library %s\n", qEscapedForMessage(path).c_str());
            return false;
        }
        if (e->subModules && !compileTree(*e->subModules, messages, outcome, depth + 1)) return false;
    }
    return true;
}

// Link tables that could not be made: memory ran out before the run.
int linkOutOfMemory(std::FILE* messages) {
    std::fprintf(messages, "Main - Link Error: %s\n", lmTextOutOfMemory);
    return RUN_EXIT_NO_MEMORY;
}

// Resets every module, fills the link tables of the tree and links the
// main module with its libraries; the exit status when that fails.
int linkTree(qModuleEntry& main, std::FILE* messages) {
    qExModule* mainModule = main.exModule();
    if (!mainModule || !main.prepareLinkTables(1)) return linkOutOfMemory(messages);
    if (mainModule->main() && mainModule->main()->useMark != 0) mainModule->main()->useMark = -1;
    qLinker::installFreeDllHandler();
    qNativeBridge::install();
    StreamLinkSink linkSink(messages);
    return qLinker::linkModule(*mainModule, &linkSink, false) ? RUN_EXIT_OK : RUN_EXIT_COMPILE_OR_LINK;
}

// The Input text: its bytes as they are (the cursor keeps no blanks at a
// line's end, as the Input pane does), but a text in UTF-8 is taken as
// the Input pane takes it, in 1252 (a character 1252 lacks marked as one,
// qLackedChar, so that a name read from it is refused).
bool loadInput(const std::string& path, std::unique_ptr<qLineInputCursor>& input, std::FILE* messages) {
    std::string text, error;
    if (!readWholeFile(path, text, error)) {
        std::fprintf(messages, "tavrun: %s\n", error.c_str());
        return false;
    }
    std::string decoded;
    if (qTextFileToCp1252(text, decoded)) text.swap(decoded);
    input = std::make_unique<qLineInputCursor>(text);
    return true;
}

// A program-type file named as a sub-module: a library, or a module file
// (a program file serves as one, as in a module list). The module list
// reads it again by its name: a stream is refused, and so are an
// executable and a document, which hold no module.
bool checkModuleFile(NamedFile& file, std::FILE* messages) {
    const char* refusal = nullptr;
    // Standard input is a stream even when a file stands behind it: the
    // module list reads the file again by its name, which it has not.
    if (!file.regular || qIsStandardInput(file.path)) {
        refusal = "a library or module file is read from a file, not from a stream";
    } else {
        qFileStream in;
        file.handTo(in);
        qProgFileHeader header;
        std::string reason;
        if (!qReadProgramHeader(in, header, reason)) {
            std::fprintf(messages, "tavrun: %s: %s\n", qEscapedForMessage(file.path).c_str(),
                         reason.empty() ? "Read error." : reason.c_str());
            return false;
        }
        if (header.flags & FH_DOCUMENT)
            refusal = "a document cannot be a module";
        else if (!header.isLibrary &&
                 (header.partOffset[PART_MODULE_TEXT] < 1 || header.partOffset[PART_MODULE_LIST] < 1))
            refusal = "an executable cannot be a module (it runs alone)";
    }
    if (!refusal) return true;
    std::fprintf(messages, "tavrun: %s: %s\n", qEscapedForMessage(file.path).c_str(), refusal);
    return false;
}

// Adds the slot's library or module file to the list of those (made at the
// first). Memory that runs out throws, for qRunProgram's one message and
// status.
void addFileEntry(ModuleSlot& s, std::unique_ptr<qModuleEntry>& files, qHeadlessModuleHost& host) {
    if (!files) {
        files = std::make_unique<qModuleEntry>(nullptr, nullptr, nullptr, uint32_t(qCurrentFileVersion), &host);
        files->subModules = std::make_unique<qModuleList>(&host, files.get(), 0, uint32_t(qCurrentFileVersion));
    }
    qModuleList& list = *files->subModules;
    std::error_code ec;
    fs::path abs = fs::absolute(fs::path(s.path), ec);
    if (ec) abs = fs::path(s.path);
    if (!list.insertEntry(list.count(), moduleNameOf(s.path).c_str(), abs.lexically_normal().c_str()))
        throw std::bad_alloc();
    s.fileEntry = list.entries.back();
}

// The first entry of the tree whose file could not be read, or null; a
// module that its list names is asked before the file that names it (a
// library whose module is missing is left unread too).
const qModuleEntry* firstUnread(const qModuleList& list, std::string& path, int depth) {
    for (int i = 0; i < list.count() && depth < 256; ++i) {
        qModuleEntry* e = list.entries[std::size_t(i)];
        if (e->subModules)
            if (const qModuleEntry* r = firstUnread(*e->subModules, path, depth + 1)) return r;
        if (!(e->firstInstance()->flags & MODULE_FILE_EXISTS)) {
            path = list.entryPath(i);
            return e;
        }
    }
    return nullptr;
}

// Reads the module lists (and a library's code) of the libraries and module
// files named, and of the modules those lists name in turn.
bool loadFileEntries(qModuleList& list, std::FILE* messages) {
    if (list.resolveInstances(&list)) return true;
    std::string path;
    if (!firstUnread(list, path, 0)) path = list.entryPath(0);
    std::fprintf(messages, "tavrun: cannot read module %s\n", qEscapedForMessage(path).c_str());
    return false;
}

// Runs a program file (.tav) or an executable (.qex) that begins with the
// program-file header.
int runProgramFile(const qRunRequest& request, NamedFile& file, std::FILE* out, std::FILE* messages) {
    const std::string& path = request.modules[0];
    if (request.modules.size() > 1 && !file.library) {
        std::fprintf(messages, "tavrun: %s: a program file names its modules itself\n", qEscapedForMessage(path).c_str());
        return RUN_EXIT_USAGE;
    }
    qFileStream in;
    file.handTo(in);
    qProgFileHeader header;
    std::string reason;
    if (!in.isOpen() || !qReadProgramHeader(in, header, reason)) {
        std::fprintf(messages, "tavrun: %s: %s\n", qEscapedForMessage(path).c_str(), reason.empty() ? "Read error." : reason.c_str());
        return RUN_EXIT_USAGE;
    }
    const std::string folder = folderOf(path) + "/";
    if (header.isLibrary) {
        // A library's modules serve a program that names it after its main
        // module, as a program's module list names it.
        std::fprintf(messages, "tavrun: %s: a library cannot be run; name it after the main module that uses it\n",
                     qEscapedForMessage(path).c_str());
        return RUN_EXIT_USAGE;
    }
    if (header.flags & FH_DOCUMENT) {
        std::fprintf(messages, "tavrun: %s: a document cannot be run\n", qEscapedForMessage(path).c_str());
        return RUN_EXIT_USAGE;
    }
    const bool executable = header.partOffset[PART_MODULE_TEXT] == 0 && header.partOffset[PART_CODE] != 0;

    qHeadlessModuleHost host;
    host.folder = folder;
    std::unique_ptr<qModuleEntry> main;
    std::unique_ptr<qLineInputCursor> input;
    std::string storedInput;
    // The compiled modules go before the entries that own them: sub-modules
    // first, their COMMON bindings point into the main module.
    struct Release {
        std::unique_ptr<qModuleEntry>& main;
        ~Release() {
            if (main && main->subModules) main->subModules->unloadAll();
            main.reset();
        }
    } release{main};

    if (executable) {
        qCompiledProgram program;
        if (!qReadCompiledProgram(in, header, program)) {
            std::fprintf(messages, "tavrun: %s: Read error.\n", qEscapedForMessage(path).c_str());
            return RUN_EXIT_USAGE;
        }
        main = std::move(program.main);
        storedInput = program.inputPath;
    } else {
        main = std::make_unique<qModuleEntry>(nullptr, path.c_str(), nullptr, uint32_t(header.version), &host);
        auto text = std::make_unique<qTextRecord>();
        qTextRecord* mainText = text.get();
        main->editor = std::move(text);
        main->subModules = std::make_unique<qModuleList>(&host, main.get(), (header.flags & FH_RELATIVE_MODULES) ? 1 : 0,
                                                         uint32_t(header.version));
        main->proc = std::make_unique<qProc>(main.get(), 0);
        qProgramParts parts;
        parts.mainEditor = mainText;
        parts.moduleList = main->subModules.get();
        parts.mainProc = main->proc.get();
        qProgramRead read;
        if (!qReadProgramFileBody(in, header, parts, storedInput, read)) {
            std::fprintf(messages, "tavrun: %s: %s\n", qEscapedForMessage(path).c_str(), read.reason.c_str());
            return RUN_EXIT_USAGE;
        }
        if (!(header.flags & FH_INPUT_OPEN)) storedInput.clear();
        CompileOutcome outcome;
        compileEntry(*main, *mainText, true, messages, outcome);
        if (!compileTree(*main->subModules, messages, outcome, 0))
            return outcome.outOfMemory ? RUN_EXIT_NO_MEMORY : RUN_EXIT_USAGE;
        if (outcome.failed) return outcome.exitStatus();
    }
    in.close();

    if (!request.inputFile.empty()) {
        if (!loadInput(request.inputFile, input, messages)) return RUN_EXIT_USAGE;
    } else if (!storedInput.empty()) {
        if (!loadInput(qResolveStoredPath(folder, storedInput), input, messages)) return RUN_EXIT_USAGE;
    }
    if (const int linked = linkTree(*main, messages); linked != RUN_EXIT_OK) return linked;
    return runLinked(main->exModule(), main.get(), folderOf(path), input.get(), request.memoryLimit, out, messages);
}

}  // namespace

bool qIsStandardInput(const std::string& path) {
    return path == "-" || path == "/dev/stdin" || path == "/dev/fd/0" || path == "/proc/self/fd/0";
}

bool qLoadModuleText(const std::string& path, qProgText& text, std::string& error, bool* outOfMemory) {
    std::string bytes;
    if (outOfMemory) *outOfMemory = false;
    if (!readWholeFile(path, bytes, error)) return false;
    return qLoadModuleBytes(bytes, path, text, error, outOfMemory);
}

bool qLoadModuleBytes(const std::string& fileBytes, const std::string& path, qProgText& text, std::string& error,
                      bool* outOfMemory) {
    if (outOfMemory) *outOfMemory = false;
    // Editors here write UTF-8; a file that is not valid UTF-8 was written
    // in 1252, as the system keeps its texts, and is read byte for byte.
    std::string decoded;
    const std::string& bytes = qTextFileToCp1252(fileBytes, decoded) ? decoded : fileBytes;
    text.suspendRecording();
    text.clear();
    std::string line;
    std::size_t pos = 0;
    int lineNo = 0;
    bool ok = true;
    // The block marks are checked line by line as the lines are read, from
    // their bytes: a walk over the stored text afterwards cost as much again
    // as reading it.
    qBlockMarkCheck marks;
    const bool checkMarks = !text.isPlainText();
    int badMarks = -1;  // the first line whose marks do not fit
    while (ok && pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        ++lineNo;
        std::size_t i = pos;
        while (i < end && isMark(static_cast<unsigned char>(bytes[i]))) ++i;
        const int markCount = static_cast<int>(i - pos);
        std::size_t stop = end;
        if (stop > i && bytes[stop - 1] == '\r') --stop;
        // The marks and the printable ASCII characters stand as they are: a
        // line of nothing else goes in straight from the file's bytes.
        const std::size_t plain = printableRunEnd(bytes.data(), i, stop);
        const char* data = bytes.data() + pos;
        std::size_t size = stop - pos;
        if (plain < stop) {
            line.assign(bytes, pos, plain - pos);
            for (i = plain; i < stop; ++i) {
                const unsigned char b = static_cast<unsigned char>(bytes[i]);
                if (b == '\t') line.push_back(' ');
                else if (qIsCp1252Character(b) || b == static_cast<unsigned char>(qLackedChar))
                    line.push_back(static_cast<char>(b));  // a character 1252 lacks stays marked
                else line.push_back('~');
            }
            data = line.data();
            size = line.size();
        }
        if (static_cast<long long>(size) > text.maxLineLength) {
            error = qEscapedForMessage(path) + ": line " + std::to_string(lineNo) + " is longer than " +
                    std::to_string(text.maxLineLength) + " characters";
            ok = false;
        } else if (!text.insertLine(text.lineCount(), data, static_cast<int>(size))) {
            error = qEscapedForMessage(path) + ": not enough memory for line " + std::to_string(lineNo);
            if (outOfMemory) *outOfMemory = true;
            ok = false;
        } else if (checkMarks && badMarks < 0) {
            // Marks stand only in the line's prefix (any other became '~'),
            // unless the stored line is too short to have one.
            std::size_t stored = size;
            if (text.trimBlanks)
                while (stored > 0 && data[stored - 1] == ' ') --stored;
            const int prefix = blockPrefixOf(data, static_cast<int>(stored));
            if (prefix != markCount || !marks.line(data, prefix)) badMarks = text.lineCount() - 1;
        }
        pos = end + 1;
    }
    if (ok && text.lineCount() == 0) text.insertLine(0, "", 0);
    text.resumeRecording();
    if (!ok) return false;
    if (checkMarks && badMarks < 0 && !marks.finish()) badMarks = text.lineCount() - 1;
    if (badMarks >= 0) {
        error = qEscapedForMessage(path) + ": the block marks of line " + std::to_string(badMarks + 1) + " do not fit those around it";
        return false;
    }
    return true;
}

namespace {

int runProgram(const qRunRequest& request, std::FILE* out, std::FILE* messages) {
    if (request.modules.empty()) return RUN_EXIT_USAGE;

    // ---- the program's texts, answers and Input text
    qAnswerUI ui(messages);
    ui.setEchoUtf8(true);
    if (!request.answersFile.empty()) {
        std::string script, error;
        if (!readWholeFile(request.answersFile, script, error)) {
            std::fprintf(messages, "tavrun: %s\n", error.c_str());
            return RUN_EXIT_USAGE;
        }
        if (!qLoadAnswerScript(script, ui, error)) {
            std::fprintf(messages, "tavrun: %s: %s\n", qEscapedForMessage(request.answersFile).c_str(), error.c_str());
            return RUN_EXIT_USAGE;
        }
    }
    qUIScope uiScope(ui);
    // BITMAP's pictures, through Qt's reader loaded on the first one.
    qImagePlugin images(qTavInfo::executableDirectory() + "libtavimage.so");
    struct ImageScope {
        qImageService* previous;
        ~ImageScope() { qSetImageService(previous); }
    } imageScope{qSetImageService(&images)};

    // The main module's file tells what the program is: a program file or
    // an executable is the whole program, a module text its main module.
    NamedFile mainFile;
    {
        std::string error;
        if (!openModuleFile(request.modules[0], mainFile, error)) {
            std::fprintf(messages, "tavrun: %s\n", error.c_str());
            return RUN_EXIT_USAGE;
        }
    }
    if (mainFile.programFile) return runProgramFile(request, mainFile, out, messages);
    // A run of nothing is no run: an empty file is most often a pipe or a
    // substitution whose writer gave nothing.
    if (mainFile.bytes.empty()) {
        std::fprintf(messages, "tavrun: %s: the file is empty\n", qEscapedForMessage(request.modules[0]).c_str());
        return RUN_EXIT_USAGE;
    }

    std::unique_ptr<qLineInputCursor> input;
    if (!request.inputFile.empty() && !loadInput(request.inputFile, input, messages)) return RUN_EXIT_USAGE;

    // ---- the module tree: the main module and its sub-modules
    std::vector<ModuleSlot> slots(request.modules.size());
    // Libraries and module files (.tav) among the sub-modules are entries of
    // a module list, as a program file's list names them: each brings its
    // own module list, a library its code.
    qHeadlessModuleHost fileHost;
    fileHost.folder = folderOf(request.modules[0]) + "/";
    std::unique_ptr<qModuleEntry> files;
    // Compiled modules go in reverse order, sub-modules first: their COMMON
    // bindings point into the main module.
    struct ReverseRelease {
        std::vector<ModuleSlot>& slots;
        std::unique_ptr<qModuleEntry>& files;
        ~ReverseRelease() {
            if (files && files->subModules) files->subModules->unloadAll();
            files.reset();
            for (std::size_t i = slots.size(); i-- > 0;) slots[i].proc.reset();
        }
    } release{slots, files};
    std::vector<std::string> identities;
    for (std::size_t i = 0; i < request.modules.size(); ++i) {
        ModuleSlot& s = slots[i];
        s.path = request.modules[i];
        const std::string id = identityOf(s.path);
        std::size_t same = identities.size();
        for (std::size_t k = 0; k < identities.size() && same == identities.size(); ++k)
            if (identities[k] == id) same = k;
        identities.push_back(id);
        if (same < i && slots[same].fileEntry) {
            // The same library or module file again: the list chains it.
            addFileEntry(s, files, fileHost);
            continue;
        }
        s.entry = std::make_unique<qRunModule>(moduleNameOf(s.path), i == 0 ? nullptr : slots[0].entry.get());
        s.entry->folder = folderOf(s.path);
        if (same < i) {
            // The same file again: its first entry serves it.
            qModule* last = slots[same].entry->lastInstance();
            last->nextInstance = s.entry.get();
            s.entry->prevInstance = last;
            continue;
        }
        NamedFile sub;
        NamedFile& file = i == 0 ? mainFile : sub;
        std::string error;
        if (i > 0 && !openModuleFile(s.path, file, error)) {
            std::fprintf(messages, "tavrun: %s\n", error.c_str());
            return RUN_EXIT_USAGE;
        }
        if (file.programFile) {
            s.entry.reset();
            if (!checkModuleFile(file, messages)) return RUN_EXIT_USAGE;
            addFileEntry(s, files, fileHost);
            continue;
        }
        s.text = std::make_unique<qProgText>(500);
        bool outOfMemory = false;
        if (!qLoadModuleBytes(file.bytes, s.path, *s.text, error, &outOfMemory)) {
            std::fprintf(messages, "tavrun: %s\n", error.c_str());
            return outOfMemory ? RUN_EXIT_NO_MEMORY : RUN_EXIT_USAGE;
        }
        std::string().swap(file.bytes);
    }
    // The libraries and module files with the modules their lists name.
    if (files && !loadFileEntries(*files->subModules, messages)) return RUN_EXIT_USAGE;

    // ---- compile
    CompileOutcome outcome;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        ModuleSlot& s = slots[i];
        if (!s.text) continue;
        s.proc = std::make_unique<qProc>(s.entry.get(), i == 0 ? 0 : 1);
        qMessageLog log(i == 0 ? std::string() : s.entry->name);
        const int r = s.proc->compile(s.text.get(), &log, nullptr, nullptr);
        // The run reads the compiled module only: the text's memory serves
        // the modules compiled after it (their symbols, instructions and
        // built functions) instead of fresh pages.
        s.text.reset();
        noteCompile(*s.proc, r, log, s.entry.get(), messages, outcome);
        s.entry->compiled = s.proc->exModule;
    }
    if (files && !compileTree(*files->subModules, messages, outcome, 0))
        return outcome.outOfMemory ? RUN_EXIT_NO_MEMORY : RUN_EXIT_USAGE;
    if (outcome.failed) return outcome.exitStatus();

    // ---- link: every compiled module reset; the main module links its
    // sub-modules in the order they were given
    qExModule* mainModule = slots[0].entry->compiled;
    for (ModuleSlot& s : slots) {
        if (!s.entry || !s.entry->compiled) continue;
        qLinker::resetRunState(*s.entry->compiled, true);
        if (!qLinker::allocLinkedModules(*s.entry->compiled, 0)) return linkOutOfMemory(messages);
    }
    // A library or module file links the modules of its own list.
    for (qModuleEntry* e : files ? files->subModules->entries : std::vector<qModuleEntry*>{})
        if (!e->prevInstance && !e->prepareLinkTables(1)) return linkOutOfMemory(messages);
    if (!qLinker::allocLinkedModules(*mainModule, static_cast<int>(slots.size() - 1)))
        return linkOutOfMemory(messages);
    for (std::size_t i = 1; i < slots.size(); ++i) mainModule->linked[i - 1] = slots[i].module();
    if (mainModule->main() && mainModule->main()->useMark != 0) mainModule->main()->useMark = -1;
    qLinker::installFreeDllHandler();
    qNativeBridge::install();
    StreamLinkSink linkSink(messages);
    if (!qLinker::linkModule(*mainModule, &linkSink, false)) return RUN_EXIT_COMPILE_OR_LINK;

    const int status = runLinked(mainModule, slots[0].entry.get(), slots[0].entry->folder, input.get(),
                                 request.memoryLimit, out, messages);
    if (request.leaveToExit) {
        for (ModuleSlot& s : slots) {
            (void)s.proc.release();
            (void)s.text.release();
        }
        (void)files.release();
    }
    return status;
}

}  // namespace

int qRunProgram(const qRunRequest& request, std::FILE* out, std::FILE* messages) {
    // The containers of the readers and the module lists throw when memory
    // runs out before the run, and the Draft's flusher when its thread
    // cannot start; the run's own allocations end the run at their statement.
    try {
        return runProgram(request, out, messages);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    } catch (const std::system_error&) {
    }
    return qRunOutOfMemory(messages);
}

int qRunOutOfMemory(std::FILE* messages) {
    std::fputs("tavrun: not enough memory to go on\n", messages);
    return RUN_EXIT_NO_MEMORY;
}
