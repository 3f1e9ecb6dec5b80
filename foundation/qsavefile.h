// The one way every file of a program is saved: program files, module
// files, executables, libraries, Report and Draft files, the input file and
// style files.
//
// The target is never opened for writing. The whole new file - its header
// rewrite included - is written under the temporary name, flushed to the
// disk and renamed over the target in one step; the old target, kept under
// a second name (a hard link, else a synced copy) before anything else
// happens, then becomes the backup. A failure at any point leaves the
// target and the backup byte for byte as they were. A Retry writes the
// temporary file again from its start.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class qFileStream;

struct qSaveNames {
    std::string target;  // the file being saved
    std::string backup;  // the previous version after a successful save
    std::string temp;    // the new file while it is written
    std::string kept;    // the old target's second name during the save
};

// Program and module files: the backup has the extension ".qbk".
qSaveNames qProgramSaveNames(const std::string& path);
// Every other file: the backup is the name with "~" before the extension.
qSaveNames qSiblingSaveNames(const std::string& path);

// Where a save stopped.
enum class qSaveStage {
    none,    // saved
    keep,    // the old target could not be kept under its second name
    open,    // the temporary file could not be created
    write,   // writing failed and no Retry was asked for
    commit,  // the new file could not be put in place
};

// Why a save stopped: the step, and the system's error number (errno) of
// the call that failed there - 0 when no system call failed (the writer
// itself gave up).
struct qSaveFailure {
    qSaveStage stage = qSaveStage::none;
    int error = 0;
};

// Writes the whole file on the stream (opened for binary writing and
// reading, positioned at 0); true when everything was written.
using qSaveWriter = std::function<bool(qFileStream& out)>;
// Asked after a failed write, with the system's error number of the
// failing call (0 when none failed): true to write again.
using qSaveRetry = std::function<bool(int error)>;

// 1 when the target now holds what write wrote and the backup holds the
// previous target (when there was one; else the backup is left alone).
int qSaveThroughTemp(const qSaveNames& names, const qSaveWriter& write, const qSaveRetry& retry,
                     qSaveFailure* failure = nullptr);

// The text of a box about a failed save: the caption line as it is, then
// the file and, when a system call failed, the system's reason ("No space
// left on device").
std::string qSaveFailureText(const std::string& caption, const std::string& path, int error);

// The stream's position as a 32-bit part position; false past 2^32 - 1 or
// on a failed stream.
bool qStreamPosition(qFileStream& stream, uint32_t& pos);
// Seeks to a byte position; false on a failed stream.
bool qStreamSeek(qFileStream& stream, uint32_t pos);
