// Vector arithmetic nodes through the stand-in host.
#include <limits>

#include "tests/test_vector_helpers.h"

using namespace kxgeo;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(VectorArithmeticNodes, UnconnectedGiveTheirStoredDefaults) {
  const struct {
    const char* server;
    Vec out;
  } cases[] = {
      {"KxMv_ADD", {0, 0, 0}},   {"KxMv_SUB", {0, 0, 0}},   {"KxMv_MUL", {1, 1, 1}},
      {"KxMv_DIV", {1, 1, 1}},   {"KxMv_MAX", {1, 1, 1}},   {"KxMv_MIN", {0, 0, 0}},
      {"KxMv_SIGN", {0, 0, 0}},  {"KxMv_RAD", {0, 0, 0}},   {"KxMv_DEG", {0, 0, 0}},
      {"KxMv_ADNml", {0, 0, 0}}, {"KxMv_SBNml", {0, 0, 0}},
  };
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  for (const auto& c : cases) {
    Node* node = kxtest::make(*host, c.server);
    ASSERT_NE(node, nullptr);
    expectBits(vecOut(*host, node), c.out, c.server);
  }
}

TEST(VectorArithmeticNodes, PairComponentsOperandOrderAndZeroDivisors) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* server;
    Vec a, b, out;
  } cases[] = {
      {"KxMv_ADD", {1, 2, 3}, {0.5, -2, 1e300}, {1.5, 0, 1e300}},
      {"KxMv_SUB", {1, 2, 3}, {0.5, -2, 3}, {0.5, 4, 0}},
      {"KxMv_MUL", {1, -2, 3}, {0.5, 4, -0.0}, {0.5, -8, -0.0}},
      // A NaN divisor counts as zero.
      {"KxMv_DIV", {1, 2, 3}, {0, kNaN, 2}, {0, 0, 1.5}},
      {"KxMv_DIV", {1, -1, 0}, {-0.0, inf, 4}, {0, -0.0, 0}},
      // x and y take A on ties, z takes B: signed zeros show it.
      {"KxMv_MAX", {0.0, 0.0, 0.0}, {-0.0, -0.0, -0.0}, {0.0, 0.0, -0.0}},
      {"KxMv_MAX", {-0.0, -0.0, -0.0}, {0.0, 0.0, 0.0}, {-0.0, -0.0, 0.0}},
      {"KxMv_MAX", {1, 5, 2}, {3, 4, 7}, {3, 5, 7}},
      {"KxMv_MAX", {kNaN, 1, kNaN}, {1, kNaN, 1}, {kNaN, 1, 1}},
      {"KxMv_MIN", {0.0, 0.0, 0.0}, {-0.0, -0.0, -0.0}, {0.0, 0.0, -0.0}},
      {"KxMv_MIN", {1, 5, 2}, {3, 4, 7}, {1, 4, 2}},
      {"KxMv_MIN", {kNaN, 1, kNaN}, {1, kNaN, 1}, {kNaN, 1, 1}},
  };
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  for (const auto& c : cases) {
    Node* node = kxtest::make(*host, c.server);
    ASSERT_NE(node, nullptr);
    kxtest::feed(*host, node, "In1", vec(c.a));
    kxtest::feed(*host, node, "In2", vec(c.b));
    expectBits(vecOut(*host, node), c.out, c.server);
  }
}

TEST(VectorArithmeticNodes, PairReadsEachInputOverItsOwnDefault) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxMv_SUB");
  ASSERT_NE(node, nullptr);
  host->load(node, {val0(10, 20, 30), val1(1, 2, 3)});
  expectBits(vecOut(*host, node), {9, 18, 27});
  kxtest::feed(*host, node, "In2", vec({-1, -1, -1}));
  expectBits(vecOut(*host, node), {11, 21, 31});
  Node* first = kxtest::make(*host, "KxMv_SUB");
  host->load(first, {val0(10, 20, 30), val1(1, 2, 3)});
  kxtest::feed(*host, first, "In1", vec({0, 0, 0}));
  expectBits(vecOut(*host, first), {-1, -2, -3});
}

