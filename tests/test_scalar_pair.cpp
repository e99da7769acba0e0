// Two-input scalar nodes, Abs, Sign, CopySign and Clamp through the stand-in host.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "tests/test_scalar_cases.h"

namespace {

using kxtest::bitsOf;
using kxtest::int1Block;
using kxtest::runCases;
using kxtest::valueBlock;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ScalarPair, FreshNodesWithNothingConnected) {
  runCases({
      {"KxMs_ADD", {}, 0.0},
      {"KxMs_SUB", {}, 0.0},
      {"KxMs_MUL", {}, 1.0},
      {"KxMs_DIV", {}, 0.0},
      {"KxMs_POW", {}, 1.0},
      {"KxMs_ATAN2", {}, 0.0},
      {"KxMs_LEN", {}, 1.0},
      {"KxMs_NORM", {}, 1.0, "X"},
      {"KxMs_NORM", {}, 0.0, "Y"},
      {"KxMs_ABS", {}, 0.0},
      {"KxMs_ABS", {}, 0.0, "Out", {int1Block(1)}},
      {"KxMs_SIGN", {}, 0.0},
      {"KxMs_CSGN", {}, 0.0},
      {"KxMs_CLMP", {}, 0.0},
  });
}

TEST(ScalarPair, Arithmetic) {
  runCases({
      {"KxMs_ADD", {{"In1", 2.0}}, 2.0},
      {"KxMs_ADD", {{"In1", -0.0}, {"In2", -0.0}}, -0.0},
      {"KxMs_ADD", {{"In1", -0.0}}, 0.0},  // -0 + the default +0
      {"KxMs_SUB", {{"In1", 1.0}, {"In2", 3.0}}, -2.0},
      {"KxMs_SUB", {{"In2", 3.0}}, -3.0},
      {"KxMs_MUL", {{"In1", 3.0}}, 3.0},
      {"KxMs_MUL", {{"In1", -2.0}, {"In2", 0.0}}, -0.0},
      {"KxMs_DIV", {{"In1", 3.0}}, 3.0},
      {"KxMs_DIV", {{"In1", 1.0}, {"In2", 4.0}}, 0.25},
      {"KxMs_DIV", {{"In1", 4.0}, {"In2", 1.0}}, 4.0},
      {"KxMs_DIV", {{"In1", 5.0}, {"In2", 0.0}}, 0.0},
      {"KxMs_DIV", {{"In1", -5.0}, {"In2", -0.0}}, 0.0},
      {"KxMs_DIV", {{"In1", 1.0}, {"In2", kNaN}}, kNaN},
      {"KxMs_DIV", {{"In1", 1.0}, {"In2", kInf}}, 0.0},
      {"KxMs_DIV", {{"In1", -1.0}, {"In2", kInf}}, -0.0},
  });
}

TEST(ScalarPair, PowZeroRules) {
  runCases({
      {"KxMs_POW", {{"In", 0.0}, {"Pow", 0.0}}, 0.0},
      {"KxMs_POW", {{"In", 0.0}, {"Pow", -1.0}}, 0.0},
      {"KxMs_POW", {{"In", -0.0}, {"Pow", -1.0}}, 0.0},
      {"KxMs_POW", {{"In", 0.0}, {"Pow", kNaN}}, 0.0},
      {"KxMs_POW", {{"In", 5.0}, {"Pow", 0.0}}, 1.0},
      {"KxMs_POW", {{"In", kNaN}, {"Pow", 0.0}}, 1.0},
      {"KxMs_POW", {{"In", kNaN}, {"Pow", -0.0}}, 1.0},
      {"KxMs_POW", {{"In", kNaN}, {"Pow", 2.0}}, kNaN},
      {"KxMs_POW", {{"In", 1.0}, {"Pow", kNaN}}, 1.0},  // the library's pow(1, NaN)
      {"KxMs_POW", {{"In", -8.0}, {"Pow", 1.0 / 3.0}}, kNaN},
      {"KxMs_POW", {{"In", -1.0}, {"Pow", -kInf}}, 1.0},
      {"KxMs_POW", {{"In", -2.0}, {"Pow", 3.0}}, -8.0},
      // Correctly rounded where glibc's pow gives the next double up.
      {"KxMs_POW",
       {{"In", std::bit_cast<double>(uint64_t{0x402e73b71af2154d})},
        {"Pow", std::bit_cast<double>(uint64_t{0x4013fc5721c7d10c})}},
       std::bit_cast<double>(uint64_t{0x4128bb4fa83c3c5c})},
      {"KxMs_POW", {{"In", 2.0}, {"Pow", 10.0}}, 1024.0},
      {"KxMs_POW", {{"In", 2.0}}, 2.0},   // "Pow" defaults to 1
      {"KxMs_POW", {{"Pow", 7.0}}, 1.0},  // "In" defaults to 1
  });
}

