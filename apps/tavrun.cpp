// tavrun: runs a Tavoret program without any window. The modules are
// compiled and linked, and the program runs slice after slice the way the
// program window runs it; the Draft goes to standard output, the messages
// to standard error.
#include "apps/tavrun/runner.h"
#include "foundation/qmemory.h"
#include "foundation/qsanitized.h"
#include "foundation/qtavinfo.h"
#include "foundation/qworkers.h"
#include "platform/qwin1252.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace {

// The --help text, written with fputs, so a percent sign in it would need no doubling. It repeats
// limits that the code checks elsewhere: 0 to 1024 threads in tavrun(), menu items up to 100000
// and the button names in qLoadAnswerScript. A change to one of those has to be made here too.
const char kHelp[] =
    "Usage: tavrun [OPTION]... MODULE [MODULE]...\n"
    "  or:  tavrun [OPTION]... PROGRAM.tav | EXECUTABLE.qex\n"
    "Compile, link and run a Tavoret program without a window.\n"
    "\n"
    "A program file (.tav) or an executable (.qex) is the whole program: the\n"
    "file's module list names its modules (module files are compiled from their\n"
    "texts, libraries bring their code), and its own input file, when it has one,\n"
    "is the Input text (a relative path from the file's folder). Libraries and\n"
    "Report or Draft files cannot be run.\n"
    "\n"
    "The first MODULE is the main module, the others are its sub-modules in the\n"
    "order given (a call of f goes to the first of them that defines f; a call\n"
    "written B.f goes to the module named B, its file name without extension).\n"
    "Module files are text as the program editor writes them, lines that may\n"
    "begin with block marks (bytes 16 to 21). A module text is read as UTF-8,\n"
    "or as Windows-1252 when it is not valid UTF-8: a character 1252 holds\n"
    "(such as e acute or the euro sign) is one character, any other is kept\n"
    "as a character 1252 lacks (shown and written as U+FFFD). The Input text and\n"
    "the answers are taken by the same rule, deciding for the whole file; a text\n"
    "data file by the same rule for each line READLN or word READ takes, and\n"
    "WRITE and WRITELN write a text data file's strings in UTF-8 (binary files\n"
    "keep their bytes). The names a program gives the system (FILE, READ, WRITE,\n"
    "EXISTS, SIZE, DELETE, DIRECTORY, BITMAP, SYSTEM's command, a DLL, a file\n"
    "dialog's name) go to it in UTF-8; one holding a character 1252 lacks is\n"
    "refused with \"File Open error\" naming the character, and nothing is\n"
    "written, deleted, loaded or run. A path a file dialog answers (open PATH,\n"
    "save PATH, in UTF-8) comes back in 1252: a path holding a character 1252\n"
    "lacks gives FOPENDLG or FSAVEDLG \"File Open error\" and an empty name. A sub-module\n"
    "may also be a library (.qlb) or a module file (.tav), as a program's module\n"
    "list names them: it brings its own module list, whose modules serve it\n"
    "alone. A MODULE named - is standard input, which one name at most may\n"
    "read (a module, --input or --answers); a module text or program file is\n"
    "read once, so a pipe serves as a file does (a library or module file named\n"
    "after the main module must be a file, not standard input or a pipe). A\n"
    "module read through a descriptor (-, /dev/stdin, /dev/fd/N as <(...)\n"
    "gives) is named after the file behind it and looks for names from its\n"
    "folder; behind a pipe it is named Main and looks from the current folder.\n"
    "A main module that holds nothing is refused. A user library named with a\n"
    "directory part is looked for from the folder of the module naming it; a\n"
    "bare name goes to the system's library search as it is.\n"
    "\n"
    "Options:\n"
    "  --input FILE     the program's Input text (what INPUT and READ INPUT read)\n"
    "  --answers FILE   answers for message boxes, prompts, menus and file\n"
    "                   dialogs, one a line, used in order:\n"
    "                     button NAME   OK, Cancel, Abort, Retry, Ignore, Yes or No\n"
    "                     input TEXT    a prompt confirmed with TEXT (at most 256\n"
    "                                   characters: the rest is cut, and the\n"
    "                                   echo says so)\n"
    "                     cancel        a prompt cancelled\n"
    "                     menu N        item N of a popup menu (1 to 100000; 0 for\n"
    "                                   none)\n"
    "                     open PATH     the Open dialog's choice (no PATH: cancel)\n"
    "                     save PATH     the Save As dialog's choice (no PATH: cancel)\n"
    "                   lines starting with # are comments, and a byte-order\n"
    "                   mark at the start is skipped. Without an answer a\n"
    "                   message box takes its default button and a prompt is\n"
    "                   confirmed with an empty text.\n"
    "  --memory-limit SIZE\n"
    "                   the most memory the run may take, counted from its start\n"
    "                   (the program's values, strings and frames, beyond the\n"
    "                   compiled program): a number of MiB, or a number with K,\n"
    "                   M, G or T; an allocation past it ends the run with\n"
    "                   \"Memory allocation failed\" at its line (exit status 2).\n"
    "                   Default: the [memory] line of the settings file, else\n"
    "                   three quarters of the memory available when the run\n"
    "                   starts (or of the control group's limit), and under\n"
    "                   ulimit -v no more than 7/8 of what the limit leaves\n"
    "                   beyond what is mapped then, less 16 MiB for tavrun's\n"
    "                   own messages and output\n"
    "  --threads N      run the long numerical kernels (matrix products, LINSOL,\n"
    "                   INV, DET, arithmetic on large arrays) on N threads, N\n"
    "                   from 0 to 1024; 0 for one per core. Without it the settings file's [threads]\n"
    "                   count is used, else one per core. Results are the same\n"
    "                   with any number.\n"
    "  --help           show this text and exit\n"
    "\n"
    "Output: the Draft on standard output, one paragraph a line, and a line for\n"
    "each row of a matrix, in UTF-8. What a command of SYSTEM writes goes to the\n"
    "same standard output, among the Draft's lines. Compile, link and run\n"
    "messages on standard error (in UTF-8 too) as the message pane shows them:\n"
    "  Main - Error (line N): ...        Main - Link Error: ...\n"
    "  Main - Execution Error (line N): ...   Main - (line N): User Break\n"
    "(with a sub-module's name in place of Main). Dialog requests are echoed\n"
    "on standard error too. PAUSE goes on at once; REPORT and DRAFT do nothing.\n"
    "Interrupt (Ctrl-C, SIGINT) stops the run as a User Break; a second one\n"
    "ends tavrun at once.\n"
    "\n"
    "Exit status:\n"
    "  0   the run ended normally\n"
    "  1   compile or link errors\n"
    "  2   a run-time error\n"
    "  3   a User Break (STOP in a program ends it normally, with 0)\n"
    "  64  bad usage, or a file that cannot be read, is too large or (the main\n"
    "      module) holds nothing\n"
    "  71  not enough memory to go on outside the run (reading, compiling or\n"
    "      linking the program when the system has no more, or a thread that\n"
    "      cannot start)\n"
    "\n"
    "Limits: a module, Input text or answers file holds at most 64 MiB (a larger\n"
    "file is refused from its size, unread); a module holds at most 32,767\n"
    "lines (more is a compile error) and a module line at most 500 characters.\n"
    "Output that cannot be written (a full disk, a closed standard output) ends\n"
    "the run with \"Output error\". Words of the command line or of an answers\n"
    "file, paths and the texts of dialogs that messages repeat show a control\n"
    "byte or a byte that is not UTF-8 as \\xHH.\n";

