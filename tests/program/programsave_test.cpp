// Saving programs, executables, libraries, Report and Draft files and
// input files: the backup rotation, a failure injected at every step of the
// save leaving the target and its backup byte for byte as they were, Retry,
// and the layouts of the derived files.
#define _GNU_SOURCE 1
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "docrecord/qdocumentrecord.h"
#include "docmodel/qdocrecord.h"
#include "faultops.h"
#include "programtest.h"
#include "foundation/qfileops.h"
#include "program/qprogramfile.h"
#include "foundation/qsavefile.h"
#include "program/qtextrecord.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qlinker.h"

namespace {

// Starts each save from a fresh header and a default window state, so two saves in a test differ
// only in what the parts hold. The result is passed through: 1 for a finished save, 0 for one
// given up. With no retry callback a failed write is not asked about and the save ends there.
int save(Parts& p, const std::string& path, qSaveRetry retry = nullptr) {
    qProgFileHeader h;
    return qSaveProgramFile(path, h, qProgramWindowState{}, p.parts(), "", retry);
}

}  // namespace

TEST(ProgramSave, TheBackupHoldsThePreviousVersion) {
    const std::string dir = tavTestTmp() + "/";
    const std::string path = dir + "p.tav";
    // A p.qbk left by an earlier run would break the check after the first save, which expects no
    // backup yet. Removing a file that is not there is no error.
    for (const char* f : {"p.tav", "p.qbk", "p.$$$"}) std::filesystem::remove(dir + f);
    Parts p({"v = 1"});
    ASSERT_EQ(save(p, path), 1);
    EXPECT_FALSE(fileExists(dir + "p.qbk"));
    const Bytes v1 = tavFileBytes<Bytes>(path);
    p.setText("v = 2");
    ASSERT_EQ(save(p, path), 1);
    // One generation is kept: the second save moves v1 to p.qbk, and the third replaces it with
    // v2, so v1 is then gone.
    EXPECT_EQ(tavFileBytes<Bytes>(dir + "p.qbk"), v1);
    const Bytes v2 = tavFileBytes<Bytes>(path);
    p.setText("v = 3");
    ASSERT_EQ(save(p, path), 1);
    EXPECT_EQ(tavFileBytes<Bytes>(dir + "p.qbk"), v2);
    // The temporary file and the second name exist only while a save is under way; a finished save
    // leaves neither behind.
    EXPECT_FALSE(fileExists(dir + "p.$$$"));
    EXPECT_FALSE(fileExists(dir + "p.qb$"));
}