TEST(VectorArithmeticNodes, ClampMinThenMax) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  host->clearCallLog();
  Node* node = kxtest::make(*host, "KxMv_CLMP");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(host->callLog(), (std::vector<std::string>{"nodeColor 50 120 150", "previewMode 0",
                                                       "inputCreate 3 In", "inputCreate 3 Min",
                                                       "inputCreate 3 Max", "outputCreate 3 Out"}));
  expectBits(vecOut(*host, node), {0, 0, 0});
  kxtest::feed(*host, node, "In", vec({5, -5, 0.5}));
  expectBits(vecOut(*host, node), {1, 0, 0.5});
  // Crossed bounds: Max wins.
  host->load(node, {val0(2, 2, 2)});
  expectBits(vecOut(*host, node), {1, 1, 1});
  kxtest::feed(*host, node, "Max", vec({3, kNaN, 3}));
  expectBits(vecOut(*host, node), {3, kNaN, 2});
  const Blocks saved = host->save(node);
  EXPECT_EQ(describe(saved), (std::vector<std::string>{"VAL0 2 2 2", "VAL1 1 1 1"}));
  // A copy keeps both bounds.
  std::string error;
  Node* copy = host->copyNode(node, &error);
  ASSERT_NE(copy, nullptr) << error;
  EXPECT_EQ(describe(host->save(copy)), (std::vector<std::string>{"VAL0 2 2 2", "VAL1 1 1 1"}));
  // Ties keep the bound: signed zeros show which operand won.
  Node* zeros = kxtest::make(*host, "KxMv_CLMP");
  kxtest::feed(*host, zeros, "In", vec({0.0, 0.0, -0.0}));
  kxtest::feed(*host, zeros, "Min", vec({-0.0, 0.0, 0.0}));
  kxtest::feed(*host, zeros, "Max", vec({1, -0.0, 1}));
  expectBits(vecOut(*host, zeros), {-0.0, -0.0, 0.0});
}

TEST(VectorArithmeticNodes, SignRadianDegree) {
  const struct {
    const char* server;
    Vec in, out;
  } cases[] = {
      {"KxMv_SIGN", {1, -0.0, 0.0}, {-1, 0.0, -0.0}},
      {"KxMv_RAD",
       {180, 90, 45},
       {180 * 0.017453292519943295, 90 * 0.017453292519943295, 45 * 0.017453292519943295}},
      {"KxMv_DEG", {M_PI, -1, 2}, {M_PI * 57.29577951308232, -57.29577951308232, 2 * 57.29577951308232}},
  };
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  for (const auto& c : cases) {
    Node* node = kxtest::make(*host, c.server);
    ASSERT_NE(node, nullptr);
    kxtest::feed(*host, node, "In", vec(c.in));
    expectBits(vecOut(*host, node), c.out, c.server);
  }
  Node* sign = kxtest::make(*host, "KxMv_SIGN");
  kxtest::feed(*host, sign, "In", vec({kNaN, 0, 0}));
  EXPECT_TRUE(std::signbit(vecOut(*host, sign)[0]));
}

TEST(VectorArithmeticNodes, NormalOutputsDependOnlyOnTheirOwnInput) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxMv_NORM");
  ASSERT_NE(node, nullptr);
  kxtest::feed(*host, node, "In1", vec({0, 3, 4}));
  kxtest::feed(*host, node, "In2", vec({0, 0, 0}));
  expectNear(vecOut(*host, node, "out1"), {0, 0.6, 0.8}, 1e-15);
  expectBits(vecOut(*host, node, "out2"), {0, 0, 0});
  expectBits(vecOut(*host, node, "out3"), {0, 0, 0});
  kxtest::feed(*host, node, "In3", vec({2, 0, 0}));
  expectBits(vecOut(*host, node, "out3"), {1, 0, 0});
  host->disconnect(node->input("In2"));
  kxtest::feed(*host, node, "In2", vec({-5, 0, 0}));
  expectBits(vecOut(*host, node, "out2"), {-1, 0, 0});
  expectNear(vecOut(*host, node, "out1"), {0, 0.6, 0.8}, 1e-15);
}

