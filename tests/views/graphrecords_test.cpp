// The graph attribute records: the defaults byte for byte, the tape form
// equal to the file form for every record, a record cut anywhere failing
// with the error set, used-marking and remapping of indexes (a negative
// index reads as 0).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "docmodel/qdocinfo.h"
#include "foundation/qstream.h"
#include "views/qgraphrecords.h"
#include "views/qgraphtrace.h"
#include "tests/common/tapebytes.h"
#include "tests/common/tavtest.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The inner block ends the stream before the file is read back, so the bytes compared are those of
// a finished file. The file stays on disk under its fixed name, and checkForms opens it again by
// that name, so both places must use the same one.
Bytes writtenFileBytes(const std::function<void(qFileStream&)>& write) {
    const std::string path = tavTmpPath("graphrecord.bin");
    {
        qFileStream s(path, 'w');
        write(s);
        EXPECT_TRUE(s.good());
    }
    return tavFileBytes<Bytes>(path);
}

// Reads two hex digits per byte: "0A" gives 0 * 16 + 0, then 0 * 16 + 10 = 10. Spaces are skipped
// wherever they stand. Digits above 9 must be upper case, and the number of digits must be even,
// as a single digit left at the end is not stored.
Bytes hex(const char* text) {
    Bytes out;
    unsigned v = 0;
    int n = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == ' ') continue;
        v = v * 16 + unsigned(*p >= 'A' ? *p - 'A' + 10 : *p - '0');
        if (++n == 2) {
            out.push_back(uint8_t(v));
            v = 0;
            n = 0;
        }
    }
    return out;
}

// Writes a record both ways, checks the forms are equal, reads the bytes
// back through both readers into fresh records whose forms must be equal
// again, and reads every cut of the bytes, which must fail.
template <class R> Bytes checkForms(const R& record) {
    qTape t;
    record.writeToTape(t);
    EXPECT_TRUE(t.good());
    const Bytes viaTape = tavTapeBytes(t);
    const Bytes viaFile = writtenFileBytes([&](qFileStream& s) { record.write(s); });
    EXPECT_EQ(viaTape, viaFile);

    // The readers are compared by writing their records again, so any stored field that one of
    // them loses or misplaces shows up as a differing byte.
    R fromTape;
    qTape in(viaTape.data(), uint32_t(viaTape.size()));
    fromTape.readFromTape(in);
    EXPECT_TRUE(in.good());
    // The reader must use up exactly what the writer wrote. A reader that stopped early would put
    // whatever follows the record in a document out of step.
    EXPECT_EQ(in.position(), viaTape.size());
    qTape again;
    fromTape.writeToTape(again);
    EXPECT_EQ(tavTapeBytes(again), viaTape);

    R fromFile;
    {
        // This is the file writtenFileBytes left behind, so the call above must have run first for
        // the same record.
        qFileStream s(tavTmpPath("graphrecord.bin"), 'r');
        fromFile.read(s);
        EXPECT_TRUE(s.good());
    }
    qTape again2;
    fromFile.writeToTape(again2);
    EXPECT_EQ(tavTapeBytes(again2), viaTape);

    // The cuts run from 0 bytes to one byte short of the whole, so a record missing just its last
    // byte must fail too.
    for (std::size_t cut = 0; cut < viaTape.size(); ++cut) {
        R partial;
        qTape shortTape(viaTape.data(), uint32_t(cut));
        partial.readFromTape(shortTape);
        EXPECT_TRUE(shortTape.failed()) << "cut at " << cut;
        const std::string path = tavTmpPath("graphrecord-cut.bin");
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // For a cut of 0 the file is still made, but left empty, so the reader meets the end at
        // its first byte.
        if (cut) std::fwrite(viaTape.data(), 1, cut, f);
        std::fclose(f);
        qFileStream s(path, 'r');
        R partialFile;
        partialFile.read(s);
        EXPECT_TRUE(s.failed()) << "file cut at " << cut;
    }
    return viaTape;
}

