// qDataFile: the value of a File variable. A file name, the folder in which
// the name is resolved, a text or binary mode fixed when the value is made,
// and one read-write stream (one position shared by reading and writing)
// that is opened on demand.
//
// The path is composed from the folder and the name (an absolute name stands
// alone); the process's working directory is never changed. When the folder
// is set but is not a reachable directory, every operation by name fails
// (a bad stream, "does not exist") instead of touching a file elsewhere.
//
// The name is the program's (1252), the folder the system's (UTF-8, as
// DIRECTORY and the program's file give it): the path joins the folder to
// the name as the system spells it, so that "café.txt" opens the file a
// file manager shows under that name.
//
// Text files are written with '\n' line ends; the readers accept "\r\n".
#pragma once

#include <fstream>
#include <string>

#include "values/qdata.h"

class qDataFile : public qData {
public:
    enum : unsigned char { OPEN = 1, BINARY = 2 };

    qDataFile(const std::string& name, int binary);
    ~qDataFile() override;

    qDataKind kind() const override { return qDataKind::DataFile; }
    const std::string& stringValue() const override { return fileName_; }
    const std::string& stringAt(uint32_t) const override { return fileName_; }
    // Closes the file and forgets the name.
    void freeElements(qDims) override;
    // Opens the file emptied (created or truncated); the write statements
    // use it when the file is not open yet.
    void zeroElements(qDims) override;

    // 1 when a file of that name exists in the folder.
    int exists() const;
    // When closed: opens for reading and writing (created when missing,
    // contents kept), falling back to read-only. The file counts as open
    // afterwards even when both attempts failed (its stream is then bad).
    void open();
    // False when the file's last buffered bytes could not be written (a full
    // disk): the data did not reach the file.
    bool close();
    // Closes and deletes the file; the name becomes empty. Returns 0 when a
    // file of that name existed and could not be deleted, else 1.
    int remove();
    // Length in bytes; 0.0 when the file cannot be opened. A file closed
    // before the call is closed again afterwards.
    double size();
    // The stream's position when open, else 0.0.
    double tell();
    // Moves inside the file; negative positions and positions at or past the
    // end leave the stream at its end.
    void seek(double position);

    void setFolder(const std::string& folder) { folder_ = folder; }
    const std::string& folder() const { return folder_; }
    const std::string& fileName() const { return fileName_; }
    // Why the system cannot be given the name (qNameRefusal), worked out
    // once when the value is made; null when it can.
    const char* nameRefusal() const { return nameRefusal_; }
    // The file's path as the system names it; empty for a name the system
    // cannot take (one holding a byte 0 or a character 1252 lacks), which
    // no operation then finds. The file statements refuse such a name with
    // error 10 before they come here.
    std::string path() const;
    bool isBinary() const { return (mode_ & BINARY) != 0; }
    bool isOpen() const { return (mode_ & OPEN) != 0; }
    unsigned char mode() const { return mode_; }
    std::fstream& stream() { return stream_; }
    // The states the file statements test: bad (no file behind the stream,
    // or a failed transfer) and end of file.
    bool bad() const;
    bool eof() const { return stream_.eof(); }

private:
    bool folderReachable() const;
    void openStream(std::ios_base::openmode mode);

    unsigned char mode_ = 0;
    std::string folder_;
    std::string fileName_;
    const char* nameRefusal_ = nullptr;
    std::fstream stream_;
};
