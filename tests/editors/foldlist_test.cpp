// The fold list: the view map, both conversions (against a plain count of
// hidden lines as the oracle), line shifts, and its record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "editors/qfoldlist.h"
#include "foundation/qstream.h"
#include "tests/common/tavtest.h"

namespace {

// The oracle: view rows by walking the lines and skipping hidden ones.
struct Walk {
    std::vector<int> rowOfLine, lineOfRow;
    Walk(qFoldList& f, int lines) {
        std::vector<bool> hidden(size_t(lines), false);
        for (int i = 0; i < f.foldCount; ++i)
            for (int l = f.folds[i].first + 1; l <= f.folds[i].first + f.folds[i].second && l < lines; ++l)
                hidden[size_t(l)] = true;
        int row = -1;
        for (int l = 0; l < lines; ++l) {
            if (!hidden[size_t(l)]) {
                ++row;
                lineOfRow.push_back(l);
            }
            rowOfLine.push_back(std::max(row, 0));
        }
    }
};

TEST(FoldList, TwoFolds) {
    qFoldList f;
    f.addFold(20, 3);
    f.addFold(10, 5);
    EXPECT_EQ(f.hiddenLines, 8);
    EXPECT_EQ(f.outerCount, 2);
    EXPECT_EQ(f.viewMap[0].first, 11);
    EXPECT_EQ(f.viewMap[0].second, 5);
    EXPECT_EQ(f.viewMap[1].first, 16);
    EXPECT_EQ(f.viewMap[1].second, 8);
    EXPECT_EQ(f.viewLineToTextLine(12), 17);
    EXPECT_EQ(f.textLineToViewLine(13), 10);
    EXPECT_EQ(f.textLineToViewLine(22), 15);
    EXPECT_EQ(f.textLineToViewLine(30), 22);
    EXPECT_EQ(f.isInFold(10), 1);
    EXPECT_EQ(f.isInFold(15), 1);
    EXPECT_EQ(f.isInFold(16), 0);
    EXPECT_EQ(f.foldLengthAt(10), 5);
    EXPECT_EQ(f.foldLengthAt(11), 0);
}

TEST(FoldList, Nested) {
    qFoldList f;
    f.addFold(10, 10);
    f.addFold(12, 3);
    EXPECT_EQ(f.hiddenLines, 10);
    EXPECT_EQ(f.outerCount, 1);
    EXPECT_EQ(f.viewMap[0].first, 11);
    EXPECT_EQ(f.viewMap[0].second, 10);
    f.removeFold(10);
    EXPECT_EQ(f.outerCount, 1);
    EXPECT_EQ(f.hiddenLines, 3);
    EXPECT_EQ(f.foldCount, 1);
}

// A fold added before all the others when the list is full: the others
// move up one place while the list grows (the move read a fold from the
// array that the growth had freed). Growth steps of 1 and the default 10.
TEST(FoldList, AddingBeforeAllOfAFullListKeepsEveryFold) {
    for (int step : {1, 10}) {
        SCOPED_TRACE(step);
        qFoldList f;
        f.init(step);
        const int n = 25;
        for (int k = n - 1; k >= 0; --k) f.addFold(10 * k, k % 3 + 1);
        ASSERT_EQ(f.foldCount, n);
        int hidden = 0;
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(f.folds[k].first, 10 * k) << k;
            EXPECT_EQ(f.folds[k].second, k % 3 + 1) << k;
            hidden += k % 3 + 1;
        }
        EXPECT_EQ(f.hiddenLines, hidden);
        EXPECT_EQ(f.outerCount, n);
    }
}

