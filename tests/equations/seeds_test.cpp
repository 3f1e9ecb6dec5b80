// The fuzz corpus of the equation record reader holds records our writer
// makes: each committed seed is read by a light writer, passes its check
// and is written back byte for byte, and is the record the writer makes of
// the equation it names today.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "equations/qequationrecord.h"
#include "equations/qeqwriter.h"
#include "eqtext_builder.h"
#include "foundation/qstream.h"
#include "tests/common/tavtest.h"

namespace {

using eqtest::Bytes;
using eqtest::Text;
using eqtest::templateGroup;

struct Seed {
    std::string name;
    Bytes bytes;
};

Bytes writtenBack(const Bytes& rec) {
    qTape in;
    in.writeBytes(rec.data(), uint32_t(rec.size()));
    qEqWriter w(in, nullptr);
    EXPECT_EQ(w.recordStatus, EQR_OK);
    qTape out;
    writeEquationRecord(out, w);
    return Bytes(out.buffer(), out.buffer() + out.position());
}

std::vector<Seed> seeds() {
    std::vector<Seed> s;
    s.push_back({"empty.eqr", eqtest::record(eqtest::equation({Text()}))});
    {
        // Every template code once, each slot holding a letter.
        std::vector<Text> rows;
        for (int code = 1; code <= 30; ++code) {
            int slots = eqtest::fixedSlots(code);
            int r = 0, c = 0;
            if (code == EQT_ROWS) slots = 2;
            if (slots < 0) {
                r = 2;
                c = 2;
                slots = 4;
            }
            std::vector<Text> contents(static_cast<std::size_t>(slots), Text().letters("a"));
            rows.push_back(Text().letters("x").put('=', EQK_OPERATOR).append(
                templateGroup(code, eqtest::paletteVariants(code).back(), contents, r, c)));
        }
        s.push_back({"every_code.eqr", eqtest::record(eqtest::equation(rows))});
    }
    {
        // Attributes that change along the text, zoom 4 and unknown flags.
        const Text t = eqtest::equation({Text().letters("ab").put(' ', EQK_SPACE).letters("pq", EQK_GREEK).put(
                                             EQ_TAB_CHAR, EQK_TAB).letters("12", EQK_DIGIT)});
        eqtest::Runs runs = eqtest::defaultRuns(t.size());
        runs.r[0] = {{0, 3}, {-8, 2}, {0, t.size() - 5}};
        runs.r[2] = {{100, 4}, {58, 3}, {100, t.size() - 7}};
        runs.r[3] = {{-1, 5}, {3, 2}, {-1, t.size() - 7}};
        runs.r[4] = {{1, 3}, {5, 2}, {1, t.size() - 5}};
        runs.r[5] = {{0, 8}, {1, 3}, {0, t.size() - 11}};
        runs.r[6] = {{0, 3}, {2, 1}, {0, t.size() - 4}};
        eqtest::Settings set;
        set.zoom = 4;
        set.flags = 0xF1;
        s.push_back({"attributes.eqr", eqtest::record(t, runs, set)});
    }
    {
        // Random equations of some size: deep nesting, many groups.
        eqtest::Generator gen(3, 5, 6);
        for (int i = 0; i < 5;) {
            const Text t = gen.equation();
            if (t.size() < 100) continue;
            s.push_back({"random_" + std::to_string(i++) + ".eqr", eqtest::record(t)});
        }
    }
    {
        // A long row: runs chained past 255 positions.
        Text row;
        for (int i = 0; i < 120; ++i) row.letters("x").put('+', EQK_OPERATOR).append(templateGroup(EQT_SUB_OR_SUPER, 1, {Text().letters("2", EQK_DIGIT)}));
        s.push_back({"long_row.eqr", eqtest::record(eqtest::equation({row}))});
    }
    return s;
}

TEST(EquationSeeds, CommittedSeedsAreWriterRecords) {
    const std::string dir =
        (std::filesystem::path(TAV_TEST_DATA).parent_path().parent_path() / "fuzz/seeds/equation_record/").string();
    for (const Seed& seed : seeds()) {
        SCOPED_TRACE(seed.name);
        const Bytes made = writtenBack(seed.bytes);
        EXPECT_EQ(made, seed.bytes);
        if (!std::filesystem::exists(dir + seed.name)) {
            tavWriteFile(std::string(TAV_TEST_TMP) + "/" + seed.name, made);
            ADD_FAILURE() << "no committed seed; the writer's record is in " << TAV_TEST_TMP;
            continue;
        }
        const Bytes committed = tavFileBytes<Bytes>(dir + seed.name);
        EXPECT_EQ(committed, made);
    }
}

}  // namespace
