// Range mapping, comparison and combination kernels of the tool nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "nodes/tool/tool_nodes.h"

namespace {

using kavrix::combineTruths;
using kavrix::compareValues;
using kavrix::mapRange;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kEps = 2.220446049250313e-16;  // 2^-52

enum Mode : int32_t { Linear = 0, Constant = 1, Repeat = 2, Reflect = 3 };

struct MapCase {
  double in, st, ed, mapSt, mapEd;
  int32_t stMode, edMode;
  double expected;
};

TEST(ToolMapRange, EndModesAndDegenerateIntervals) {
  const MapCase cases[] = {
      // Degenerate source: In unchanged; degenerate target: mapSt.
      {0.7, 1.0, 1.0 + kEps, 0.0, 1.0, Linear, Linear, 0.7},
      {0.7, 1.0, 1.0 + 2 * kEps, 0.0, 1.0, Constant, Constant, 0.0},  // interval kept, Constant
      {0.7, 0.0, 1.0, 4.0, 4.0 + kEps, Linear, Linear, 4.0},
      {0.5, 0.0, 1.0, 0.0, 1.0, Linear, Linear, 0.5},
      {0.5, 0.0, 2.0, 10.0, 20.0, Linear, Linear, 12.5},
      // The slope is formed first: (1/10)*3, not 3/10.
      {3.0, 0.0, 10.0, 0.0, 1.0, Linear, Linear, 0.1 * 3.0},
      // Beyond the mapEd end of a rising target.
      {1.25, 0, 1, 0, 1, Constant, Linear, 1.25},
      {1.25, 0, 1, 0, 1, Linear, Constant, 1.0},
      {1.25, 0, 1, 0, 1, Linear, Repeat, 0.25},
      {1.25, 0, 1, 0, 1, Linear, Reflect, 0.75},
      {2.25, 0, 1, 0, 1, Linear, Repeat, 0.25},
      {2.25, 0, 1, 0, 1, Linear, Reflect, 0.25},
      {2.0, 0, 1, 0, 1, Linear, Repeat, 0.0},
      {2.0, 0, 1, 0, 1, Linear, Reflect, 0.0},
      // Beyond the mapSt end.
      {-0.25, 0, 1, 0, 1, Linear, Constant, -0.25},
      {-0.25, 0, 1, 0, 1, Constant, Linear, 0.0},
      {-0.25, 0, 1, 0, 1, Repeat, Linear, 0.75},
      {-0.25, 0, 1, 0, 1, Reflect, Linear, 0.25},
      {-1.25, 0, 1, 0, 1, Repeat, Linear, 0.75},
      {-1.25, 0, 1, 0, 1, Reflect, Linear, 0.75},
      // A target that starts off zero, spanning 3: the wrap is taken over the span.
      {1.25, 0, 1, 2, 5, Linear, Repeat, 2.75},
      {1.25, 0, 1, 2, 5, Linear, Reflect, 4.25},
      {2.25, 0, 1, 2, 5, Linear, Repeat, 2.75},
      {2.25, 0, 1, 2, 5, Linear, Reflect, 2.75},
      {-0.25, 0, 1, 2, 5, Repeat, Linear, 4.25},
      {-0.25, 0, 1, 2, 5, Reflect, Linear, 2.75},
      // Results exactly at an end are in range.
      {1.0, 0, 1, 0, 1, Repeat, Repeat, 1.0},
      {0.0, 0, 1, 0, 1, Repeat, Repeat, 0.0},
      // Falling target: r = -0.25 lies beyond the mapEd end (the low one).
      {1.25, 0, 1, 1, 0, Constant, Linear, -0.25},
      {1.25, 0, 1, 1, 0, Linear, Constant, 0.0},
      {1.25, 0, 1, 1, 0, Linear, Repeat, 0.75},
      {1.25, 0, 1, 1, 0, Linear, Reflect, 0.25},
      // Falling target: r = 1.25 lies beyond the mapSt end (the high one).
      {-0.25, 0, 1, 1, 0, Linear, Constant, 1.25},
      {-0.25, 0, 1, 1, 0, Constant, Linear, 1.0},
      {-0.25, 0, 1, 1, 0, Repeat, Linear, 0.25},
      {-0.25, 0, 1, 1, 0, Reflect, Linear, 0.75},
      // Modes outside the list act as Reflect.
      {1.25, 0, 1, 0, 1, Linear, 7, 0.75},
      {-0.25, 0, 1, 0, 1, -1, Linear, 0.25},
      {1.25, 0, 1, 0, 1, Linear, std::numeric_limits<int32_t>::min(), 0.75},
      // Reflection counts past the 32-bit range saturate: 2147483647 (odd)
      // above, -2147483648 (even) below.
      {2147483646.0, 0, 1, 0, 1, Linear, Reflect, 0.0},  // count 2147483645
      {2147483647.0, 0, 1, 0, 1, Linear, Reflect, 1.0},  // count 2147483646
      {2147483650.0, 0, 1, 0, 1, Linear, Reflect, 0.0},
      {2147483651.0, 0, 1, 0, 1, Linear, Reflect, 0.0},
      {-2147483650.0, 0, 1, 0, 1, Reflect, Linear, 0.0},
      {-2147483651.0, 0, 1, 0, 1, Reflect, Linear, 0.0},
      {1e300, 0, 1, 0, 1, Linear, Reflect, 0.0},
  };
  for (const MapCase& c : cases) {
    const double v[5] = {c.in, c.st, c.ed, c.mapSt, c.mapEd};
    EXPECT_EQ(mapRange(v, c.stMode, c.edMode), c.expected)
        << "In " << c.in << " St " << c.st << " Ed " << c.ed << " mapSt " << c.mapSt << " mapEd "
        << c.mapEd << " modes " << c.stMode << "/" << c.edMode;
  }
}

TEST(ToolMapRange, InfiniteReflectionCountSaturatesToOdd) {
  // (r - hi) / d overflows to infinity while the remainder stays finite.
  const double d = 3e-16;
  const double v[5] = {1e300, 0.0, 1e-15, 0.0, d};
  const double r = (d / 1e-15) * 1e300;
  ASSERT_TRUE(std::isinf((r - d) / d));
  const double result = mapRange(v, Linear, Reflect);
  EXPECT_EQ(result, 0.0 + std::fmod(r - d, d));
  EXPECT_GE(result, 0.0);
  EXPECT_LE(result, d);
}

TEST(ToolMapRange, NotANumberPassesThrough) {
  for (int32_t mode = Linear; mode <= Reflect + 1; ++mode) {
    const double nanIn[5] = {kNaN, 0, 1, 0, 1};
    EXPECT_TRUE(std::isnan(mapRange(nanIn, mode, mode))) << mode;
    const double nanEnd[5] = {0.5, 0, 1, 0, kNaN};
    EXPECT_TRUE(std::isnan(mapRange(nanEnd, mode, mode))) << mode;
  }
  // An infinite input folds to NaN under Repeat and Reflect, as fmod does.
  const double below[5] = {-kInf, 0, 1, 0, 1};
  EXPECT_EQ(mapRange(below, Linear, Linear), -kInf);
  EXPECT_EQ(mapRange(below, Constant, Linear), 0.0);
  EXPECT_TRUE(std::isnan(mapRange(below, Repeat, Linear)));
  EXPECT_TRUE(std::isnan(mapRange(below, Reflect, Linear)));
}

TEST(ToolMapRange, ConstantEndKeepsSignedZero) {
  const double v[5] = {-1.0, 0.0, 1.0, -0.0, 1.0};
  const double result = mapRange(v, Constant, Linear);
  EXPECT_EQ(result, 0.0);
  EXPECT_TRUE(std::signbit(result));
}

struct CompareCase {
  int32_t op;
  double a, b;
  int32_t expected;
};

TEST(ToolLogic, CompareValues) {
  const double ulp1000 = std::nextafter(1000.0, 2000.0);
  const CompareCase cases[] = {
      {0, 0.1 + 0.2, 0.3, 1},
      {1, 0.1 + 0.2, 0.3, 0},
      {0, ulp1000, 1000.0, 0},
      {1, ulp1000, 1000.0, 1},
      {0, 1.0, 1.0 + kEps, 1},
      {1, 1.0, 1.0 + kEps, 0},
      {4, 1.0, 1.0 + kEps, 0},
      {5, 1.0, 1.0 + kEps, 1},
      {3, 1.0, 1.0 + kEps, 1},
      // The tolerance is inclusive.
      {0, 0.0, kEps, 1},
      {0, 0.0, std::nextafter(kEps, 1.0), 0},
      {1, 0.0, std::nextafter(kEps, 1.0), 1},
      {2, 2.0, 1.0, 1},
      {2, 1.0, 1.0, 0},
      {3, 1.0, 2.0, 1},
      {3, 1.0, 1.0, 0},
      {4, 1.0, 1.0, 1},
      {4, 0.0, 1.0, 0},
      {5, 1.0, 1.0, 1},
      {5, 2.0, 1.0, 0},
      // Zeros of opposite sign are equal.
      {0, 0.0, -0.0, 1},
      {2, 0.0, -0.0, 0},
      {4, -0.0, 0.0, 1},
      // Values outside the list act as equality.
      {6, 1.0, 1.0, 1},
      {9, 1.0, 2.0, 0},
      {-1, 0.3, 0.1 + 0.2, 1},
      {std::numeric_limits<int32_t>::max(), 5.0, 5.0, 1},
      // Ordered comparisons of infinities; their difference is NaN.
      {2, kInf, 1e308, 1},
      {4, kInf, kInf, 1},
      {0, kInf, kInf, 0},
      {1, kInf, kInf, 0},
  };
  for (const CompareCase& c : cases) {
    EXPECT_EQ(compareValues(c.op, c.a, c.b), c.expected)
        << "op " << c.op << " A " << c.a << " B " << c.b;
  }
}

TEST(ToolLogic, EveryComparisonWithNaNIsFalse) {
  for (int32_t op = -1; op <= 9; ++op) {
    EXPECT_EQ(compareValues(op, kNaN, 0.0), 0) << op;
    EXPECT_EQ(compareValues(op, 0.0, kNaN), 0) << op;
    EXPECT_EQ(compareValues(op, kNaN, kNaN), 0) << op;
  }
}

TEST(ToolLogic, CombineTruths) {
  // Results for (c1, c2) = (0,0), (0,1), (1,0), (1,1).
  struct {
    int32_t op;
    int32_t expected[4];
  } const cases[] = {
      {0, {0, 0, 0, 1}}, {1, {1, 0, 0, 0}}, {2, {0, 0, 1, 0}}, {3, {0, 1, 0, 0}},
      {4, {0, 1, 1, 1}}, {5, {0, 0, 0, 1}}, {9, {0, 0, 0, 1}}, {-1, {0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(combineTruths(c.op, k >> 1, k & 1), c.expected[k])
          << "op " << c.op << " c1 " << (k >> 1) << " c2 " << (k & 1);
    }
  }
}

}  // namespace
