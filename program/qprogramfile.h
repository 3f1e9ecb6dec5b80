// The program file and the files made from a program, without a window:
// the body of a program file after its header (every version still read,
// and the frozen double body), executables and libraries with their
// compiled module tree, Report and Draft files, RTF exports and the input
// file; the header values a save fills in; the paths stored in them.
//
// The program window, tavrun and the fuzz targets all read and write
// through these functions; the window adds its messages, cursors and marks.
// Every save goes through qSaveThroughTemp (foundation/qsavefile.h).
//
// Readers take outside bytes: every part position must lie at or after the
// header (72 bytes), inside the file and after the one before it; counts
// and lengths are checked against the bytes left. A file that breaks a rule
// is a read error, never a read elsewhere.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "program/qprogfileheader.h"
#include "foundation/qsavefile.h"

class qFileStream;
class qModuleEditor;
class qModuleEntry;
class qModuleList;
class qProc;
class qProgramDocument;

// The newest file version this build reads (the number in "[1700]").
inline constexpr int32_t qNewestFileVersion = 1700;

// The window's parts the program file holds. Any document may be null (it
// is then neither read nor written: the reader skips to the main text).
struct qProgramParts {
    qProgramDocument* report = nullptr;
    qProgramDocument* draft = nullptr;
    qModuleEditor* mainEditor = nullptr;
    qModuleList* moduleList = nullptr;
    qProc* mainProc = nullptr;
    qModuleEditor* extraEditor = nullptr;  // null: the program has no Extra editor
};

// The window state a program save stores in the header.
struct qProgramWindowState {
    bool stacked = false;         // clear: side by side (flag 0x01)
    bool reportShown = true;      // flag 0x02
    bool relativeModules = true;  // the module list keeps its own folder (flag 0x40)
    bool extraEnabled = false;    // flag 0x80
    bool inputOpen = false;       // the input-file editor exists (flag 0x100)
    float messageShare = 0;
    float documentShare = 0.1f;
    int panesFlag = 1;            // the desktop option "Panes Auto-Size"
};

// A share as the header's percentage: truncated toward zero (0.257 gives
// 25), except that a share the percentage itself gave back keeps it (29
// read as 0.29f is stored as 29 again, not 28).
int16_t qShareToPercent(float share);
// The percentage as the window's share (× 0.01).
float qPercentToShare(int16_t percent);
// The header as saveProgram fills it before the body: the defaults, the
// flags and shares from the state, offsets 0.
void qFillProgramHeader(qProgFileHeader& header, const qProgramWindowState& state);

// ---- opening

// What opening a program file found. reason is the open error's reason
// ("Read error.", "Memory allocation error.", the newer-version text) or
// empty; status collects the construction status bits (0x40 read failed,
// 0x80 memory or a failed stand-alone document).
struct qProgramRead {
    int ok = 0;
    uint32_t status = 0;
    std::string reason;
    bool reportFailed = false;  // "Could not read document.  ": the Report was emptied
    bool codeCurrent = false;   // code was read and belongs to the text read
};

// Why the file at path cannot be opened before a byte of it is read, or
// empty when it can be tried: "File not found." when nothing is there,
// what stands there when it is not a regular file ("A device, not a
// file.": opening a device or a pipe could wait or read for ever), or the
// system's reason when the path cannot be looked at ("Permission denied.").
std::string qFileOpenReason(const std::string& path);
// The system's reason for an error number, as an open failure's reason
// ("Permission denied."); "Read error." for 0.
std::string qSystemReason(int error);
// The reasons for a path where nothing is, and for a file without a byte.
inline constexpr const char* qNotFoundReason = "File not found.";
inline constexpr const char* qEmptyFileReason = "The file is empty.";
// The size of the file open on the stream; 0 when it cannot tell.
uint64_t qStreamFileSize(qFileStream& stream);

// The header at the start of an open stream, with the version check:
// 0 with the reason "Read error." or the newer-version text.
int qReadProgramHeader(qFileStream& in, qProgFileHeader& header, std::string& reason);
// The reason text for a file of a newer version.
std::string qNewerVersionReason(int32_t version);
// "Unable to open " + name + ": " + reason + "\n[" + status (%4x) + "]   ".
std::string qOpenErrorText(const std::string& nameAndExtension, const std::string& reason, uint32_t status);

