// Vector geometry nodes through the stand-in host.
#include <limits>

#include "core/instance.h"
#include "tests/test_vector_helpers.h"

using namespace kxgeo;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Inputs = std::vector<std::pair<const char*, Vec>>;

void feedAll(Host& host, Node* node, const Inputs& inputs) {
  for (const auto& [name, v] : inputs) kxtest::feed(host, node, name, vec(v));
}

}  // namespace

TEST(VectorGeometryNodes, RotateKeepsAxisAndAngleInSlotsThreeAndFour) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxMv_QROT");
  ASSERT_NE(node, nullptr);
  const auto* inst = static_cast<const kavrix::NodeInstance*>(node->instance);
  EXPECT_NE(inst->inputs[0], nullptr);
  EXPECT_EQ(inst->inputs[1], nullptr);
  EXPECT_EQ(inst->inputs[2], nullptr);
  EXPECT_NE(inst->inputs[3], nullptr);
  EXPECT_NE(inst->inputs[4], nullptr);
  EXPECT_EQ(inst->inputs[5], nullptr);
}

TEST(VectorGeometryNodes, CrossAndDot) {
  const struct {
    const char* server;
    int32_t normalize;
    Inputs inputs;
    Vec out;  // Dot: out[0]
  } cases[] = {
      {"KxMv_CROS", 0, {{"In1", {2, 0, 0}}}, {0, 0, 0}},
      {"KxMv_CROS", 0, {{"In1", {2, 0, 0}}, {"In2", {0, 3, 0}}}, {0, 0, 6}},
      {"KxMv_CROS", 1, {{"In1", {2, 0, 0}}, {"In2", {0, 3, 0}}}, {0, 0, 1}},
      {"KxMv_CROS", 0, {{"In1", {1e-17, 0, 0}}, {"In2", {0, 1e-17, 0}}}, {0, 0, 0}},
      {"KxMv_CROS", 0, {{"In1", {1e-17, 0, 0}}, {"In2", {0, 5, 0}}}, {0, 0, 1e-17 * 5}},
      // Normalising leaves a zero input zero.
      {"KxMv_CROS", 1, {{"In1", {0, 0, 0}}, {"In2", {0, 5, 0}}}, {0, 0, 0}},
      {"KxMv_CROS", 0, {{"In1", {1, 2, 3}}, {"In2", {4, 5, 6}}}, {-3, 6, -3}},
      {"KxMv_DOT", 0, {{"In2", {3, 0, 0}}}, {0}},
      {"KxMv_DOT", 0, {{"In1", {-2, -1, -4}}}, {0}},  // +0, not the -0 of a product with zero
      {"KxMv_DOT", 0, {{"In1", {2, 0, 0}}, {"In2", {3, 0, 0}}}, {6}},
      {"KxMv_DOT", 1, {{"In1", {2, 0, 0}}, {"In2", {3, 0, 0}}}, {1}},
      {"KxMv_DOT", 1, {{"In1", {2, 0, 0}}, {"In2", {0, 0, 0}}}, {0}},
      // (x + y) + z: 1e16 + 1 rounds away before z cancels.
      {"KxMv_DOT", 0, {{"In1", {1e16, 1, 1}}, {"In2", {1, 1, -1e16}}}, {-1e16 + 1e16}},
  };
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  for (const auto& c : cases) {
    Node* node = kxtest::make(*host, c.server);
    ASSERT_NE(node, nullptr);
    host->load(node, {int1(c.normalize)});
    feedAll(*host, node, c.inputs);
    if (std::string(c.server) == "KxMv_DOT") {
      EXPECT_TRUE(sameBits(kxtest::scalarOut(*host, node), c.out[0])) << c.out[0];
    } else {
      expectBits(vecOut(*host, node), c.out, c.server);
    }
  }
}

TEST(VectorGeometryNodes, Angle) {
  const struct {
    Inputs inputs;
    double out;
  } cases[] = {
      {{}, 0.0},  // both defaults (0, 0, 1)
      {{{"In1", {1, 0, 0}}, {"In2", {0, 2, 0}}}, M_PI / 2},
      {{{"In1", {1, 0, 0}}}, M_PI / 2},  // In2 keeps its default
      {{{"In1", {0, 0, 0}}, {"In2", {0, 2, 0}}}, 0.0},
      {{{"In1", {1e-17, 0, 0}}}, 0.0},
      {{{"In1", {0, 0, -3}}}, M_PI},
  };
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  for (const auto& c : cases) {
    Node* node = kxtest::make(*host, "KxMv_ANGL");
    ASSERT_NE(node, nullptr);
    feedAll(*host, node, c.inputs);
    EXPECT_NEAR(kxtest::scalarOut(*host, node), c.out, 1e-15);
  }
  Node* stored = kxtest::make(*host, "KxMv_ANGL");
  host->load(stored, {val0(1, 0, 0), val1(0, -1, 0)});
  EXPECT_NEAR(kxtest::scalarOut(*host, stored), M_PI / 2, 1e-15);
  kxtest::feed(*host, stored, "In2", vec({kNaN, 0, 0}));
  EXPECT_TRUE(std::isnan(kxtest::scalarOut(*host, stored)));

  // Parallel inputs whose unit dot rounds to just above 1: the arccosine of
  // the value as computed, like the planar Angle nodes.
  Node* parallel = kxtest::make(*host, "KxMv_ANGL");
  feedAll(*host, parallel, {{"In1", {0.74, 1.022, 0.5}}, {"In2", {0.74, 1.022, 0.5}}});
  EXPECT_TRUE(std::isnan(kxtest::scalarOut(*host, parallel)));
}

