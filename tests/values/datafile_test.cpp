/*
 * Checks what data files look like on disk and what comes back from them, for text and binary
 * files alike. A test takes a qDataFile, opens it with open(), which keeps the contents, or with
 * zeroElements(), which empties it, and then lets values write or read themselves through its
 * stream. Expected bytes are compared only after close(), when buffered output has reached the
 * disk. The tests share one folder that outlives each of them, so they empty, rewrite or remove
 * the files whose contents matter. The last test needs no file and formats reals into strings.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "values/qbool.h"
#include "values/qcomplex.h"
#include "values/qdatafile.h"
#include "values/qreal.h"
#include "values/qstr.h"
#include "values/qvalueio.h"
#include "value_test_util.h"
#include "tests/common/tavtest.h"

namespace {
// The result of mkdir is ignored on purpose: from the second call on the folder is already there.
// Only the last level is made, so tavTestTmp() has to exist.
std::string tmpDir() {
    std::string d = tavTestTmp() + "/datafiles";
    ::mkdir(d.c_str(), 0755);
    return d;
}

// Binary mode writes the line ends and high bytes as given. The stream closes on return, so the
// file is complete before a qDataFile opens it.
void spit(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Only the name and the folder are set here; the file stays closed until the test calls open() or
// zeroElements().
std::unique_ptr<qDataFile> fileIn(const std::string& name, int binary) {
    auto f = std::make_unique<qDataFile>(name, binary);
    f->setFolder(tmpDir());
    return f;
}

const double kZero = 1e-15;
}  // namespace

TEST(DataFile, TextMatrixLayout) {
    auto f = fileIn("matrix.txt", 0);
    f->zeroElements(nullptr);  // the write statements open the file emptied
    ASSERT_FALSE(f->bad());
    // This is the file's own stream, so line feeds put by hand fall in order between the values
    // written through f.
    std::fstream& s = f->stream();
    qApplyOutSettings(s, 0, 4);
    // A matrix writes each row and then a line feed.
    auto r1 = realVec({1, 2}), r2 = realVec({3, 4});
    r1->writeDataFile(r1.dims, *f, 0, &kZero);
    s.put('\n');
    r2->writeDataFile(r2.dims, *f, 0, &kZero);
    s.put('\n');
    EXPECT_FALSE(f->bad());
    f->close();
    EXPECT_EQ(tavFileBytes(f->path()), "1 2 \n3 4 \n");
}

TEST(DataFile, BinaryLayoutIsNumpyLittleEndianDoubles) {
    auto f = fileIn("one.bin", 1);
    f->zeroElements(nullptr);
    auto one = realVec({1.0});
    one->writeDataFile(one.dims, *f, 0, &kZero);
    f->close();
    // The length is given because the literal starts with NULs and would otherwise make an empty
    // string. 1.0 is 0x3FF0000000000000; with the low byte first that is six zero bytes, then F0
    // and 3F.
    EXPECT_EQ(tavFileBytes(f->path()), std::string("\0\0\0\0\0\0\xF0\x3F", 8));

    // The oracle file written by numpy's tofile('<f8') is byte for byte what
    // the array writes, and reads back into the same elements.
    std::string fixture = tavFileBytes(std::string(TAV_TEST_DATA) + "/reduce_input.f8");
    // 1000 doubles of 8 bytes; another size would make the read below meaningless.
    ASSERT_EQ(fixture.size(), 8000u);
    auto in = std::make_unique<qDataFile>(std::string(TAV_TEST_DATA) + "/reduce_input.f8", 1);
    in->open();
    auto a = realVecN(1000);
    EXPECT_EQ(a->readDataFile(a.dims, *in), 1);
    in->close();
    auto out = fileIn("copy.f8", 1);
    out->zeroElements(nullptr);
    a->writeDataFile(a.dims, *out, 0, &kZero);
    out->close();
    EXPECT_EQ(tavFileBytes(out->path()), fixture);
}

TEST(DataFile, MixedValuesRoundTripThroughText) {
    auto f = fileIn("mixed.txt", 0);
    f->zeroElements(nullptr);
    std::fstream& s = f->stream();
    qApplyOutSettings(s, 0, 10);
    qReal(2.5).writeDataFile(nullptr, *f, 0, &kZero);
    // The second temporary serves only for its dims. It lives to the end of the full expression,
    // so the dims stay valid during the write.
    boolVec({1, 0, 1})->writeDataFile(boolVec({1, 0, 1}).dims, *f, 0, &kZero);
    qComplex(1, -2).writeDataFile(nullptr, *f, 0, &kZero);
    qStr("word").writeDataFile(nullptr, *f, 0, &kZero);
    s.put('\n');
    qStr("a whole line\twith tab").writeDataFile(nullptr, *f, 0, &kZero);
    s.put('\n');
    f->close();
    // Each element is followed by one blank, the last of a line too, and a complex goes out as two
    // numbers, 1 and -2.
    EXPECT_EQ(tavFileBytes(f->path()), "2.5 1 0 1 1 -2 word \na whole line\twith tab \n");

    f->open();
    qReal r;
    auto b = boolVecN(3);
    qComplex c;
    qStr w, line;
    EXPECT_EQ(r.readDataFile(nullptr, *f), 1);
    EXPECT_EQ(b->readDataFile(b.dims, *f), 1);
    EXPECT_EQ(c.readDataFile(nullptr, *f), 1);
    w.readDataFile(nullptr, *f);
    // The word read stops before its blank. Unless both characters are taken, readLine would
    // return the rest of the word's line instead of the next line.
    f->stream().get();  // the blank after the word
    f->stream().get();  // the line feed
    line.readLine(nullptr, *f);
    EXPECT_EQ(r.value, 2.5);
    EXPECT_EQ(bools(*b, 3), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(c.re, 1.0);
    EXPECT_EQ(c.im, -2.0);
    EXPECT_EQ(w.text, "word");
    // The tab written comes back as a blank, and the blank that ended the string on writing is now
    // part of the line.
    EXPECT_EQ(line.text, "a whole line with tab ");
    EXPECT_FALSE(f->bad());
}

TEST(DataFile, ReadersAcceptCarriageReturnLineFeed) {
    std::string path = tmpDir() + "/crlf.txt";
    spit(path, "x 1 2\r\n3\r\nlast line\r\n");
    auto f = fileIn("crlf.txt", 0);
    f->open();
    // The number reader passes over the leading x and takes the carriage return and line feed as
    // separators, so three elements come from two lines.
    auto a = realVecN(3);
    EXPECT_EQ(a->readDataFile(a.dims, *f), 1);
    EXPECT_EQ(elems(*a, 3), (std::vector<double>{1, 2, 3}));
    qStr skip, line;
    skip.readLine(nullptr, *f);  // the rest of the line that held 3
    line.readLine(nullptr, *f);
    EXPECT_EQ(line.text, "last line");
    // The last line ended at its line feed, so the end has not been met yet; only the next read
    // meets it.
    EXPECT_FALSE(f->eof());
    qStr past;
    past.readLine(nullptr, *f);
    EXPECT_TRUE(f->eof());
    // 7 + 3 + 11 = 21 bytes, carriage returns included.
    double end = static_cast<double>(std::string("x 1 2\r\n3\r\nlast line\r\n").size());
    EXPECT_EQ(f->tell(), end);  // POS after the end was met
    EXPECT_EQ(f->size(), end);
    EXPECT_TRUE(f->eof());
}

// A text data file's text follows the rule of all text from the system,
// decided line by line for READLN and word by word for READ: a line that
// is valid UTF-8 (as Linux tools write) is read as UTF-8 beside a 1252 line
// (from another system) in the same file; a character 1252 lacks is held as
// one (qLackedChar); control bytes are blanks. Strings go out in UTF-8,
// padded by characters, and a binary file keeps the bytes.
TEST(DataFile, TextIsReadByTheRuleOfAllTextAndWrittenInUtf8) {
    const std::string path = tmpDir() + "/mixed.txt";
    spit(path,
         "caf\xC3\xA9.txt\n"                       // UTF-8, as ls writes
         "caf\xE9.txt\r\n"                          // 1252
         "\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5 \xC3\xA9\n"  // Cyrillic and é
         "tab\there\x01\n"                          // control bytes
         "\xC3\xA9t\xC3\xA9 caf\xE9\n");             // words: UTF-8, then 1252
    // Expected texts are in 1252, one byte a character. The first two lines agree although their
    // bytes differ: E9 before a full stop is not valid UTF-8, so the second is taken as 1252. The
    // six Cyrillic letters, two bytes each, become six \x81.
    const std::vector<std::string> lines = {"caf\xE9.txt", "caf\xE9.txt", "\x81\x81\x81\x81\x81\x81 \xE9",
                                            "tab here "};
    auto f = fileIn("mixed.txt", 0);
    f->open();
    for (const std::string& expected : lines) {
        qStr line;
        line.readLine(nullptr, *f);
        EXPECT_EQ(line.text, expected);
    }
    // The last line is still unread. As a whole it is not valid UTF-8, so a decision by line would
    // spoil its first word; by word, each is decoded on its own.
    qStr first, second;
    EXPECT_EQ(first.readDataFile(nullptr, *f), 1);
    EXPECT_EQ(second.readDataFile(nullptr, *f), 1);
    EXPECT_EQ(first.text, "\xE9t\xE9");
    EXPECT_EQ(second.text, "caf\xE9");
    f->close();

    auto out = fileIn("written.txt", 0);
    out->zeroElements(nullptr);
    qStr cafe;
    cafe.text = "caf\xE9";
    // Width 6 counts characters: four of text and two blanks, though é takes two bytes. The
    // padding replaces the single blank that follows at width 0.
    cafe.writeDataFile(nullptr, *out, 6, &kZero);
    cafe.writeDataFile(nullptr, *out, 0, &kZero);
    EXPECT_TRUE(out->close());
    EXPECT_EQ(tavFileBytes(tmpDir() + "/written.txt"), "caf\xC3\xA9  caf\xC3\xA9 ");

    auto bin = fileIn("written.bin", 1);
    bin->zeroElements(nullptr);
    cafe.writeDataFile(nullptr, *bin, 0, &kZero);
    EXPECT_TRUE(bin->close());
    EXPECT_EQ(tavFileBytes(tmpDir() + "/written.bin"), "caf\xE9");
}

TEST(DataFile, SizeTellAndSeek) {
    std::string path = tmpDir() + "/sized.bin";
    spit(path, std::string(24, 'x'));
    auto f = fileIn("sized.bin", 1);
    EXPECT_EQ(f->size(), 24.0);
    EXPECT_FALSE(f->isOpen());  // a closed file stays closed
    EXPECT_EQ(f->tell(), 0.0);
    f->open();
    f->seek(8);
    EXPECT_EQ(f->tell(), 8.0);
    f->seek(24);
    EXPECT_EQ(f->tell(), 24.0);
    f->seek(0);
    EXPECT_EQ(f->tell(), 0.0);
    // A negative position means the end of the file. -0.0 below is not less than zero and goes to
    // the start, and a fraction is cut off, 10.7 giving 10.
    f->seek(-1);
    EXPECT_EQ(f->tell(), 24.0);
    f->seek(-0.0);
    EXPECT_EQ(f->tell(), 0.0);
    f->seek(10.7);
    EXPECT_EQ(f->tell(), 10.0);
    EXPECT_EQ(f->size(), 24.0);
    EXPECT_EQ(f->tell(), 10.0);  // SIZE keeps the position
    auto missing = fileIn("no-such-file.bin", 1);
    EXPECT_EQ(missing->exists(), 0);
}

TEST(DataFile, OpenCreatesAndKeepsContents) {
    std::string path = tmpDir() + "/keep.txt";
    // A file left by an earlier run would hide whether open() creates one.
    std::remove(path.c_str());
    auto f = fileIn("keep.txt", 0);
    f->open();
    EXPECT_FALSE(f->bad());
    EXPECT_EQ(f->exists(), 1);
    f->stream() << "abc";
    f->close();
    auto g = fileIn("keep.txt", 0);
    g->open();
    EXPECT_EQ(g->size(), 3.0);
    g->close();
    EXPECT_EQ(tavFileBytes(path), "abc");
}

TEST(DataFile, UnreachableFolderTouchesNothingElsewhere) {
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // The place the file would land if a failed open fell back to the bare name in the working
    // directory.
    std::string stray = std::string(cwd) + "/stray-data-file.txt";
    std::remove(stray.c_str());
    qDataFile f("stray-data-file.txt", 0);
    f.setFolder("/no/such/folder/anywhere");
    f.zeroElements(nullptr);
    // A failed open still counts as open; the failure shows only in bad(). Callers must therefore
    // not take isOpen() for success.
    EXPECT_TRUE(f.isOpen());
    EXPECT_TRUE(f.bad());
    f.close();
    f.open();
    EXPECT_TRUE(f.bad());
    EXPECT_EQ(f.exists(), 0);
    EXPECT_EQ(f.size(), 0.0);
    EXPECT_EQ(::access(stray.c_str(), F_OK), -1);
}

TEST(DataFile, PathComposition) {
    // Folder and name are joined by exactly one slash, whether or not the folder ends in one. An
    // absolute name ignores the folder, and without a folder the name stands alone.
    qDataFile rel("a/b.txt", 0);
    rel.setFolder("/data/run");
    EXPECT_EQ(rel.path(), "/data/run/a/b.txt");
    rel.setFolder("/data/run/");
    EXPECT_EQ(rel.path(), "/data/run/a/b.txt");
    qDataFile abs("/tmp/Abs.TXT", 0);
    abs.setFolder("/data/run");
    EXPECT_EQ(abs.path(), "/tmp/Abs.TXT");
    qDataFile bare("x.txt", 1);
    EXPECT_EQ(bare.path(), "x.txt");
    EXPECT_TRUE(bare.isBinary());
    EXPECT_EQ(bare.stringValue(), "x.txt");
}

TEST(DataFile, DeleteClearsTheNameAndReportsFailure) {
    std::string path = tmpDir() + "/gone.txt";
    spit(path, "1");
    auto f = fileIn("gone.txt", 0);
    // The file is removed while open, so remove() has to cope with a live stream.
    f->open();
    EXPECT_EQ(f->remove(), 1);
    EXPECT_EQ(::access(path.c_str(), F_OK), -1);
    EXPECT_EQ(f->fileName(), "");
    f->zeroElements(nullptr);  // a later WRITE cannot open a file
    EXPECT_TRUE(f->bad());
    auto again = fileIn("never-there.txt", 0);
    EXPECT_EQ(again->remove(), 1);  // a missing file: nothing visible
    std::string dir = tmpDir() + "/adir";
    ::mkdir(dir.c_str(), 0755);
    auto d = fileIn("adir", 0);
    // The directory may be empty, and std::remove would delete an empty one on POSIX; remove()
    // must leave it and return 0.
    EXPECT_EQ(d->remove(), 0);  // exists but cannot be deleted: reported
}

TEST(DataFile, ReadOnlyFileFallsBackAndWritesFail) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
    std::string path = tmpDir() + "/readonly.txt";
    // The mode is set back at the end of the test, or this write would fail in a later run that
    // uses the same folder.
    spit(path, "5 6");
    ::chmod(path.c_str(), 0444);
    auto f = fileIn("readonly.txt", 0);
    f->open();
    EXPECT_FALSE(f->bad());
    auto a = realVecN(2);
    EXPECT_EQ(a->readDataFile(a.dims, *f), 1);
    EXPECT_EQ(elems(*a, 2), (std::vector<double>{5, 6}));
    qReal(1).writeDataFile(nullptr, *f, 0, &kZero);
    // Output may sit in the stream's buffer, so the flush brings out a failure before bad() is
    // asked.
    f->stream().flush();
    EXPECT_TRUE(f->bad());
    ::chmod(path.c_str(), 0644);
}

TEST(DataFile, FreeElementsClosesAndForgets) {
    auto f = fileIn("free.txt", 0);
    f->zeroElements(nullptr);
    EXPECT_TRUE(f->isOpen());
    // Both the open stream and the name go, while the value keeps its kind.
    f->freeElements(nullptr);
    EXPECT_FALSE(f->isOpen());
    EXPECT_EQ(f->stringValue(), "");
    EXPECT_EQ(f->kind(), qDataKind::DataFile);
}

TEST(DataFile, BinaryStringsBooleansAndComplex) {
    auto f = fileIn("mixed.bin", 1);
    f->zeroElements(nullptr);
    qStr(std::string("ab\0zz", 5)).writeDataFile(nullptr, *f, 0, &kZero);  // up to the NUL
    strVec({"cd", "e"})->writeDataFile(strVec({"cd", "e"}).dims, *f, 0, &kZero);
    qBool(1).writeDataFile(nullptr, *f, 0, &kZero);
    qComplex(1, 2).writeDataFile(nullptr, *f, 0, &kZero);
    f->close();
    std::string bytes = tavFileBytes(f->path());
    // Nothing separates binary values: "ab" takes bytes 0 to 1, "cd" and "e" 2 to 4, the boolean
    // byte 5 and the two doubles of the complex 6 to 21.
    ASSERT_EQ(bytes.size(), 2u + 3u + 1u + 16u);
    EXPECT_EQ(bytes.substr(0, 6), std::string("abcde\x01", 6));
    f->open();
    qStr s(std::string(4, '.'));  // reads into its present length only
    s.readDataFile(nullptr, *f);
    EXPECT_EQ(s.text, "abcd");
    qStr shortRead("xyz");
    shortRead.readDataFile(nullptr, *f);  // one byte 'e', then \x01, then the complex's bytes
    EXPECT_EQ(shortRead.text.size(), 3u);
    // The string read above ran over the boolean into the complex; 5 = 2 + 3 goes back to the
    // boolean.
    f->seek(5);
    qBool b;
    EXPECT_EQ(b.readDataFile(nullptr, *f), 1);
    EXPECT_EQ(b.value, 1);
    qComplex c;
    EXPECT_EQ(c.readDataFile(nullptr, *f), 1);
    EXPECT_EQ(c.re, 1.0);
    EXPECT_EQ(c.im, 2.0);
    // The position is now 22, the end of the file, so the read gives 0 and sets eof.
    qComplex past;
    EXPECT_EQ(past.readDataFile(nullptr, *f), 0);
    EXPECT_TRUE(f->eof());
}

TEST(DataFile, BinaryStringReadStopsBeforeALineFeed) {
    spit(tmpDir() + "/lf.bin", "ab\ncd");
    auto f = fileIn("lf.bin", 1);
    f->open();
    qStr s("12345");
    s.readDataFile(nullptr, *f);
    // Two bytes are read, a NUL is put after them and the old "45" stays, so the length remains 5.
    // The literal is split because "\045" would be one octal escape. The line feed stays unread,
    // hence position 2.
    EXPECT_EQ(s.text, std::string("ab\0" "45", 5));
    EXPECT_EQ(f->tell(), 2.0);
}

TEST(OutputFormat, LanguageFlagsTranslateToTheStream) {
    // With no flags the precision counts significant digits; fixed and scientific count digits
    // after the point. 1234.5 is exact in binary, so 1.2345 is a tie and goes to the even digit,
    // 1.234. A blank follows the number unless the width already pads it, as 2.5 in width 6 shows.
    struct { int flags; int precision; double x; int width; const char* want; } cases[] = {
        {0, 4, 3.14159, 0, "3.142 "},
        {QOF_FIXED, 2, 3.14159, 0, "3.14 "},
        {QOF_SCIENTIFIC, 3, 1234.5, 0, "1.234e+03 "},
        {QOF_SCIENTIFIC | QOF_UPPERCASE, 1, 1234.5, 0, "1.2E+03 "},
        {QOF_LEFT, 4, 2.5, 6, "2.5   "},
        {QOF_SHOWPOINT, 4, 2.0, 0, "2.000 "},
        {QOF_SHOWPOS, 4, 2.0, 0, "+2 "},
    };
    for (auto& c : cases) {
        qStr s;
        qReal(c.x).formatToString(nullptr, s, c.precision, c.width, c.flags, &kZero);
        EXPECT_EQ(s.text, c.want) << c.flags;
    }
}