TEST(ProgramSave, AFailureAtAnyStepLeavesTargetAndBackupAsTheyWere) {
    const std::string dir = tavTestTmp() + "/";
    const std::string path = dir + "f.tav";
    // Each fault gets its own pair of files, made anew by two good saves, so one round cannot
    // influence the next.
    for (Fault fault : {Fault::keep, Fault::open, Fault::bodyWrite, Fault::headerWrite, Fault::sync,
                        Fault::renameTemp, Fault::renameKept}) {
        SCOPED_TRACE(int(fault));
        for (const char* f : {"f.tav", "f.qbk"}) std::filesystem::remove(dir + f);
        Parts p({"v = 1"});
        ASSERT_EQ(save(p, path), 1);
        p.setText("v = 2");
        // The second save is there to produce a backup. From here the target holds v = 2 and the
        // backup v = 1, and these bytes are what every failed save is measured against.
        ASSERT_EQ(save(p, path), 1);
        const Bytes target = tavFileBytes<Bytes>(path), backup = tavFileBytes<Bytes>(dir + "f.qbk");
        p.setText("v = 3");
        // The report and the module list are changed along with the text, so that after the
        // failure three separate modified marks can be checked.
        p.report.addParagraph(SECTION_BODY, "changed");
        p.main->subModules->modified = 1;
        {
            // The scope closes before the files are read back and before the retry further down
            // sets up a fault of its own.
            OpsScope scope;
            scope.ops.fault = fault;
            qSaveFailure failure;
            qProgFileHeader h;
            EXPECT_EQ(qSaveProgramFile(path, h, qProgramWindowState{}, p.parts(), "", nullptr, &failure), 0);
            EXPECT_NE(failure.stage, qSaveStage::none);
            // The failing call's errno comes through the clean-up unchanged.
            EXPECT_EQ(failure.error, fault == Fault::bodyWrite || fault == Fault::headerWrite ? ENOSPC
                                                                                               : faultErrno(fault));
        }
        // Whole files are compared, header included, so a half-finished rotation shows up even
        // where the program text would still read correctly.
        EXPECT_EQ(tavFileBytes<Bytes>(path), target);
        EXPECT_EQ(tavFileBytes<Bytes>(dir + "f.qbk"), backup);
        EXPECT_FALSE(fileExists(dir + "f.$$$"));
        EXPECT_FALSE(fileExists(dir + "f.qb$"));
        // Nothing counts as saved.
        EXPECT_TRUE(p.editor->isModified());
        // The change now exists only in memory. A cleared mark would tell the user there was
        // nothing left to save, and the change would be lost on closing.
        EXPECT_TRUE(p.report.isModified());
        EXPECT_EQ(p.main->subModules->modified, 1);

        // Write failures ask; Retry writes the temporary file again.
        if (fault == Fault::bodyWrite || fault == Fault::headerWrite || fault == Fault::sync) {
            OpsScope scope;
            scope.ops.fault = fault;
            int asked = 0;
            int asked_error = 0;
            // The callback agrees the first time and declines after that: asked becomes 1 and 1 ==
            // 1 is true, while a second question would give 2 and end the save with 0. A result of
            // 1 with asked still 1 means the second attempt went through.
            EXPECT_EQ(save(p, path, [&](int error) { asked_error = error; return ++asked == 1; }), 1);
            EXPECT_NE(asked_error, 0);
            EXPECT_EQ(asked, 1);
            // The backup is now v = 2, the target from before the retry. Neither the failed
            // attempt nor the repeated write may rotate the files an extra time.
            EXPECT_EQ(tavFileBytes<Bytes>(dir + "f.qbk"), target);
            EXPECT_FALSE(p.editor->isModified());
            EXPECT_FALSE(p.report.isModified());
            // The marks of text, report and module list are cleared together, and only once the
            // save has succeeded.
            EXPECT_EQ(p.main->subModules->modified, 0);
            qTextRecord back;
            ASSERT_EQ(qReadMainModuleText(path, back), 1);
            EXPECT_EQ(back.lines(), std::vector<std::string>{"v = 3"});
        }
    }
}

TEST(ProgramSave, TargetsNamedLikeTheSaveFilesKeepWhatWasSaved) {
    const std::string dir = tavTestTmp() + "/named/";
    // A folder of its own, emptied first, because several targets here bear names that another
    // save would use for its working files.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Program files: a target named like its own backup, temporary file or
    // second name; and files saved with the "~" backup.
    for (const char* name : {"demo.qbk", "demo.$$$", "demo.qb$", "plain.tav"}) {
        SCOPED_TRACE(name);
        const std::string path = dir + name;
        const qSaveNames n = qProgramSaveNames(path);
        // A set drops duplicates, so a size of 4 proves the four names distinct. If demo.qbk were
        // its own backup, the second save would destroy either the old version or the new one.
        const std::set<std::string> all{n.target, n.backup, n.temp, n.kept};
        EXPECT_EQ(all.size(), 4u);
        Parts p({"v = 1"});
        ASSERT_EQ(save(p, path), 1);
        const Bytes v1 = tavFileBytes<Bytes>(path);
        p.setText("v = 2");
        ASSERT_EQ(save(p, path), 1);
        qTextRecord back;
        ASSERT_EQ(qReadMainModuleText(path, back), 1);
        EXPECT_EQ(back.lines(), std::vector<std::string>{"v = 2"});
        EXPECT_EQ(tavFileBytes<Bytes>(n.backup), v1);
        EXPECT_FALSE(fileExists(n.temp));
        EXPECT_FALSE(fileExists(n.kept));
        // A failed save leaves the target as it was.
        const Bytes v2 = tavFileBytes<Bytes>(path);
        // One pair of files serves all these faults: each failed save must leave v2 and v1 in
        // place, so the next round starts from the same state. Only the text in memory has moved
        // on to v = 3.
        for (Fault fault : {Fault::keep, Fault::open, Fault::bodyWrite, Fault::renameTemp}) {
            OpsScope scope;
            scope.ops.fault = fault;
            p.setText("v = 3");
            EXPECT_EQ(save(p, path), 0);
            EXPECT_EQ(tavFileBytes<Bytes>(path), v2);
            EXPECT_EQ(tavFileBytes<Bytes>(n.backup), v1);
        }
    }
    for (const char* name : {"notes.$$$", "notes~.txt$", "notes.txt"}) {
        SCOPED_TRACE(name);
        const std::string path = dir + name;
        // Text files take their names from another function than program files, so the four names
        // must be proved distinct for this scheme as well.
        const qSaveNames n = qSiblingSaveNames(path);
        const std::set<std::string> all{n.target, n.backup, n.temp, n.kept};
        EXPECT_EQ(all.size(), 4u);
        ASSERT_EQ(qSaveTextFile(path, "one\n", nullptr), 1);
        ASSERT_EQ(qSaveTextFile(path, "two\n", nullptr), 1);
        EXPECT_EQ(tavFileBytes<Bytes>(path), (Bytes{'t', 'w', 'o', '\n'}));
        EXPECT_EQ(tavFileBytes<Bytes>(n.backup), (Bytes{'o', 'n', 'e', '\n'}));
        // Set up only after the two good saves, which need working file operations; it then lasts
        // to the end of this round.
        OpsScope scope;
        scope.ops.fault = Fault::bodyWrite;
        EXPECT_EQ(qSaveTextFile(path, "three\n", nullptr), 0);
        EXPECT_EQ(tavFileBytes<Bytes>(path), (Bytes{'t', 'w', 'o', '\n'}));
    }
}