TEST(VectorGeometryNodes, RotateAboutStoredOrConnectedAxis) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  const struct {
    std::vector<Block> settings;
    Inputs inputs;
    double rot;  // connected "Rot" when not NaN
    Vec out;
    double tol;
  } cases[] = {
      {{valD(90)}, {{"Vec", {1, 0, 0}}}, kNaN, {0, 1, 0}, 1e-15},
      // A connected angle is in radians.
      {{valD(0)}, {{"Vec", {1, 0, 0}}}, 90.0, {std::cos(90.0), std::sin(90.0), 0}, 1e-14},
      {{valD(90)}, {{"Vec", {0, 0, 1}}, {"Axis", {0, 3, 0}}}, kNaN, {1, 0, 0}, 1e-15},
      // Unrotated: zero axis, zero angle; nothing at all without "Vec".
      {{val0(0, 0, 0), valD(90)}, {{"Vec", {1, -0.0, 2}}}, kNaN, {1, -0.0, 2}, 0},
      {{valD(45)}, {{"Vec", {1, -0.0, 2}}}, 0.0, {1, -0.0, 2}, 0},
      {{}, {{"Vec", {1, -0.0, 2}}}, kNaN, {1, -0.0, 2}, 0},
      {{valD(90)}, {}, kNaN, {0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    Node* node = kxtest::make(*host, "KxMv_QROT");
    ASSERT_NE(node, nullptr);
    host->load(node, c.settings);
    feedAll(*host, node, c.inputs);
    if (!std::isnan(c.rot)) kxtest::feed(*host, node, "Rot", Value::scalar(c.rot));
    const Vec got = vecOut(*host, node);
    if (c.tol == 0) {
      expectBits(got, c.out);
    } else {
      expectNear(got, c.out, c.tol);
    }
  }
}

TEST(VectorGeometryNodes, TransformByFrameRows) {
  const struct {
    const char* server;
    Inputs inputs;
    Vec out;
  } cases[] = {
      {"KxMv_TRAN", {}, {0, 0, 1}},
      {"KxMv_TRAN", {{"Vec", {1, -0.0, 2}}}, {1, -0.0, 2}},
      {"KxMv_TRAN", {{"Up", {0, 2, 0}}, {"Vec", {1, 1, 1}}}, {1, 2, 1}},
      {"KxMv_TRAN", {{"Fwd", {1, 2, 3}}}, {1, 2, 3}},
      {"KxMv_TRAN",
       {{"Rgt", {0, 0, -1}}, {"Up", {0, 1, 0}}, {"Fwd", {1, 0, 0}}, {"Vec", {1, 2, 3}}},
       {3, 2, -1}},
      {"KxMv_TRAN4", {}, {0, 0, 1}},
      {"KxMv_TRAN4", {{"Vec", {1, 2, 3}}}, {1, 2, 4}},
      {"KxMv_TRAN4", {{"In", {5, 6, 7}}}, {5, 6, 7}},
      {"KxMv_TRAN4", {{"Rgt", {2, 0, 0}}, {"Vec", {1, 1, 1}}, {"In", {1, 1, 1}}}, {3, 2, 2}},
      // The translation joins before the Fwd term.
      {"KxMv_TRAN4",
       {{"Rgt", {1e16, 0, 0}}, {"Fwd", {-1e16, 0, 1}}, {"Vec", {1, 0, 0}}, {"In", {1, 1, 1}}},
       {0, 1, 1}},
  };
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  for (const auto& c : cases) {
    Node* node = kxtest::make(*host, c.server);
    ASSERT_NE(node, nullptr);
    feedAll(*host, node, c.inputs);
    expectBits(vecOut(*host, node), c.out, c.server);
  }
}

TEST(VectorGeometryNodes, PersistenceOfFlagsAndDefaults) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  std::string error;
  Node* cross = kxtest::make(*host, "KxMv_CROS");
  host->load(cross, {int1(1)});
  Node* crossCopy = host->copyNode(cross, &error);
  ASSERT_NE(crossCopy, nullptr) << error;
  EXPECT_EQ(describe(host->save(crossCopy)), (std::vector<std::string>{"INT1 1"}));
  feedAll(*host, crossCopy, {{"In1", {2, 0, 0}}, {"In2", {0, 3, 0}}});
  expectBits(vecOut(*host, crossCopy), {0, 0, 1});

  Node* rotate = kxtest::make(*host, "KxMv_QROT");
  host->load(rotate, {val0(0, 1, 0), valD(-90)});
  Node* rotateCopy = host->copyNode(rotate, &error);
  ASSERT_NE(rotateCopy, nullptr) << error;
  EXPECT_EQ(describe(host->save(rotateCopy)), (std::vector<std::string>{"VAL0 0 1 0", "VALD -90"}));
  kxtest::feed(*host, rotateCopy, "Vec", vec({0, 0, 1}));
  expectNear(vecOut(*host, rotateCopy), {-1, 0, 0}, 1e-15);
}
