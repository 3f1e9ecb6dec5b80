// Program files, executables, libraries, Report and Draft files, RTF
// exports and input files: their layouts, readers and writers.
#include "program/qprogramfile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <map>
#include <new>
#include <system_error>

#include <sys/stat.h>

#include "compiler/qcompile.h"
#include "foundation/qfilename.h"
#include "foundation/qstream.h"
#include "interp/qexmodule.h"
#include "interp/qstreamlimit.h"
#include "foundation/qfileops.h"
#include "program/qmoduleeditor.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "output/qprogramdocument.h"

namespace {

// Both strings end up in the reason field of qProgramRead, which qOpenErrorText places in the
// message shown for a failed open.
constexpr const char* kReadError = "Read error.";
constexpr const char* kMemoryError = "Memory allocation error.";

// The header's part positions 1 to 4 (partOffset 0 to 3): each one set
// lies at or after the header, inside the file, and after every position
// set before it.
bool offsetsSound(qFileStream& s, const qProgFileHeader& h) {
    // A stream without a handle has size 0, so any position that is set then fails the test. The
    // size query puts the file position back, so callers can go on reading in sequence after this
    // check.
    const uint64_t size = qStreamFileSize(s);
    uint32_t last = 0;
    for (int i = 0; i < 4; ++i) {
        const uint32_t p = h.partOffset[i];
        if (p == 0) continue;
        // The comparison with last is strict, so two parts cannot share a start. In a 1000-byte
        // file, positions 0, 500, 900, 0 pass, because zeros are skipped; 0, 900, 500, 0 fail at
        // 500, which is not above 900.
        if (p < qProgFileHeaderBytes || p >= size || p <= last) return false;
        last = p;
    }
    return true;
}

bool seekTo(qFileStream& s, uint32_t pos) {
    if (!s.handle) return false;
    if (std::fseek(s.handle, static_cast<long>(pos), SEEK_SET) != 0) {
        s.error = 1;
        return false;
    }
    // The seek's result replaces the error word (a failed document read
    // before it no longer counts).
    s.error = 0;
    return true;
}

// A missing document counts as not read, just like one that fails. The body reader then takes the
// same way out in both cases, by seeking to the main text.
bool readDocumentInto(qFileStream& in, qProgramDocument* doc) {
    if (!doc || in.failed()) return false;
    return doc->readDocument(in) != 0 && in.good();
}

}  // namespace

// ---------------------------------------------------------------- shares

int16_t qShareToPercent(float share) {
    // The product is taken in double and then both rounded and truncated; the rounded value wins
    // if it converts back to exactly this float. For 0.29f the product is about 28.9999992: r is
    // 29, 29 * 0.01 as a float is the share again, so 29 is kept where truncation would give 28.
    // For 0.257f r is 26, which converts to another float, so 25 is stored.
    const double x = static_cast<double>(share) * 100.0;
    if (!std::isfinite(x)) return 0;
    const double r = std::nearbyint(x);
    double p = (static_cast<float>(r * 0.01) == share) ? r : std::trunc(x);
    // Clamping comes before the cast because converting a double outside the int16_t range is
    // undefined. NaN and infinities have already left as 0.
    if (p > 32767) p = 32767;
    if (p < -32768) p = -32768;
    return static_cast<int16_t>(p);
}

// This must stay the same expression as the round-trip test in qShareToPercent, a double product
// narrowed to float. If one of them changes, shares can lose a percent on each load and save.
float qPercentToShare(int16_t percent) { return static_cast<float>(percent * 0.01); }

