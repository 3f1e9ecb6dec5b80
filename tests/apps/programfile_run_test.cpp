// tavrun on program files (.tav) and executables (.qex): every example
// program saved both ways (its modules too) prints what its text prints;
// the input path a file carries; libraries, documents and damaged files
// refused with status 64, never a crash.
#include <gtest/gtest.h>

#include <filesystem>

#include "apps/tavrun/runner.h"
#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "docrecord/qdocumentrecord.h"
#include "foundation/qstream.h"
#include "interp/qexmodule.h"
#include "interp/qlinker.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "program/qprogramfile.h"
#include "program/qtextrecord.h"
#include "tavrun_helpers.h"

namespace {

using namespace tavrun_test;

// A program built from module texts (.tvm): the main module and the
// modules its list names, each a qTextRecord.
struct Built {
    std::unique_ptr<qModuleEntry> main;
    qTextRecord* mainText = nullptr;
    qDocumentRecord report, draft;

    ~Built() {
        if (main && main->subModules) main->subModules->unloadAll();
        main.reset();
    }
};

std::unique_ptr<qTextRecord> loadText(const std::string& path) {
    auto t = std::make_unique<qTextRecord>();
    std::string error;
    EXPECT_TRUE(qLoadModuleText(path, t->text, error)) << error;
    t->modified = true;
    return t;
}

bool compile(qModuleEntry& e, qTextRecord& text, bool isMain) {
    e.proc = std::make_unique<qProc>(&e, isMain ? 0 : 1);
    qMessageLog log(isMain ? std::string() : e.name);
    e.proc->compile(&text.text, &log, nullptr, nullptr);
    if (!e.proc->exModule) return false;
    e.proc->exModule->status = 1;
    text.notCompiled = false;
    return true;
}

// main.tvm with sub-modules: the program file main.tav names them as
// module files name.tav beside it (each saved as a program file of its
// own text); compiled and linked when `link` is set.
void build(Built& b, const std::string& dir, const std::string& mainTvm, const std::vector<std::string>& subs,
           bool link) {
    b.draft.makeDraft();
    b.main = std::make_unique<qModuleEntry>(nullptr, (dir + "/main.tav").c_str(), nullptr, 1700, nullptr);
    auto t = loadText(mainTvm);
    b.mainText = t.get();
    b.main->editor = std::move(t);
    b.main->subModules = std::make_unique<qModuleList>(nullptr, b.main.get(), 0, 1700);
    b.main->subModules->setFolder(dir + "/");
    for (const std::string& sub : subs) {
        const std::string stem = fs::path(sub).stem().string();
        ASSERT_EQ(b.main->subModules->insertEntry(b.main->subModules->count(), stem.c_str(), (stem + ".tav").c_str()),
                  1);
        qModuleEntry* e = b.main->subModules->entries.back();
        auto st = loadText(sub);
        ASSERT_TRUE(compile(*e, *st, false));
        e->editor = std::move(st);
    }
    ASSERT_TRUE(compile(*b.main, *b.mainText, true));
    if (!link) return;
    ASSERT_TRUE(b.main->prepareLinkTables(1));
    qExModule* m = b.main->exModule();
    if (m->main() && m->main()->useMark != 0) m->main()->useMark = -1;
    ASSERT_TRUE(qLinker::linkModule(*m, nullptr, false));
}

qProgramParts partsOf(Built& b) {
    qProgramParts p;
    p.report = &b.report;
    p.draft = &b.draft;
    p.mainEditor = b.mainText;
    p.moduleList = b.main->subModules.get();
    p.mainProc = b.main->proc.get();
    return p;
}

// Saves main.tav, each module as name.tav and main.qex into dir.
void saveAll(const std::string& dir, const std::string& mainTvm, const std::vector<std::string>& subs,
             const std::string& input = std::string(), bool inputOpen = false) {
    {
        Built b;
        build(b, dir, mainTvm, subs, false);
        qProgramWindowState st;
        st.inputOpen = inputOpen;
        st.relativeModules = true;
        qProgFileHeader h;
        ASSERT_EQ(qSaveProgramFile(dir + "/main.tav", h, st, partsOf(b), input, nullptr), 1);
        for (qModuleEntry* e : b.main->subModules->entries) {
            qProgramParts p;
            p.mainEditor = e->editor.get();
            qModuleList empty(nullptr, nullptr, 0, 1700);
            p.moduleList = &empty;
            p.mainProc = e->proc.get();
            qProgFileHeader mh;
            ASSERT_EQ(qSaveProgramFile(dir + "/" + e->name + ".tav", mh, qProgramWindowState{}, p, "", nullptr), 1);
        }
    }
    Built b;
    build(b, dir, mainTvm, subs, true);
    ASSERT_EQ(qCreateExecutable(dir + "/main.qex", partsOf(b), input, true, nullptr), 1);
}

}  // namespace