TEST(ScalarPair, ATan2ZeroRules) {
  runCases({
      {"KxMs_ATAN2", {{"X", -1.0}, {"Y", 0.0}}, 0.0},
      {"KxMs_ATAN2", {{"X", -1.0}, {"Y", -0.0}}, 0.0},
      {"KxMs_ATAN2", {{"X", 0.0}, {"Y", 0.0}}, 0.0},
      {"KxMs_ATAN2", {{"X", kNaN}, {"Y", 0.0}}, 0.0},
      {"KxMs_ATAN2", {{"X", 0.0}, {"Y", 1.0}}, 1.5707963267948966},
      {"KxMs_ATAN2", {{"X", -1.0}, {"Y", 1e-300}}, std::atan2(1e-300, -1.0)},
      {"KxMs_ATAN2", {{"X", 1.0}, {"Y", -1.0}}, -0.7853981633974483},
      {"KxMs_ATAN2", {{"Y", 1.0}}, 0.7853981633974483},  // "X" defaults to 1
      {"KxMs_ATAN2", {{"Y", kNaN}}, kNaN},
  });
}

TEST(ScalarPair, LengthAndNormal) {
  // 1/sqrt(25) is 0.2; 3 * 0.2 rounds one unit in the last place above 0.6.
  const double threeFifths = std::nextafter(0.6, 1.0);
  runCases({
      {"KxMs_LEN", {{"X", 3.0}, {"Y", 4.0}}, 5.0},
      {"KxMs_LEN", {{"X", -3.0}, {"Y", -4.0}}, 5.0},
      {"KxMs_LEN", {{"X", 0.0}}, 0.0},
      {"KxMs_LEN", {{"X", 1e200}, {"Y", 1e200}}, kInf},  // no rescaling
      {"KxMs_NORM", {{"X", 3.0}, {"Y", 4.0}}, threeFifths, "X"},
      {"KxMs_NORM", {{"X", 3.0}, {"Y", 4.0}}, 0.8, "Y"},
      {"KxMs_NORM", {{"X", 0.0}, {"Y", 0.0}}, 0.0, "X"},
      {"KxMs_NORM", {{"X", 0.0}, {"Y", 0.0}}, 0.0, "Y"},
      {"KxMs_NORM", {{"X", -0.0}, {"Y", -0.0}}, -0.0, "X"},     // as read
      {"KxMs_NORM", {{"X", kNaN}, {"Y", 2.0}}, 2.0, "Y"},       // as read
      {"KxMs_NORM", {{"Y", -2.0}}, 1.0 / std::sqrt(5.0), "X"},  // "X" defaults to 1
      {"KxMs_NORM", {{"X", 3.0}}, 0.8, "Y", {valueBlock(1, {4.0f})}},  // stored Y
  });
}

TEST(ScalarPair, NormalAnswersAnyOtherOutputWithY) {
  auto host = kxtest::openHost();
  hostsim::Node* node = kxtest::make(*host, "KxMs_NORM");
  kxtest::feed(*host, node, "X", hostsim::Value::scalar(3.0));
  kxtest::feed(*host, node, "Y", hostsim::Value::scalar(4.0));
  hostsim::Node* other = kxtest::make(*host, "KxMs_ADD");
  auto value = host->evaluateRequest(node, reinterpret_cast<KxOutputID>(other->outputs[0].get()),
                                     KX_TYPE_SCALAR);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->v[0], 0.8);
}

