// The data-file statements run by the loop on files in the test's scratch
// folder, and READ and WRITE on String variables.
#include "loop_helpers.h"

#include "interp/qmodule.h"
#include "values/qdatafile.h"
#include "values/qruntimeerror.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include "tests/common/tavtest.h"

namespace {

std::string tmpPath(const std::string& name) { return tavTmpPath(name); }

// Binary mode keeps each "\n" a single byte on Windows too, so the bytes a test reads or counts
// are the ones it passed in.
void writeFileText(const std::string& name, const std::string& text) {
    std::ofstream out(tmpPath(name), std::ios::binary);
    out << text;
}

std::string readFileText(const std::string& name) {
    return tavFileBytes(tmpPath(name));
}

struct FileRun : TestRun {
    // The programs name their files bare, as in "read1.txt", while the helpers above go through
    // tavTmpPath. Setting runName to the scratch folder before the run makes both mean the same
    // file.
    explicit FileRun(const std::string& text) : TestRun(text) { ex.runName = tavTestTmp(); }
};

TEST(Files, ReadDefinesRealsAndSkipsTheRestOfTheLinesBlanks) {
    writeFileText("read1.txt", "3 4\n5\n");
    FileRun t(R"(
const name string read1.txt
function MAIN -1 f x y z
  LINE 1
  CONST name
  FILE f
  LOCAL x
  COUNT 1
  READF f
  LOCAL y
  COUNT 1
  READF f
  LOCAL z
  COUNT 1
  READF f
  LINE 2
  END
)");
    EXPECT_EQ(t.run(), 0);
    // Three separate READF statements share one file position: the first two take 3 and 4 from the
    // first line, and the third crosses the line end to reach 5.
    EXPECT_EQ(t.real("x"), 3.0);
    EXPECT_EQ(t.real("y"), 4.0);
    EXPECT_EQ(t.real("z"), 5.0);
    EXPECT_EQ(t.var("x")->type, VT_REAL);
}

TEST(Files, ReadOfAMissingFileIsAnOpenErrorAndChangesNothing) {
    // A file left by an earlier run would let the open succeed.
    std::remove(tmpPath("missing.txt").c_str());
    FileRun t(R"(
const name string missing.txt
function MAIN -1 f x
  LINE 1
  CONST name
  FILE f
  LOCAL x
  COUNT 1
  READF f
  LINE 2
  END
)");
    // A run that ends in an error returns the error's code negated. The name latched with it is
    // the file variable's, not that of the variable being read.
    EXPECT_EQ(t.run(), -RTE_FILE_OPEN);
    EXPECT_STREQ(t.ex.latchedVarName, "f");
    EXPECT_EQ(t.var("x")->data, nullptr);
}

TEST(Files, WritesTruncateOnceThenAppendAndWritelnEndsTheLine) {
    writeFileText("write1.txt", "old contents that must go\n");
    FileRun t(R"(
const name string write1.txt
const a real 1.5
const b string two
const v reals 1 2 3
const s real 7
function MAIN -1 f
  LINE 1
  CONST name
  FILE f
  CONST a
  CONST b
  COUNT 2
  WRITEF f
  CONST v
  COUNT 1
  WRITELNF f
  CLOSE f
  LINE 2
  END
)");
    EXPECT_EQ(t.run(), 0);
    const std::string text = readFileText("write1.txt");
    EXPECT_EQ(text.find("old"), std::string::npos);
    // Both values come from the first statement, WRITEF. Finding them after WRITELNF has run shows
    // that the second write appended instead of truncating again.
    EXPECT_NE(text.find("1.5"), std::string::npos);
    EXPECT_NE(text.find("two"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

TEST(Files, WriteTabPutsScalarsOnTheFirstLineAndReadTabReadsColumns) {
    std::remove(tmpPath("tab.txt").c_str());
    FileRun t(R"(
const name string tab.txt
const s real 9
const v reals 1 2 3
const z3 reals 0 0 0
const z2 reals 0 0
function MAIN -1 f g a b
  LINE 1
  CONST name
  FILE f
  CONST s
  CONST v
  COUNT 2
  WRITETABF f
  CLOSE f
  LINE 2
  CONST name
  FILE g
  CONST z3
  ASSIGN a
  CONST z2
  ASSIGN b
  LOCAL b
  LOCAL a
  COUNT 2
  READTABF g
  LINE 3
  END
)");
    EXPECT_EQ(t.run(), 0);
    std::istringstream lines(readFileText("tab.txt"));
    std::string l1, l2, l3, l4;
    std::getline(lines, l1);
    std::getline(lines, l2);
    std::getline(lines, l3);
    // The longest operand sets the number of lines: three for v, with the scalar 9 taking part in
    // the first only.
    EXPECT_FALSE(std::getline(lines, l4));
    EXPECT_NE(l1.find('9'), std::string::npos);
    EXPECT_EQ(l2.find('9'), std::string::npos);
    // b (two rows) reads column 1, a (three rows) column 2.
    EXPECT_EQ(t.var("b")->data->realAt(0), 9.0);
    // Line two has nothing but blanks where the scalar would stand, so its 2 is the first value
    // met and goes to b, though it was written from v.
    EXPECT_EQ(t.var("b")->data->realAt(1), 2.0);
    EXPECT_EQ(t.var("a")->data->realAt(0), 1.0);
    EXPECT_EQ(t.var("a")->data->realAt(2), 0.0);  // row 3 holds b's column only
}

TEST(Files, ReadlnWithoutAVariableSkipsALine) {
    writeFileText("lines.txt", "first line\nsecond line\n");
    FileRun t(R"(
const name string lines.txt
function MAIN -1 f s:string
  LINE 1
  CONST name
  FILE f
  NULL
  READLNF f
  LOCAL s
  READLNF f
  LINE 2
  END
)");
    EXPECT_EQ(t.run(), 0);
    // The first READLNF, given NULL, uses up "first line". The second takes the whole next line,
    // inner blank included and line end left out.
    EXPECT_EQ(t.var("s")->data->stringValue(), "second line");
}

TEST(Files, PositionSizeExistsAndTheirErrors) {
    // Ten bytes with no line end, so SIZE must give exactly 10.
    writeFileText("pos.txt", "0123456789");
    FileRun t(R"(
const name string pos.txt
const bad real 2.5
const four real 4
function MAIN -1 f size here there exists
  HIDEERR
  LINE 1
  CONST name
  FILE f
  SIZE f
  ASSIGN size
  EXISTS f
  ASSIGN exists
  CONST four
  SEEKF f
  FPOS f
  ASSIGN here
  CONST bad
  SEEKF f
  FPOS f
  ASSIGN there
  LINE 2
  END
)");
    // HIDEERR lets the program go on after the SEEKF to 2.5 fails, yet the run still returns that
    // error. The refused seek leaves the position at 4, where the good one put it, so `here` and
    // `there` agree.
    EXPECT_EQ(t.run(), -RTE_FILE_POSITION);
    EXPECT_EQ(t.real("size"), 10.0);
    EXPECT_EQ(t.var("exists")->data->boolValue(), 1);
    EXPECT_EQ(t.real("here"), 4.0);
    EXPECT_EQ(t.real("there"), 4.0);
}

TEST(Files, ReadAndWriteOnAStringVariable) {
    TestRun t(R"(
const text string 12 34
const two real 2.5
const empty string
function MAIN -1 s a b out:string
  LINE 1
  CONST text
  ASSIGN s
  LOCAL a
  LOCAL b
  COUNT 2
  READF s
  CONST empty
  ASSIGN out
  CONST two
  COUNT 1
  WRITEF out
  LINE 2
  END
)");
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.real("a"), 12.0);
    EXPECT_EQ(t.real("b"), 34.0);
    // WRITEF puts a blank after the value, hence "2.5 " and not "2.5".
    EXPECT_EQ(t.var("out")->data->stringValue(), "2.5 ");
}

TEST(Files, BinaryFilesRefuseLineStatementsAndNonFilesAreTypeErrors) {
    FileRun t(R"(
const name string bin.dat
const one real 1
function MAIN -1 f x
  LINE 1
  CONST name
  BINFILE f
  CONST one
  COUNT 1
  WRITELNF f
  LINE 2
  END
)");
    EXPECT_EQ(t.run(), -RTE_TYPE);
    EXPECT_STREQ(t.ex.latchedVarName, "f");

    // x never gets a value, so CLOSE finds no file in it.
    TestRun u("function MAIN -1 x\n  LINE 1\n  CLOSE x\n  LINE 2\n  END\n");
    EXPECT_EQ(u.run(), -RTE_TYPE);
}

}  // namespace

// The end of a run closes the files of the modules linked to the run's
// module too: a file a sub-module wrote is flushed and closed.
TEST(Files, EndOfARunClosesTheFilesOfLinkedModules) {
    std::remove(tmpPath("linked_close.txt").c_str());
    FileRun sub(R"(
const name string linked_close.txt
const word string kept
function MAIN -1 f
  LINE 1
  CONST name
  FILE f
  CONST word
  COUNT 1
  WRITELNF f
  STOP
  END
)");
    ASSERT_EQ(sub.run(), 0);
    ASSERT_EQ(sub.state, 5);  // stopped with its file open
    qVar* f = sub.var("f");
    ASSERT_TRUE(f && f->data);
    auto* file = dynamic_cast<qDataFile*>(f->data);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->isOpen());
    qRunModule subEntry("Sub");
    // The entry points at the very module that ran, so closing through it reaches the file object
    // held by the sub-module's f.
    subEntry.compiled = sub.module;
    // The caller itself never runs; it only needs a linked list of one entry for closeFiles to
    // walk. Declared after subEntry and sub, it is destroyed before them, while its pointer is
    // still valid.
    qExModule caller;
    caller.linked = qNewArray<qModule*>(1);
    ASSERT_NE(caller.linked, nullptr);
    caller.linked[0] = &subEntry;
    caller.linkedCount = 1;
    caller.closeFiles();
    // `file` is used again here, so closeFiles has to close the file without destroying the
    // variable's data.
    EXPECT_FALSE(file->isOpen());
    EXPECT_EQ(readFileText("linked_close.txt"), "kept \n");
}