TEST(TavrunProgramFiles, EveryExampleRunsAsProgramFileAndExecutable) {
    struct Case {
        const char* expected;
        std::string main;
        std::vector<std::string> subs;
        std::vector<std::string> options;
    };
    const std::string ex = kExamples + "/";
    const std::vector<Case> cases = {
        {"functions", ex + "functions.tvm", {}, {}},
        {"control", ex + "control.tvm", {}, {}},
        {"arrays", ex + "arrays.tvm", {}, {}},
        {"numerics", ex + "numerics.tvm", {}, {}},
        {"builtins", ex + "builtins.tvm", {}, {}},
        {"greeting", ex + "greeting.tvm", {}, {"--input", ex + "greeting.txt", "--answers", ex + "greeting.answers"}},
        {"words", ex + "words.tvm", {}, {"--answers", ex + "words.answers"}},
        {"modules", ex + "modules/main.tvm", {ex + "modules/shapes.tvm"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::string dir = scratch(c.expected);
        saveAll(dir, c.main, c.subs);
        for (const char* file : {"main.tav", "main.qex"}) {
            std::vector<std::string> args = c.options;
            args.push_back(dir + "/" + file);
            Result r = run(args, dir);
            EXPECT_EQ(r.status, 0) << file << ": " << r.err;
            EXPECT_EQ(r.out, tavFileBytes(kExamples + "/expected/" + c.expected + ".out")) << file;
        }
    }
}

TEST(TavrunProgramFiles, TheFilesOwnInputPathIsTheInputText) {
    const std::string dir = scratch("input");
    fs::create_directories(dir + "/data");
    writeFile(dir + "/data/in.txt", "40\n2\n");
    writeFile(dir + "/sum.tvm", "READ INPUT a, b\nPRINTLN a + b\n");
    saveAll(dir, dir + "/sum.tvm", {}, "data/in.txt", true);
    for (const char* file : {"main.tav", "main.qex"}) {
        Result r = run({dir + "/" + file}, "/");
        EXPECT_EQ(r.status, 0) << file << ": " << r.err;
        EXPECT_EQ(r.out, "42 \n") << file;
    }
    // --input wins over the file's own.
    writeFile(dir + "/other.txt", "1\n2\n");
    Result r = run({"--input", dir + "/other.txt", dir + "/main.tav"});
    EXPECT_EQ(r.out, "3 \n");
    // An input file that cannot be read: 64.
    fs::remove(dir + "/data/in.txt");
    for (const char* file : {"main.tav", "main.qex"}) EXPECT_EQ(run({dir + "/" + file}).status, 64) << file;
    // A program file names its modules itself.
    EXPECT_EQ(run({dir + "/main.tav", dir + "/sum.tvm"}).status, 64);
}

TEST(TavrunProgramFiles, LibrariesDocumentsAndDamagedFilesAreRefused) {
    const std::string dir = scratch("refused");
    writeFile(dir + "/p.tvm", "x = 1\nPRINTLN x\n");
    saveAll(dir, dir + "/p.tvm", {});
    {
        Built b;
        build(b, dir, dir + "/p.tvm", {}, true);
        ASSERT_EQ(qCreateLibrary(dir + "/p.qlb", partsOf(b), nullptr), 1);
        ASSERT_EQ(qSaveDocumentFile(dir + "/p.rep", b.report, 1, nullptr), 1);
    }
    EXPECT_EQ(run({dir + "/p.qlb"}).status, 64);
    EXPECT_EQ(run({dir + "/p.rep"}).status, 64);
    // Cut, or with a part position outside: 64 (or a run
    // without what was cut off), never a crash.
    for (const char* file : {"main.tav", "main.qex"}) {
        const std::string whole = tavFileBytes(dir + "/" + file);
        // (Every byte is cut in-process by the reader tests; two bytes are
        // the least a program file is known by.)
        for (std::size_t n = 2; n < whole.size(); n += whole.size() / 7 + 1) {
            writeFile(dir + "/cut", whole.substr(0, n));
            Result r = run({dir + "/cut"});
            EXPECT_TRUE(r.status == 64 || r.status == 0) << file << " cut at " << n << ": " << r.status << r.err;
            if (r.status == 0) {
                EXPECT_EQ(r.out, "1 \n");
            }
        }
        for (int at : {48, 52, 56, 60}) {
            std::string bad = whole;
            bad[std::size_t(at) + 3] = '\x7f';
            writeFile(dir + "/bad", bad);
            Result r = run({dir + "/bad"});
            EXPECT_TRUE(r.status == 64 || r.status == 0) << file << " at " << at;
        }
    }
}

// A library named after the main module is one of its modules, as when a
// program's module list names it: it serves the main module's calls, and
// the modules of its own list serve the library alone. A module file
// (.tav) serves the same way, compiled from its text.
TEST(TavrunProgramFiles, ALibraryOrModuleFileNamedAfterTheMainModuleIsOneOfItsModules) {
    const std::string dir = scratch("library");
    writeFile(dir + "/half.tvm", "FUNCTION half(x) = x / 2\n");
    writeFile(dir + "/lib.tvm", "FUNCTION twice(x) = 2 * x\nFUNCTION quarter(x) = half(half(x))\n");
    saveAll(dir, dir + "/lib.tvm", {dir + "/half.tvm"});  // half.tav, main.tav and main.qex
    {
        Built b;
        build(b, dir, dir + "/lib.tvm", {dir + "/half.tvm"}, true);
        ASSERT_EQ(qCreateLibrary(dir + "/lib.qlb", partsOf(b), nullptr), 1);
    }
    writeFile(dir + "/user.tvm", "PRINTLN twice(21), lib.quarter(8)\n");
    writeFile(dir + "/halves.tvm", "PRINTLN half(8)\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;
        const char* err;  // a part of standard error
    };
    const std::vector<Case> cases = {
        {{"user.tvm", "lib.qlb"}, 0, "42 2 \n", ""},
        {{"user.tvm", "lib.qlb", dir + "/lib.qlb"}, 0, "42 2 \n", ""},
        {{"halves.tvm", "half.tav"}, 0, "4 \n", ""},
        // The library's own module is not the program's.
        {{"halves.tvm", "lib.qlb"}, 1, "", "Main - Link Error: Unresolved function \"half(1)\""},
        {{"lib.qlb"}, 64, "", "tavrun: lib.qlb: a library cannot be run; name it after the main module"},
        {{"lib.qlb", "user.tvm"}, 64, "", "tavrun: lib.qlb: a library cannot be run"},
        {{"user.tvm", "main.qex"}, 64, "", "tavrun: main.qex: an executable cannot be a module"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : std::string()));
        Result r = run(c.args, dir);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(has(r.err, c.err)) << r.err;
    }
    // A library through standard input or a pipe is refused alike, with the
    // file behind standard input too (its module list reads it again by its
    // name, which standard input has not); a file behind /dev/fd/N has one.
    struct Through {
        const char* name;
        int fd;
        bool asPipe;
    };
    for (const Through& t : {Through{"-", 0, false}, Through{"-", 0, true}, Through{"/dev/stdin", 0, false},
                             Through{"/dev/fd/63", 63, true}}) {
        const Result s = runWithDescriptor({"user.tvm", t.name}, t.fd, dir + "/lib.qlb", t.asPipe, dir);
        EXPECT_EQ(s.status, 64) << t.name << ": " << s.err;
        EXPECT_EQ(s.err, std::string("tavrun: ") + t.name +
                             ": a library or module file is read from a file, not from a stream\n")
            << t.name << (t.asPipe ? " (pipe)" : " (file)");
    }
    const Result behind = runWithDescriptor({"user.tvm", "/dev/fd/63"}, 63, dir + "/lib.qlb", false, dir);
    EXPECT_EQ(behind.status, 0) << behind.err;
    EXPECT_EQ(behind.out, "42 2 \n");
    // The module the library's list names is read from its file.
    fs::remove(dir + "/half.tav");
    Result r = run({"user.tvm", "lib.qlb"}, dir);
    EXPECT_EQ(r.status, 64);
    EXPECT_TRUE(has(r.err, "tavrun: cannot read module " + dir + "/half.tav")) << r.err;
}

// A program file is read once too: from standard input it runs as from its
// file.
TEST(TavrunProgramFiles, AProgramFileOnStandardInputRuns) {
    const std::string dir = scratch("stdin-program");
    writeFile(dir + "/p.tvm", "x = 6\nPRINTLN x * 7\n");
    saveAll(dir, dir + "/p.tvm", {});
    for (const char* file : {"main.tav", "main.qex"}) {
        Result r = runWithStdin({"-"}, tavFileBytes(dir + "/" + file), dir);
        EXPECT_EQ(r.status, 0) << file << ": " << r.err;
        EXPECT_EQ(r.out, "42 \n") << file;
    }
    // A library or module file is read again by its module list: not from
    // a stream.
    writeFile(dir + "/user.tvm", "PRINTLN 1\n");
    Result r = runWithStdin({"user.tvm", "-"}, tavFileBytes(dir + "/main.tav"), dir);
    EXPECT_EQ(r.status, 64);
    EXPECT_TRUE(has(r.err, "tavrun: -: a library or module file is read from a file")) << r.err;
}

#ifdef TAV_EXAMPLE_PROGRAMS
// The program files the build writes from the examples: each holds its
// module's text as it is, and runs to what the text prints.
TEST(TavrunProgramFiles, TheBuiltExampleProgramsHoldTheExampleTexts) {
    const std::string built = TAV_EXAMPLE_PROGRAMS;
    const std::string ex = kExamples + "/";
    struct Case {
        const char* expected;  // "" when it is not run here (its library needs the loader path)
        std::string tav;
        std::string tvm;
        std::vector<std::string> options;
    };
    const std::vector<Case> cases = {
        {"functions", "functions.tav", "functions.tvm", {}},
        {"control", "control.tav", "control.tvm", {}},
        {"arrays", "arrays.tav", "arrays.tvm", {}},
        {"numerics", "numerics.tav", "numerics.tvm", {}},
        {"builtins", "builtins.tav", "builtins.tvm", {}},
        {"files", "files.tav", "files.tvm", {}},
        {"greeting", "greeting.tav", "greeting.tvm", {"--input", ex + "greeting.txt", "--answers", ex + "greeting.answers"}},
        {"words", "words.tav", "words.tvm", {"--answers", ex + "words.answers"}},
        {"modules", "modules/main.tav", "modules/main.tvm", {}},
        {"", "modules/shapes.tav", "modules/shapes.tvm", {}},
        {"", "integrator/integrator.tav", "integrator/integrator.tvm", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tav);
        qTextRecord back;
        ASSERT_EQ(qReadMainModuleText(built + "/" + c.tav, back), 1);
        auto text = loadText(ex + c.tvm);
        EXPECT_FALSE(text->lines().empty());
        EXPECT_EQ(back.lines(), text->lines());
        if (!*c.expected) continue;
        // files writes (and deletes) its data file where it runs.
        std::vector<std::string> args = c.options;
        args.push_back(built + "/" + c.tav);
        Result r = run(args, scratch(c.expected));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, tavFileBytes(kExamples + "/expected/" + c.expected + ".out"));
    }
}
#endif
