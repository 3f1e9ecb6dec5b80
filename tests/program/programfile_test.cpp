// Program files, executables, libraries and document files: the bytes a
// save writes (checked against tables written from the formats), every
// version of the body read back, the save protocol's backups and its
// failures at every step, and the readers' refusals.
#define _GNU_SOURCE 1
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "docrecord/qdocumentrecord.h"
#include "docmodel/qdocrecord.h"
#include "programtest.h"
#include "foundation/qfileops.h"
#include "program/qprogramfile.h"
#include "foundation/qsavefile.h"
#include "program/qtextrecord.h"

namespace {

// A header by hand: magic, product word, platform tag, the version tag,
// then per layout the code tag and flags, the splits and the positions.
Bytes headerBytes(const std::string& versionTag, uint32_t flags, int16_t split1, int16_t split2,
                  std::vector<uint32_t> offsets, uint8_t magic = 0xAA) {
    Bytes b{magic, magic};
    auto str = [&b](const std::string& s) {
        b.push_back(uint8_t(s.size()));
        b.push_back(0);
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
    };
    auto u16 = [&b](int v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    str("Tavoret");
    str("[WIN32]");
    str(versionTag);
    const int version = std::atoi(versionTag.c_str() + 1);
    if (version >= 1620) {
        str("[1704]");
        u32(flags);
    } else {
        b.push_back(uint8_t(flags));
    }
    u16(split1);
    u16(split2);
    for (uint32_t o : offsets) u32(o);
    return b;
}

// The editor record of a text without block marks and folds, by hand:
// tag 11, flags (2: not compiled), compact text tag 15, count, lines.
Bytes textRecord(const std::vector<std::string>& lines, uint8_t flags = 2) {
    Bytes b{11, flags, 15, uint8_t(lines.size()), 0};
    for (const std::string& l : lines) {
        b.push_back(uint8_t(l.size()));
        b.push_back(0);
        b.insert(b.end(), l.begin(), l.end());
    }
    return b;
}

// An empty module list by hand: tag A0, an empty folder string, count 0.
Bytes emptyList() { return {0xA0, 0, 0, 0, 0, 0}; }

Bytes documentBytes(qDocumentRecord& d, bool formatOnly) {
    const std::string path = tavTmpPath("doc.part");
    {
        qFileStream s(path, 'w');
        if (formatOnly)
            d.writeFormatOnly(s);
        else
            d.writeToProgramFile(s);
    }
    return tavFileBytes<Bytes>(path);
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}


int saveProgram(Parts& p, const std::string& path, qProgramWindowState st = {}, qSaveRetry retry = nullptr,
                qSaveFailure* stage = nullptr) {
    qProgFileHeader h;
    return qSaveProgramFile(path, h, st, p.parts(), "", retry, stage);
}

int openProgram(Parts& p, const std::string& path, qProgramRead& r, std::string* input = nullptr) {
    qFileStream in(path, 'r');
    qProgFileHeader h;
    std::string reason, stored;
    if (!qReadProgramHeader(in, h, reason)) {
        r.reason = reason;
        return 0;
    }
    const int ok = qReadProgramFileBody(in, h, p.parts(), stored, r);
    if (input) *input = stored;
    return ok;
}

}  // namespace

TEST(ProgramFile, ANewProgramsBytesFollowTheLayout) {
    const std::string path = tavTmpPath("new.tav");
    std::filesystem::remove(path);
    Parts p;
    ASSERT_EQ(saveProgram(p, path), 1);
    Bytes b = tavFileBytes<Bytes>(path);
    // The header as the format gives it, by hand.
    const Bytes header = headerBytes("[1700]", 0x43, 0, 10, {tavU32At(b, 48), tavU32At(b, 52), 0, 0, 0, 0});
    ASSERT_GE(b.size(), header.size());
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 72), header);
    EXPECT_EQ(Bytes(b.begin() + 40, b.begin() + 48), (Bytes{0x43, 0, 0, 0, 0, 0, 0x0A, 0}));
    // The empty input path, then the Report's page setup.
    EXPECT_EQ(Bytes(b.begin() + 72, b.begin() + 75), (Bytes{0, 0, 0}));
    EXPECT_EQ(b[75], TAG_PAGE_SETUP);
    EXPECT_EQ(b[tavU32At(b, 48)], 0x0B);
    EXPECT_EQ(b[tavU32At(b, 52)], 0xA0);
    // Not compiled: no offset 3, the section is the tag and presence 0.
    EXPECT_EQ(tavU32At(b, 56), 0u);
    EXPECT_EQ(Bytes(b.end() - 2, b.end()), (Bytes{0x0B, 0x00}));
    EXPECT_EQ(tavU32At(b, 60), 0u);

    // Compiled: offset 3 points at 0B FF.
    ASSERT_TRUE(p.compile());
    ASSERT_EQ(saveProgram(p, path), 1);
    b = tavFileBytes<Bytes>(path);
    ASSERT_NE(tavU32At(b, 56), 0u);
    EXPECT_EQ(b[tavU32At(b, 56)], 0x0B);
    EXPECT_EQ(b[tavU32At(b, 56) + 1], 0xFF);
    // Edited after the compile: 0 and 0B 00 again.
    p.editor->markNotCompiled();
    ASSERT_EQ(saveProgram(p, path), 1);
    b = tavFileBytes<Bytes>(path);
    EXPECT_EQ(tavU32At(b, 56), 0u);
    EXPECT_EQ(Bytes(b.end() - 2, b.end()), (Bytes{0x0B, 0x00}));

    // An Extra module with text: offset 4 at its record, after the code.
    p.withExtra = true;
    p.extra.text.clear();
    p.extra.text.insertLine(0, "y = 2", 5);
    ASSERT_EQ(saveProgram(p, path), 1);
    b = tavFileBytes<Bytes>(path);
    ASSERT_NE(tavU32At(b, 60), 0u);
    EXPECT_EQ(b[tavU32At(b, 60)], 0x0B);
    // An Extra editor without a line stores nothing.
    p.extra.text.clear();
    ASSERT_EQ(saveProgram(p, path), 1);
    EXPECT_EQ(tavU32At(tavFileBytes<Bytes>(path), 60), 0u);
}