TEST(GraphRecords, DefaultsAreTheStatedBytes) {
    qGraphStyle style;
    style.init();
    EXPECT_EQ(checkForms(style), hex("00 00 01 00 01 00 00 0A 00 00 00 00 00 08 00 00 00 00 80 3E CD CC CC 3D CD CC CC "
                                     "3D 00 00 80 3E 00 00 80 3E 00 00 80 3F 00 00 00 3F 00 00 02 00 02 00 00 00"));
    qGraphLegend legend;
    legend.init();
    EXPECT_EQ(checkForms(legend), hex("07 00 02 00 00 00 00 00 00 00 00 00 00 00 01 00 00 01 00 08 00 00"));
    qGraphLabel label;
    label.init();
    EXPECT_EQ(checkForms(label), hex("01 00 02 01 00 31 00"));
    // The bytes above hold the factor as the text "1" (count 01 00, then 31, then 00). This checks
    // that init sets the number beside it to match.
    EXPECT_EQ(label.factor, 1.0L);
}

TEST(GraphRecords, EveryRecordHasOneFormOnTapeAndInFiles) {
    // Five one-byte fields, two floats and three 16-bit colour indexes make 5 + 8 + 6 = 19 bytes.
    // The colours -1 and 300 would not survive being stored in a single unsigned byte.
    qTraceStyle ts;
    ts.flags = 5;
    ts.traceType = 2;
    ts.lineStyle = 3;
    ts.symbol = 7;
    ts.fill = 6;
    ts.lineWidth = 0.35f;
    ts.symbolSize = 2.5f;
    ts.lineColor = -1;
    ts.symbolColor = 300;
    ts.fillColor = 4;
    EXPECT_EQ(checkForms(ts).size(), 19u);

    qGraphTitles titles;
    titles.flags = 0x3F;
    titles.left = "Amplitude \\sp2";
    titles.bottom = "t";
    // A length of 300 needs both bytes of the string's count (2C 01).
    titles.top = std::string(300, 'x');
    // One byte of flags, then the four titles, each taking its length plus 3: two bytes of count
    // and the closing zero. The right title is left empty and still takes its 3 bytes.
    EXPECT_EQ(checkForms(titles).size(), 1u + (14 + 3) + (1 + 3) + 3 + (300 + 3));

    qGraphAxes axes;
    axes.gridFlags = 3;
    axes.scale.flags = qGraphScale::AUTOMATIC | qGraphScale::AUTO_STEP;
    axes.scale.fromText = "-1.5";
    axes.scale.toText = "1e3";
    axes.scale.byText = "";
    axes.scale.subDivisions = 4;
    axes.first.flags = 3;
    axes.first.positionText = "0";
    axes.first.ticks = 0x9;
    axes.first.label.init();
    axes.second.label.factorText = "1000";
    const Bytes b = checkForms(axes);
    // One byte of grid flags, then the scale, the first axis and the second. An empty text counts
    // 3 bytes, "0" counts 4 and "1000" counts 7. The label of the first axis has its default
    // factor "1", the second axis an empty position text.
    EXPECT_EQ(b.size(), 1u + (1 + 4 + 3 + 3 + 3 + 3 + 1) + (1 + 4 + 1 + 3 + 4) + (1 + 3 + 1 + 3 + 7));
    // tapeSize is not the exact length: it gives 17 for this axis, which takes 13 bytes in the sum
    // above. Don't use it to find where a record ends.
    EXPECT_EQ(axes.first.tapeSize(), 1 + 1 + 15);
    EXPECT_EQ(axes.tapeSize(), 4 + 3 + 0 + axes.first.tapeSize() + axes.second.tapeSize() + 18);

    qGraphTrace trace;
    trace.setYName("f:y.2");
    trace.setXName("x");
    trace.legendLabel = "\\g a";
    // Four strings and nothing else: 5 + 3, 1 + 3, an empty error name at 3, and 4 + 3. The base
    // names and rows split from the typed names are not stored.
    EXPECT_EQ(checkForms(trace).size(), 8u + 4 + 3 + 7);
}

