/*
 * Turns a file name and folder into an open stream, and measures, positions and deletes the file
 * behind it. The path is composed afresh for each system call, so a changed folder takes effect at
 * the next open. Two states run side by side: the OPEN bit records that an open was attempted,
 * while bad() tells whether a file is really there, so callers check bad() after open().
 */
#include "values/qdatafile.h"

#include "platform/qwin1252.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

qDataFile::qDataFile(const std::string& name, int binary)
    : mode_(binary ? BINARY : 0), fileName_(name), nameRefusal_(qNameRefusal(name)) {}

qDataFile::~qDataFile() { close(); }

void qDataFile::freeElements(qDims) {
    close();
    fileName_.clear();
    nameRefusal_ = nullptr;
}

// An empty folder passes; path() then returns the bare name.
bool qDataFile::folderReachable() const {
    if (folder_.empty()) return true;
    struct stat st;
    return ::stat(folder_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string qDataFile::path() const {
    std::string name;
    if (!qNameToSystem(fileName_, name)) return std::string();
    if (folder_.empty() || (!name.empty() && name[0] == '/')) return name;
    std::string p = folder_;
    if (p.back() != '/') p.push_back('/');
    return p + name;
}

bool qDataFile::bad() const { return !stream_.is_open() || stream_.bad(); }

// Success of stat is the whole test, so a directory of that name also gives 1.
int qDataFile::exists() const {
    if (fileName_.empty() || !folderReachable()) return 0;
    struct stat st;
    return ::stat(path().c_str(), &st) == 0 ? 1 : 0;
}

void qDataFile::openStream(std::ios_base::openmode mode) {
    stream_.clear();
    if (fileName_.empty() || !folderReachable()) {
        stream_.setstate(std::ios_base::badbit);
        return;
    }
    if (isBinary()) mode |= std::ios_base::binary;
    stream_.open(path(), mode);
    if (!stream_.is_open()) stream_.setstate(std::ios_base::badbit);
}

void qDataFile::open() {
    if (isOpen()) return;
    const auto rw = std::ios_base::in | std::ios_base::out;
    openStream(rw);
    // Mode in|out fails on a missing file, so a second try adds trunc, which creates it. The
    // exists() test keeps trunc away from a file that is present but refused the first open.
    if (bad() && !exists() && !fileName_.empty() && folderReachable()) {
        // A missing file is created; an existing one keeps its contents.
        stream_.close();
        openStream(rw | std::ios_base::trunc);
    }
    if (bad()) {
        stream_.close();
        openStream(std::ios_base::in);
    }
    // Set even after failure, so further open() calls return at once; only close() allows a new
    // attempt.
    mode_ |= OPEN;
}

void qDataFile::zeroElements(qDims) {
    close();
    openStream(std::ios_base::in | std::ios_base::out | std::ios_base::trunc);
    if (bad()) {
        stream_.close();
        openStream(std::ios_base::in);
    }
    mode_ |= OPEN;
}

bool qDataFile::close() {
    if (!isOpen()) return true;
    // The buffer's close flushes it; its own result tells a failed flush
    // apart from a read that merely ran into the end.
    bool written = true;
    if (stream_.is_open()) written = stream_.rdbuf()->close() != nullptr;
    stream_.clear();
    mode_ &= static_cast<unsigned char>(~OPEN);
    return written;
}

int qDataFile::remove() {
    close();
    int ok = 1;
    if (exists()) {
        if (::unlink(path().c_str()) != 0) ok = 0;
    }
    // Cleared only after unlink, because path() is built from the name.
    fileName_.clear();
    nameRefusal_ = nullptr;
    return ok;
}

double qDataFile::size() {
    bool wasOpen = isOpen();
    // Opening creates a missing file, which then measures 0.
    if (!wasOpen) open();
    double result = 0.0;
    if (!bad()) {
        std::streampos here = stream_.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
        std::ios_base::iostate state = stream_.rdstate();
        stream_.clear(state & ~(std::ios_base::eofbit | std::ios_base::failbit));
        stream_.seekg(0, std::ios_base::end);
        std::streampos end = stream_.tellg();
        if (end >= 0) result = static_cast<double>(end);
        // Must come before the old state is restored: with failbit set, seekg would not move.
        if (here >= 0) stream_.seekg(here);
        stream_.clear(state);  // SIZE leaves the end-of-file bit as it found it
    }
    if (!wasOpen) close();
    return result;
}

// The position is asked of the file buffer itself: the stream's tellg
// answers -1 once a read has met the end of the file.
double qDataFile::tell() {
    if (!isOpen() || !stream_.is_open()) return 0.0;
    std::streampos p = stream_.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    return p < 0 ? 0.0 : static_cast<double>(p);
}

void qDataFile::seek(double position) {
    if (!stream_.is_open()) return;
    stream_.clear(stream_.rdstate() & ~(std::ios_base::eofbit | std::ios_base::failbit));
    stream_.seekg(0, std::ios_base::end);
    std::streampos end = stream_.tellg();
    double sizeNow = end < 0 ? 0.0 : static_cast<double>(end);
    // With 10 bytes, 3.7 goes to 3 and -0.0 to 0, while -0.5, 10 and NaN stay at the end.
    bool negative = std::signbit(position) && position != 0.0;
    if (negative || std::isnan(position) || !(position < sizeNow)) return;  // stays at the end
    stream_.seekg(static_cast<std::streamoff>(std::trunc(position)));
}
