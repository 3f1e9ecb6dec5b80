// Module files: a new file's bytes, loading, the safe save with failures
// injected at every step, and the close question.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "docmodel/qpagesetup.h"
#include "moduletest.h"
#include "platform/qui.h"
#include "foundation/qfileops.h"
#include "program/qprogfileheader.h"

namespace {

// File operations that fail at one chosen call. Writes fail for real: the
// stream of the file being written runs on a cookie that refuses bytes past
// a limit.
class FailingOps : public qFileOps {
public:
    enum Kind { NONE, COPY, WRITE, SYNC, RENAME };
    Kind kind = NONE;
    int which = 1;  // the n-th call of that kind fails (from 1)
    long writeLimit = 0;
    // Indexed by Kind, whose last value RENAME is 4.
    int calls[5] = {0, 0, 0, 0, 0};

    bool noLinks = false;  // a file system without hard links: the old file is copied
    bool keep(const std::string& from, const std::string& to) override {
        // The failure comes before either way of keeping the file, so nothing on disk has been
        // touched.
        if (failNow(COPY)) return false;
        // The target is removed before the copy, and no copy is tried if that fails.
        return noLinks ? remove(to) && copy(from, to) : qFileOps::keep(from, to);
    }
    bool rename(const std::string& from, const std::string& to) override {
        return failNow(RENAME) ? false : qFileOps::rename(from, to);
    }
    bool sync(qFileStream& s) override { return failNow(SYNC) ? false : qFileOps::sync(s); }
    bool open(qFileStream& s, const std::string& path, char mode) override {
        // The mode is tested first, so opening a file for reading does not advance the count of
        // writes.
        if (mode != 'w' || !failNow(WRITE)) return qFileOps::open(s, path, mode);
        s.close();
        // The cookie owns the real file from here on; its close callback closes the file and frees
        // the cookie.
        auto* cookie = new Cookie{std::fopen(path.c_str(), "wb"), writeLimit};
        if (!cookie->file) {
            delete cookie;
            return false;
        }
        cookie_io_functions_t io{};
        io.write = [](void* c, const char* buf, size_t n) -> ssize_t {
            auto* k = static_cast<Cookie*>(c);
            // A chunk that would pass the limit is refused whole, so the file ends with the last
            // chunk that fitted. The stream buffers its output, so the refusal may show up at a
            // flush or close, later than the write call that supplied the bytes.
            if (k->left < long(n)) {
                errno = ENOSPC;
                return -1;
            }
            k->left -= long(n);
            return ssize_t(std::fwrite(buf, 1, n, k->file));
        };
        // The stream expects the new offset back through the pointer, not as the return value,
        // which is just 0 or -1.
        io.seek = [](void* c, off64_t* off, int whence) -> int {
            auto* k = static_cast<Cookie*>(c);
            if (std::fseek(k->file, long(*off), whence) != 0) return -1;
            *off = std::ftell(k->file);
            return 0;
        };
        io.close = [](void* c) -> int {
            auto* k = static_cast<Cookie*>(c);
            int r = std::fclose(k->file);
            delete k;
            return r;
        };
        s.handle = fopencookie(cookie, "wb", io);
        // The base class's open was bypassed, so the handle and the error state are both set here.
        s.error = s.handle ? 0 : 1;
        return s.handle != nullptr;
    }

private:
    struct Cookie {
        std::FILE* file;
        long left;
    };
    // A failing call answers with the errno a real system gives for it.
    bool failNow(Kind k) {
        // The counter moves only when the kind matches. With which = 2 the first call passes, the
        // second fails and a third passes again, so whatever a save does after the failure is not
        // hindered.
        if (kind != k || ++calls[k] != which) return false;
        // WRITE also ends up with EXDEV here, but the cookie sets ENOSPC later, when it refuses
        // the bytes.
        errno = k == COPY ? EPERM : k == SYNC ? EIO : EXDEV;
        return true;
    }
};

struct OpsScope {
    // Installing returns the operations that were in force. The destructor puts them back even
    // when an ASSERT leaves the test early, so the ops object must be declared before the scope.
    explicit OpsScope(qFileOps& ops) : previous(qSetModuleFileOps(&ops)) {}
    ~OpsScope() { qSetModuleFileOps(previous); }
    qFileOps* previous;
};

qHeadlessUI& quietUI() {
    static qHeadlessUI ui(nullptr);
    return ui;
}

}  // namespace

