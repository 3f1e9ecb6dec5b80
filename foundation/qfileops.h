// qFileOps: the file-system calls every save (foundation/qsavefile.h) and a
// module creation make -
// existence, removal, rename, a complete synced copy, opening a stream and
// flushing it to the disk. One real implementation; tests install one that
// fails on purpose at a chosen call, so every failure path of a save can be
// shown to leave the files as they were.
#pragma once

#include <string>

class qFileStream;

class qFileOps {
public:
    virtual ~qFileOps() = default;

    virtual bool exists(const std::string& path);
    // True when no file is left at path (also when there was none).
    virtual bool remove(const std::string& path);
    // Atomic replacement of `to` by `from`.
    virtual bool rename(const std::string& from, const std::string& to);
    // A complete copy of `from` at `to` (replaced), flushed to the disk; on
    // failure nothing is left at `to`.
    virtual bool copy(const std::string& from, const std::string& to);
    // The old file kept under a second name before a save replaces it: a
    // hard link when the file system has them (nothing is copied, and the
    // save never writes into that file), else a copy; either way on the
    // disk before it answers. On failure nothing is left at `to`.
    virtual bool keep(const std::string& from, const std::string& to);
    // Gives `to` the permission bits of `from`; false when it could not.
    virtual bool copyMode(const std::string& from, const std::string& to);
    // Opens the stream: 'r' read, 'w' create or truncate, 'x' create a file
    // that must not exist yet. False (stream failed) on any error.
    virtual bool open(qFileStream& stream, const std::string& path, char mode);
    // Writes the stream's buffer out and waits until the disk holds it.
    virtual bool sync(qFileStream& stream);
    // Makes the renames in a folder durable.
    virtual bool syncFolder(const std::string& folder);
};

// The operations in use: the installed ones, else the real ones.
qFileOps& qModuleFileOps();
// Installs operations (null: back to the real ones); answers the previous.
qFileOps* qSetModuleFileOps(qFileOps* ops);
