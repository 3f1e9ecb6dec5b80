// Compilation of one module: the parser passes, the executable module built
// from a successful compilation, and qProc, the compiled form that each
// module keeps and that program, library and executable files carry as the
// module's compiled-code section.
#pragma once

#include "compiler/qparser.h"

class qExModule;
class qFileStream;

// One pass over the module's text.
void parsePass(qParser& parser);
// The whole compilation of a prepared parser: the first pass (declarations
// and code), the inference passes while a pass asks for another one, and
// the last pass (checks, warnings, notices). A module with errors after the
// first pass gets no further pass. Nothing happens for an unprepared parser.
void compileModule(qParser& parser);
// Fills an empty module from a compiled parser; false when it could not be
// built completely (module.status stays 0 then; the caller destroys it).
// releaseCode: each function's instructions are freed once built, for a
// caller that only destroys the parser afterwards.
bool buildExModuleFromParser(qExModule& module, qModule* owner, qParser& parser, bool releaseCode = false);

class qProc {
public:
    qProc(qModule* module, int isSubModule = 0) : module(module), isSubModule(isSubModule) {}
    ~qProc();
    qProc(const qProc&) = delete;
    qProc& operator=(const qProc&) = delete;

    // 1 errors (no code kept) or compiled with warnings or notices, 0
    // compiled cleanly. Running out of memory once the parser is made is
    // an error at the line the compile reached ("Insufficient memory to
    // complete compilation"); -1 when no parser could be made, or not even
    // that message could be had.
    int compile(qCharSource* editor, qCompileMessageSink* messages, const qObjectList* documentA,
                const qObjectList* documentB);
    // The compiled-code section: tag 11, presence 0xFF or 0, then the
    // compiled module when present. read: 0 for a wrong tag, else 1 (a
    // damaged module leaves the module without code). write: 1 when written
    // (or nothing had to be), 0 when writing the module failed.
    // executable: an executable's section (tag-only function records).
    int read(qFileStream& stream, int executable = 0);
    int write(qFileStream& stream, int omitCode, int forExecutable);

    qParser* parser = nullptr;
    qModule* module = nullptr;
    qExModule* exModule = nullptr;
    int hasErrors = 0;
    int hasWarnings = 0;
    int hasNotices = 0;
    int isSubModule = 0;
    // The Extra module's: the main program's variable names its compile
    // takes as shared (qParser::sharedMainNames), sorted; empty otherwise.
    std::vector<std::string> sharedMainNames;
};
