// The save protocol over the file operations that tests can make fail.
#include "program/qsavefile.h"

#include <cstdio>
#include <memory>
#include <new>

#include "foundation/qfilename.h"
#include "foundation/qstream.h"
#include "program/qfileops.h"

namespace {

constexpr std::size_t kWriteBuffer = 1 << 20;

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

qSaveNames qProgramSaveNames(const std::string& path) {
    const qFileName name(std::string(), path);
    return {path, name.pathNoExtension + ".qbk", name.pathNoExtension + ".$$$", name.pathNoExtension + ".qb$"};
}

qSaveNames qSiblingSaveNames(const std::string& path) {
    const qFileName name(std::string(), path);
    const std::string backup = name.pathNoExtension + "~" + name.extension;
    return {path, backup, name.pathNoExtension + ".$$$", backup + "$"};
}

bool qStreamPosition(qFileStream& s, uint32_t& pos) {
    if (!s.handle || s.failed()) return false;
    const long p = std::ftell(s.handle);
    if (p < 0 || static_cast<unsigned long>(p) > 0xFFFFFFFFul) return false;
    pos = static_cast<uint32_t>(p);
    return true;
}

bool qStreamSeek(qFileStream& s, uint32_t pos) {
    return s.handle && s.good() && std::fseek(s.handle, static_cast<long>(pos), SEEK_SET) == 0;
}

int qSaveThroughTemp(const qSaveNames& names, const qSaveWriter& write, const qSaveRetry& retry,
                     qSaveStage* stage) {
    qFileOps& ops = qModuleFileOps();
    auto stop = [&](qSaveStage at) {
        ops.remove(names.temp);
        ops.remove(names.kept);
        if (stage) *stage = at;
        return 0;
    };
    if (stage) *stage = qSaveStage::none;
    if (!ops.remove(names.temp) || !ops.remove(names.kept)) return stop(qSaveStage::keep);
    const bool hadTarget = ops.exists(names.target);
    if (hadTarget && !ops.keep(names.target, names.kept)) return stop(qSaveStage::keep);

    // The write buffer outlives the stream that uses it: records are written
    // field by field, and the buffer keeps that from becoming one system
    // call per few bytes.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kWriteBuffer]);
    for (;;) {
        qFileStream out;
        if (!ops.open(out, names.temp, 'w')) return stop(qSaveStage::open);
        if (buffer) std::setvbuf(out.handle, buffer.get(), _IOFBF, kWriteBuffer);
        bool ok = write(out) && out.good() && ops.sync(out);
        out.close();
        ok = ok && out.good();
        if (ok) break;
        if (!retry || !retry()) return stop(qSaveStage::write);
    }

    // The target is replaced in one step; then the old target's second
    // name becomes the backup. When that last step fails, the old target
    // goes back in place.
    if (!ops.rename(names.temp, names.target)) return stop(qSaveStage::commit);
    if (hadTarget && !ops.rename(names.kept, names.backup)) {
        if (!ops.rename(names.kept, names.target)) ops.remove(names.kept);
        if (stage) *stage = qSaveStage::commit;
        return 0;
    }
    ops.syncFolder(folderOf(names.target));
    return 1;
}