TEST(GraphRecords, CountedStringsLongerThanTheBytesLeftFail) {
    // A title whose count runs past the record's end.
    const Bytes b = hex("01 FF 00 41 42 00");
    // The count FF 00 promises 255 characters where three bytes are left.
    qGraphTitles t;
    qTape tape(b.data(), uint32_t(b.size()));
    t.readFromTape(tape);
    EXPECT_TRUE(tape.failed());
}

TEST(GraphRecords, UsedMarksAndRemapsClampNegativeIndexes) {
    qDocInfo info;
    // The second argument is the face's place in the font list. Passing the current count gives
    // the faces the list places 0, 1 and 2, the same as their table indexes.
    for (const char* face : {"Times New Roman", "Arial", "Symbol"}) info.fontTable.findOrAdd(face, info.fontTable.count);
    for (uint8_t c : {0, 255, 128, 10, 20}) info.colorTable.findOrAdd(qRgb{c, c, c, 0});
    // The marks are cleared after the tables are filled, so those found below were set by
    // markUsed.
    for (int i = 0; i < info.colorTable.count; ++i) info.colorTable.entries[i].used = 0;
    for (int i = 0; i < info.fontTable.count; ++i) info.fontTable.items[i].used = 0;
    qGraphStyle style;
    style.init();
    style.tickFont.font = -3;   // reads as 0
    style.titleFont.font = 99;  // the default entry: nothing to mark
    style.axisColor = -1;
    style.majorGridColor = 4;
    // This index lies past the five colours entered above, and markUsed has to cope with it.
    style.minorGridColor = 200;
    style.markUsed(info);
    EXPECT_EQ(info.fontTable.item(0).used, 1);
    EXPECT_EQ(info.fontTable.item(1).used, 0);
    EXPECT_EQ(info.colorTable.entry(0).used, 1);
    EXPECT_EQ(info.colorTable.entry(1).used, 1);  // background
    EXPECT_EQ(info.colorTable.entry(4).used, 1);
    EXPECT_EQ(info.colorTable.entry(3).used, 0);

    // Another document's tables: Arial at 0, grey 20 at 1.
    qFontTable otherFonts;
    otherFonts.findOrAdd("Arial", 1);
    otherFonts.findOrAdd("Symbol", 2);
    qColorTable otherColors;
    otherColors.findOrAdd(qRgb{20, 20, 20, 0});
    otherColors.findOrAdd(qRgb{77, 77, 77, 0});
    qGraphLegend legend;
    legend.init();
    legend.font.font = -2;      // source 0 (Arial, list 1) -> our index 1
    legend.borderColor = -5;    // source 0 (grey 20) -> our 4
    legend.backColor = 1;       // grey 77: not in our table -> -1
    // The document's own table comes first, the one the indexes still refer to second. An index is
    // followed into the second table and its face or colour looked up in the first.
    legend.remapFonts(info.fontTable, otherFonts);
    legend.remapColors(info.colorTable, otherColors);
    EXPECT_EQ(legend.font.font, 1);
    EXPECT_EQ(legend.borderColor, 4);
    EXPECT_EQ(legend.backColor, -1);
}

TEST(GraphRecords, LegendBorderWidths) {
    qGraphLegend l;
    const double widths[] = {0.1, 0.5, 1.0, 0.0, 0.0};
    for (int b = 0; b < 5; ++b) {
        // Borders 3 and 4 have no line width of their own: both give 0.
        l.border = uint8_t(b);
        EXPECT_DOUBLE_EQ(l.borderWidth(), widths[b]);
    }
}

}  // namespace