// The state decides every flag, both shares and the kind of file, so whatever an earlier read left
// there does not survive. The tags and version are left as they were.
void qFillProgramHeader(qProgFileHeader& h, const qProgramWindowState& st) {
    h.setDefaults(st.panesFlag);
    h.isLibrary = 0;
    // The helper clears as well as sets, which matters because setDefaults turns some bits on.
    // Clearing FH_FROZEN also makes a frozen program, once saved, an ordinary file with a single
    // body.
    auto set = [&h](uint32_t bit, bool on) { h.flags = on ? (h.flags | bit) : (h.flags & ~bit); };
    set(FH_ARRANGEMENT, !st.stacked);
    set(FH_REPORT_SHOWN, st.reportShown);
    // No watch or evaluator pane is ever made.
    set(FH_EVALUATOR_SHOWN, false);
    set(FH_WATCHER_SHOWN, false);
    set(FH_FROZEN, false);
    set(FH_DOCUMENT, false);
    set(FH_RELATIVE_MODULES, st.relativeModules);
    set(FH_EXTRA_OPEN, st.extraEnabled);
    set(FH_INPUT_OPEN, st.inputOpen);
    h.splitFirst = qShareToPercent(st.messageShare);
    h.splitSecond = qShareToPercent(st.documentShare);
    // The first header goes out with these zeros as placeholders; qWriteProgramFile fills in the
    // positions once the parts are written.
    for (uint32_t& p : h.partOffset) p = 0;
}

// ---------------------------------------------------------------- opening

