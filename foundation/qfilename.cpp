/*
 * Splits a path at its last slash and last dot, and keeps two joined strings in step with the
 * parts. Setters store a part as given and rebuild the joined strings, so a directory needs its
 * closing slash. Writing a public part directly leaves both strings stale.
 */
#include "foundation/qfilename.h"

qFileName::qFileName(const char* defaultExt, const char* path) {
    if (defaultExt) defaultExtension = defaultExt;
    if (path) setPath(path);
}

qFileName::qFileName(const std::string& defaultExt, const std::string& path) : defaultExtension(defaultExt) {
    setPath(path);
}

void qFileName::setPath(const char* path) {
    if (!path) {
        drive.clear();
        directory.clear();
        name.clear();
        extension.clear();
        compose();
        return;
    }
    setPath(std::string(path));
}

// With default extension ".tav", "/work/a.b.*" gives directory "/work/", name "a.b" and extension
// ".tav". A path ending in a slash leaves name and extension empty.
void qFileName::setPath(const std::string& path) {
    drive.clear();
    std::string::size_type slash = path.rfind('/');
    std::string last;
    if (slash == std::string::npos) {
        directory.clear();
        last = path;
    } else {
        directory = path.substr(0, slash + 1);
        last = path.substr(slash + 1);
    }
    // The extension begins at the last dot of the last component. A leading
    // dot names a hidden file, not an extension, and "." and ".." are names.
    std::string::size_type dot = last.rfind('.');
    bool onlyDots = last.find_first_not_of('.') == std::string::npos;
    if (dot == std::string::npos || dot == 0 || onlyDots) {
        name = last;
        extension.clear();
    } else {
        name = last.substr(0, dot);
        extension = last.substr(dot);
    }
    // Must come before compose(), which copies the extension into fullPath. Only exactly ".*" is
    // swapped; ".t*" stays.
    if (extension == ".*") extension = defaultExtension;
    compose();
}

void qFileName::setDrive(const std::string& text) {
    drive = text;
    compose();
}

void qFileName::setDirectory(const std::string& text) {
    directory = text;
    compose();
}

void qFileName::setName(const std::string& text) {
    name = text;
    compose();
}

void qFileName::setExtension(const std::string& text) {
    extension = text;
    // pathNoExtension is current here because the other setters end in compose().
    fullPath = pathNoExtension + extension;
}

void qFileName::copyPath(const qFileName* other) {
    if (!other || other == this) return;
    drive = other->drive;
    directory = other->directory;
    name = other->name;
    extension = other->extension;
    // Copied rather than recomposed, so the other object's strings are taken as they stand.
    fullPath = other->fullPath;
    pathNoExtension = other->pathNoExtension;
}

void qFileName::compose() {
    pathNoExtension = drive + directory + name;
    fullPath = pathNoExtension + extension;
}
