// Four-input folds and planar geometry through the stand-in host, and the
// planar kernels directly.
#include <cmath>
#include <limits>

#include "nodes/scalar/scalar_nodes.h"
#include "tests/test_scalar_cases.h"

namespace {

using kxtest::bitsOf;
using kxtest::int1Block;
using kxtest::int2Block;
using kxtest::runCases;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;

TEST(ScalarQuad, FreshNodesWithNothingConnected) {
  runCases({
      {"KxMs_ADD4", {}, 0.0},
      {"KxMs_SUB4", {}, 0.0},
      {"KxMs_MUL4", {}, 1.0},
      {"KxMs_MAX4", {}, 1.0},
      {"KxMs_MIN4", {}, 0.0},
      {"KxMs_DIST", {}, 0.0},
      {"KxMs_DOT", {}, 1.0},
      {"KxMs_DOT", {}, 1.0, "Out", {int1Block(1)}},
      {"KxMs_ANGL", {}, 0.0},
      {"KxMs_ANGL2", {}, 0.0},
  });
}

TEST(ScalarQuad, FoldsKeepTheirOrder) {
  runCases({
      {"KxMs_ADD4", {{"In3", 5.0}}, 5.0},
      {"KxMs_ADD4", {{"In1", 1e16}, {"In2", 1.0}, {"In3", 1.0}}, 1e16},  // ((a + b) + c) + d
      {"KxMs_ADD4", {{"In1", -0.0}, {"In2", -0.0}, {"In3", -0.0}, {"In4", -0.0}}, -0.0},
      {"KxMs_SUB4", {{"In1", 10.0}, {"In2", 1.0}, {"In3", 2.0}, {"In4", 3.0}}, 4.0},
      {"KxMs_SUB4", {{"In2", 1.0}}, -1.0},
      {"KxMs_MUL4", {{"In1", 2.0}, {"In4", 3.0}}, 6.0},
      {"KxMs_MUL4", {{"In2", -0.0}}, -0.0},
      {"KxMs_MAX4", {{"In1", 5.0}, {"In2", kNaN}, {"In3", 1.0}, {"In4", 2.0}}, 2.0},
      {"KxMs_MAX4", {{"In1", 5.0}, {"In2", 1.0}, {"In3", 2.0}, {"In4", kNaN}}, kNaN},
      {"KxMs_MAX4", {{"In1", kNaN}, {"In2", 1.0}, {"In3", 2.0}, {"In4", 3.0}}, 3.0},
      {"KxMs_MAX4", {{"In1", 0.0}, {"In2", -0.0}, {"In3", -0.0}, {"In4", -0.0}}, -0.0},
      {"KxMs_MAX4", {{"In1", -0.0}, {"In2", 0.0}, {"In3", 0.0}, {"In4", 0.0}}, 0.0},
      {"KxMs_MAX4", {{"In1", -3.0}, {"In2", -2.0}}, 1.0},  // unconnected In3, In4 default to 1
      {"KxMs_MIN4", {{"In1", 5.0}, {"In2", kNaN}, {"In3", 1.0}, {"In4", 2.0}}, 1.0},
      {"KxMs_MIN4", {{"In1", kNaN}, {"In2", 1.0}, {"In3", 2.0}, {"In4", 3.0}}, kNaN},
      {"KxMs_MIN4", {{"In1", 0.0}, {"In2", -0.0}, {"In3", -0.0}, {"In4", -0.0}}, 0.0},
      {"KxMs_MIN4", {{"In1", -0.0}, {"In2", 0.0}, {"In3", 0.0}, {"In4", 0.0}}, -0.0},
      {"KxMs_MIN4", {{"In1", 3.0}, {"In2", 4.0}}, 0.0},
  });
}

TEST(ScalarQuad, DistAndDot) {
  const double threeFifths = std::nextafter(0.6, 1.0);
  runCases({
      {"KxMs_DIST", {{"Ax", 0.0}, {"Bx", 3.0}, {"By", 4.0}}, 5.0},
      {"KxMs_DIST", {{"Ax", 4.0}, {"Ay", 4.0}}, 5.0},  // B defaults to (1, 0)
      {"KxMs_DIST", {{"Ax", kNaN}}, kNaN},
      {"KxMs_DIST", {{"Ax", 1.0}, {"Ay", 5.0}, {"Bx", 4.0}, {"By", 1.0}}, 5.0},
      {"KxMs_DOT", {{"Ax", 3.0}, {"Ay", 4.0}, {"Bx", 3.0}, {"By", 4.0}}, 25.0},
      {"KxMs_DOT", {{"Ay", 2.0}, {"By", 3.0}}, 7.0},
      {"KxMs_DOT",
       {{"Ax", 3.0}, {"Ay", 4.0}, {"Bx", 0.0}, {"By", 0.0}},
       0.0,
       "Out",
       {int1Block(1)}},
      {"KxMs_DOT",
       {{"Ax", 3.0}, {"Ay", 4.0}, {"Bx", 3.0}, {"By", 4.0}},
       threeFifths * threeFifths + 0.8 * 0.8,
       "Out",
       {int1Block(1)}},
      {"KxMs_DOT",
       {{"Ax", 3.0}, {"Ay", 4.0}, {"Bx", 0.0}, {"By", 2.0}},
       0.8,
       "Out",
       {int1Block(1)}},
      {"KxMs_DOT", {{"Ax", 3.0}, {"Ay", 4.0}, {"Bx", 0.0}, {"By", 2.0}}, 8.0},
  });
  EXPECT_EQ(threeFifths * threeFifths + 0.8 * 0.8, 1.0000000000000002);
}

TEST(ScalarQuad, AngleOrientation) {
  runCases({
      {"KxMs_ANGL", {{"X", 0.0}, {"Y", 1.0}}, -kHalfPi},
      {"KxMs_ANGL", {{"X", 0.0}, {"Y", 1.0}}, kHalfPi, "Out", {int2Block(1, 0)}},
      {"KxMs_ANGL", {{"X", 0.0}, {"Y", 1.0}}, kTwoPi - kHalfPi, "Out", {int2Block(0, 1)}},
      {"KxMs_ANGL", {{"X", 0.0}, {"Y", 1.0}}, kHalfPi, "Out", {int2Block(1, 1)}},
      {"KxMs_ANGL", {{"X", 0.0}, {"Y", -1.0}}, kHalfPi},
      {"KxMs_ANGL", {{"X", 0.0}, {"Y", -1.0}}, -kHalfPi, "Out", {int2Block(1, 0)}},
      {"KxMs_ANGL", {{"X", 0.0}, {"Y", -1.0}}, kTwoPi - kHalfPi, "Out", {int2Block(5, 9)}},
      {"KxMs_ANGL", {{"X", -1.0}, {"Y", 0.0}}, kPi},
      {"KxMs_ANGL", {{"X", -1.0}, {"Y", 0.0}}, kPi, "Out", {int2Block(1, 1)}},
      {"KxMs_ANGL", {{"X", -1.0}, {"Y", -0.0}}, kPi, "Out", {int2Block(1, 0)}},
      {"KxMs_ANGL", {{"X", 0.0}, {"Y", 0.0}}, 0.0},
      {"KxMs_ANGL", {{"X", kNaN}, {"Y", 1.0}}, 0.0},
      {"KxMs_ANGL", {{"X", 3.0}, {"Y", 4.0}}, -std::acos(std::nextafter(0.6, 1.0))},
      {"KxMs_ANGL2", {{"Ax", 1.0}, {"Ay", 0.0}, {"Bx", 0.0}, {"By", 1.0}}, kHalfPi},
      {"KxMs_ANGL2",
       {{"Ax", 1.0}, {"Ay", 0.0}, {"Bx", 0.0}, {"By", 1.0}},
       -kHalfPi,
       "Out",
       {int2Block(1, 0)}},
      {"KxMs_ANGL2",
       {{"Ax", 1.0}, {"Ay", 0.0}, {"Bx", 0.0}, {"By", 1.0}},
       kTwoPi - kHalfPi,
       "Out",
       {int2Block(1, 1)}},
      {"KxMs_ANGL2",
       {{"Ax", 1.0}, {"Ay", 0.0}, {"Bx", 0.0}, {"By", 1.0}},
       kHalfPi,
       "Out",
       {int2Block(0, 1)}},
      {"KxMs_ANGL2", {{"Ax", 0.0}, {"Ay", 1.0}, {"Bx", 1.0}, {"By", 0.0}}, -kHalfPi},
      {"KxMs_ANGL2", {{"Ax", -1.0}, {"Ay", 0.0}}, kPi, "Out", {int2Block(1, 1)}},
  });
}

TEST(ScalarQuad, AngleDegenerateAndUnclampedCases) {
  runCases({
      // The normalised product rounds above 1 and its arccosine is NaN.
      {"KxMs_ANGL2", {{"Ax", 3.0}, {"Ay", 4.0}, {"Bx", 3.0}, {"By", 4.0}}, kNaN},
      {"KxMs_ANGL2",
       {{"Ax", 1.0}, {"Ay", 1.0}, {"Bx", 1.0}, {"By", 1.0}},
       std::acos(0.9999999999999998)},
      {"KxMs_ANGL2", {{"Ax", 0.0}, {"Ay", 0.0}, {"Bx", 0.0}, {"By", 1.0}}, 0.0},
      {"KxMs_ANGL2", {{"Ax", 0.0}, {"Ay", 1.0}, {"Bx", 0.0}, {"By", 0.0}}, 0.0},
      {"KxMs_ANGL2", {{"Bx", kNaN}}, 0.0},
  });
  EXPECT_NEAR(std::acos(0.9999999999999998), 2.1e-8, 1e-9);
}

TEST(ScalarQuad, AngleMatchesAngle2AgainstTheXAxis) {
  auto host = kxtest::openHost();
  const double pairs[][2] = {{0.3, 0.7}, {-2.0, 5.0}, {-1.0, -1e-9}, {4.0, -3.0}, {-1.0, 0.0}};
  for (int option = 0; option < 4; ++option) {
    for (const auto& p : pairs) {
      const hostsim::Blocks settings = {int2Block(option & 1, option >> 1)};
      hostsim::Node* angle = kxtest::make(*host, "KxMs_ANGL");
      hostsim::Node* angle2 = kxtest::make(*host, "KxMs_ANGL2");
      host->load(angle, settings);
      host->load(angle2, settings);
      kxtest::feed(*host, angle, "X", hostsim::Value::scalar(p[0]));
      kxtest::feed(*host, angle, "Y", hostsim::Value::scalar(p[1]));
      kxtest::feed(*host, angle2, "Ax", hostsim::Value::scalar(p[0]));
      kxtest::feed(*host, angle2, "Ay", hostsim::Value::scalar(p[1]));
      EXPECT_EQ(bitsOf(kxtest::scalarOut(*host, angle)), bitsOf(kxtest::scalarOut(*host, angle2)))
          << p[0] << ", " << p[1] << " options " << option;
    }
  }
}

TEST(PlanarKernels, NormalizeMultipliesByTheReciprocal) {
  struct Case {
    double in[2];
    int result;
    double out[2];
  };
  const Case cases[] = {
      {{3.0, 4.0}, 0, {std::nextafter(0.6, 1.0), 0.8}},
      {{0.0, -2.0}, 0, {0.0, -1.0}},
      {{0.0, 0.0}, 1, {0.0, 0.0}},
      {{-0.0, 0.0}, 1, {-0.0, 0.0}},
      {{kNaN, 1.0}, 1, {kNaN, 1.0}},
      {{1e-200, 0.0}, 1, {1e-200, 0.0}},  // the square underflows to zero
  };
  for (const Case& c : cases) {
    double p[2] = {c.in[0], c.in[1]};
    EXPECT_EQ(kavrix::planarNormalize(p), c.result) << c.in[0] << ", " << c.in[1];
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(bitsOf(p[i]), bitsOf(c.out[i])) << c.in[0] << ", " << c.in[1] << " [" << i << "]";
    }
  }
}

TEST(PlanarKernels, OrientAngleTurnsOnlyOnAStrictSide) {
  struct Case {
    double side;
    int32_t invert;
    int32_t fullTurn;
    double expected;
  };
  const double theta = 1.0;
  const Case cases[] = {
      {0.5, 0, 0, -1.0},  {0.5, 0, 1, kTwoPi - 1.0},   {0.5, 1, 0, 1.0}, {-0.5, 0, 0, 1.0},
      {-0.5, 1, 0, -1.0}, {-0.5, 2, -3, kTwoPi - 1.0}, {0.0, 0, 0, 1.0}, {-0.0, 1, 0, 1.0},
      {kNaN, 0, 1, 1.0},  {kNaN, 1, 1, 1.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bitsOf(kavrix::orientAngle(theta, c.side, c.invert, c.fullTurn)), bitsOf(c.expected))
        << c.side << " " << c.invert << " " << c.fullTurn;
  }
}

}  // namespace
