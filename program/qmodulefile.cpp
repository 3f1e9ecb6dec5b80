// Module files: creating a new one, loading a module's list and code from
// one, saving a module through its backup without ever risking the only
// copy, the close questions and the compiled tree of executables and
// libraries.
//
// A module file is laid out like a program file: header, input-file path,
// Report, Draft, the module's text (header position 0), its module list
// (position 1) and its compiled code (position 2 when it matches the text).
#include <cstdio>
#include <memory>
#include <new>

#include "compiler/qcompile.h"
#include "doceditor/qemptydocument.h"
#include "foundation/qmessage.h"
#include "foundation/qstream.h"
#include "interp/qexmodule.h"
#include "program/qfileops.h"
#include "program/qmoduleentry.h"
#include "program/qmodulehost.h"
#include "program/qmodulelist.h"
#include "program/qprogfileheader.h"

namespace {

constexpr std::size_t kWriteBuffer = 1 << 20;
constexpr int qMaxModuleDepth = 256;

// The stream's position as a header part position; false past what a
// 32-bit position can hold.
bool tell(qFileStream& s, uint32_t& pos) {
    if (!s.handle || s.failed()) return false;
    const long p = std::ftell(s.handle);
    if (p < 0 || static_cast<unsigned long>(p) > 0xFFFFFFFFul) return false;
    pos = static_cast<uint32_t>(p);
    return true;
}

bool seek(qFileStream& s, uint32_t pos) {
    return s.handle && s.good() && std::fseek(s.handle, static_cast<long>(pos), SEEK_SET) == 0;
}

// Copies the bytes of `in` from its position up to `end`.
bool copyUpTo(qFileStream& in, qFileStream& out, uint32_t end) {
    uint32_t at = 0;
    if (!tell(in, at) || end < at) return false;
    char buffer[1 << 15];
    for (uint32_t left = end - at; left > 0;) {
        const uint32_t n = left < sizeof buffer ? left : static_cast<uint32_t>(sizeof buffer);
        in.readRaw(buffer, n);
        out.writeRaw(buffer, n);
        if (in.failed() || out.failed()) return false;
        left -= n;
    }
    return true;
}

// The no-code form of the compiled-code section.
bool writeNoCode(qFileStream& out, qModuleEntry* entry) {
    qProc empty(entry, 1);
    return empty.write(out, 1, 0) && out.good();
}

std::string withExtension(const qFileName& path, const char* extension) {
    return path.pathNoExtension + extension;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

class WaitCursor {
public:
    explicit WaitCursor(qModuleHost* host) : host_(host) {
        if (host_) host_->setWaitCursor(true);
    }
    ~WaitCursor() {
        if (host_) host_->setWaitCursor(false);
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    qModuleHost* host_;
};

}  // namespace

// ------------------------------------------------------------------ creating

int qModuleEntry::createFile() {
    if (!isSubModule()) return 0;
    std::unique_ptr<qModuleEditor> empty = program ? program->makeModuleEditor() : nullptr;
    std::unique_ptr<qModuleList> list(new (std::nothrow) qModuleList(nullptr, nullptr, 0, formatVersion));
    std::unique_ptr<qEmptyDocument> document(new (std::nothrow) qEmptyDocument());
    if (!empty || !list || !document) {
        qEMessage("Memory allocation error.   ", "Module");
        return 0;
    }

    qFileOps& ops = qModuleFileOps();
    const std::string path = resolvedPath();
    qFileStream out;
    // A file that exists already is never overwritten by a creation.
    bool ok = !path.empty() && ops.open(out, path, 'x');
    const bool created = ok;
    qProgFileHeader header;
    uint32_t pos0 = 0, pos1 = 0;
    if (ok) {
        header.setDefaults(program ? program->panesFlag() : 1);
        header.isLibrary = 0;
        header.write(out);
        out.writeString("");
        ok = document->writeFormatOnly(out) != 0;
        document->makeDraft();
        ok = ok && document->writeFormatOnly(out) != 0;
        ok = ok && tell(out, pos0) && empty->writeRecord(out) != 0;
        ok = ok && tell(out, pos1) && list->write(out) != 0;
        ok = ok && writeNoCode(out, this);
    }
    if (ok) {
        header.partOffset[PART_MODULE_TEXT] = pos0;
        header.partOffset[PART_MODULE_LIST] = pos1;
        ok = seek(out, 0) && header.write(out) && ops.sync(out);
    }
    out.close();
    ok = ok && out.good();
    if (!ok) {
        if (created) ops.remove(path);
        qEMessage("Unable to create module.  ", "Module");
        return 0;
    }
    flags |= MODULE_FILE_EXISTS;
    return 1;
}

// ------------------------------------------------------------------ loading

int qModuleEntry::loadFile(const std::string& path, qModuleList* top) {
    if (proc) return 1;
    // Distinct paths can name one file without end (a folder linked into
    // itself): a tree deeper than any program has is refused.
    if (depth() > qMaxModuleDepth) return 0;
    subModules.reset();
    flags = 0;
    qFileOps& ops = qModuleFileOps();
    qFileStream in;
    if (path.empty() || !ops.exists(path) || !ops.open(in, path, 'r')) return 0;
    qProgFileHeader header;
    if (!header.read(in)) return 0;
    const bool noText = header.partOffset[PART_MODULE_TEXT] < 1 || header.partOffset[PART_MODULE_LIST] < 1 ||
                        (header.flags & FH_DOCUMENT);
    if (noText && !header.isLibrary) return 0;
    if (header.isLibrary) flags |= MODULE_LIBRARY;

    if (!seek(in, header.partOffset[PART_MODULE_LIST])) return 0;
    subModules.reset(new (std::nothrow) qModuleList(top ? top->program : program, this, 0, formatVersion));
    if (!subModules) return 0;
    if (!subModules->read(in, (header.flags & FH_RELATIVE_MODULES) ? 1 : 0)) {
        subModules.reset();
        return 0;
    }
    flags |= MODULE_FILE_EXISTS;
    int answer = 1;
    if (subModules->count() > 0)
        answer = subModules->resolveInstances(top);
    else
        subModules.reset();

    if (answer == 1 && header.codeTag == qCodeTag && header.partOffset[PART_CODE] > 0) {
        proc.reset(new (std::nothrow) qProc(this, 1));
        const bool read = proc && seek(in, header.partOffset[PART_CODE]) && proc->read(in) && in.good();
        if (read && proc->exModule && proc->exModule->status != 0) {
            if (editor) editor->setCompiledModule(proc.get());
        } else {
            proc.reset();
            answer = 0;
        }
    }
    if (!proc && noText) flags &= static_cast<uint8_t>(~MODULE_FILE_EXISTS);
    in.close();
    return answer;
}

// ------------------------------------------------------------------ saving

int qModuleEntry::saveFile() {
    if (!isSubModule() || !editor) return 0;
    WaitCursor wait(program);
    qFileOps& ops = qModuleFileOps();
    const std::string path = resolvedPath();
    auto fail = [&path]() {
        qEMessage("Unable to save module " + path + "   ", "Tavoret");
        return 0;
    };
    if (path.empty() || !(flags & MODULE_FILE_EXISTS) || !ops.exists(path)) return fail();

    // Beside P: B the backup, T the new file being written, C the old P kept
    // under a second name, which becomes the backup once P is replaced.
    const qFileName name(qModuleExtension, path);
    const std::string backup = withExtension(name, ".qbk");
    const std::string temp = withExtension(name, ".$$$");
    const std::string copy = withExtension(name, ".qb$");
    if (!ops.remove(temp) || !ops.remove(copy)) return fail();
    // The copy is complete and on the disk before anything else happens.
    if (!ops.keep(path, copy)) {
        ops.remove(copy);
        return fail();
    }
    auto discard = [&]() {
        ops.remove(temp);
        ops.remove(copy);
        return fail();
    };

    // The write buffer outlives the stream that uses it.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kWriteBuffer]);
    qFileStream in, out;
    if (!ops.open(in, copy, 'r')) return discard();
    qProgFileHeader header;
    if (!header.read(in) || header.partOffset[PART_MODULE_TEXT] < 1 || header.partOffset[PART_MODULE_LIST] < 1 ||
        (header.flags & FH_DOCUMENT))
        return discard();
    if (!ops.open(out, temp, 'w')) return discard();
    // Records are written field by field: a large buffer keeps that from
    // becoming one system call per few bytes (the C library ignores the size
    // unless it is given the buffer).
    if (buffer) std::setvbuf(out.handle, buffer.get(), _IOFBF, kWriteBuffer);

    // The current layout; positions 0 to 2 follow once the body is written,
    // 3 to 5 keep what the file had.
    const uint32_t oldText = header.partOffset[PART_MODULE_TEXT];
    for (int i = 0; i < 3; ++i) header.partOffset[i] = 0;
    bool ok = header.write(out) != 0;
    std::string inputPath;
    if (header.version > 1600) in.readString(inputPath);
    out.writeString(inputPath);
    // The Report and the Draft pass unchanged.
    ok = ok && in.good() && out.good() && copyUpTo(in, out, oldText);

    uint32_t pos0 = 0, pos1 = 0, pos2 = 0;
    ok = ok && tell(out, pos0) && editor->writeRecord(out) != 0;
    ok = ok && tell(out, pos1);
    if (ok) {
        if (subModules) {
            ok = subModules->write(out) != 0;
        } else {
            qModuleList emptyList(nullptr, nullptr, 0, formatVersion);
            ok = emptyList.write(out) != 0;
        }
    }
    if (ok) {
        if (proc && proc->exModule && !editor->changedSinceCompiled())
            ok = tell(out, pos2) && proc->write(out, 0, 0) && out.good();
        else
            ok = writeNoCode(out, this);
    }
    if (ok) {
        header.partOffset[PART_MODULE_TEXT] = pos0;
        header.partOffset[PART_MODULE_LIST] = pos1;
        header.partOffset[PART_CODE] = pos2;
        ok = seek(out, 0) && header.write(out) && ops.sync(out);
    }
    out.close();
    in.close();
    ok = ok && out.good();
    if (!ok) return discard();

    // P is replaced in one step; then the copy of the old P becomes the
    // backup. When that last step fails, the old P goes back in place.
    if (!ops.rename(temp, path)) return discard();
    if (!ops.rename(copy, backup)) {
        if (!ops.rename(copy, path)) ops.remove(copy);
        return fail();
    }
    ops.syncFolder(folderOf(path));
    editor->markSaved();
    if (program) program->showStatusMessage("Module saved");
    return 1;
}

// ------------------------------------------------------------------ closing

int qModuleEntry::queryClose() {
    if (!editor || !editor->isModified()) return 1;
    const std::string path = fileName ? fileName->fullPath : std::string();
    qYNCMessage box("Module " + path + " has been changed.\nSave before closing?   ", "Tavoret");
    if (box.cancelled() || box.result == 0) return 0;
    if (box.yes()) return saveFile();
    return 1;
}

int qModuleEntry::queryCloseTree() {
    bool othersInside = true;
    for (qModuleEntry* x = firstInstance(); x; x = x->nextEntry())
        if (x != this && !isAncestorOf(x)) othersInside = false;
    if (editor && othersInside && !queryClose()) return 0;
    if (subModules && !subModules->queryCloseTree(this)) return 0;
    return 1;
}

// ------------------------------------------------------------------ compiled tree

int qModuleEntry::writeCompiledTree(qFileStream& stream, int moduleFlag) {
    if (!proc || !proc->exModule || proc->exModule->status == 0 || stream.failed()) return 0;
    if (subModules) {
        if (!subModules->write(stream)) return 0;
    } else {
        qModuleList emptyList(nullptr, nullptr, 0, formatVersion);
        if (!emptyList.write(stream)) return 0;
    }
    if (!proc->write(stream, 0, moduleFlag) || stream.failed()) return 0;
    if (subModules && !subModules->writeCompiledTree(stream, moduleFlag)) return 0;
    return 1;
}
