// The rounding test of exp's subnormal results on intervals built to lie
// across a rounding boundary by a known margin: it must refuse every one
// whose error bound reaches the boundary, in both instruction-set builds.
// Random arguments almost never come this close, so only such intervals
// show a bound that is scaled too small.
#include <gtest/gtest.h>

#include <string>

#include "math/crmath/exp_kernel.h"
#include "math/crmath/isa.h"

namespace kavrix::cr::fma {
bool roundTiny(double hi, double lo, double err, int exponent, double& result);
}

namespace {

namespace cr = kavrix::cr;

using RoundTiny = bool (*)(double, double, double, int, double&);

struct Interval {
  const char* what;
  double hi, lo;  // the value 2^exponent (hi + lo)
  int exponent;
  // In units of 2^-1022 after the one step that brings hi into [1, 2), the
  // value lies 2^-69 below a midpoint of the 2^-52 grid; the error bound
  // reaches across it by half again.
  double reaching;
  double rounded;  // the result when the bound is half of `reaching`
};

const Interval kIntervals[] = {
    // hi >= 2 is halved: the bound with it.
    {"halved", 2.0 + 0x1p-45, -0x1p-61, -1030, 0x1.8p-61, 0x1p-1029},
    // hi < 1 is doubled: the bound with it.
    {"doubled", 1.0 - 0x1p-10 + 0x1p-46, -0x1p-62, -1029, 0x1.8p-62,
     0x1p-1029 - 0x1p-1039},
};

void checkBuild(const char* build, RoundTiny roundTiny) {
  for (const Interval& c : kIntervals) {
    SCOPED_TRACE(std::string(build) + " " + c.what);
    double result = 0.0;
    EXPECT_FALSE(roundTiny(c.hi, c.lo, c.reaching, c.exponent, result)) << result;
    // Three quarters of the distance: a low part scaled wrongly is refused here.
    ASSERT_TRUE(roundTiny(c.hi, c.lo, c.reaching / 2, c.exponent, result));
    EXPECT_EQ(result, c.rounded);
  }
}

TEST(ExpRoundingTest, SubnormalIntervalsAcrossABoundaryAreRefused) {
  checkBuild("sse2", cr::sse2::roundTiny);
  if (cr::isa::fmaUsable()) checkBuild("fma", cr::fma::roundTiny);
}

}  // namespace
