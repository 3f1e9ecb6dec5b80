// A file-system layer that fails on purpose, shared by the save tests of
// the program files and of the program window: at keeping the old file,
// opening the temporary file, the body write, the header rewrite, the
// flush to the disk, or either rename.
#pragma once

#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1
#endif
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "foundation/qstream.h"
#include "foundation/qfileops.h"

// A stream whose n-th write to the disk fails: the body reaches the disk
// when the protocol seeks back for the header (write 1), the header
// rewrite when it flushes for the sync (write 2). The failing write goes to
// /dev/full, so the system itself answers "No space left on device".
struct Cookie {
    int fd;
    int failAt;
    int calls = 0;
};

inline ssize_t cookieWrite(void* c, const char* buf, size_t n) {
    auto* k = static_cast<Cookie*>(c);
    if (++k->calls == k->failAt) {
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        const int error = full < 0 || ::write(full, buf, n) >= 0 ? ENOSPC : errno;
        if (full >= 0) ::close(full);
        errno = error;
        return -1;
    }
    return ::write(k->fd, buf, n);
}
inline int cookieSeek(void* c, off64_t* pos, int whence) {
    auto* k = static_cast<Cookie*>(c);
    const off64_t r = ::lseek64(k->fd, *pos, whence);
    if (r < 0) return -1;
    *pos = r;
    return 0;
}
inline int cookieClose(void* c) {
    auto* k = static_cast<Cookie*>(c);
    const int r = ::close(k->fd);
    delete k;
    return r;
}

// renameKeptAll: every rename of the old file's second name fails (the
// backup rotation and putting the old file back alike).
enum class Fault { none, keep, open, bodyWrite, headerWrite, sync, renameTemp, renameKept, renameKeptAll };

// Every other fault answers with the errno a real system gives for it
// (a read-only folder, a failing disk, another file system).
inline int faultErrno(Fault f) {
    switch (f) {
        case Fault::keep: return EPERM;
        case Fault::open: return EACCES;
        case Fault::sync: return EIO;
        case Fault::renameTemp: return EXDEV;
        default: return EROFS;
    }
}

class FaultOps : public qFileOps {
public:
    Fault fault = Fault::none;
    int times = 1;  // how many attempts the fault hits

    bool keep(const std::string& from, const std::string& to) override {
        if (hit(Fault::keep)) return false;
        return qFileOps::keep(from, to);
    }
    bool open(qFileStream& s, const std::string& path, char mode) override {
        const bool temp = mode == 'w' && path.size() > 4 && path.compare(path.size() - 4, 4, ".$$$") == 0;
        if (temp && hit(Fault::open)) return false;
        if (temp && (fault == Fault::bodyWrite || fault == Fault::headerWrite) && times > 0) {
            --times;
            s.close();
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
            cookie_io_functions_t io{nullptr, cookieWrite, cookieSeek, cookieClose};
            s.handle = fopencookie(new Cookie{fd, fault == Fault::bodyWrite ? 1 : 2}, "w+", io);
            s.error = s.handle ? 0 : 1;
            return s.handle != nullptr;
        }
        return qFileOps::open(s, path, mode);
    }
    bool sync(qFileStream& s) override {
        if (hit(Fault::sync)) return false;
        return qFileOps::sync(s);
    }
    bool rename(const std::string& from, const std::string& to) override {
        const bool fromTemp = from.size() > 4 && from.compare(from.size() - 4, 4, ".$$$") == 0;
        if (fromTemp && hit(Fault::renameTemp)) return false;
        if (!fromTemp && to.find("qbk") != std::string::npos && hit(Fault::renameKept)) return false;
        if (fault == Fault::renameKeptAll && from.size() > 4 && from.compare(from.size() - 4, 4, ".qb$") == 0) {
            errno = faultErrno(fault);
            return false;
        }
        return qFileOps::rename(from, to);
    }

private:
    bool hit(Fault f) {
        if (fault != f || times <= 0) return false;
        --times;
        errno = faultErrno(f);
        return true;
    }
};

struct OpsScope {
    FaultOps ops;
    qFileOps* previous;
    OpsScope() : previous(qSetModuleFileOps(&ops)) {}
    ~OpsScope() { qSetModuleFileOps(previous); }
};
