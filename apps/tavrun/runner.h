// A program run without a window, the way the program window runs one:
// every module compiled, the modules linked with their user libraries, the
// run step called slice after slice until the run ends. The Draft goes to
// an output stream one paragraph a line; compile, link and run messages go
// to the message stream in the message pane's forms.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class qProgText;

enum qRunExit : int {
    RUN_EXIT_OK = 0,
    RUN_EXIT_COMPILE_OR_LINK = 1,
    RUN_EXIT_RUNTIME_ERROR = 2,
    RUN_EXIT_STOPPED = 3,
    RUN_EXIT_USAGE = 64,
    RUN_EXIT_NO_MEMORY = 71,
};

// The most bytes tavrun reads from a module, Input text or answers file.
inline constexpr std::size_t qRunFileLimit = std::size_t{64} << 20;

struct qRunRequest {
    std::vector<std::string> modules;  // the main module first
    std::string inputFile;             // empty: the program has no Input text
    std::string answersFile;           // empty: every answer is the default
    // The most bytes the run may hold beyond what is held when it starts
    // (the compiled program, tavrun's own); 0: the default limit, worked
    // out at the run's start (qMemDefaultBudget).
    std::uint64_t memoryLimit = 0;
    // The process ends right after the run: the compiled modules and the
    // module texts are left to the exit instead of being taken apart block
    // by block (a twentieth of a compile-only run of a long program). Never
    // under the sanitizers, whose leak check would report them.
    bool leaveToExit = false;
};

// Set (from a signal handler) to end the run as a User Break.
extern volatile std::sig_atomic_t qRunInterrupted;

// True for a name of standard input on the command line: "-", /dev/stdin,
// /dev/fd/0. It can be read only once in a run.
bool qIsStandardInput(const std::string& path);

// Reads a module file as the program editor wrote it: lines that may begin
// with block-mark columns (bytes 16 to 21). The text is UTF-8 when its bytes
// are valid UTF-8, else 1252 (qTextFileToCp1252); what the editor does not
// keep is read as it reads a text file (a tab as a blank, a character 1252
// lacks as qLackedChar, a control byte as ~). False with the reason in error; then
// *outOfMemory, when given, tells whether memory ran out (a line the text
// could not take), as against a file that cannot be read or a text that
// breaks the rules.
bool qLoadModuleText(const std::string& path, qProgText& text, std::string& error, bool* outOfMemory = nullptr);
// The same for the bytes of a module file already read; path names the
// file in the messages.
bool qLoadModuleBytes(const std::string& bytes, const std::string& path, qProgText& text, std::string& error,
                      bool* outOfMemory = nullptr);

// Runs the program; the result is the exit status. A first module that is
// a program file (.tav) or an executable (.qex) is the whole program: its
// module list names the modules, and its own input path (a program file's
// when its input file was open, an executable's when not empty) is the
// Input text unless one is given. Otherwise the first module is the main
// module's text and the others its sub-modules: module texts, libraries
// (.qlb) and module files (.tav), each as a module list would name it.
// A module text or a program file is opened and read once, so that
// standard input ("-") and pipes serve; a library or module file is read
// again by the module list, from its name. Memory that runs out before the
// run (reading, compiling or linking the program), or a thread that cannot
// start, ends it with qRunOutOfMemory; the run's own ends the run with
// "Memory allocation failed" at its line.
int qRunProgram(const qRunRequest& request, std::FILE* out, std::FILE* messages);
// The message and status of memory that runs out outside the run.
int qRunOutOfMemory(std::FILE* messages);