TEST(ProgramFile, HeaderFlagsAndSharesFollowTheWindow) {
    struct Case {
        qProgramWindowState st;
        uint32_t flags;
        int16_t split1, split2;
    };
    qProgramWindowState stacked;
    stacked.stacked = true;
    stacked.reportShown = false;
    stacked.relativeModules = false;
    stacked.extraEnabled = true;
    stacked.inputOpen = true;
    stacked.messageShare = 0.29f;  // read back from 29: stays 29
    stacked.documentShare = 0.257f;
    stacked.panesFlag = 0;
    qProgramWindowState odd;
    odd.messageShare = 0.999f;
    odd.documentShare = qPercentToShare(57);
    for (const Case& c : {Case{qProgramWindowState{}, 0x43, 0, 10}, Case{stacked, 0x180, 29, 25},
                          Case{odd, 0x43, 99, 57}}) {
        qProgFileHeader h;
        qFillProgramHeader(h, c.st);
        EXPECT_EQ(h.flags, c.flags);
        EXPECT_EQ(h.splitFirst, c.split1);
        EXPECT_EQ(h.splitSecond, c.split2);
    }
    for (int pct = 0; pct <= 100; ++pct) EXPECT_EQ(qShareToPercent(qPercentToShare(int16_t(pct))), pct);
}

TEST(ProgramFile, AProgramReadsBackWholeAndSavesByteIdentical) {
    const std::string path = tavTmpPath("round.tav");
    std::filesystem::remove(path);
    Parts p({"FUNCTION f(x) = x * 2", "PRINT f(3)"});
    ASSERT_TRUE(p.compile());
    p.report.addParagraph(SECTION_BODY, "Results follow.");
    ASSERT_EQ(p.main->subModules->insertEntry(0, "Lib", "lib.tav"), 1);
    qProgramWindowState st;
    st.panesFlag = 0;
    st.documentShare = 0.5f;
    ASSERT_EQ(saveProgram(p, path, st), 1);
    EXPECT_FALSE(p.report.isModified());
    const Bytes first = tavFileBytes<Bytes>(path);

    Parts q(std::vector<std::string>{});
    qProgramRead r;
    ASSERT_EQ(openProgram(q, path, r), 1);
    EXPECT_FALSE(r.reportFailed);
    EXPECT_TRUE(r.codeCurrent);
    EXPECT_EQ(q.editor->lines(), (std::vector<std::string>{"FUNCTION f(x) = x * 2", "PRINT f(3)"}));
    ASSERT_EQ(q.main->subModules->count(), 1);
    EXPECT_EQ(q.main->subModules->entries[0]->name, "Lib");
    ASSERT_NE(q.proc->exModule, nullptr);
    ASSERT_EQ(q.report.doc.sections[SECTION_BODY].size(), 1u);
    EXPECT_EQ(q.report.doc.sections[SECTION_BODY][0]->length, 15);

    // Saved again unchanged (the header's shares as the window keeps them).
    qFileStream in(path, 'r');
    qProgFileHeader h;
    ASSERT_EQ(h.read(in), 1);
    qProgramWindowState back;
    back.panesFlag = 0;
    back.messageShare = qPercentToShare(h.splitFirst);
    back.documentShare = qPercentToShare(h.splitSecond);
    in.close();
    q.proc->exModule->status = 1;
    ASSERT_EQ(saveProgram(q, path, back), 1);
    tavWriteFile(path + ".first", first);
    const Bytes second = tavFileBytes<Bytes>(path);
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(second[i], first[i]) << "byte " << i;
}

