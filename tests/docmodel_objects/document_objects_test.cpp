// The object table inside whole documents: a document record whose text
// names a box by index is written, read back with the box at the same
// index, and exported to RTF with the box's PNG picture between line
// feeds; every cut-off prefix of an object-table record, and every
// corrupted byte of it, is read without a crash, a leak or a read past
// the stream's end, and a read that fails reports it.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qdocsections.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qrtfout.h"
#include "docmodel/qshortarray.h"
#include "foundation/qstream.h"
#include "tests/common/tavtest.h"
#include "tests/docmodel/docmodel_helpers.h"
#include "tests/docmodel_objects/boxobject.h"

namespace {

struct Document {
    qDocInfo info;
    qObjectList table{&info};
    qDocSections doc;
    Document() {
        doc.objects = &table;
        doc.writeObjectTable = [this](qFileStream& s) { return int(table.write(s)); };
        doc.readObjectTable = [this](qFileStream& s) { return int(table.read(s)); };
    }
};

class DocumentObjects : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(registerObjectKind<qBoxObject>(qBoxObject::letter)); }
};

TEST_F(DocumentObjects, ARecordKeepsItsObjectsByIndexAndTheRtfShowsTheirPictures) {
    Document d;
    d.table.add(new qBoxObject(&d.info, 4, 2, zRGB(0, 128, 0)));
    d.table.add(new qBoxObject(&d.info, 9, 9));
    d.table.entries[1].flags = OBJENTRY_USED;  // deleted, kept for undo
    const std::string text = std::string("see ") + char(PC_OBJECT) + char(32) + char(32) + '\0' + " here";
    for (int s = 0; s < SECTION_COUNT; ++s) d.doc.addParagraph(s, s == SECTION_BODY ? text : "");
    const std::string path = tavTmpPath("doc.bin");
    {
        qFileStream out(path, 'w');
        ASSERT_TRUE(writeDocumentRecord(d.doc, out));
    }
    Document back;
    {
        qFileStream in(path, 'r');
        ASSERT_TRUE(readDocumentRecord(back.doc, in));
    }
    ASSERT_EQ(back.table.count, 2);
    auto* box = dynamic_cast<qBoxObject*>(back.table.objectAt(0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->width(), 4.0);
    EXPECT_EQ(box->color, zRGB(0, 128, 0));
    EXPECT_EQ(back.table.objectAt(1), nullptr);
    // The editor marks what the text names; then the object is live.
    back.table.entries[0].flags = OBJENTRY_USED | OBJENTRY_LIVE;

    qRtfOut out;
    ASSERT_TRUE(writeRtfDocument(back.doc, out));
    const std::string rtf = out.text();
    const std::string pict = "{\\pict\\pngblip\\picw400\\pich200\\picwgoal227\\pichgoal113\n";
    const std::size_t at = rtf.find(pict);
    ASSERT_NE(at, std::string::npos) << rtf;
    EXPECT_NE(rtf.find("see", at > 200 ? at - 200 : 0), std::string::npos);
    const std::size_t end = rtf.find('}', at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(rtf.substr(end, 2), "}\n");  // a graph-like kind stands on lines of its own
}

Bytes validTable() {
    qDocInfo info;
    qObjectList t(&info);
    for (int i = 0; i < 3; ++i) t.add(new qBoxObject(&info, i + 1, 2, zRGB(i, i, i)));
    t.add(nullptr);
    const std::string path = tavTmpPath("valid.bin");
    {
        qFileStream out(path, 'w');
        t.write(out);
    }
    return tavFileBytes<Bytes>(path);
}

TEST_F(DocumentObjects, EveryCutOffPrefixFailsCleanly) {
    const Bytes bytes = validTable();
    const std::string path = tavTmpPath("cut.bin");
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        tavWriteFile(path, Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(n)));
        qDocInfo info;
        qObjectList t(&info);
        qFileStream in(path, 'r');
        EXPECT_FALSE(t.read(in)) << n;
        for (int i = 0; i < t.count; ++i)
            if (t.objectAt(i)) {
                EXPECT_EQ(t.objectAt(i)->kindLetter(), qBoxObject::letter);
            }
    }
    tavWriteFile(path, bytes);
    qDocInfo info;
    qObjectList t(&info);
    qFileStream in(path, 'r');
    EXPECT_TRUE(t.read(in));
    EXPECT_EQ(t.count, 4);
}

TEST_F(DocumentObjects, EveryCorruptedByteReadsWithoutHarm) {
    const Bytes bytes = validTable();
    const std::string path = tavTmpPath("corrupt.bin");
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        for (uint8_t v : {uint8_t(0), uint8_t(0xFF), uint8_t('Q'), uint8_t('E'), uint8_t(qBoxObject::letter)}) {
            Bytes b = bytes;
            b[i] = v;
            tavWriteFile(path, b);
            qDocInfo info;
            qObjectList t(&info);
            qFileStream in(path, 'r');
            const bool ok = t.read(in);
            if (ok) {
                EXPECT_TRUE(in.good());
            }
            EXPECT_LE(t.count, 32767);
            // Whatever was read writes back.
            for (int k = 0; k < t.count; ++k) t.entries[k].flags = OBJENTRY_USED | OBJENTRY_LIVE;
            qFileStream out(path + ".out", 'w');
            EXPECT_TRUE(t.write(out));
        }
    }
    // The tape reader over the same bytes, as many entries as a list says.
    qShortArray list;
    for (int k = 0; k < 6; ++k) list.push(int16_t(k));
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        qDocInfo info;
        qObjectList t(&info);
        qTape tape(bytes.data() + 3, uint32_t(n > 3 ? n - 3 : 0));
        t.readFromTape(tape, list, 1);
        EXPECT_EQ(t.count, 6);
    }
}

}  // namespace
