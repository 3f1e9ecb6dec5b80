// The save protocol over the file operations that tests can make fail.
#include "foundation/qsavefile.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "foundation/qfilename.h"
#include "foundation/qstream.h"
#include "foundation/qfileops.h"

namespace {

constexpr std::size_t kWriteBuffer = 1 << 20;

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A save through a symbolic link replaces the file the link names, so the
// link stays a link; the backup and the temporary file sit beside that
// file. A chain of links is followed; a loop leaves the path as it is.
std::string savedFileOf(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p(path);
    for (int hops = 0; hops < 40; ++hops) {
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return hops == 0 ? path : p.lexically_normal().string();
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) return path;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return path;
}

// The four names of a save must differ, or one step of the save would undo
// another (a target named like its own backup, "demo.qbk", would get its
// old contents back at the end; one named like the temporary file would be
// deleted first). A name that equals an earlier one gets its suffix once
// more after the whole path instead.
qSaveNames distinctNames(const std::string& target, const std::string& backupSuffix, const std::string& backup,
                         const std::string& temp, const std::string& kept) {
    qSaveNames n{target, backup, temp, kept};
    auto taken = [&](const std::string& s, int upTo) {
        const std::string* earlier[] = {&n.target, &n.backup, &n.temp};
        for (int i = 0; i < upTo; ++i)
            if (*earlier[i] == s) return true;
        return false;
    };
    while (taken(n.backup, 1)) n.backup = target + backupSuffix;
    while (taken(n.temp, 2)) n.temp += ".$$$";
    while (taken(n.kept, 3)) n.kept += ".qb$";
    return n;
}

}  // namespace

qSaveNames qProgramSaveNames(const std::string& path) {
    const std::string file = savedFileOf(path);
    const qFileName name(std::string(), file);
    const std::string stem = name.pathNoExtension;
    return distinctNames(file, ".qbk", stem + ".qbk", stem + ".$$$", stem + ".qb$");
}

qSaveNames qSiblingSaveNames(const std::string& path) {
    const std::string file = savedFileOf(path);
    const qFileName name(std::string(), file);
    const std::string backup = name.pathNoExtension + "~" + name.extension;
    return distinctNames(file, "~", backup, name.pathNoExtension + ".$$$", backup + "$");
}

bool qStreamPosition(qFileStream& s, uint32_t& pos) {
    if (!s.handle || s.failed()) return false;
    const long p = std::ftell(s.handle);
    if (p < 0) {
        s.failWithErrno();
        return false;
    }
    if (static_cast<unsigned long>(p) > 0xFFFFFFFFul) return false;
    pos = static_cast<uint32_t>(p);
    return true;
}

bool qStreamSeek(qFileStream& s, uint32_t pos) {
    if (!s.handle || s.failed()) return false;
    // The seek writes out what the buffer holds: a full disk shows here.
    if (std::fseek(s.handle, static_cast<long>(pos), SEEK_SET) != 0) {
        s.failWithErrno();
        return false;
    }
    return true;
}

int qSaveThroughTemp(const qSaveNames& names, const qSaveWriter& write, const qSaveRetry& retry,
                     qSaveFailure* failure) {
    qFileOps& ops = qModuleFileOps();
    // The reason is taken from the failing call before the clean-up runs
    // more system calls.
    auto stop = [&](qSaveStage at, int error) {
        ops.remove(names.temp);
        ops.remove(names.kept);
        if (failure) *failure = {at, error};
        return 0;
    };
    // errno is cleared before each step: a step that fails without a
    // system call's reason gives none, never a stale one.
    if (failure) *failure = {};
    errno = 0;
    if (!ops.remove(names.temp) || !ops.remove(names.kept)) return stop(qSaveStage::keep, errno);
    const bool hadTarget = ops.exists(names.target);
    errno = 0;
    if (hadTarget && !ops.keep(names.target, names.kept)) return stop(qSaveStage::keep, errno);

    // The write buffer outlives the stream that uses it: records are written
    // field by field, and the buffer keeps that from becoming one system
    // call per few bytes.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kWriteBuffer]);
    for (;;) {
        qFileStream out;
        errno = 0;
        if (!ops.open(out, names.temp, 'w')) return stop(qSaveStage::open, out.sysError ? out.sysError : errno);
        if (buffer) std::setvbuf(out.handle, buffer.get(), _IOFBF, kWriteBuffer);
        // A writer that gives up on its own leaves errno 0: no reason.
        errno = 0;
        bool ok = write(out) && out.good() && ops.sync(out);
        const int writeError = out.sysError ? out.sysError : errno;
        out.close();
        int error = writeError;
        if (ok && out.failed()) ok = false, error = out.sysError;
        if (ok) break;
        if (!retry || !retry(error)) return stop(qSaveStage::write, error);
    }

    // The new file takes the old one's permissions (a private file stays
    // private). Where the file system keeps no modes this cannot be done,
    // and the save goes on.
    if (hadTarget) ops.copyMode(names.target, names.temp);

    // The target is replaced in one step; then the old target's second
    // name becomes the backup. When that last step fails, the old target
    // goes back in place; when even that fails, its second name is the only
    // copy of the previous version left and stays.
    errno = 0;
    if (!ops.rename(names.temp, names.target)) return stop(qSaveStage::commit, errno);
    errno = 0;
    if (hadTarget && !ops.rename(names.kept, names.backup)) {
        const int error = errno;
        ops.rename(names.kept, names.target);
        if (failure) *failure = {qSaveStage::commit, error};
        return 0;
    }
    ops.syncFolder(folderOf(names.target));
    return 1;
}

std::string qSaveFailureText(const std::string& caption, const std::string& path, int error) {
    std::string text = caption + "\n" + path;
    if (error != 0) text += "\n" + std::generic_category().message(error);
    return text;
}
