// Stand-alone Report and Draft files and RTF exports of a document editor
// through the module save's safe path: the file is the program-file header
// flagged as one document followed by the editor's document-file record,
// it reads back into another editor, a busy editor is brought up to date
// first, and a fault at a write, the flush to the disk or the rename leaves
// the old file byte for byte and no temporary file behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../common/tavtest.h"
#include "editor_fixture.h"
#include "foundation/qstream.h"
#include "program/qprogfileheader.h"
#include "program/qprogramfile.h"
#include "foundation/qsavefile.h"
#include "tests/docmodel/docmodel_helpers.h"
#include "tests/program/faultops.h"

namespace {

class DocSaveTest : public EditorTest {
protected:
    void SetUp() override {
        docEditorEnv().options.usePrinterPage = 0;
        folder = tavTmpPath("docsave");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        ed = clearedEditor();
    }
    // The record the editor writes for a document file.
    Bytes record(qDocEditor& e) {
        const std::string path = folder + "/record.bin";
        {
            qFileStream s(path, 'w');
            EXPECT_EQ(e.writeDocumentFile(s), 1);
        }
        return tavFileBytes<Bytes>(path);
    }
    std::vector<std::string> leftovers() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.find('$') != std::string::npos) names.push_back(name);
        }
        return names;
    }
    std::string folder;
    std::unique_ptr<qDocEditor> ed;
};

TEST_F(DocSaveTest, AReportFileIsTheDocumentHeaderAndTheRecordAndReadsBack) {
    ASSERT_TRUE(ed->insertChars(ed->bodyStart(), 0, "Report text", 11));
    ed->relayoutAll(0);  // busy: the save runs the layout first
    ASSERT_TRUE(ed->isBusy());
    const std::string path = folder + "/r.rep";
    ASSERT_EQ(qSaveDocumentFile(path, *ed, 1, nullptr), 1);
    EXPECT_FALSE(ed->isBusy());
    EXPECT_FALSE(ed->isModified());
    const Bytes file = tavFileBytes<Bytes>(path);
    ASSERT_EQ(file.size(), std::size_t(qProgFileHeaderBytes) + 611 + 11);
    EXPECT_EQ(Bytes(file.begin() + qProgFileHeaderBytes, file.end()), record(*ed));
    EXPECT_TRUE(leftovers().empty());

    qFileStream in(path, 'r');
    qProgFileHeader h;
    std::string reason;
    ASSERT_EQ(qReadProgramHeader(in, h, reason), 1);
    EXPECT_NE(h.flags & FH_DOCUMENT, 0u);
    auto back = clearedEditor();
    qProgramRead r;
    ASSERT_EQ(qReadStandaloneDocument(in, *back, r), 1);
    EXPECT_EQ(std::string(back->lineAt(back->bodyStart())->text, 11), "Report text");
    EXPECT_EQ(record(*back), record(*ed));
}

TEST_F(DocSaveTest, AnRtfExportGoesThroughTheSafePathAndIsNoSave) {
    ASSERT_TRUE(ed->insertChars(ed->bodyStart(), 0, "Draft", 5));
    setCaret(*ed, ed->bodyStart(), 5, 0, 0);
    ed->finishPendingWork();
    ASSERT_EQ(ed->typeText("!", 1), 1);
    ASSERT_TRUE(ed->isModified());
    const std::string path = folder + "/d.RTF";
    ASSERT_EQ(qSaveDocumentFile(path, *ed, 1, nullptr), 1);
    const Bytes b = tavFileBytes<Bytes>(path);
    const std::string rtf(b.begin(), b.end());
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\deflang1033\\deff0", 0), 0u);
    EXPECT_NE(rtf.find("Draft!"), std::string::npos);
    EXPECT_EQ(rtf.back(), '}');
    EXPECT_TRUE(ed->isModified());
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(DocSaveTest, AFaultAnywhereLeavesTheOldFileAndNoTemporary) {
    ASSERT_TRUE(ed->insertChars(ed->bodyStart(), 0, "old", 3));
    for (const char* name : {"/f.rep", "/f.rtf"}) {
        const std::string path = folder + name;
        ASSERT_EQ(qSaveDocumentFile(path, *ed, 1, nullptr), 1);
        const Bytes old = tavFileBytes<Bytes>(path);
        ASSERT_TRUE(ed->insertChars(ed->bodyStart(), 0, "new ", 4));
        for (Fault f : {Fault::keep, Fault::open, Fault::bodyWrite, Fault::sync, Fault::renameTemp}) {
            OpsScope scope;
            scope.ops.fault = f;
            qSaveStage stage = qSaveStage::none;
            EXPECT_EQ(qSaveDocumentFile(path, *ed, 1, nullptr, &stage), 0) << name << int(f);
            EXPECT_NE(stage, qSaveStage::none);
            EXPECT_EQ(tavFileBytes<Bytes>(path), old) << name << int(f);
            EXPECT_TRUE(leftovers().empty()) << name << int(f);
        }
        // Without a fault the new text is saved.
        ASSERT_EQ(qSaveDocumentFile(path, *ed, 1, nullptr), 1);
        EXPECT_NE(tavFileBytes<Bytes>(path), old);
    }
}

}  // namespace