// Only stores a flag, since very little else is allowed inside a signal handler. The handler is
// installed for one use, so it does not see a second interrupt.
void onInterrupt(int) { qRunInterrupted = 1; }

// Prints the complaint and hands back the usage status, so that callers can leave with one return
// statement. The text often repeats words of the command line, hence the escaping: a control byte
// in an option name is shown as \xHH and does not reach the terminal.
int usage(const char* what) {
    std::fprintf(stderr, "tavrun: %s\nTry 'tavrun --help' for more information.\n", qEscapedForMessage(what).c_str());
    return RUN_EXIT_USAGE;
}

// True when a is the option --name, alone or as --name=value.
bool isOption(const std::string& a, const std::string& name) {
    // The equals sign is part of the prefix tested, so --input=a matches --input while --inputs
    // does not and ends as an unknown option. rfind with position 0 looks at the start of the
    // string only.
    return a == name || a.rfind(name + "=", 0) == 0;
}

// The value of an option given as --name=value or as --name value (the
// next argument, which i then passes). False when there is none.
bool optionValue(const std::string& a, int& i, int argc, char** argv, std::string& value) {
    // The split is at the first equals sign, so --input=a=b gives the value a=b. The form --input=
    // gives an empty value and still returns true, which leaves it to the callers to refuse an
    // empty one.
    const std::size_t eq = a.find('=');
    if (eq != std::string::npos) {
        value = a.substr(eq + 1);
        return true;
    }
    if (i + 1 >= argc) return false;
    // The next argument is taken whatever it looks like, so --input - names standard input and
    // --input --help names a file called --help. Advancing i here keeps the caller's loop from
    // reading the value again as a module or an option.
    value = argv[++i];
    return true;
}

