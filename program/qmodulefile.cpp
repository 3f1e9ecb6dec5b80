// Module files: creating a new one, loading a module's list and code from
// one, saving a module through its backup without ever risking the only
// copy, the close questions and the compiled tree of executables and
// libraries.
//
// A module file is laid out like a program file: header, input-file path,
// Report, Draft, the module's text (header position 0), its module list
// (position 1) and its compiled code (position 2 when it matches the text).
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <system_error>

#include "compiler/qcompile.h"
#include "docrecord/qdocumentrecord.h"
#include "foundation/qmessage.h"
#include "foundation/qstream.h"
#include "interp/qexmodule.h"
#include "foundation/qfileops.h"
#include "program/qmoduleentry.h"
#include "program/qmodulehost.h"
#include "program/qmodulelist.h"
#include "program/qprogfileheader.h"
#include "program/qprogramfile.h"
#include "foundation/qsavefile.h"

namespace {

constexpr int qMaxModuleDepth = 256;

// Copies the bytes of `in` from its position up to `end`.
bool copyUpTo(qFileStream& in, qFileStream& out, uint32_t end) {
    uint32_t at = 0;
    if (!qStreamPosition(in, at) || end < at) return false;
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
    std::unique_ptr<qDocumentRecord> document(new (std::nothrow) qDocumentRecord());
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
        ok = ok && qStreamPosition(out, pos0) && empty->writeRecord(out) != 0;
        ok = ok && qStreamPosition(out, pos1) && list->write(out) != 0;
        ok = ok && writeNoCode(out, this);
    }
    if (ok) {
        header.partOffset[PART_MODULE_TEXT] = pos0;
        header.partOffset[PART_MODULE_LIST] = pos1;
        ok = qStreamSeek(out, 0) && header.write(out) && ops.sync(out);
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

    if (!qStreamSeek(in, header.partOffset[PART_MODULE_LIST])) return 0;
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
        const bool read = proc && qStreamSeek(in, header.partOffset[PART_CODE]) && proc->read(in) && in.good();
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
    // The box names the module's file; a failed system call adds its reason.
    auto fail = [&path](int error) {
        std::string text = "Unable to save module " + path + "   ";
        if (error != 0) text += "\n" + std::generic_category().message(error);
        qEMessage(text, "Tavoret");
        return 0;
    };
    if (path.empty() || !(flags & MODULE_FILE_EXISTS) || !ops.exists(path)) return fail(0);

    // The new file is written from the old one, read under the second name
    // the save keeps it by: its documents pass unchanged.
    const qSaveNames names = qProgramSaveNames(path);
    auto write = [&](qFileStream& out) {
        qFileStream in;
        if (!ops.open(in, names.kept, 'r')) return false;
        qProgFileHeader header;
        if (!header.read(in) || header.partOffset[PART_MODULE_TEXT] < 1 ||
            header.partOffset[PART_MODULE_LIST] < 1 || (header.flags & FH_DOCUMENT))
            return false;
        // The current layout; positions 0 to 3 follow once the body is
        // written, 4 and 5 keep what the file had.
        const uint32_t oldText = header.partOffset[PART_MODULE_TEXT];
        const uint32_t oldExtra = header.partOffset[PART_EXTRA_TEXT];
        for (int i = 0; i <= PART_EXTRA_TEXT; ++i) header.partOffset[i] = 0;
        bool ok = header.write(out) != 0;
        std::string inputPath;
        if (header.version > 1600) in.readString(inputPath);
        out.writeString(inputPath);
        ok = ok && in.good() && out.good() && copyUpTo(in, out, oldText);

        uint32_t pos0 = 0, pos1 = 0, pos2 = 0;
        ok = ok && qStreamPosition(out, pos0) && editor->writeRecord(out) != 0;
        ok = ok && qStreamPosition(out, pos1);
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
                ok = qStreamPosition(out, pos2) && proc->write(out, 0, 0) && out.good();
            else
                ok = writeNoCode(out, this);
        }
        // A module that is also a program of its own keeps that program's
        // Extra module text: it is the last part, carried over as it was.
        // (A position that names no place in the old file names nothing.)
        uint32_t pos3 = 0;
        const uint64_t end = ok ? qStreamFileSize(in) : 0;
        if (ok && oldExtra > oldText && end > oldExtra && end <= UINT32_MAX)
            ok = qStreamSeek(in, oldExtra) && qStreamPosition(out, pos3) &&
                 copyUpTo(in, out, static_cast<uint32_t>(end));
        if (!ok) return false;
        header.partOffset[PART_MODULE_TEXT] = pos0;
        header.partOffset[PART_MODULE_LIST] = pos1;
        header.partOffset[PART_CODE] = pos2;
        header.partOffset[PART_EXTRA_TEXT] = pos3;
        return qStreamSeek(out, 0) && header.write(out) != 0;
    };
    qSaveFailure failure;
    if (!qSaveThroughTemp(names, write, nullptr, &failure)) return fail(failure.error);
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