TEST(ProgramFile, EveryVersionsBodyIsReadInItsOrder) {
    qDocumentRecord report, draft;
    report.addParagraph(SECTION_BODY, "R");
    const Bytes rep = documentBytes(report, false), drf = documentBytes(draft, true);
    const Bytes text = textRecord({"a = 1", "PRINT a"});
    const Bytes noCode{0x0B, 0x00};
    const Bytes noInput{0, 0, 0};
    struct Case {
        const char* tag;
        int version;
    };
    for (const Case& c : {Case{"[1400]", 1400}, Case{"[1550]", 1550}, Case{"[1610]", 1610}, Case{"[1700]", 1700}}) {
        SCOPED_TRACE(c.tag);
        Bytes file;
        if (c.version < 1500) {
            file = cat({headerBytes(c.tag, 0x03, 0, 10, {}), text, rep, drf});
        } else if (c.version <= 1600) {
            const Bytes h = headerBytes(c.tag, 0x03, 0, 10, {0, 0, 0});
            const uint32_t o1 = uint32_t(h.size() + rep.size() + drf.size());
            file = cat({headerBytes(c.tag, 0x03, 0, 10, {o1, uint32_t(o1 + text.size()), 0}), rep, drf, text,
                        emptyList()});
        } else if (c.version < 1620) {
            const Bytes h = headerBytes(c.tag, 0x03, 0, 10, {0, 0, 0});
            const uint32_t o1 = uint32_t(h.size() + noInput.size() + rep.size() + drf.size());
            file = cat({headerBytes(c.tag, 0x03, 0, 10, {o1, uint32_t(o1 + text.size()), 0}), noInput, rep, drf,
                        text, emptyList()});
        } else {
            const uint32_t o1 = uint32_t(72 + noInput.size() + rep.size() + drf.size());
            file = cat({headerBytes(c.tag, 0x43, 0, 10, {o1, uint32_t(o1 + text.size()), 0, 0, 0, 0}), noInput, rep,
                        drf, text, emptyList(), noCode});
        }
        const std::string path = tavTmpPath("v.tav");
        tavWriteFile(path, file);
        Parts p(std::vector<std::string>{});
        qProgramRead r;
        ASSERT_EQ(openProgram(p, path, r), 1) << r.reason;
        EXPECT_EQ(p.editor->lines(), (std::vector<std::string>{"a = 1", "PRINT a"}));
        EXPECT_FALSE(r.reportFailed);
        ASSERT_EQ(p.report.doc.sections[SECTION_BODY].size(), 1u);
        EXPECT_EQ(p.report.doc.sections[SECTION_BODY][0]->length, 1);
        EXPECT_TRUE(p.editor->changedSinceCompiled());
        // Offset 1 read back alone.
        qTextRecord alone;
        EXPECT_EQ(qReadMainModuleText(path, alone), c.version >= 1500 ? 1 : 0);
    }
}