// After the header: the input path (files above version 1600), the body,
// and the body once more for a frozen file (flag 0x10). inputPath gets the
// path as stored.
int qReadProgramFileBody(qFileStream& in, const qProgFileHeader& header, const qProgramParts& parts,
                         std::string& inputPath, qProgramRead& result);
// The body alone (the window's readProgramBody), from the stream's place.
int qReadProgramBody(qFileStream& in, const qProgFileHeader& header, const qProgramParts& parts,
                     qProgramRead& result);
// The one document of a Report or Draft file (header flag 0x20).
int qReadStandaloneDocument(qFileStream& in, qProgramDocument& document, qProgramRead& result);
// Only the main-module text of the program file at path, into editor; 1
// when the record was read (never for files whose offset 1 is 0).
int qReadMainModuleText(const std::string& path, qModuleEditor& editor);

// ---- writing

// The whole program file (header, body, header again with the offsets);
// header gets the offsets. inputPath is stored as given.
bool qWriteProgramFile(qFileStream& out, qProgFileHeader& header, const qProgramWindowState& state,
                       const qProgramParts& parts, const std::string& inputPath);
// saveProgram's file work: the program file at path through its backup
// (".qbk") and temporary (".$$$") files. Only after the whole save
// succeeded are the texts, the Report and the module list marked saved.
int qSaveProgramFile(const std::string& path, qProgFileHeader& header, const qProgramWindowState& state,
                     const qProgramParts& parts, const std::string& inputPath, const qSaveRetry& retry,
                     qSaveFailure* failure = nullptr);

// An executable: header (flags 0x02 when the Report is shown), input path,
// Report, Draft (format only), module list, main code and the compiled
// module tree with the executable's function records. header gets the
// offsets.
bool qWriteExecutable(qFileStream& out, qProgFileHeader& header, const qProgramParts& parts,
                      const std::string& inputPath, bool reportShown);
// A library: header (magic 0xBB), module list, main code, compiled tree.
bool qWriteLibrary(qFileStream& out, qProgFileHeader& header, const qProgramParts& parts);
// The executable or library at path through its backup (name~.ext) and
// temporary (".$$$") files.
int qCreateExecutable(const std::string& path, const qProgramParts& parts, const std::string& inputPath,
                      bool reportShown, const qSaveRetry& retry, qSaveFailure* failure = nullptr);
int qCreateLibrary(const std::string& path, const qProgramParts& parts, const qSaveRetry& retry,
                   qSaveFailure* failure = nullptr);

// A Report or Draft file (header 0x67 with the defaults, then the document
// in its self-contained form), or an RTF export when the path's extension
// is ".rtf" in any case. The document is marked saved only on success
// (an RTF export leaves its mark alone).
int qSaveDocumentFile(const std::string& path, qProgramDocument& document, int panesFlag,
                      const qSaveRetry& retry, qSaveFailure* failure = nullptr);
bool qIsRtfPath(const std::string& path);

// The input file's text: every line followed by a line feed.
int qSaveTextFile(const std::string& path, const std::string& text, const qSaveRetry& retry,
                  qSaveFailure* failure = nullptr);

// ---- executables read back (the run-time player)

// The compiled program of an executable or a library: the main module's
// entry holds the module list and the main code, each holding entry its
// own list and code, further entries of one file join its chain. host
// may be null. 0 on any read error (the tree is then incomplete).
struct qCompiledProgram {
    std::unique_ptr<qModuleEntry> main;
    std::string inputPath;  // as stored (executables)
    bool isLibrary = false;
};
int qReadCompiledProgram(qFileStream& in, const qProgFileHeader& header, qCompiledProgram& program);

// ---- paths

// target relative to base's folder: the name and extension when both lie
// in one folder, the rest of the path below base's folder when target lies
// under it, else target's full path.
std::string qMakeRelativePath(const std::string& base, const std::string& target);
// A stored input path made absolute against the program's folder (ending
// in '/'); an absolute path stays.
std::string qResolveStoredPath(const std::string& folder, const std::string& stored);
