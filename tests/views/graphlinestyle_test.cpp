// The dashed-line walker into a recording sink: where it draws and moves on
// a straight line, across vertices, for each style, and with zero-length
// segments; the name tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "views/qgraphlinestyle.h"

namespace {

struct Step {
    bool draw;
    int x, y;
    bool operator==(const Step&) const = default;
};

class Recorder : public qLineSink {
public:
    std::vector<Step> steps;
    void moveTo(int x, int y) override { steps.push_back({false, x, y}); }
    void lineTo(int x, int y) override { steps.push_back({true, x, y}); }
};

std::vector<Step> walk(int style, int unit, std::vector<std::pair<int, int>> points) {
    qGraphLineStyle w;
    EXPECT_TRUE(w.start(style, unit, points[0].first, points[0].second));
    Recorder r;
    for (std::size_t i = 1; i < points.size(); ++i) w.lineTo(points[i].first, points[i].second, r);
    return r.steps;
}

TEST(GraphLineStyle, DashAlongOneSegment) {
    EXPECT_EQ(walk(1, 1, {{0, 0}, {20, 0}}),
              (std::vector<Step>{{true, 5, 0}, {false, 10, 0}, {true, 15, 0}, {false, 20, 0}}));
}

TEST(GraphLineStyle, DotDrawsTwoAndSkipsThree) {
    EXPECT_EQ(walk(2, 1, {{0, 0}, {0, 10}}),
              (std::vector<Step>{{true, 0, 2}, {false, 0, 5}, {true, 0, 7}, {false, 0, 10}}));
    // A wider line scales the pattern: unit 3 draws 3 and skips 9.
    EXPECT_EQ(walk(2, 3, {{0, 0}, {12, 0}}), (std::vector<Step>{{true, 3, 0}, {false, 12, 0}}));
}

TEST(GraphLineStyle, DashCarriesAcrossVertices) {
    // 3 pixels, then 4, then 6 down: the first dash (5) ends 2 pixels into
    // the second segment, the gap (5 to 10) runs over the second vertex and
    // ends 3 pixels down the third segment, where the next dash begins.
    EXPECT_EQ(walk(1, 1, {{0, 0}, {3, 0}, {7, 0}, {7, 6}}),
              (std::vector<Step>{{true, 3, 0}, {true, 5, 0}, {false, 7, 0}, {false, 7, 3}, {true, 7, 6}}));
}

TEST(GraphLineStyle, ShortSegmentsDrawThroughUntilTheDashEnds) {
    std::vector<std::pair<int, int>> zigzag = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}, {6, 0}};
    const std::vector<Step> steps = walk(1, 1, zigzag);
    // Segments of length 1: the first five draw (distance 1..5), the sixth
    // moves (the gap begun at 5).
    ASSERT_GE(steps.size(), 6u);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(steps[i].draw) << i;
    EXPECT_FALSE(steps[5].draw);
}

TEST(GraphLineStyle, ZeroLengthSegmentsLeaveThePhase) {
    const std::vector<Step> plain = walk(3, 2, {{0, 0}, {40, 0}, {40, 30}});
    const std::vector<Step> repeated = walk(3, 2, {{0, 0}, {40, 0}, {40, 0}, {40, 0}, {40, 30}});
    EXPECT_EQ(plain, repeated);
}

TEST(GraphLineStyle, DiagonalLengthsRound) {
    qGraphLineStyle w;
    w.start(1, 1, 0, 0);
    int x = 2, y = 2;
    w.startSegment(x, y);
    EXPECT_EQ(w.length, 3);
    w.start(1, 1, 0, 0);
    x = 1, y = 1;
    w.startSegment(x, y);
    EXPECT_EQ(w.length, 1);
}

TEST(GraphLineStyle, PatternsOfEachStyle) {
    struct Case {
        int style, unit, count;
        std::vector<int> pattern;
    } cases[] = {
        {1, 2, 2, {10, 10}},
        {2, 1, 2, {2, 3}},
        {3, 1, 4, {5, 3, 2, 3}},
        {4, 4, 6, {20, 12, 4, 12, 4, 12}},
    };
    for (const Case& c : cases) {
        qGraphLineStyle w;
        ASSERT_TRUE(w.start(c.style, c.unit, 0, 0));
        EXPECT_EQ(w.elementCount, c.count);
        int sum = 0;
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(w.pattern[i], c.pattern[i]);
            EXPECT_EQ(w.bounds[i], sum += c.pattern[i]);
        }
    }
    qGraphLineStyle w;
    EXPECT_FALSE(w.start(0, 1, 0, 0));
    EXPECT_FALSE(w.start(5, 1, 0, 0));
}

TEST(GraphLineStyle, PatternUnit) {
    const double ppm = 600 / 25.4;  // 23.6 pixels per mm
    EXPECT_EQ(qLinePatternUnit(0.1, 3, ppm), 6);
    EXPECT_EQ(qLinePatternUnit(0.5, 12, ppm), 12);
    EXPECT_EQ(qLinePatternUnit(0.0, 1, 96 / 25.4), 1);
}

int count(const char* const* names) {
    int n = 0;
    while (names[n]) ++n;
    return n;
}

TEST(GraphLineStyle, NameTables) {
    EXPECT_EQ(count(qTraceTypeNames), 3);
    EXPECT_EQ(count(qLineStyleNames), qLineStyleCount);
    EXPECT_EQ(count(qSymbolNames), qSymbolCount);
    EXPECT_EQ(count(qFillNames), qFillCount);
    EXPECT_STREQ(qLineStyleNames[4], "DashDotDot");
    EXPECT_STREQ(qSymbolNames[5], "Cross(x)");
    EXPECT_EQ(std::strlen(qFillNames[1]), 14u);
    EXPECT_EQ(std::string(qFillNames[2]), std::string(14, '\\'));
    EXPECT_EQ(std::strlen(qFillNames[4]), 11u);
    EXPECT_EQ(std::strlen(qFillNames[5]), 22u);
}

}  // namespace
