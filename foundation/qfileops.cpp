// The real file-system calls of module saves: POSIX, every result checked.
#include "foundation/qfileops.h"

#ifndef _GNU_SOURCE
#define _GNU_SOURCE  // sync_file_range
#endif
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/qstream.h"

namespace {

qFileOps g_realOps;
qFileOps* g_ops = nullptr;

bool writeAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool copyDescriptors(int in, int out) {
    // The kernel copies without a trip through user space where it can.
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0) return true;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
        break;
    }
    static thread_local char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (!writeAll(out, buffer, static_cast<std::size_t>(n))) return false;
    }
}

// Clean-up calls after a failure keep the failure's errno: it is the
// reason a save box shows.
class ErrnoKeeper {
public:
    ErrnoKeeper() : saved_(errno) {}
    ~ErrnoKeeper() { errno = saved_; }
    ErrnoKeeper(const ErrnoKeeper&) = delete;
    ErrnoKeeper& operator=(const ErrnoKeeper&) = delete;

private:
    int saved_;
};

}  // namespace

qFileOps& qModuleFileOps() { return g_ops ? *g_ops : g_realOps; }

qFileOps* qSetModuleFileOps(qFileOps* ops) {
    qFileOps* previous = g_ops;
    g_ops = ops;
    return previous;
}

bool qFileOps::exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool qFileOps::remove(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

bool qFileOps::rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool qFileOps::copy(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        ErrnoKeeper keep;
        ::close(in);
        return false;
    }
    // The first failing call's errno is the one kept.
    bool ok = copyDescriptors(in, out);
    int error = ok ? 0 : errno;
    if (::fsync(out) != 0 && ok) ok = false, error = errno;
    if (::close(out) != 0 && ok) ok = false, error = errno;
    ::close(in);
    if (!ok) {
        ::unlink(to.c_str());
        errno = error;
    }
    return ok;
}

bool qFileOps::keep(const std::string& from, const std::string& to) {
    if (!remove(to)) return false;
    if (::link(from.c_str(), to.c_str()) != 0) return copy(from, to);
    // A second name adds no bytes; the old file's own bytes may still be in
    // the cache when another program wrote them just now: they are written
    // out and waited for (the file's size is long on the disk, so no journal
    // commit is needed for them).
    const int fd = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
    const bool ok =
        fd >= 0 && ::sync_file_range(fd, 0, 0,
                                     SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                         SYNC_FILE_RANGE_WAIT_AFTER) == 0;
    ErrnoKeeper keepReason;
    if (fd >= 0) ::close(fd);
    if (!ok) ::unlink(to.c_str());
    return ok;
}

bool qFileOps::copyMode(const std::string& from, const std::string& to) {
    struct stat st;
    return ::stat(from.c_str(), &st) == 0 && ::chmod(to.c_str(), st.st_mode & 07777) == 0;
}

bool qFileOps::open(qFileStream& stream, const std::string& path, char mode) {
    stream.close();
    if (mode == 'x') {
        std::FILE* f = std::fopen(path.c_str(), "wbx");
        stream.handle = f;
        stream.error = 0;
        stream.sysError = 0;
        if (!f) stream.failWithErrno();
        return f != nullptr;
    }
    return stream.open(path, mode);
}

bool qFileOps::sync(qFileStream& stream) {
    if (!stream.handle || stream.failed()) return false;
    if (std::fflush(stream.handle) != 0 || ::fsync(::fileno(stream.handle)) != 0) {
        stream.failWithErrno();
        return false;
    }
    return true;
}

bool qFileOps::syncFolder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ErrnoKeeper keepReason;
    ::close(fd);
    return ok;
}