TEST(VectorArithmeticNodes, LengthAndDist) {
  const struct {
    const char* server;
    Vec a, b;
    bool connectB;
    double out;
  } cases[] = {
      {"KxMv_LEN", {3, 4, 0}, {}, false, 5},
      {"KxMv_LEN", {1e-17, 1e-17, 0}, {}, false, 0},  // no significant component
      {"KxMv_LEN", {1e-17, 1e-17, 1}, {}, false, 1},
      {"KxMv_DIST", {0, 0, 0}, {1, 2, 2}, true, 3},
      {"KxMv_DIST", {1, 2, 3}, {1, 2, 3}, true, 0},
      {"KxMv_DIST", {0, 0, 0}, {0, 0.5, 0}, true, 0.5},  // distances up to 1 are not zero
      {"KxMv_DIST", {1, 0, 0}, {0, 0, 0}, true, 1},
      {"KxMv_DIST", {-1, -2, -2}, {}, false, 3},
  };
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  for (const auto& c : cases) {
    Node* node = kxtest::make(*host, c.server);
    ASSERT_NE(node, nullptr);
    kxtest::feed(*host, node, node->input("In") ? "In" : "In1", vec(c.a));
    if (c.connectB) kxtest::feed(*host, node, "In2", vec(c.b));
    EXPECT_TRUE(sameBits(kxtest::scalarOut(*host, node), c.out)) << c.server << " " << c.out;
  }
  Node* unconnected = kxtest::make(*host, "KxMv_LEN");
  EXPECT_TRUE(sameBits(kxtest::scalarOut(*host, unconnected), 0.0));
}

TEST(VectorArithmeticNodes, AddNormAndSubNormOverDeliveringInputs) {
  const struct {
    const char* server;
    std::vector<std::pair<const char*, Vec>> inputs;
    Vec out;
  } cases[] = {
      {"KxMv_ADNml", {{"In1", {1, 0, 0}}, {"In2", {-1, 0, 0}}}, {0, 0, 0}},
      {"KxMv_ADNml", {{"In3", {2, 0, 0}}}, {1, 0, 0}},
      {"KxMv_ADNml", {{"In1", {1, 0, 0}}, {"In4", {0, 1, 0}}}, {M_SQRT1_2, M_SQRT1_2, 0}},
      {"KxMv_ADNml", {{"In2", {0, 0, 3}}, {"In3", {0, 4, 0}}}, {0, 0.8, 0.6}},
      {"KxMv_SBNml", {{"In2", {3, 0, 0}}, {"In3", {1, 0, 0}}}, {1, 0, 0}},
      {"KxMv_SBNml", {{"In1", {0, 0, 0}}, {"In4", {0, 0, 2}}}, {0, 0, -1}},
      {"KxMv_SBNml", {{"In4", {0, -7, 0}}}, {0, -1, 0}},
      {"KxMv_SBNml", {{"In1", {1, 1, 1}}, {"In2", {1, 1, 1}}}, {0, 0, 0}},
  };
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  for (const auto& c : cases) {
    Node* node = kxtest::make(*host, c.server);
    ASSERT_NE(node, nullptr);
    for (const auto& [name, v] : c.inputs) kxtest::feed(*host, node, name, vec(v));
    expectNear(vecOut(*host, node), c.out, 1e-15, c.server);
  }
}

TEST(VectorArithmeticNodes, PersistenceOfTheStoredVectors) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* multi = kxtest::make(*host, "KxMv_MUL");
  ASSERT_NE(multi, nullptr);
  // 0.1 comes back as the nearest float.
  host->load(multi, {val0(0.1f, 2, 3), val1(4, 5, 6)});
  expectBits(vecOut(*host, multi), {double(0.1f) * 4, 10, 18});
  std::string error;
  Node* copy = host->copyNode(multi, &error);
  ASSERT_NE(copy, nullptr) << error;
  expectBits(vecOut(*host, copy), {double(0.1f) * 4, 10, 18});
  EXPECT_EQ(describe(host->save(copy)), (std::vector<std::string>{"VAL0 0.1 2 3", "VAL1 4 5 6"}));
}
