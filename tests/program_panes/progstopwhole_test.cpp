// Stop in the program window while a loop assigns a large array result to
// an array of its shape, again and again: the run ends as a user break at
// the loop's line, and the variable is whole - every element what it was
// before the stopped statement, or every element what the whole statement
// makes - whether the statement wrote into the variable's own memory with
// the Stop held or into fresh memory.
#include <cstring>
#include <string>

#include "interp/qexmodule.h"
#include "runfixture.h"

namespace {


// Every element of a real vector equal to `value`, bit for bit.
bool allEqual(const qVar& v, double value) {
    for (uint32_t i = 0; i < v.dims[0]; ++i) {
        const double e = v.data->realAt(i);
        if (std::memcmp(&e, &value, sizeof e) != 0) return false;
    }
    return true;
}

// Two real vectors of one length with the same bits.
bool sameElements(const qVar& a, const qVar& b) {
    for (uint32_t i = 0; i < a.dims[0]; ++i) {
        const double p = a.data->realAt(i), q = b.data->realAt(i);
        if (std::memcmp(&p, &q, sizeof p) != 0) return false;
    }
    return true;
}

struct Case {
    const char* about;
    const char* length;     // of x and y
    const char* statement;  // y = f(x), computed once beforehand into z
};

// The program at lengths where the statement's work is larger than
// may run held (fresh memory) and smaller (y's own memory, Stop held).
const Case kCases[] = {
    {"operator chain into fresh memory", "6000000", "x MOD 0.37 + 1"},
    {"operator chain into y's memory", "2000000", "x MOD 0.37 + 1"},
    {"element function into fresh memory", "3000000", "SIN(x)"},
    {"element function into y's memory", "500000", "SIN(x)"},
};

TEST(ProgramStopWhole, AStoppedLoopOfAssignmentsLeavesTheArrayWhole) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.about);
        RunFixture f;
        const std::string text = std::string("x = 1 .. 2 LEN ") + c.length + "\ny = x * 0 + 7\nz = " + c.statement +
                                 "\nPRINTLN \"started \", y[1]\nFOR k = 1 TO 100000 DO y = " + c.statement +
                                 "\nPRINTLN \"done\"\n";
        f.setMain(text);
        const RunFixture::StopInside stop = f.runAndStopInsideACall();
        EXPECT_TRUE(stop.ended);
        ASSERT_TRUE(stop.stoppedInside);
        // (A compilation notice may come first: the answer runs anyway.)
        std::vector<std::string> boxes = f.boxes();
        if (boxes.size() > 2) boxes.erase(boxes.begin(), boxes.end() - 2);
        EXPECT_EQ(boxes, (std::vector<std::string>{"Stop Program<1>?   ", "At line 5: User Break   "}));
        EXPECT_EQ(f.draftText(), "started  7 \n");
        const qVar* y = f.mainVariable("y");
        const qVar* z = f.mainVariable("z");
        ASSERT_TRUE(y && z && z->data);
        ASSERT_NE(y->data, nullptr) << "y lost its value";
        ASSERT_EQ(y->type, VT_REAL);
        ASSERT_EQ(y->rank, 1);
        ASSERT_EQ(y->dims[0], static_cast<uint32_t>(std::stoul(c.length)));
        EXPECT_TRUE(allEqual(*y, 7.0) || sameElements(*y, *z)) << "y is part old, part new";
    }
}

}  // namespace