TEST(ProgramSave, WhenTheOldFileCannotGoBackItsSecondNameStays) {
    const std::string dir = tavTestTmp() + "/";
    const std::string path = dir + "k.tav";
    // This test ends with k.qb$ still on the disk, so a repeated run in the same folder has to
    // clear it first.
    for (const char* f : {"k.tav", "k.qbk", "k.qb$"}) std::filesystem::remove(dir + f);
    Parts p({"v = 1"});
    ASSERT_EQ(save(p, path), 1);
    const Bytes v1 = tavFileBytes<Bytes>(path);
    p.setText("v = 2");
    OpsScope scope;
    // After renameKept the test above finds the target back in place and no second name. Here the
    // way back is blocked too, and the clean-up must not delete k.qb$: with one good save so far
    // there is no k.qbk to fall back on.
    scope.ops.fault = Fault::renameKeptAll;
    EXPECT_EQ(save(p, path), 0);
    // The previous version is still on the disk, under the second name.
    EXPECT_EQ(tavFileBytes<Bytes>(dir + "k.qb$"), v1);
}

TEST(ProgramSave, ASaveKeepsTheFilesModeAndSavesThroughALink) {
    namespace fs = std::filesystem;
    const std::string dir = tavTestTmp() + "/linked/";
    fs::remove_all(dir);
    fs::create_directories(dir + "real");
    const std::string file = dir + "real/p.tav";
    Parts p({"v = 1"});
    ASSERT_EQ(save(p, file), 1);
    const Bytes v1 = tavFileBytes<Bytes>(file);
    // Owner read and write only, which is narrower than a new file usually gets. A save that puts
    // a newly created file in the target's place has to carry the mode over, or the file would
    // become readable to others.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    // Two links in a chain, the first one relative.
    fs::create_symlink("real/p.tav", dir + "mid.tav");
    // link.tav leads by an absolute path to mid.tav, which leads to real/p.tav. The relative step
    // counts from the folder the link lies in, not from the current directory.
    fs::create_symlink(dir + "mid.tav", dir + "link.tav");
    p.setText("v = 2");
    ASSERT_EQ(save(p, dir + "link.tav"), 1);
    // Renaming a finished file onto link.tav itself would replace the link by a plain file and
    // leave real/p.tav at the old version.
    EXPECT_TRUE(fs::is_symlink(dir + "link.tav"));
    EXPECT_TRUE(fs::is_symlink(dir + "mid.tav"));
    EXPECT_EQ(fs::read_symlink(dir + "mid.tav"), fs::path("real/p.tav"));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // The backup belongs beside the real file, not beside the link the save was called with.
    EXPECT_EQ(tavFileBytes<Bytes>(dir + "real/p.qbk"), v1);
    EXPECT_FALSE(fileExists(dir + "link.qbk"));
    qTextRecord back;
    ASSERT_EQ(qReadMainModuleText(file, back), 1);
    EXPECT_EQ(back.lines(), std::vector<std::string>{"v = 2"});
    // Other files keep their mode the same way.
    const std::string text = dir + "in.txt";
    ASSERT_EQ(qSaveTextFile(text, "a\n", nullptr), 1);
    // The group read bit sets this mode apart from the one used above, so a fixed owner-only mode
    // would not pass.
    fs::permissions(text, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(qSaveTextFile(text, "b\n", nullptr), 1);
    EXPECT_EQ(fs::status(text).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(ProgramSave, ExecutablesAndLibrariesCarryTheirHeadersAndTree) {
    const std::string dir = tavTestTmp() + "/";
    // The input file is removed and never made here: its path is stored without the file having to
    // exist.
    for (const char* f : {"p.qex", "p~.qex", "p.qlb", "sub/in.txt"}) std::filesystem::remove(dir + f);
    Parts p({"PRINT 1"});
    ASSERT_TRUE(p.compile());
    // The second round creates the executable over the first, which also yields the backup checked
    // after the loop.
    for (bool reportShown : {true, false}) {
        // sub/in.txt has ten characters, so it is stored as the length 10, 0 and ten bytes: twelve
        // in all, from 72 up to 84.
        ASSERT_EQ(qCreateExecutable(dir + "p.qex", p.parts(), qMakeRelativePath(dir + "p.qex", dir + "sub/in.txt"),
                                    reportShown, nullptr),
                  1);
        const Bytes b = tavFileBytes<Bytes>(dir + "p.qex");
        EXPECT_EQ(b[0], 0xAA);
        EXPECT_EQ(b[1], 0xAA);
        EXPECT_EQ(tavU32At(b, 40), reportShown ? 2u : 0u);
        EXPECT_EQ(tavU32At(b, 44), 0u);  // both splits
        EXPECT_EQ(tavU32At(b, 48), 0u);
        // The fields at 52 and 56 are offsets into the file, so they are followed and the bytes
        // they lead to are checked. The code starts at the second.
        EXPECT_EQ(b[tavU32At(b, 52)], 0xA0);
        EXPECT_EQ(b[tavU32At(b, 56)], 0x0B);
        EXPECT_EQ(b[tavU32At(b, 56) + 1], 0xFF);
        // The input path, relative to the executable's folder.
        EXPECT_EQ(Bytes(b.begin() + 72, b.begin() + 84),
                  (Bytes{10, 0, 's', 'u', 'b', '/', 'i', 'n', '.', 't', 'x', 't'}));
    }
    // The second creation kept the first as p~.qex.
    EXPECT_TRUE(fileExists(dir + "p~.qex"));
    EXPECT_FALSE(fileExists(dir + "p.$$$"));

    ASSERT_EQ(qCreateLibrary(dir + "p.qlb", p.parts(), nullptr), 1);
    const Bytes l = tavFileBytes<Bytes>(dir + "p.qlb");
    EXPECT_EQ(l[0], 0xBB);
    EXPECT_EQ(l[1], 0xBB);
    EXPECT_EQ(tavU32At(l, 40), 0u);
    // A library is given no input path, so its first block follows the 72-byte header directly; in
    // the executable the stored path lies between.
    EXPECT_EQ(tavU32At(l, 52), 72u);
    EXPECT_EQ(l[72], 0xA0);

    // Read back: the main code and an empty tree.
    for (const char* f : {"p.qex", "p.qlb"}) {
        qFileStream in(dir + f, 'r');
        qProgFileHeader h;
        ASSERT_EQ(h.read(in), 1);
        qCompiledProgram prog;
        ASSERT_EQ(qReadCompiledProgram(in, h, prog), 1) << f;
        ASSERT_NE(prog.main->proc->exModule, nullptr);
        EXPECT_EQ(prog.isLibrary, std::string(f) == "p.qlb");
    }
    // Without code there is no executable, and the previous one stays.
    const Bytes before = tavFileBytes<Bytes>(dir + "p.qex");
    // A new qProc that has compiled nothing holds no module. The call must give up before it
    // touches the existing file.
    p.proc = std::make_unique<qProc>(p.main.get(), 0);
    EXPECT_EQ(qCreateExecutable(dir + "p.qex", p.parts(), "", true, nullptr), 0);
    EXPECT_EQ(tavFileBytes<Bytes>(dir + "p.qex"), before);
}

TEST(ProgramSave, DocumentFilesAndRtfExports) {
    const std::string dir = tavTestTmp() + "/";
    qDocumentRecord report;
    report.addParagraph(SECTION_BODY, "Hello");
    ASSERT_EQ(qSaveDocumentFile(dir + "r.rep", report, 1, nullptr), 1);
    EXPECT_FALSE(report.isModified());
    const Bytes b = tavFileBytes<Bytes>(dir + "r.rep");
    EXPECT_EQ(tavU32At(b, 40), 0x67u);
    // This range takes in the fields at 52 and 56 that lead to the blocks of an executable. A
    // document has no such blocks, so they stay zero.
    for (int i = 48; i < 72; ++i) EXPECT_EQ(b[std::size_t(i)], 0) << i;
    EXPECT_EQ(b[72], TAG_PAGE_SETUP);
    // Reopened, it is a document only.
    qFileStream in(dir + "r.rep", 'r');
    qProgFileHeader h;
    std::string reason;
    ASSERT_EQ(qReadProgramHeader(in, h, reason), 1);
    EXPECT_TRUE(h.flags & FH_DOCUMENT);
    qDocumentRecord back;
    qProgramRead r;
    ASSERT_EQ(qReadStandaloneDocument(in, back, r), 1);
    ASSERT_EQ(back.doc.sections[SECTION_BODY].size(), 1u);
    EXPECT_EQ(back.doc.sections[SECTION_BODY][0]->length, 5);

    // The extension decides the form, in any case.
    EXPECT_TRUE(qIsRtfPath("/a/r.RTF"));
    EXPECT_FALSE(qIsRtfPath("/a/r.rep"));
    // The save above cleared the mark. It is set again by hand so that the export has something it
    // could wrongly clear.
    report.modified = true;
    ASSERT_EQ(qSaveDocumentFile(dir + "r.rtf", report, 1, nullptr), 1);
    EXPECT_TRUE(report.isModified());  // an export is no save
    const Bytes rtf = tavFileBytes<Bytes>(dir + "r.rtf");
    const std::string text(rtf.begin(), rtf.end());
    // With a start position of 0, rfind can match only at the very beginning, so this tests for a
    // prefix.
    EXPECT_EQ(text.rfind("{\\rtf1\\ansi\\deflang1033\\deff0", 0), 0u);
    EXPECT_NE(text.find("Hello"), std::string::npos);
    EXPECT_EQ(text.back(), '}');
    // A second save keeps the first as r~.rep.
    ASSERT_EQ(qSaveDocumentFile(dir + "r.rep", report, 1, nullptr), 1);
    EXPECT_EQ(tavFileBytes<Bytes>(dir + "r~.rep"), b);

    // A damaged document file is a read error.
    Bytes bad = b;
    // Only the first byte after the header is changed, where the page setup tag stood. The header
    // still reads well, and the error must come from the document reader.
    bad[72] = 3;
    {
        std::ofstream f(dir + "bad.rep", std::ios::binary);
        f.write(reinterpret_cast<const char*>(bad.data()), std::streamsize(bad.size()));
    }
    qFileStream in2(dir + "bad.rep", 'r');
    ASSERT_EQ(qReadProgramHeader(in2, h, reason), 1);
    // A fresh result object, so that the reason and status checked below can come only from this
    // read.
    qProgramRead r2;
    EXPECT_EQ(qReadStandaloneDocument(in2, back, r2), 0);
    EXPECT_EQ(r2.reason, "Read error.");
    EXPECT_EQ(r2.status, 0x80u);
}

TEST(ProgramSave, InputPathsAreStoredRelativeToTheFolder) {
    struct Case {
        const char* base;
        const char* target;
        const char* stored;
    };
    // A path is shortened only when the target lies in or below the base's folder. From /w/a/p.tav
    // the file /w/in.txt keeps its full path rather than becoming ../in.txt, and letter case is
    // kept.
    for (const Case& c : {Case{"/w/p.tav", "/w/in.txt", "in.txt"}, Case{"/w/p.tav", "/w/d/e/in.txt", "d/e/in.txt"},
                          Case{"/w/p.tav", "/x/in.txt", "/x/in.txt"}, Case{"/w/a/p.tav", "/w/in.txt", "/w/in.txt"},
                          Case{"/w/p.qex", "/w/Data/In.TXT", "Data/In.TXT"}}) {
        EXPECT_EQ(qMakeRelativePath(c.base, c.target), c.stored) << c.target;
        // The way back must give the same target: /w/ and d/e/in.txt join to /w/d/e/in.txt, while
        // a stored absolute path such as /x/in.txt is taken as it stands.
        EXPECT_EQ(qResolveStoredPath(qFileName(std::string(), c.base).directory, c.stored), c.target);
    }
    // The input file's text: lines ended by a line feed, through a backup.
    const std::string path = tavTestTmp() + "/in.txt";
    ASSERT_EQ(qSaveTextFile(path, "a\nb\n", nullptr), 1);
    ASSERT_EQ(qSaveTextFile(path, "c\n", nullptr), 1);
    EXPECT_EQ(tavFileBytes<Bytes>(path), (Bytes{'c', '\n'}));
    EXPECT_EQ(tavFileBytes<Bytes>(tavTestTmp() + "/in~.txt"), (Bytes{'a', '\n', 'b', '\n'}));
}

TEST(ProgramSave, OnlyAnExecutablesReaderTakesTagOnlyFunctionRecords) {
    // A function nothing calls: the link leaves its mark, and the
    // executable keeps only its kind byte.
    Parts p({"FUNCTION unused(x) = x + 1", "y = 2"});
    ASSERT_TRUE(p.compile());
    qExModule* m = p.proc->exModule;
    // The link has to come before the executable is created, since its marks decide which
    // functions are written in full.
    qLinker::resetRunState(*m, true);
    ASSERT_TRUE(qLinker::allocLinkedModules(*m, 0));
    if (m->main()->useMark != 0) m->main()->useMark = -1;
    ASSERT_TRUE(qLinker::linkModule(*m, nullptr, false));
    const std::string path = tavTestTmp() + "/t.qex";
    ASSERT_EQ(qCreateExecutable(path, p.parts(), "", true, nullptr), 1);
    const Bytes b = tavFileBytes<Bytes>(path);
    const uint32_t code = tavU32At(b, 56);

    // The program file reader refuses the form ...
    {
        qFileStream in(path, 'r');
        // qProc::read is given no header, so the stream is placed by hand at the offset taken from
        // the field at 56.
        ASSERT_EQ(std::fseek(in.handle, long(code), SEEK_SET), 0);
        qProc proc(p.main.get(), 0);
        // The call still returns 1 for the refused form; the refusal shows only in the null
        // exModule. A caller must check the module as well as the result.
        ASSERT_EQ(proc.read(in), 1);
        EXPECT_EQ(proc.exModule, nullptr);
    }
    // ... the executable's takes it as a place without code: calling it is
    // error 34 (a function without code).
    qFileStream in(path, 'r');
    qProgFileHeader h;
    ASSERT_EQ(h.read(in), 1);
    qCompiledProgram prog;
    ASSERT_EQ(qReadCompiledProgram(in, h, prog), 1);
    qExModule* read = prog.main->exModule();
    ASSERT_NE(read, nullptr);
    int stubs = 0;
    for (int i = 0; i < read->functionCount; ++i)
        if (read->functions[i]->tagOnly) {
            ++stubs;
            EXPECT_EQ(read->functions[i]->hasCode, 0);
            // Only the kind byte was stored, so a stub has no name; code that shows function names
            // must expect null here.
            EXPECT_EQ(read->functions[i]->name, nullptr);
        }
    // The program defines one function and never calls it, so exactly one stub is expected.
    EXPECT_EQ(stubs, 1);
    // A stub does not cost the module its status, which stays nonzero as Parts::compile set it.
    EXPECT_NE(read->status, 0);
}