TEST(ModuleFile, ANewFileHoldsEmptyPartsAtItsPositions) {
    Program p(tavTestTmp());
    // A file left by an earlier run would make the creation refuse.
    std::filesystem::remove(p.dir + "new.tav");
    qModuleEntry* e = p.add("New", "new.tav");
    ASSERT_EQ(e->createFile(), 1);
    EXPECT_TRUE(e->flags & MODULE_FILE_EXISTS);
    const Bytes b = tavFileBytes<Bytes>(p.dir + "new.tav");
    ASSERT_GT(b.size(), 72u);
    EXPECT_EQ(b[0], 0xAA);
    EXPECT_EQ(tavU32At(b, 40), 0x47u);  // the defaults
    // Three part positions stand at 48, 52 and 56: the text, the part opening with 0xA0 and the
    // compiled code. A position of 0 means that the part is absent.
    const uint32_t pos0 = tavU32At(b, 48), pos1 = tavU32At(b, 52);
    EXPECT_GT(pos0, 72u);
    EXPECT_EQ(tavU32At(b, 56), 0u);
    EXPECT_EQ(Bytes(b.begin() + pos0, b.begin() + pos0 + 7), (Bytes{0x0B, 0x00, 0x0F, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(pos1, pos0 + 7);
    EXPECT_EQ(b[pos1], 0xA0);
    EXPECT_EQ(Bytes(b.end() - 2, b.end()), (Bytes{0x0B, 0x00}));
    // An empty input-file path, then the Report with its page setup flagged
    // as having no body.
    EXPECT_EQ(Bytes(b.begin() + 72, b.begin() + 78), (Bytes{0, 0, 0, 0x0B, 0x00, 0x20}));
    // A second page setup record opens the Draft, 79 bytes plus the tables on.
    std::size_t draft = 0;
    // The first page setup begins at 75, after 72 header bytes and 3 for the empty path. Starting
    // one whole record later keeps it from being found again, and the bound keeps the three-byte
    // look ahead inside the documents.
    for (std::size_t i = 75 + qPageSetup::kFileBytes; i + 2 < pos0; ++i)
        if (b[i] == 0x0B && b[i + 1] == 0x00 && b[i + 2] == 0x20) draft = i;
    EXPECT_GT(draft, 75u);

    // A file that exists is never overwritten by a creation.
    qUIScope ui(quietUI());
    const Bytes before = tavFileBytes<Bytes>(p.dir + "new.tav");
    qModuleEntry* again = p.add("Again", "new.tav");
    EXPECT_EQ(again->createFile(), 0);
    EXPECT_EQ(tavFileBytes<Bytes>(p.dir + "new.tav"), before);
}

TEST(ModuleFile, SavesKeepThePreviousFileAsBackup) {
    Program p(tavTestTmp());
    writeModuleFile(p, "m.tav", {});
    qModuleEntry* e = p.add("M", "m.tav");
    ASSERT_EQ(p.top->resolveInstances(p.top), 1);
    EXPECT_TRUE(e->flags & MODULE_FILE_EXISTS);
    const Bytes original = tavFileBytes<Bytes>(p.dir + "m.tav");
    auto* ed = new StandInEditor(std::vector<std::string>{"FUNCTION f(x) = x + 10"});
    // The entry owns the editor now; ed stays usable only as long as the entry keeps it.
    e->editor.reset(ed);
    ed->modified = true;
    ASSERT_EQ(e->saveFile(), 1);
    EXPECT_FALSE(ed->modified);
    EXPECT_EQ(p.host.status.back(), "Module saved");
    // Every switch to the wait state must be matched by a switch back.
    EXPECT_EQ(p.host.waitOn, p.host.waitOff);
    EXPECT_GE(p.host.waitOn, 1);
    const Bytes first = tavFileBytes<Bytes>(p.dir + "m.tav");
    EXPECT_EQ(tavFileBytes<Bytes>(p.dir + "m.qbk"), original);
    ed->text.insertText(0, 0, "`` changed\n");
    ASSERT_EQ(e->saveFile(), 1);
    // The backup is one generation deep: the second save replaces the original bytes with those of
    // the first save.
    EXPECT_EQ(tavFileBytes<Bytes>(p.dir + "m.qbk"), first);
    EXPECT_NE(tavFileBytes<Bytes>(p.dir + "m.tav"), first);
    EXPECT_FALSE(fileExists(p.dir + "m.$$$"));
    EXPECT_FALSE(fileExists(p.dir + "m.qb$"));
    // The documents pass unchanged: everything before the text is the same
    // but for the header's positions.
    const Bytes now = tavFileBytes<Bytes>(p.dir + "m.tav");
    const uint32_t pos0 = tavU32At(now, 48);
    EXPECT_EQ(pos0, tavU32At(original, 48));
    EXPECT_EQ(Bytes(now.begin() + 72, now.begin() + pos0), Bytes(original.begin() + 72, original.begin() + pos0));
}

TEST(ModuleFile, EveryFailedSaveLeavesFileAndBackupAsTheyWere) {
    Program p(tavTestTmp());
    writeModuleFile(p, "m.tav", {});
    qModuleEntry* e = p.add("M", "m.tav");
    ASSERT_EQ(p.top->resolveInstances(p.top), 1);
    auto* ed = new StandInEditor(std::vector<std::string>{"FUNCTION f(x) = x + 10"});
    e->editor.reset(ed);
    ASSERT_EQ(e->saveFile(), 1);  // now there is a backup too
    // An unsaved change makes the new bytes differ from the old ones, so a save that went through
    // by mistake would show.
    ed->text.insertText(0, 0, "`` more\n");
    const Bytes file = tavFileBytes<Bytes>(p.dir + "m.tav"), backup = tavFileBytes<Bytes>(p.dir + "m.qbk");
    // If the two were equal, a failed save that swapped them would go unnoticed.
    ASSERT_NE(file, backup);

    struct Case {
        const char* what;
        FailingOps::Kind kind;
        int which;
        long writeLimit;
        std::string reason;  // the system's words for the failing call
    };
    // The renames are told apart by number, 1 putting the new file in place and 2 making the
    // backup. The second write case sets the limit three bytes into the text, past the header and
    // the documents.
    const Case cases[] = {
        {"keeping the old file", FailingOps::COPY, 1, 0, "Operation not permitted"},
        {"first write", FailingOps::WRITE, 1, 0, "No space left on device"},
        {"a write in the text", FailingOps::WRITE, 1, long(tavU32At(file, 48)) + 3, "No space left on device"},
        {"fsync", FailingOps::SYNC, 1, 0, "Input/output error"},
        {"rename over the file", FailingOps::RENAME, 1, 0, "Invalid cross-device link"},
        {"rename to the backup", FailingOps::RENAME, 2, 0, "Invalid cross-device link"},
    };
    qHeadlessUI ui(nullptr);
    qUIScope scope(ui);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New for each case, so the call counts start at zero.
        FailingOps ops;
        ops.kind = c.kind;
        ops.which = c.which;
        ops.writeLimit = c.writeLimit;
        ed->modified = true;
        // Emptied so that the count of one box below belongs to this case alone.
        ui.clearRequests();
        {
            OpsScope installed(ops);
            EXPECT_EQ(e->saveFile(), 0);
        }
        // When the second rename fails, the new file has already taken this name. Equal bytes
        // therefore mean that the save put the old file back, not merely that it stopped early.
        EXPECT_EQ(tavFileBytes<Bytes>(p.dir + "m.tav"), file);
        EXPECT_EQ(tavFileBytes<Bytes>(p.dir + "m.qbk"), backup);
        EXPECT_FALSE(fileExists(p.dir + "m.$$$"));
        EXPECT_FALSE(fileExists(p.dir + "m.qb$"));
        EXPECT_TRUE(ed->modified);  // the text is still unsaved
        ASSERT_EQ(ui.requests().size(), 1u);
        // The box names the file and the failing call's reason.
        EXPECT_EQ(ui.requests()[0].text, "Unable to save module " + p.dir + "m.tav   \n" + c.reason);
        EXPECT_EQ(ui.requests()[0].caption, "Tavoret");
    }
    // The main module is saved with the program, never here.
    p.main->editor = std::make_unique<StandInEditor>();
    EXPECT_EQ(p.main->saveFile(), 0);
}

TEST(ModuleFile, WithoutHardLinksTheOldFileIsCopied) {
    Program p(tavTestTmp());
    writeModuleFile(p, "m.tav", {});
    qModuleEntry* e = p.add("M", "m.tav");
    ASSERT_EQ(p.top->resolveInstances(p.top), 1);
    e->editor = std::make_unique<StandInEditor>(std::vector<std::string>{"FUNCTION f(x) = 1"});
    const Bytes original = tavFileBytes<Bytes>(p.dir + "m.tav");
    FailingOps ops;
    // The kind stays NONE, so no call fails and just the copying branch of keep is exercised.
    ops.noLinks = true;
    OpsScope installed(ops);
    ASSERT_EQ(e->saveFile(), 1);
    EXPECT_EQ(tavFileBytes<Bytes>(p.dir + "m.qbk"), original);
    EXPECT_NE(tavFileBytes<Bytes>(p.dir + "m.tav"), original);
    EXPECT_FALSE(fileExists(p.dir + "m.qb$"));
}

TEST(ModuleFile, CodeIsSavedOnlyWhenItMatchesTheText) {
    Program p(tavTestTmp());
    writeModuleFile(p, "m.tav", {});
    qModuleEntry* e = p.add("M", "m.tav");
    ASSERT_EQ(p.top->resolveInstances(p.top), 1);
    e->editor = std::make_unique<StandInEditor>(std::vector<std::string>{"FUNCTION f(x) = x * 3"});
    // Compiling clears the editor's changed mark, which is what lets the save below include the
    // code.
    ASSERT_TRUE(compileEntry(*e));
    ASSERT_EQ(e->saveFile(), 1);
    EXPECT_GT(tavU32At(tavFileBytes<Bytes>(p.dir + "m.tav"), 56), 0u);
    {
        // A separate entry reads the file back, so code found in it must come from disk and not
        // from e. Its owner has to be the loading entry.
        qModuleEntry fresh("M", "m.tav", p.main.get(), 1700, &p.host);
        ASSERT_EQ(fresh.loadFile(p.dir + "m.tav", p.top), 1);
        ASSERT_TRUE(fresh.proc && fresh.proc->exModule);
        EXPECT_EQ(fresh.proc->exModule->owner, &fresh);
    }
    // The compiled code is still held by the entry, but it no longer matches the text, so the save
    // must write position 0 for it.
    static_cast<StandInEditor*>(e->editor.get())->changed = true;
    ASSERT_EQ(e->saveFile(), 1);
    EXPECT_EQ(tavU32At(tavFileBytes<Bytes>(p.dir + "m.tav"), 56), 0u);
    qModuleEntry fresh("M", "m.tav", p.main.get(), 1700, &p.host);
    ASSERT_EQ(fresh.loadFile(p.dir + "m.tav", p.top), 1);
    // The code is gone while the file still counts as existing, because its text is there.
    EXPECT_EQ(fresh.proc, nullptr);
    EXPECT_TRUE(fresh.flags & MODULE_FILE_EXISTS);
}

TEST(ModuleFile, LoadingRefusesWhatIsNoModuleAndMarksLibraries) {
    Program p(tavTestTmp());
    const std::string path = p.dir + "x.tav";
    std::filesystem::remove(path);
    qModuleEntry e("X", "x.tav", p.main.get(), 1700, &p.host);
    EXPECT_EQ(e.loadFile(path, p.top), 0);  // no file
    {
        // The inner block closes the stream, so the bytes are on disk before the load.
        qFileStream s(path, 'w');
        s.writeString("not a module");
    }
    EXPECT_EQ(e.loadFile(path, p.top), 0);
    // A document saved on its own is refused where a module is expected.
    auto writeHeader = [&](uint32_t flags, uint32_t isLibrary) {
        qFileStream s(path, 'w');
        qProgFileHeader h;
        h.setDefaults(1);
        h.flags |= flags;
        h.isLibrary = isLibrary;
        // The header takes 72 bytes, so the part written straight after it begins at 72.
        h.partOffset[1] = isLibrary ? 72 : 0;
        h.write(s);
        s.writeByte(0xA0).writeString("/").writeInt16(0);
    };
    writeHeader(FH_DOCUMENT, 0);
    EXPECT_EQ(e.loadFile(path, p.top), 0);
    writeHeader(0, 1);
    // The same entry is used again after three refusals, so a failed load must not keep a later
    // one from working.
    EXPECT_EQ(e.loadFile(path, p.top), 1);
    EXPECT_TRUE(e.flags & MODULE_LIBRARY);
    EXPECT_FALSE(e.flags & MODULE_FILE_EXISTS);  // no text and no code
}

TEST(ModuleFile, TheCloseQuestionSavesKeepsOrCancels) {
    Program p(tavTestTmp());
    writeModuleFile(p, "m.tav", {});
    qModuleEntry* e = p.add("M", "m.tav");
    ASSERT_EQ(p.top->resolveInstances(p.top), 1);
    auto* ed = new StandInEditor(std::vector<std::string>{"FUNCTION f(x) = x - 1"});
    e->editor.reset(ed);
    qHeadlessUI ui(nullptr);
    qUIScope scope(ui);

    EXPECT_EQ(e->queryClose(), 1);  // unchanged: no question
    EXPECT_TRUE(ui.requests().empty());

    ed->modified = true;
    const Bytes before = tavFileBytes<Bytes>(p.dir + "m.tav");
    // Answers are queued before the call that asks, since the headless box returns at once.
    ui.answerButton(qIDNO);
    EXPECT_EQ(e->queryClose(), 1);
    EXPECT_EQ(tavFileBytes<Bytes>(p.dir + "m.tav"), before);
    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(ui.requests()[0].text, "Module m.tav has been changed.\nSave before closing?   ");
    EXPECT_EQ(ui.requests()[0].caption, "Tavoret");
    // The mask leaves the button set alone, so an icon flag would not matter.
    EXPECT_EQ(ui.requests()[0].style & qMB_BUTTONMASK, uint32_t(qMB_YESNOCANCEL));

    // Answering No left the text marked as modified, so the next call asks again; Cancel then
    // makes it return 0, which stops the closing.
    ui.answerButton(qIDCANCEL);
    EXPECT_EQ(e->queryClose(), 0);
    EXPECT_EQ(p.top->queryCloseTree(p.main.get()), 1);  // asked again: the default is Yes, which saves
    EXPECT_NE(tavFileBytes<Bytes>(p.dir + "m.tav"), before);
    EXPECT_FALSE(ed->modified);

    ed->modified = true;
    ui.answerButton(qIDYES);
    EXPECT_EQ(e->queryCloseTree(), 1);
    EXPECT_FALSE(ed->modified);
    EXPECT_EQ(ui.mismatches(), 0);
}

TEST(ModuleFile, AnOlderFileIsSavedInTheCurrentFormatWithItsDocuments) {
    Program p(tavTestTmp());
    const std::string path = p.dir + "old.tav";
    // A version 1600 module file: one flag byte, three positions, no input
    // path; its documents are opaque bytes here.
    const std::string documents = "REPORT-AND-DRAFT-BYTES";
    {
        qFileStream s(path, 'w');
        s.writeByte(0xAA).writeByte(0xAA).writeString("Tavoret").writeString("[WIN32]").writeString("[1600]");
        s.writeByte(0x41).writeInt16(0).writeInt16(50);
        // A string takes three bytes beyond its characters, giving 10, 10 and 9. With the two lead
        // bytes, the flag byte, two 16-bit values and three positions the header ends at 48. The
        // 22 document bytes put the text at 70, and its 7 bytes put the next part at 77.
        const uint32_t headerEnd = 2 + 10 + 10 + 9 + 1 + 4 + 12;
        const uint32_t pos0 = headerEnd + uint32_t(documents.size());
        const uint32_t pos1 = pos0 + 7;
        s.writeValue(pos0).writeValue(pos1).writeValue(uint32_t(0));
        s.writeRaw(documents.data(), documents.size());
        s.writeByte(11).writeByte(0).writeByte(15).writeInt16(1).writeInt16(0);
        s.writeByte(0xA0).writeString(p.dir).writeInt16(0);
    }
    qModuleEntry* e = p.add("Old", "old.tav");
    ASSERT_EQ(p.top->resolveInstances(p.top), 1);
    ASSERT_TRUE(e->flags & MODULE_FILE_EXISTS);
    e->editor = std::make_unique<StandInEditor>(std::vector<std::string>{"FUNCTION f(x) = x"});
    ASSERT_EQ(e->saveFile(), 1);
    const Bytes b = tavFileBytes<Bytes>(path);
    // The version string starts at 2 + 10 + 10 = 22 and its characters follow two bytes later.
    EXPECT_EQ(std::string(b.begin() + 24, b.begin() + 30), "[1700]");
    EXPECT_EQ(tavU32At(b, 40), 0x101u);  // the old flag byte in the current order
    EXPECT_EQ(Bytes(b.begin() + 72, b.begin() + 75), (Bytes{0, 0, 0}));  // an empty input path
    EXPECT_EQ(std::string(b.begin() + 75, b.begin() + 75 + long(documents.size())), documents);
    // The position is computed anew: 72 + 3 + 22 = 97, where the old file had 70.
    EXPECT_EQ(tavU32At(b, 48), 75u + documents.size());
}

TEST(ModuleFile, TheCompiledTreeWritesListsAndCodeDepthFirst) {
    Program p(tavTestTmp());
    qModuleEntry* a = p.add("A", "a.tav");
    a->editor = std::make_unique<StandInEditor>(std::vector<std::string>{"FUNCTION f(x) = x"});
    const std::string path = p.dir + "tree.bin";
    {
        qFileStream s(path, 'w');
        // Without compiled code the call reports 0 rather than writing an empty record.
        EXPECT_EQ(a->writeCompiledTree(s, 1), 0);  // no code: nothing to write
    }
    ASSERT_TRUE(compileEntry(*a));
    a->subModules = std::make_unique<qModuleList>(&p.host, a, 0, 1700);
    ASSERT_EQ(a->subModules->insertEntry(0, "B", "b.tav"), 1);
    qModuleEntry* b = a->subModules->entries[0];
    b->editor = std::make_unique<StandInEditor>(std::vector<std::string>{"FUNCTION g(x) = x"});
    ASSERT_TRUE(compileEntry(*b));
    {
        qFileStream s(path, 'w');
        // Called on the top list, so A is reached as its entry and B through A's own list.
        ASSERT_EQ(p.top->writeCompiledTree(s, 0), 1);
    }
    const Bytes bytes = tavFileBytes<Bytes>(path);
    // A's list (one entry), A's code, then B's empty list and B's code.
    qFileStream in(path, 'r');
    // These readers belong to no program. They must be called in the order of writing, since each
    // starts where the one before it stopped.
    qModuleList list(nullptr, nullptr, 0, 0);
    ASSERT_EQ(list.read(in, 0), 1);
    EXPECT_EQ(list.count(), 1);
    qProc code(nullptr, 1);
    ASSERT_EQ(code.read(in), 1);
    EXPECT_NE(code.exModule, nullptr);
    qModuleList empty(nullptr, nullptr, 0, 0);
    ASSERT_EQ(empty.read(in, 0), 1);
    EXPECT_EQ(empty.count(), 0);
    qProc codeB(nullptr, 1);
    ASSERT_EQ(codeB.read(in), 1);
    EXPECT_NE(codeB.exModule, nullptr);
    unsigned char extra;
    // One more read has to fail, which proves that nothing follows B's code.
    in.readByte(extra);
    EXPECT_TRUE(in.failed());
}
