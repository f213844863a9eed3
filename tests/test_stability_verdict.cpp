// The stability test of a design: the numerator's zeros from the eigenvalue routine, trusted
// only when both LAPACK routines report success. Reference LAPACK does not fail on any input
// the design can hand it, so the routines' reports are given here directly.
#include "FilterDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

struct VerdictCase {
    const char* name;
    int solveInfo;   // INFO of the least-squares routine
    int eigenInfo;   // INFO of the eigenvalue routine
    int odd;         // index of one zero set to `oddModulus`, or -1
    double oddModulus;
    uint8_t unstable;
};

void PrintTo(const VerdictCase& c, std::ostream* out) { *out << c.name; }

class StabilityVerdictTest : public testing::TestWithParam<VerdictCase> {};

// Zeros spread over the unit circle, as an accepted design has them, unless one is moved.
TEST_P(StabilityVerdictTest, TrustsTheZerosOnlyWhenBothRoutinesSucceeded)
{
    const VerdictCase& c = GetParam();
    double re[FILTER_ORDER], im[FILTER_ORDER];
    for (int e = 0; e < FILTER_ORDER; ++e) {
        const double modulus = e == c.odd ? c.oddModulus : 1.0 + 0.01 * (e % 3);
        re[e] = modulus * std::cos(0.1 * e);
        im[e] = modulus * std::sin(0.1 * e);
    }
    EXPECT_EQ(c.unstable, StabilityVerdict(c.solveInfo, c.eigenInfo, re, im));
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, StabilityVerdictTest,
    testing::Values(VerdictCase{"ZerosOnOrOutsideTheCircle", 0, 0, -1, 0.0, 0},
                    VerdictCase{"LastZeroInside", 0, 0, FILTER_ORDER - 1, 0.9, 1},
                    VerdictCase{"ZeroNotANumber", 0, 0, 7, NaN, 1},
                    // A singular value decomposition that did not converge: its solution is
                    // not the least-squares one, whatever its zeros.
                    VerdictCase{"LeastSquaresDidNotConverge", 3, 0, -1, 0.0, 1},
                    VerdictCase{"LeastSquaresBadArgument", -12, 0, -1, 0.0, 1},
                    // Eigenvalues 1..INFO not computed: the ones that were prove nothing.
                    VerdictCase{"EigenvaluesDidNotConverge", 0, 5, -1, 0.0, 1},
                    VerdictCase{"EigenvaluesBadArgument", 0, -21, -1, 0.0, 1},
                    VerdictCase{"BothFailedAndAZeroInside", 1, 1, 0, 0.5, 1}),
    [](const testing::TestParamInfo<VerdictCase>& info) { return info.param.name; });

}  // namespace