TEST(ProgramFile, AnUnreadableReportKeepsTheProgramAndANewerFileIsRefused) {
    const std::string path = tavTmpPath("p.tav");
    Parts p;
    ASSERT_EQ(saveProgram(p, path), 1);
    Bytes b = tavFileBytes<Bytes>(path);
    b[75] = 99;  // the Report's page-setup tag
    tavWriteFile(path, b);
    Parts q(std::vector<std::string>{});
    qProgramRead r;
    ASSERT_EQ(openProgram(q, path, r), 1);
    EXPECT_TRUE(r.reportFailed);
    EXPECT_EQ(q.editor->lines(), (std::vector<std::string>{"x = 1", "PRINT x"}));
    // The Report was emptied: seven sections of one empty paragraph.
    for (const auto& s : q.report.doc.sections) EXPECT_EQ(s.size(), 1u);

    // Without offset 1 the same damage is a read error.
    b[48] = b[49] = b[50] = b[51] = 0;
    tavWriteFile(path, b);
    Parts z(std::vector<std::string>{});
    qProgramRead r2;
    EXPECT_EQ(openProgram(z, path, r2), 0);
    EXPECT_EQ(r2.reason, "Read error.");
    EXPECT_EQ(r2.status & 0x40, 0x40u);

    tavWriteFile(path, headerBytes("[1701]", 0x43, 0, 10, {0, 0, 0, 0, 0, 0}));
    qProgramRead r3;
    EXPECT_EQ(openProgram(z, path, r3), 0);
    EXPECT_EQ(qOpenErrorText("p.tav", r3.reason, 0x4000),
              "Unable to open p.tav: A newer version of Tavoret is required (>= 1.701).  \n[4000]   ");
}

TEST(ProgramFile, FilesCutAtEveryByteOrWithOffsetsOutsideAreRefused) {
    const std::string path = tavTmpPath("cut.tav");
    Parts p;
    ASSERT_TRUE(p.compile());
    ASSERT_EQ(saveProgram(p, path), 1);
    const Bytes whole = tavFileBytes<Bytes>(path);
    const std::string cutPath = tavTmpPath("cut2.tav");
    const uint32_t code = tavU32At(whole, 56);
    ASSERT_GT(code, 72u);
    for (std::size_t n = 0; n < whole.size(); ++n) {
        tavWriteFile(cutPath, Bytes(whole.begin(), whole.begin() + long(n)));
        Parts q(std::vector<std::string>{});
        qProgramRead r;
        // Code that cannot be read leaves the program uncompiled, no more;
        // an offset at the very end of the file lies outside it.
        EXPECT_EQ(openProgram(q, cutPath, r), n > code ? 1 : 0) << n;
        EXPECT_FALSE(r.codeCurrent) << n;
    }
    // Offsets before the header's end, past the file, or out of order.
    for (const auto& change : std::vector<std::pair<int, uint32_t>>{
             {48, 10}, {48, 0xFFFFFF}, {52, 80}, {56, uint32_t(whole.size())}, {60, 1}}) {
        Bytes b = whole;
        for (int i = 0; i < 4; ++i) b[std::size_t(change.first + i)] = uint8_t(change.second >> (8 * i));
        tavWriteFile(cutPath, b);
        Parts q(std::vector<std::string>{});
        qProgramRead r;
        EXPECT_EQ(openProgram(q, cutPath, r), 0) << change.first;
        EXPECT_EQ(r.reason, "Read error.");
    }
}

TEST(ProgramFile, AFrozenFileHoldsTheBodyTwice) {
    const std::string path = tavTmpPath("f.tav");
    Parts p({"a = 1"});
    ASSERT_EQ(saveProgram(p, path), 1);
    const Bytes saved = tavFileBytes<Bytes>(path);
    // Header with the frozen flag and no positions, then the body twice
    // (the second with another text: the second read is what stays).
    Parts other({"b = 2"});
    const std::string otherPath = tavTmpPath("g.tav");
    ASSERT_EQ(saveProgram(other, otherPath), 1);
    const Bytes second = tavFileBytes<Bytes>(otherPath);
    Bytes frozen = headerBytes("[1700]", 0x43 | FH_FROZEN, 0, 10, {0, 0, 0, 0, 0, 0});
    frozen.insert(frozen.end(), saved.begin() + 72, saved.end());
    frozen.insert(frozen.end(), second.begin() + 72, second.end());
    tavWriteFile(path, frozen);
    Parts q(std::vector<std::string>{});
    qProgramRead r;
    ASSERT_EQ(openProgram(q, path, r), 1) << r.reason;
    EXPECT_EQ(q.editor->lines(), std::vector<std::string>{"b = 2"});
    // Without its second body the file is a read error.
    frozen.resize(frozen.size() - (second.size() - 72));
    tavWriteFile(path, frozen);
    Parts z(std::vector<std::string>{});
    qProgramRead r2;
    EXPECT_EQ(openProgram(z, path, r2), 0);
}
