/*
 * Checks how qFileName cuts a path into drive, directory, name and extension, and how it joins
 * them again. Directories keep their trailing slash and extensions their dot, so plain
 * concatenation of the pieces gives fullPath. Each test builds its own objects, but within a test
 * the later expectations build on the state left by earlier calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/qfilename.h"

namespace {

TEST(FileName, Splits) {
    struct Case { const char* path; const char* dir; const char* name; const char* ext; };
    const Case cases[] = {
        {"/Data/Test.TAV", "/Data/", "Test", ".TAV"},   // case is kept
        {"data/run.1.dat", "data/", "run.1", ".dat"},  // the last dot starts the extension
        {"plain", "", "plain", ""},
        {"/work/dir.d/file", "/work/dir.d/", "file", ""},  // a dot in a folder is no extension
        {"/home/u/.profile", "/home/u/", ".profile", ""},  // hidden file
        {"/home/u/", "/home/u/", "", ""},
        {"..", "", "..", ""},
        {"a/b/..", "a/b/", "..", ""},
        {"x.", "", "x", "."},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        // The default extension is passed for every row, yet "plain" still expects an empty
        // extension: a missing extension is not filled in.
        qFileName f(".tav", c.path);
        EXPECT_EQ(f.drive, "") << c.path;
        EXPECT_EQ(f.directory, c.dir) << c.path;
        EXPECT_EQ(f.name, c.name) << c.path;
        EXPECT_EQ(f.extension, c.ext) << c.path;
        EXPECT_EQ(f.fullPath, c.path) << c.path;  // recomposes to the same path
        EXPECT_EQ(f.pathNoExtension, std::string(c.dir) + c.name) << c.path;
    }
    EXPECT_TRUE(qFileName(nullptr, "/a/b").isAbsolute());
    EXPECT_FALSE(qFileName(nullptr, "a/b").isAbsolute());
    EXPECT_EQ(qFileName(nullptr, "/a/b.c").folder(), "/a/");
}

TEST(FileName, WildcardTakesDefaultExtension) {
    qFileName f(".tav", "/work/prog.*");
    EXPECT_EQ(f.extension, ".tav");
    EXPECT_EQ(f.fullPath, "/work/prog.tav");
    // With no default to put in place of ".*", the wildcard goes together with its dot.
    qFileName g(nullptr, "/work/prog.*");
    EXPECT_EQ(g.extension, "");
    EXPECT_EQ(g.fullPath, "/work/prog");
}

TEST(FileName, SettersRecompose) {
    qFileName f(".tav", "/Work/Prog.tav");
    f.setName("Report");
    EXPECT_EQ(f.name, "Report");
    EXPECT_EQ(f.fullPath, "/Work/Report.tav");
    EXPECT_EQ(f.pathNoExtension, "/Work/Report");
    f.setExtension(".rep");
    EXPECT_EQ(f.fullPath, "/Work/Report.rep");
    EXPECT_EQ(f.pathNoExtension, "/Work/Report");
    f.setDirectory("/Other/");
    EXPECT_EQ(f.fullPath, "/Other/Report.rep");
    // The drive is a plain prefix: "/mnt" + "/Other/" + "Report" + ".rep". folder() includes it,
    // while directory alone would not.
    f.setDrive("/mnt");
    EXPECT_EQ(f.fullPath, "/mnt/Other/Report.rep");
    EXPECT_EQ(f.folder(), "/mnt/Other/");
}

TEST(FileName, NullPathKeepsDefaultExtension) {
    qFileName f(".tav", "/a/b.c");
    f.setPath(nullptr);
    EXPECT_EQ(f.defaultExtension, ".tav");
    EXPECT_EQ(f.directory, "");
    EXPECT_EQ(f.name, "");
    EXPECT_EQ(f.extension, "");
    EXPECT_EQ(f.fullPath, "");
    EXPECT_EQ(f.pathNoExtension, "");
    qFileName empty;
    EXPECT_EQ(empty.defaultExtension, "");
    EXPECT_EQ(empty.fullPath, "");
}

TEST(FileName, CopyPathLeavesDefaultExtension) {
    qFileName a(".qex", "/x/y.tav");
    qFileName b(".tav", "/p/q.r");
    b.copyPath(&a);
    EXPECT_EQ(b.defaultExtension, ".tav");
    EXPECT_EQ(b.fullPath, "/x/y.tav");
    EXPECT_EQ(b.name, "y");
    // A null source must leave the earlier copy untouched, unlike setPath(nullptr), which empties
    // the path.
    b.copyPath(nullptr);
    EXPECT_EQ(b.fullPath, "/x/y.tav");
    // Copying from itself must not clear the pieces before they are read.
    b.copyPath(&b);
    EXPECT_EQ(b.fullPath, "/x/y.tav");
}

}  // namespace