TEST(FoldList, ConversionsAgreeWithTheWalkInAnyOrder) {
    qFoldList f;
    const int lines = 400;
    for (int h : {5, 40, 42, 44, 100, 200, 203, 350}) f.addFold(h, h == 40 ? 20 : (h == 200 ? 10 : 2));
    Walk w(f, lines);
    ASSERT_EQ(int(w.lineOfRow.size()), lines - f.hiddenLines);
    // Forward, backward and jumping: the cursor must never change answers.
    std::vector<int> order;
    for (int i = 0; i < lines; ++i) order.push_back(i);
    for (int i = lines - 1; i >= 0; --i) order.push_back(i);
    for (int i = 0; i < lines; ++i) order.push_back((i * 137) % lines);
    for (int t : order) EXPECT_EQ(f.textLineToViewLine(t), w.rowOfLine[size_t(t)]) << t;
    for (int t : order) {
        if (t < int(w.lineOfRow.size())) {
            EXPECT_EQ(f.viewLineToTextLine(t), w.lineOfRow[size_t(t)]) << t;
        }
    }
}

TEST(FoldList, Shifts) {
    qFoldList f;
    f.addFold(10, 5);
    f.shiftFoldsFrom(10, 1);
    EXPECT_EQ(f.folds[0].first, 11);
    f.shiftFoldsAfter(3, 1);
    EXPECT_EQ(f.folds[0].first, 10);
    EXPECT_EQ(f.textLineToViewLine(16), 11);
}

TEST(FoldList, RecordRoundTripAndValidation) {
    qFoldList f;
    f.addFold(10, 5);
    f.addFold(20, 3);
    f.addFold(21, 1);
    f.textLineToViewLine(30);  // moves the cursor: it is stored too
    const std::string path = tavTmpPath("folds.bin");
    {
        qFileStream s(path, 'w');
        ASSERT_EQ(f.write(s), 1);
    }
    qFoldList g;
    {
        qFileStream s(path, 'r');
        ASSERT_EQ(g.read(s), 1);
    }
    EXPECT_EQ(g.foldCount, 3);
    EXPECT_EQ(g.mapCursor, f.mapCursor);
    EXPECT_TRUE(g.isValidFor(40));
    EXPECT_FALSE(g.isValidFor(23));  // the last hidden line must exist
    // Header fields: negative counts are refused.
    for (int field = 0; field < 4; ++field) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fputc(12, out);
        for (int k = 0; k < 4; ++k) {
            const int32_t v = k == field ? -1 : 0;
            std::fwrite(&v, 4, 1, out);
        }
        std::fclose(out);
        qFileStream s(path, 'r');
        qFoldList h;
        EXPECT_EQ(h.read(s), 0) << field;
    }
    // Lists a file may claim: unsorted, improperly nested, empty folds,
    // maps that differ from the folds.
    struct Bad {
        std::vector<qFoldPair> folds, map;
    } bads[] = {
        {{{20, 3}, {10, 5}}, {{11, 5}, {16, 8}}},
        {{{10, 5}, {12, 6}}, {{11, 5}}},
        {{{10, 0}}, {{11, 0}}},
        {{{10, 5}}, {{11, 4}}},
    };
    for (const Bad& b : bads) {
        qFoldList h;
        for (size_t i = 0; i < b.folds.size(); ++i) h.folds[int(i)] = b.folds[i];
        for (size_t i = 0; i < b.map.size(); ++i) h.viewMap[int(i)] = b.map[i];
        h.foldCount = int(b.folds.size());
        h.outerCount = int(b.map.size());
        h.hiddenLines = b.map.empty() ? 0 : b.map.back().second;
        EXPECT_FALSE(h.isValidFor(100));
    }
}

// A text always has a line (an empty text is one empty line): an empty
// list fits any text, and no list fits a text of no lines, so a reader
// never keeps a list whose view would have no row.
TEST(FoldList, AnEmptyListFitsEveryTextAndNoListFitsNoLines) {
    qFoldList empty;
    EXPECT_TRUE(empty.isValidFor(1));
    EXPECT_TRUE(empty.isValidFor(500));
    EXPECT_FALSE(empty.isValidFor(0));
    EXPECT_FALSE(empty.isValidFor(-3));
    EXPECT_EQ(empty.viewLineToTextLine(0), 0);
    EXPECT_EQ(empty.textLineToViewLine(0), 0);
}

}  // namespace
