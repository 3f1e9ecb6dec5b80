// A file path split into its parts and recomposed whenever a part changes.
// Program files, backups, executables and libraries, linked pictures, data
// files and the install directory all go through it.
//
// Paths keep their case (file systems here are case-sensitive) and use '/'.
// There are no drive letters: the drive part stays empty when a path is
// split, and an absolute path is one whose directory begins with '/'.
#pragma once

#include <string>

class qFileName {
public:
    std::string defaultExtension;  // with its dot, ".tav"
    std::string drive;             // empty after setPath; kept for callers that compose
    std::string directory;         // "/work/data/" or "data/" (ends in '/'), or empty
    std::string name;              // without extension
    std::string extension;         // with its dot, or empty
    std::string fullPath;          // drive + directory + name + extension
    std::string pathNoExtension;   // drive + directory + name

    // A null default extension or path leaves that part empty.
    qFileName(const char* defaultExt = nullptr, const char* path = nullptr);
    qFileName(const std::string& defaultExt, const std::string& path);

    // Splits the path into directory, name and extension; an extension ".*"
    // becomes the default extension. A null path empties every part but the
    // default extension.
    void setPath(const char* path);
    void setPath(const std::string& path);

    // Set one part unchanged and recompose both composed paths.
    void setDrive(const std::string& text);
    void setDirectory(const std::string& text);
    void setName(const std::string& text);
    // Sets the extension; only the full path depends on it.
    void setExtension(const std::string& text);

    // Copies the parts and composed paths of another name (not its default
    // extension); null does nothing.
    void copyPath(const qFileName* other);

    // The folder: drive + directory.
    std::string folder() const { return drive + directory; }
    bool isAbsolute() const { return !directory.empty() && directory[0] == '/'; }

private:
    void compose();
};
