// The lane-width cap TAV_ISA (values/qisacap.h). CTest runs the suites that
// compare results bit for bit (the digests, the lane sets, the element
// functions, the matrix product) once per cap, "scalar", "avx2" and
// "avx512": under a cap the machine lacks every test of the run is skipped,
// and the run is reported as skipped, not passed.
#include <gtest/gtest.h>

#include "values/numlib/qmatmul.h"
#include "values/qexttrig.h"
#include "values/qisacap.h"

namespace {

class IsaCapEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const char* name = qIsaCapName();
        if (name && qIsaCapLanes() > qIsaMachineLanes())
            GTEST_SKIP() << "TAV_ISA=" << name << " asks for lanes of " << qIsaCapLanes()
                         << " doubles, but this machine lacks them (it runs " << qIsaMachineLanes() << ")";
    }
};

::testing::Environment* const kIsaCapEnvironment = ::testing::AddGlobalTestEnvironment(new IsaCapEnvironment);

}  // namespace

// The kernels chosen by default are the widest the machine has within the
// cap: the trigonometric kernels and the matrix product run 2 (the baseline
// vectors), 4 or 8 doubles.
TEST(IsaCap, DefaultKernelsStayWithinTheCap) {
    const int machine = qIsaMachineLanes();
    const int cap = qIsaCapLanes();
    const int lanes = machine < cap ? machine : cap;
    const int want = lanes >= 8 ? 8 : lanes >= 4 ? 4 : 2;
    EXPECT_EQ(qTrigWidth(), want) << (qIsaCapName() ? qIsaCapName() : "no cap");
    EXPECT_EQ(matrixProductWidth(), want) << (qIsaCapName() ? qIsaCapName() : "no cap");
    // Choosing "the widest" again keeps to the cap.
    EXPECT_EQ(qTrigChooseWidth(0), want);
    EXPECT_TRUE(matrixProductUseWidth(0));
    EXPECT_EQ(matrixProductWidth(), want);
    if (!qIsaCapName()) EXPECT_EQ(cap, 8);
}