uint64_t qStreamFileSize(qFileStream& s) {
    // Measures by seeking to the end and back, without touching the stream's error word. An empty
    // file also answers 0.
    if (!s.handle) return 0;
    const long here = std::ftell(s.handle);
    if (here < 0 || std::fseek(s.handle, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(s.handle);
    std::fseek(s.handle, here, SEEK_SET);
    return end > 0 ? static_cast<uint64_t>(end) : 0;
}

std::string qSystemReason(int error) {
    if (error == 0) return kReadError;
    return std::generic_category().message(error) + ".";
}

std::string qFileOpenReason(const std::string& path) {
    struct stat st;
    if (path.empty()) return qNotFoundReason;
    // stat follows symbolic links, so a link to a regular file is accepted. ENOTDIR, where a
    // component of the path is not a folder, is reported as not found too.
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? std::string(qNotFoundReason) : qSystemReason(errno);
    if (S_ISREG(st.st_mode)) return std::string();
    if (S_ISDIR(st.st_mode)) return "A folder, not a file.";
    if (S_ISFIFO(st.st_mode)) return "A pipe, not a file.";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "A device, not a file.";
    if (S_ISSOCK(st.st_mode)) return "A socket, not a file.";
    return "Not a file.";
}

std::string qNewerVersionReason(int32_t version) {
    char number[64];
    // Version 1750 becomes "1.75", since %g drops trailing zeros. Numbers above 9999 do not get
    // here from a tag: qVersionFromTag folds them to 1600 or 1601, below the limit.
    std::snprintf(number, sizeof number, "%g", version * 0.001);
    return std::string("A newer version of Tavoret is required (>= ") + number + ").  ";
}

std::string qOpenErrorText(const std::string& nameAndExtension, const std::string& reason, uint32_t status) {
    char code[32];
    // The width pads with blanks, so status 0x40 appears as "[  40]".
    std::snprintf(code, sizeof code, "%4x", status);
    return "Unable to open " + nameAndExtension + ": " + reason + "\n[" + code + "]   ";
}

int qReadProgramHeader(qFileStream& in, qProgFileHeader& header, std::string& reason) {
    // Starting from a fresh record matters because read leaves alone the positions an older layout
    // lacks; values from a previous file would otherwise pass as this file's.
    header = qProgFileHeader();
    if (!header.read(in)) {
        reason = kReadError;
        return 0;
    }
    if (header.version > qNewestFileVersion) {
        reason = qNewerVersionReason(header.version);
        return 0;
    }
    return 1;
}

int qReadProgramBody(qFileStream& in, const qProgFileHeader& header, const qProgramParts& parts,
                     qProgramRead& result) {
    // Below version 1500 the order is main text, Report, Draft. From 1500 on it is Report, Draft,
    // main text, module list, code, Extra text. Success depends on the main text and, in the newer
    // layout, the module list; the other parts may fail and are then emptied, marked uncompiled or
    // skipped.
    bool ok = in.good();
    bool reportRead = false, draftRead = false, codeRead = false;
    // A module file written without documents holds its text right after
    // the input path: there is nothing to read there, and nothing failed.
    uint32_t here = 0;
    const bool noDocuments = ok && header.version >= 1500 && header.partOffset[PART_MODULE_TEXT] >= 1 &&
                             qStreamPosition(in, here) && here == header.partOffset[PART_MODULE_TEXT];
    const int32_t version = header.version;
    // The seeks below use these positions unchecked, so this test has to come first.
    if (ok && !offsetsSound(in, header)) ok = false;
    if (ok && version < 1500) {
        ok = parts.mainEditor && parts.mainEditor->readRecord(in) && in.good();
        if (ok) reportRead = readDocumentInto(in, parts.report);
        // Without a position table the Draft can be found only where the Report ended, so it is
        // not tried after a failed Report.
        if (ok && reportRead) draftRead = readDocumentInto(in, parts.draft);
        // A document that failed may have left the stream failed: the
        // program text is what counts here.
        in.error = 0;
    } else if (ok) {
        if (!noDocuments) reportRead = readDocumentInto(in, parts.report);
        if (reportRead) draftRead = readDocumentInto(in, parts.draft);
        // When both documents were read, the stream already stands at the main text and no seek is
        // made. Otherwise the place is unknown, and without a stored position for the text the
        // whole read fails.
        if (!reportRead || !draftRead) {
            if (header.partOffset[PART_MODULE_TEXT] >= 1)
                ok = seekTo(in, header.partOffset[PART_MODULE_TEXT]);
            else
                ok = false;
        }
        ok = ok && parts.mainEditor && parts.mainEditor->readRecord(in) && in.good();
        ok = ok && parts.moduleList &&
             parts.moduleList->read(in, (header.flags & FH_RELATIVE_MODULES) ? 1 : 0) && in.good();
        // The list is passed as its own top because it is the main module's list, the root of the
        // module tree.
        if (ok) parts.moduleList->resolveInstances(parts.moduleList);
        // Code depends on its own tag, apart from the file version. Files below 1620 get the old
        // code tag from the header reader, so their code is skipped and the text is marked
        // uncompiled further down.
        if (ok && header.codeTag == qCodeTag && parts.mainProc) {
            // Code that cannot be read only leaves the text uncompiled. It
            // is read where the header says, when it says.
            bool at = true;
            // With position 0 the read continues right after the module list, where
            // qWriteProgramFile puts its codeless form. The exModule test below keeps that from
            // counting as code.
            if (header.partOffset[PART_CODE] >= 1) at = seekTo(in, header.partOffset[PART_CODE]);
            codeRead = at && parts.mainProc->read(in) && in.good() && parts.mainProc->exModule != nullptr;
            in.error = 0;
        }
        if (ok && header.partOffset[PART_EXTRA_TEXT] >= 1 && parts.extraEditor) {
            if (seekTo(in, header.partOffset[PART_EXTRA_TEXT])) parts.extraEditor->readRecord(in);
            in.error = 0;
        }
    }

    // The parts may already be partly filled here, and the documents are not emptied on this path,
    // so a caller must not use them after a 0.
    if (!ok) {
        result.status |= 0x40;
        result.reason = kReadError;
        result.ok = 0;
        return 0;
    }
    // A document whose read failed (or was not tried) is emptied.
    bool cleared = true;
    if (!reportRead && parts.report) cleared = parts.report->clearDocument() != 0;
    if (cleared && !draftRead && parts.draft) cleared = parts.draft->clearDocument() != 0;
    if (!cleared) {
        result.status |= 0x80;
        result.reason = kMemoryError;
        result.ok = 0;
    } else {
        result.ok = 1;
        // A file without documents, or a caller that passed no Report, is not reported as a
        // failure.
        result.reportFailed = !reportRead && parts.report && !noDocuments;
    }
    // Marking comes before codeCurrent is worked out. Code that was read still has to match the
    // text: an editor that says it changed since compiling makes codeCurrent false.
    if (!codeRead && parts.mainEditor) parts.mainEditor->markNotCompiled();
    result.codeCurrent = codeRead && parts.mainEditor && !parts.mainEditor->changedSinceCompiled();
    return result.ok;
}

int qReadProgramFileBody(qFileStream& in, const qProgFileHeader& header, const qProgramParts& parts,
                         std::string& inputPath, qProgramRead& result) {
    inputPath.clear();
    // The limit lies between the two folded versions: 1601 carries an input path and 1600 does
    // not. Reading a string from a 1600 file would eat the start of its body.
    if (header.version > 1600) in.readString(inputPath);
    if (!qReadProgramBody(in, header, parts, result)) return 0;
    if ((header.flags & FH_FROZEN) && in.good()) {
        // A frozen program: the same body once more, from where the first
        // read ended. Its positions are those of the first, so the second
        // is read in file order only.
        qProgFileHeader second = header;
        // With all positions 0 the second pass cannot seek past a failed document, so from version
        // 1500 on such a failure makes the whole read fail. It also skips the Extra text, leaving
        // what the first pass read.
        for (uint32_t& p : second.partOffset) p = 0;
        if (header.version > 1600) in.readString(inputPath);
        qProgramRead again;
        if (!qReadProgramBody(in, second, parts, again)) {
            result = again;
            return 0;
        }
        // Both passes fill the same parts. A Report failure in either is kept, while codeCurrent
        // comes from the second pass, whose text and code are the ones now held.
        result.reportFailed = result.reportFailed || again.reportFailed;
        result.codeCurrent = again.codeCurrent;
    }
    return result.ok;
}

int qReadStandaloneDocument(qFileStream& in, qProgramDocument& document, qProgramRead& result) {
    // The caller must have read the header already, so that the stream stands at the document.
    if (in.good() && document.readDocument(in) && in.good()) {
        result.ok = 1;
        return 1;
    }
    result.ok = 0;
    result.status |= 0x80;
    result.reason = kReadError;
    return 0;
}

int qReadMainModuleText(const std::string& path, qModuleEditor& editor) {
    qFileStream in;
    if (!qModuleFileOps().open(in, path, 'r')) return 0;
    qProgFileHeader header;
    // Files below version 1500 store no positions, so they are refused here although
    // qReadProgramBody can read their text.
    if (!header.read(in) || header.partOffset[PART_MODULE_TEXT] < 1 || !offsetsSound(in, header)) return 0;
    if (!seekTo(in, header.partOffset[PART_MODULE_TEXT])) return 0;
    return editor.readRecord(in) && in.good() ? 1 : 0;
}

// ---------------------------------------------------------------- writing

bool qWriteProgramFile(qFileStream& out, qProgFileHeader& header, const qProgramWindowState& state,
                       const qProgramParts& parts, const std::string& inputPath) {
    // The header is written twice: first with zero positions to reserve its bytes, then over the
    // same place with the real ones. This works because both forms have the same length, the tags
    // being constants and the other fields of fixed width.
    qFillProgramHeader(header, state);
    if (!header.write(out)) return false;
    out.writeString(inputPath);
    if (out.failed()) return false;
    // With neither document, the main text starts right after the input path. qReadProgramBody
    // recognises that from the text's stored position.
    if (parts.report && !parts.report->writeToProgramFile(out)) return false;
    if (parts.draft && !parts.draft->writeFormatOnly(out)) return false;
    uint32_t pos[4] = {0, 0, 0, 0};
    if (!qStreamPosition(out, pos[0]) || !parts.mainEditor || !parts.mainEditor->writeRecord(out)) return false;
    if (!qStreamPosition(out, pos[1]) || !parts.moduleList || !parts.moduleList->write(out)) return false;
    // Code that does not belong to the text written is left out (offset 3
    // stays 0): the tag and a presence byte 0.
    const bool current = parts.mainProc && parts.mainProc->exModule && !parts.mainEditor->changedSinceCompiled();
    if (current && !qStreamPosition(out, pos[2])) return false;
    if (parts.mainProc) {
        if (!parts.mainProc->write(out, current ? 0 : 1, 0) || out.failed()) return false;
    } else {
        out.writeByte(11).writeByte(0);
    }
    // An empty Extra editor writes nothing and its position stays 0, which tells the reader to
    // skip it.
    if (parts.extraEditor && parts.extraEditor->lineCount() > 0) {
        if (!qStreamPosition(out, pos[3]) || !parts.extraEditor->writeRecord(out)) return false;
    }
    // Every position must still fit the 32-bit field: the end of the file
    // included, or a reader could not check them.
    uint32_t end = 0;
    if (!qStreamPosition(out, end)) return false;
    // The order of pos follows qFilePart: text, list, code, Extra. The last two header positions
    // stay 0.
    for (int i = 0; i < 4; ++i) header.partOffset[i] = pos[i];
    return qStreamSeek(out, 0) && header.write(out) != 0;
}

int qSaveProgramFile(const std::string& path, qProgFileHeader& header, const qProgramWindowState& state,
                     const qProgramParts& parts, const std::string& inputPath, const qSaveRetry& retry,
                     qSaveFailure* failure) {
    // Writing works on a copy, so a failed save leaves the caller's header as it was.
    qProgFileHeader written = header;
    auto write = [&](qFileStream& out) { return qWriteProgramFile(out, written, state, parts, inputPath); };
    if (!qSaveThroughTemp(qProgramSaveNames(path), write, retry, failure)) return 0;
    header = written;
    if (parts.mainEditor) parts.mainEditor->markSaved();
    if (parts.extraEditor) parts.extraEditor->markSaved();
    if (parts.report) parts.report->markSaved();
    // relinkNeeded is left alone, because saving does not link the program.
    if (parts.moduleList) parts.moduleList->modified = 0;
    return 1;
}

namespace {

bool writeCompiled(qFileStream& out, qProgFileHeader& header, const qProgramParts& parts, bool executable,
                   const std::string& inputPath) {
    // Executables and libraries share this writer; a library leaves out the input path and both
    // documents. The module tree has no position of its own and must follow the main code
    // directly, because qReadCompiledProgram reads on from there.
    if (!header.write(out)) return false;
    if (executable) {
        out.writeString(inputPath);
        if (out.failed()) return false;
        if (parts.report && !parts.report->writeToProgramFile(out)) return false;
        if (parts.draft && !parts.draft->writeFormatOnly(out)) return false;
    }
    uint32_t listAt = 0, codeAt = 0;
    if (!qStreamPosition(out, listAt) || !parts.moduleList || !parts.moduleList->write(out)) return false;
    // A program that was not compiled stops here with false; unlike a program file, a compiled
    // file has no codeless form.
    if (!qStreamPosition(out, codeAt) || !parts.mainProc || !parts.mainProc->exModule) return false;
    const int flag = executable ? 1 : 0;
    if (!parts.mainProc->write(out, 0, flag) || out.failed()) return false;
    if (!parts.moduleList->writeCompiledTree(out, flag) || out.failed()) return false;
    uint32_t end = 0;
    if (!qStreamPosition(out, end)) return false;
    // Position 0 says that no source text is inside, so qReadMainModuleText refuses such a file.
    header.partOffset[PART_MODULE_TEXT] = 0;
    header.partOffset[PART_MODULE_LIST] = listAt;
    header.partOffset[PART_CODE] = codeAt;
    return qStreamSeek(out, 0) && header.write(out) != 0;
}

void compiledHeader(qProgFileHeader& h, bool library, bool reportShown) {
    h = qProgFileHeader();
    h.isLibrary = library ? 1 : 0;
    h.flags = (!library && reportShown) ? uint32_t(FH_REPORT_SHOWN) : 0u;
}

}  // namespace

bool qWriteExecutable(qFileStream& out, qProgFileHeader& header, const qProgramParts& parts,
                      const std::string& inputPath, bool reportShown) {
    compiledHeader(header, false, reportShown);
    return writeCompiled(out, header, parts, true, inputPath);
}

bool qWriteLibrary(qFileStream& out, qProgFileHeader& header, const qProgramParts& parts) {
    compiledHeader(header, true, false);
    return writeCompiled(out, header, parts, false, std::string());
}

int qCreateExecutable(const std::string& path, const qProgramParts& parts, const std::string& inputPath,
                      bool reportShown, const qSaveRetry& retry, qSaveFailure* failure) {
    auto write = [&](qFileStream& out) {
        // The header is local to each call of the writer, so the positions found are not handed
        // back to the caller.
        qProgFileHeader h;
        return qWriteExecutable(out, h, parts, inputPath, reportShown);
    };
    return qSaveThroughTemp(qSiblingSaveNames(path), write, retry, failure);
}

int qCreateLibrary(const std::string& path, const qProgramParts& parts, const qSaveRetry& retry,
                   qSaveFailure* failure) {
    auto write = [&](qFileStream& out) {
        qProgFileHeader h;
        return qWriteLibrary(out, h, parts);
    };
    return qSaveThroughTemp(qSiblingSaveNames(path), write, retry, failure);
}

bool qIsRtfPath(const std::string& path) {
    const qFileName name(std::string(), path);
    std::string ext = name.extension;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 can be as plain char.
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".RTF";
}

int qSaveDocumentFile(const std::string& path, qProgramDocument& document, int panesFlag, const qSaveRetry& retry,
                      qSaveFailure* failure) {
    const bool rtf = qIsRtfPath(path);
    auto write = [&](qFileStream& out) {
        // RTF goes straight to the C file handle without a program header; the other form starts
        // with one.
        if (rtf) return document.writeRtf(out.handle) != 0 && out.good();
        qProgFileHeader h;
        h.setDefaults(panesFlag);
        h.flags |= FH_DOCUMENT;
        return h.write(out) && document.writeDocumentFile(out) != 0 && out.good();
    };
    if (!qSaveThroughTemp(qSiblingSaveNames(path), write, retry, failure)) return 0;
    if (!rtf) document.markSaved();
    return 1;
}

int qSaveTextFile(const std::string& path, const std::string& text, const qSaveRetry& retry, qSaveFailure* failure) {
    auto write = [&](qFileStream& out) {
        // An empty text leaves an empty file and still counts as success.
        if (!text.empty()) out.writeRaw(text.data(), text.size());
        return out.good();
    };
    return qSaveThroughTemp(qSiblingSaveNames(path), write, retry, failure);
}

// ---------------------------------------------------------------- executables read back

namespace {

// Reads, for each entry of list in order, what the writer put there: an
// entry whose file an earlier entry of the tree named joins that entry's
// chain; any other holds the file's code: its own module list, its code,
// then the same for its list.
bool readTree(qFileStream& in, qModuleList& list, std::map<std::string, qModuleEntry*>& holders, bool executable,
              int depth) {
    // Bounds the recursion, so deeply nested lists in a file cannot exhaust the stack.
    if (depth > 256) return false;
    for (int i = 0; i < list.count(); ++i) {
        qModuleEntry* e = list.entries[std::size_t(i)];
        const std::string path = list.entryPath(i);
        auto found = holders.find(path);
        if (found != holders.end()) {
            found->second->joinChain(e);
            continue;
        }
        // The entry is registered before its own list is read, so a module that names itself,
        // directly or through others, joins the chain instead of being read again without end. If
        // main lists A and B, and A lists B, the stream holds A's list and code, then B's; main's
        // own B then joins the one below A and takes no bytes.
        holders.emplace(path, e);
        e->subModules.reset(new (std::nothrow) qModuleList(list.program, e, 0, list.formatVersion));
        if (!e->subModules || !e->subModules->read(in, 0) || in.failed()) return false;
        e->proc.reset(new (std::nothrow) qProc(e, 1));
        if (!e->proc || !e->proc->read(in, executable) || in.failed() || !e->proc->exModule) return false;
        e->flags |= MODULE_FILE_EXISTS;
        if (!readTree(in, *e->subModules, holders, executable, depth + 1)) return false;
        // The empty list is dropped only after the walk, which needed it; a module without modules
        // of its own ends with no list.
        if (e->subModules->count() == 0) e->subModules.reset();
    }
    return true;
}

}  // namespace

int qReadCompiledProgram(qFileStream& in, const qProgFileHeader& header, qCompiledProgram& program) {
    const bool executable = !header.isLibrary;
    program.isLibrary = !executable;
    if (header.partOffset[PART_MODULE_LIST] < 1 || header.partOffset[PART_CODE] < 1) return 0;
    if (!offsetsSound(in, header)) return 0;
    if (header.partOffset[PART_CODE] <= header.partOffset[PART_MODULE_LIST]) return 0;
    // The stream must still stand right after the header here. The Report and Draft that follow in
    // an executable are passed over by the seek to the module list.
    if (executable && header.version > 1600) in.readString(program.inputPath);
    if (in.failed()) return 0;
    program.main.reset(new (std::nothrow) qModuleEntry(nullptr, nullptr, nullptr, uint32_t(header.version)));
    if (!program.main) return 0;
    qModuleEntry& m = *program.main;
    m.subModules.reset(new (std::nothrow) qModuleList(nullptr, &m, 0, uint32_t(header.version)));
    m.proc.reset(new (std::nothrow) qProc(&m, 0));
    if (!m.subModules || !m.proc) return 0;
    if (!seekTo(in, header.partOffset[PART_MODULE_LIST]) || !m.subModules->read(in, 0) || in.failed()) return 0;
    uint32_t here = 0;
    // The main code follows the list directly.
    if (!qStreamPosition(in, here) || here != header.partOffset[PART_CODE]) return 0;
    if (!m.proc->read(in, executable) || in.failed() || !m.proc->exModule) return 0;
    // The map borrows its pointers; the entries belong to the lists under program.main. The main
    // module itself is not entered.
    std::map<std::string, qModuleEntry*> holders;
    return readTree(in, *m.subModules, holders, executable, 0) ? 1 : 0;
}

// ---------------------------------------------------------------- paths

std::string qMakeRelativePath(const std::string& base, const std::string& target) {
    const qFileName b(std::string(), base), t(std::string(), target);
    if (t.directory == b.directory) return t.name + t.extension;
    // An empty base directory is excluded because it would be a prefix of every path. With
    // directories "/w/" and "/w/lib/" the first three characters match, and the result begins with
    // "lib/".
    if (!b.directory.empty() && b.directory.size() < t.directory.size() &&
        t.directory.compare(0, b.directory.size(), b.directory) == 0)
        return t.directory.substr(b.directory.size()) + t.name + t.extension;
    // A target beside or above the base folder keeps its full path; no ".." steps are made.
    return t.fullPath;
}

std::string qResolveStoredPath(const std::string& folder, const std::string& stored) {
    // An empty path stays empty instead of turning into the folder itself. Otherwise the two
    // strings are simply joined, so any ".." in the stored path remains.
    if (stored.empty() || stored[0] == '/') return stored;
    return folder + stored;
}