// Works in two stages. The loop checks the arguments from left to right and fills the request,
// returning at the first bad one; then the settings supply what was not given, the interrupt
// handler is installed and qRunProgram does the rest. The result is the process's exit status.
// Running out of memory leaves as an exception, which main turns into a status.
int tavrun(int argc, char** argv) {
    qRunRequest request;
    std::string memoryLimit;
    bool optionsEnd = false;
    int threads = -1;  // not given
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Only the first -- is dropped. From then on each argument is a module, even one that
        // begins with a dash or is a second --.
        if (!optionsEnd && a == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && a == "--help") {
            // Help is given when the loop reaches it, so a bad argument standing before it is
            // reported instead.
            std::fputs(kHelp, stdout);
            return RUN_EXIT_OK;
        } else if (!optionsEnd && (isOption(a, "--input") || isOption(a, "--answers"))) {
            const bool isInput = isOption(a, "--input");
            // The bare option name, without a value attached by an equals sign, for the messages
            // below.
            const std::string name = a.substr(0, a.find('='));
            std::string value;
            if (!optionValue(a, i, argc, argv, value) || value.empty())
                return usage(("option " + name + " needs a file").c_str());
            std::string& slot = isInput ? request.inputFile : request.answersFile;
            // A filled slot means the option came before. This test works because an empty value
            // has already been refused.
            if (!slot.empty()) return usage(("option " + name + " given twice").c_str());
            slot = value;
        } else if (!optionsEnd && isOption(a, "--memory-limit")) {
            // Unlike the file options this one may be repeated: each value is checked and the last
            // one counts.
            if (!optionValue(a, i, argc, argv, memoryLimit)) return usage("option --memory-limit needs a size");
            // This result is thrown away. Parsing here only reports a bad size at once; the value
            // for the request is worked out after the loop, where the settings can stand in.
            std::uint64_t bytes = 0;
            if (!qParseMemorySize(memoryLimit, &bytes))
                return usage(("option --memory-limit: not a size: " + memoryLimit).c_str());
        } else if (!optionsEnd && isOption(a, "--threads")) {
            std::string value;
            // The return value is not needed: when there is no value the string stays empty, and
            // the test below refuses that.
            optionValue(a, i, argc, argv, value);
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            // The whole text has to be a number: 8x stops at the x and is refused. An empty text
            // would also leave end at a terminating zero, so it is tested separately. A number too
            // large for long comes back as the largest long and fails the upper bound.
            if (value.empty() || *end != '\0' || n < 0 || n > 1024)
                return usage("option --threads needs a number from 0 to 1024");
            threads = static_cast<int>(n);
        } else if (!optionsEnd && a.size() > 1 && a[0] == '-') {
            // The size test lets a lone - through to the modules, where it means standard input.
            return usage(("unknown option " + a).c_str());
        } else {
            // The order is kept because it has meaning: the first module is the main one, and
            // calls are looked up in the others in the order given.
            request.modules.push_back(a);
        }
    }
    if (request.modules.empty()) return usage("no module to run");
    // Standard input gives its text once: a second reader would find it
    // drained and run, or answer, nothing.
    int stdinReaders = 0;
    for (const std::string& m : request.modules) stdinReaders += qIsStandardInput(m) ? 1 : 0;
    stdinReaders += qIsStandardInput(request.inputFile) ? 1 : 0;
    stdinReaders += qIsStandardInput(request.answersFile) ? 1 : 0;
    // For example, tavrun - --answers - counts two readers and ends here, before either has taken
    // anything.
    if (stdinReaders > 1) return usage("standard input (-) is named more than once; it can be read only once");
    // Made only once the command line has been accepted, so help and usage errors end without the
    // settings.
    const qTavInfo settings;
    // 0 is a valid choice, one thread per core, so not given is marked by -1 and the test is for 0
    // or more.
    qSetWorkThreads(threads >= 0 ? threads : settings.workThreads);

    // The limit holds while the program runs (the run's start sets the
    // budget above what reading and compiling left held; 0, no [memory]
    // setting either: the default, worked out then).
    if (!qParseMemorySize(memoryLimit, &request.memoryLimit)) request.memoryLimit = settings.memoryBudget();

    // Until this point an interrupt ends tavrun in the default way; from here the first one
    // becomes a User Break. SA_RESTART is not among the flags, so a read that is blocked when the
    // signal comes returns with EINTR and does not go on waiting.
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;  // a second interrupt ends the process
    sigaction(SIGINT, &sa, nullptr);

    request.leaveToExit = !qSanitizedBuild;
    return qRunProgram(request, stdout, stderr);
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread starts.
    qMemFitAddressLimit();
    // Memory the command line or the settings cannot have ends tavrun with
    // its status, never an abort (qRunProgram sees to the rest).
    try {
        // When an exception leaves this call, the request and the settings are destroyed before
        // the handler is entered, so their memory is free again for the closing message.
        return tavrun(argc, argv);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // Reached only through the two empty handlers above, as the try block itself returns.
    // length_error belongs with bad_alloc because strings and vectors throw it when asked for more
    // than they could ever hold.
    return qRunOutOfMemory(stderr);
}