TEST(ScalarPair, AbsSignAndCopySignWorkOnTheSignBit) {
  const double negativeNaN = -kNaN;
  runCases({
      {"KxMs_ABS", {{"In", -2.0}}, 2.0},
      {"KxMs_ABS", {{"In", 2.0}}, -2.0, "Out", {int1Block(1)}},
      {"KxMs_ABS", {{"In", -2.0}}, -2.0, "Out", {int1Block(-7)}},
      {"KxMs_ABS", {{"In", -0.0}}, 0.0},
      {"KxMs_ABS", {{"In", 0.0}}, -0.0, "Out", {int1Block(1)}},
      {"KxMs_ABS", {{"In", -kInf}}, kInf},
      {"KxMs_SIGN", {{"In", 3.0}}, -3.0},
      {"KxMs_SIGN", {{"In", -0.0}}, 0.0},
      {"KxMs_SIGN", {{"In", 0.0}}, -0.0},
      {"KxMs_CSGN", {{"In", 2.0}}, 2.0},
      {"KxMs_CSGN", {{"In", 2.0}, {"Sign", -0.0}}, -2.0},
      {"KxMs_CSGN", {{"In", -2.0}, {"Sign", 0.0}}, 2.0},
      {"KxMs_CSGN", {{"In", 2.0}, {"Sign", negativeNaN}}, -2.0},
      {"KxMs_CSGN", {{"Sign", -1.0}}, -3.0, "Out", {valueBlock(0, {3.0f})}},
      {"KxMs_CSGN", {}, 3.0, "Out", {valueBlock(0, {3.0f})}},
  });
}

TEST(ScalarPair, SignAndAbsOfNaNOnlyTouchTheSignBit) {
  const double nan = std::bit_cast<double>(uint64_t(0x7FF8000000000123));
  const double negated = std::bit_cast<double>(uint64_t(0xFFF8000000000123));
  struct Case {
    const char* server;
    double in;
    int32_t option;
    double expected;
  };
  const Case cases[] = {
      {"KxMs_SIGN", nan, 0, negated},
      {"KxMs_SIGN", negated, 0, nan},
      {"KxMs_ABS", negated, 0, nan},
      {"KxMs_ABS", nan, 1, negated},
  };
  auto host = kxtest::openHost();
  for (const Case& c : cases) {
    hostsim::Node* node = kxtest::make(*host, c.server);
    host->load(node, {int1Block(c.option)});
    kxtest::feed(*host, node, "In", hostsim::Value::scalar(c.in));
    EXPECT_EQ(bitsOf(kxtest::scalarOut(*host, node)), bitsOf(c.expected)) << c.server;
  }
}

TEST(ScalarPair, ClampAppliesMinThenMax) {
  runCases({
      {"KxMs_CLMP", {{"In", 0.5}}, 0.5},
      {"KxMs_CLMP", {{"In", 5.0}}, 1.0},
      {"KxMs_CLMP", {{"In", -5.0}}, 0.0},
      {"KxMs_CLMP", {{"In", -0.0}}, 0.0},  // not above Min: Min's +0
      {"KxMs_CLMP", {{"In", 0.0}, {"Min", -0.0}}, -0.0},
      {"KxMs_CLMP", {{"In", 0.0}, {"Max", -0.0}}, -0.0},  // not below Max: Max's -0
      {"KxMs_CLMP", {{"In", kNaN}}, 0.0},
      {"KxMs_CLMP", {{"In", kNaN}, {"Min", 3.0}}, 1.0},
      {"KxMs_CLMP", {{"In", 0.0}, {"Min", 2.0}, {"Max", 1.0}}, 1.0},
      {"KxMs_CLMP", {{"In", 5.0}, {"Min", 2.0}, {"Max", 1.0}}, 1.0},
      {"KxMs_CLMP", {{"In", 1.5}, {"Min", 2.0}, {"Max", 1.0}}, 1.0},
      {"KxMs_CLMP", {{"Min", 2.0}, {"Max", 1.0}}, 1.0},
      {"KxMs_CLMP", {{"In", 0.5}, {"Max", kNaN}}, kNaN},
      {"KxMs_CLMP", {{"In", 3.0}, {"Min", kNaN}}, 1.0},  // NaN is not below Max
      {"KxMs_CLMP", {{"Max", -1.0}}, -1.0},
      {"KxMs_CLMP", {}, 0.25, "Out", {valueBlock(1, {0.25f}), valueBlock(2, {0.75f})}},
      {"KxMs_CLMP", {{"In", 9.0}}, 0.75, "Out", {valueBlock(1, {0.25f}), valueBlock(2, {0.75f})}},
  });
}

}  // namespace
