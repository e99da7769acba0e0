// Matrix nodes through the stand-in host: frames travel as one vector per row.
#include <array>
#include <limits>

#include "math/kernel.h"
#include "tests/test_vector_helpers.h"

using namespace kxgeo;

namespace {

using Frame = std::array<Vec, 3>;
using Inputs = std::vector<std::pair<const char*, Vec>>;

const Frame kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
// Heading 90°: +Z carried to +X.
const Frame kHeading90 = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
// Bank 90°: +X carried to +Y.
const Frame kBank90 = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};

void feedAll(Host& host, Node* node, const Inputs& inputs) {
  for (const auto& [name, v] : inputs) kxtest::feed(host, node, name, vec(v));
}

void feedFrame(Host& host, Node* node, const char* prefix, const Frame& f) {
  const char* rows[] = {"Rgt", "Up", "Fwd"};
  for (int i = 0; i < 3; ++i) {
    kxtest::feed(host, node, (std::string(prefix) + rows[i]).c_str(), vec(f[i]));
  }
}

Frame frameOut(Host& host, Node* node) {
  return {vecOut(host, node, "Rgt"), vecOut(host, node, "Up"), vecOut(host, node, "Fwd")};
}

void expectFrameBits(const Frame& got, const Frame& want, const std::string& what = "") {
  for (int i = 0; i < 3; ++i) expectBits(got[i], want[i], what + " row " + std::to_string(i));
}

void expectFrameNear(const Frame& got, const Frame& want, double tol,
                     const std::string& what = "") {
  for (int i = 0; i < 3; ++i) expectNear(got[i], want[i], tol, what + " row " + std::to_string(i));
}

Frame fromKernel(const kavrix::Matrix3& m) {
  return {{{m.m[0], m.m[1], m.m[2]}, {m.m[3], m.m[4], m.m[5]}, {m.m[6], m.m[7], m.m[8]}}};
}

kavrix::Matrix3 toKernel(const Frame& f) {
  kavrix::Matrix3 m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.m[3 * r + c] = f[r][c];
  return m;
}

Frame euler(double h, double p, double b) {
  kavrix::Matrix3 m;
  const kavrix::EulerAngles e{h, p, b};
  kavrix::mat3FromEuler(&m, &e);
  return fromKernel(m);
}

Frame transpose(const Frame& f) {
  Frame t;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t[r][c] = f[c][r];
  return t;
}

// An output ID the node never made.
const KxOutputID kForeign = reinterpret_cast<KxOutputID>(uintptr_t{0x7e57});

}  // namespace

TEST(MatrixNodes, Euler2M) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* plain = kxtest::make(*host, "KxT_E2Mat");
  ASSERT_NE(plain, nullptr);
  expectFrameBits(frameOut(*host, plain), kIdentity);
  EXPECT_FALSE(host->evaluateRequest(plain, kForeign, KX_TYPE_VECTOR).has_value());
  kxtest::feed(*host, plain, "Rot", vec({M_PI / 2, 0, 0}));
  expectFrameNear(frameOut(*host, plain), kHeading90, 1e-15);

  // "Invert" builds the inverse rotation: the transpose.
  for (const Vec& angles : {Vec{M_PI / 2, 0, 0}, Vec{0.3, -0.7, 1.1}}) {
    Node* inverted = kxtest::make(*host, "KxT_E2Mat");
    host->load(inverted, {int1(1)});
    kxtest::feed(*host, inverted, "Rot", vec(angles));
    expectFrameNear(frameOut(*host, inverted), transpose(euler(angles[0], angles[1], angles[2])),
                    1e-15);
  }
}

TEST(MatrixNodes, M2Euler) {
  const struct {
    int32_t test;
    Inputs rows;
    Vec out;
  } cases[] = {
      {0, {}, {0, 0, 0}},
      {0, {{"Rgt", {0, 0, -1}}, {"Up", {0, 1, 0}}, {"Fwd", {1, 0, 0}}}, {M_PI / 2, 0, 0}},
      // Rows are normalised first.
      {0, {{"Rgt", {0, 0, -2}}, {"Fwd", {3, 0, 0}}}, {M_PI / 2, 0, 0}},
      {0, {{"Up", {0, 5, 0}}}, {0, 0, 0}},
      {0, {{"Rgt", {0, 2, 0}}, {"Up", {-1, 0, 0}}}, {0, 0, M_PI / 2}},
  };
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  for (const auto& c : cases) {
    Node* node = kxtest::make(*host, "KxT_M2Euler");
    ASSERT_NE(node, nullptr);
    host->load(node, {int1(c.test)});
    feedAll(*host, node, c.rows);
    expectNear(vecOut(*host, node, "Rot"), c.out, 1e-15);
  }
  // At gimbal lock "test" folds bank into heading.
  const Frame locked = euler(0.4, M_PI / 2, 0.3);
  for (int32_t test : {0, 1}) {
    Node* node = kxtest::make(*host, "KxT_M2Euler");
    host->load(node, {int1(test)});
    feedFrame(*host, node, "", locked);
    const Vec want = test ? Vec{0.1, M_PI / 2, 0} : Vec{0.4, M_PI / 2, 0.3};
    expectNear(vecOut(*host, node, "Rot"), want, 1e-15, "test " + std::to_string(test));
  }
}

TEST(MatrixNodes, MultiAppliesFirstFrameFirst) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* none = kxtest::make(*host, "KxT_MULMat");
  ASSERT_NE(none, nullptr);
  expectFrameBits(frameOut(*host, none), kIdentity);
  EXPECT_FALSE(host->evaluateRequest(none, kForeign, KX_TYPE_VECTOR).has_value());

  const Frame scaled = {{{2, 0, -0.0}, {0, 3, 0}, {1, 1, 1}}};
  Node* second = kxtest::make(*host, "KxT_MULMat");
  feedFrame(*host, second, "2:", scaled);
  expectFrameBits(frameOut(*host, second), scaled);
  Node* first = kxtest::make(*host, "KxT_MULMat");
  feedFrame(*host, first, "1:", scaled);
  expectFrameBits(frameOut(*host, first), scaled);

  Node* both = kxtest::make(*host, "KxT_MULMat");
  feedFrame(*host, both, "1:", kHeading90);
  feedFrame(*host, both, "2:", kBank90);
  expectFrameBits(frameOut(*host, both), {{{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}});

  // One connected row per frame: the others are identity rows.
  Node* partial = kxtest::make(*host, "KxT_MULMat");
  kxtest::feed(*host, partial, "1:Up", vec({0, 2, 0}));
  kxtest::feed(*host, partial, "2:Fwd", vec({0, 0, 5}));
  expectFrameBits(frameOut(*host, partial), {{{1, 0, 0}, {0, 2, 0}, {0, 0, 5}}});
}

TEST(MatrixNodes, InvertAndReplace) {
  const struct {
    int32_t replace;
    Inputs rows;
    Frame out;
    int32_t ok;
  } cases[] = {
      {0, {}, kIdentity, 0},
      {1, {}, kIdentity, 0},
      {0, {{"Rgt", {2, 0, 0}}}, {{{0.5, -0.0, 0}, {-0.0, 1, -0.0}, {0, -0.0, 1}}}, 1},
      // Singular: the rows go out as evaluated.
      {0, {{"Rgt", {1, 2, 0}}, {"Up", {1, 2, 0}}}, {{{1, 2, 0}, {1, 2, 0}, {0, 0, 1}}}, 0},
      {1, {{"Rgt", {1, 2, 0}}, {"Up", {1, 2, 0}}}, {{{1, 1, 0}, {2, 2, 0}, {0, 0, 1}}}, 1},
  };
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  for (const auto& c : cases) {
    Node* node = kxtest::make(*host, "KxT_INVMat");
    ASSERT_NE(node, nullptr);
    host->load(node, {int1(c.replace)});
    feedAll(*host, node, c.rows);
    expectFrameBits(frameOut(*host, node), c.out);
    EXPECT_EQ(intOut(*host, node, "Bool"), c.ok);
  }
  Node* rotation = kxtest::make(*host, "KxT_INVMat");
  const Frame f = euler(0.3, -0.7, 1.1);
  feedFrame(*host, rotation, "", f);
  expectFrameNear(frameOut(*host, rotation), transpose(f), 1e-15);
  EXPECT_FALSE(host->evaluateRequest(rotation, kForeign, KX_TYPE_VECTOR).has_value());
}

TEST(MatrixNodes, Invert4) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* none = kxtest::make(*host, "KxT_INVMat4");
  ASSERT_NE(none, nullptr);
  expectFrameBits(frameOut(*host, none), kIdentity);
  expectBits(vecOut(*host, none, "Vec"), {0, 0, 0});
  EXPECT_EQ(intOut(*host, none, "Bool"), 0);

  Node* translation = kxtest::make(*host, "KxT_INVMat4");
  kxtest::feed(*host, translation, "Vec", vec({5, 0, 0}));
  expectNear(vecOut(*host, translation, "Vec"), {-5, 0, 0}, 0);
  expectFrameNear(frameOut(*host, translation), kIdentity, 0);
  EXPECT_EQ(intOut(*host, translation, "Bool"), 1);

  // -t·R⁻¹: a heading of 90° with translation (1, 2, 3).
  Node* affine = kxtest::make(*host, "KxT_INVMat4");
  feedFrame(*host, affine, "", kHeading90);
  kxtest::feed(*host, affine, "Vec", vec({1, 2, 3}));
  expectFrameNear(frameOut(*host, affine), transpose(kHeading90), 0);
  expectNear(vecOut(*host, affine, "Vec"), {3, -2, -1}, 0);
  EXPECT_EQ(intOut(*host, affine, "Bool"), 1);

  Node* singular = kxtest::make(*host, "KxT_INVMat4");
  kxtest::feed(*host, singular, "Fwd", vec({0, 0, 0}));
  kxtest::feed(*host, singular, "Vec", vec({7, 8, 9}));
  expectFrameBits(frameOut(*host, singular), {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}});
  expectBits(vecOut(*host, singular, "Vec"), {7, 8, 9});
  EXPECT_EQ(intOut(*host, singular, "Bool"), 0);
}

TEST(MatrixNodes, RotateFrameAboutAxis) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  const struct {
    std::vector<Block> settings;
    Inputs inputs;
    double rot;  // connected "Rot" unless NaN
    Frame out;
    double tol;
  } cases[] = {
      {{val0(0, 1, 0), valD(90)}, {}, NAN, kHeading90, 1e-15},
      {{valD(90)}, {}, NAN, kBank90, 1e-15},  // default axis (0, 0, 1)
      {{}, {}, M_PI / 2, kBank90, 1e-15},
      {{}, {{"Axis", {0, 2, 0}}}, M_PI / 2, kHeading90, 1e-15},
      // No rotation: stored 0, zero axis, connected 0.
      {{val0(0, 1, 0)}, {{"Up", {0, 2, -0.0}}}, NAN, {{{1, 0, 0}, {0, 2, -0.0}, {0, 0, 1}}}, 0},
      {{val0(0, 0, 0), valD(90)}, {}, NAN, kIdentity, 0},
      {{valD(90)}, {{"Axis", {0, 0, 0}}}, NAN, kIdentity, 0},
      {{valD(90)}, {}, 0.0, kIdentity, 0},
      {{}, {{"Rgt", {0, 3, 0}}}, NAN, {{{0, 3, 0}, {0, 1, 0}, {0, 0, 1}}}, 0},
  };
  for (const auto& c : cases) {
    Node* node = kxtest::make(*host, "KxT_QRMAT");
    ASSERT_NE(node, nullptr);
    host->load(node, c.settings);
    feedAll(*host, node, c.inputs);
    if (!std::isnan(c.rot)) kxtest::feed(*host, node, "Rot", Value::scalar(c.rot));
    if (c.tol == 0) {
      expectFrameBits(frameOut(*host, node), c.out);
    } else {
      expectFrameNear(frameOut(*host, node), c.out, c.tol);
    }
    EXPECT_FALSE(host->evaluateRequest(node, kForeign, KX_TYPE_VECTOR).has_value());
  }
}

TEST(MatrixNodes, Scale2MAndM2Scale) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* toFrame = kxtest::make(*host, "KxT_S2Mat");
  ASSERT_NE(toFrame, nullptr);
  expectFrameBits(frameOut(*host, toFrame), kIdentity);
  kxtest::feed(*host, toFrame, "In", vec({2, 3, 4}));
  expectFrameBits(frameOut(*host, toFrame), {{{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}});
  auto other = host->evaluateRequest(toFrame, kForeign, KX_TYPE_VECTOR);
  ASSERT_TRUE(other.has_value());  // any other request is the Fwd row
  expectBits({other->v[0], other->v[1], other->v[2]}, {0, 0, 4});

  const struct {
    Inputs rows;
    Vec out;
  } cases[] = {
      {{}, {1, 1, 1}},
      {{{"Rgt", {3, 4, 0}}}, {5, 1, 1}},
      {{{"Up", {0, 0, 0}}, {"Fwd", {-2, 0, 0}}}, {1, 0, 2}},
  };
  for (const auto& c : cases) {
    Node* node = kxtest::make(*host, "KxT_M2Scale");
    ASSERT_NE(node, nullptr);
    feedAll(*host, node, c.rows);
    expectBits(vecOut(*host, node, "Scl"), c.out);
  }
}

TEST(MatrixNodes, SlerpBetweenFrames) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  const Frame scaledA = {{{2, 0, 0}, {0, 1, 0}, {0, 0, 3}}};
  const Frame scaledB = {{{0, 0, -2}, {0, 1, 0}, {1, 0, 0}}};

  // Half way from the identity to a heading of 90°: a heading of 45°.
  Node* half = kxtest::make(*host, "KxT_SLPMT");
  ASSERT_NE(half, nullptr);
  feedFrame(*host, half, "2:", kHeading90);
  kxtest::feed(*host, half, "%", Value::scalar(0.5));
  expectFrameNear(frameOut(*host, half), euler(M_PI / 4, 0, 0), 1e-15);

  // A quarter of the way, from the first frame toward the second.
  Node* quarter = kxtest::make(*host, "KxT_SLPMT");
  feedFrame(*host, quarter, "2:", kHeading90);
  kxtest::feed(*host, quarter, "%", Value::scalar(0.25));
  expectFrameNear(frameOut(*host, quarter), euler(M_PI / 8, 0, 0), 1e-15);
  Node* back = kxtest::make(*host, "KxT_SLPMT");
  feedFrame(*host, back, "1:", kHeading90);  // the second frame stays the identity
  kxtest::feed(*host, back, "%", Value::scalar(0.25));
  expectFrameNear(frameOut(*host, back), euler(3 * M_PI / 8, 0, 0), 1e-15);

  // The stored fraction stands in for an unconnected "%".
  Node* stored = kxtest::make(*host, "KxT_SLPMT");
  host->load(stored, {valD(0.5)});
  feedFrame(*host, stored, "2:", kHeading90);
  expectFrameNear(frameOut(*host, stored), euler(M_PI / 4, 0, 0), 1e-15);

  // At or beyond the ends the frames go out unconverted.
  for (double t : {0.0, -1.0}) {
    Node* node = kxtest::make(*host, "KxT_SLPMT");
    feedFrame(*host, node, "1:", scaledA);
    feedFrame(*host, node, "2:", scaledB);
    kxtest::feed(*host, node, "%", Value::scalar(t));
    expectFrameBits(frameOut(*host, node), scaledA, "t " + std::to_string(t));
  }
  for (double t : {1.0, 2.5}) {
    Node* node = kxtest::make(*host, "KxT_SLPMT");
    feedFrame(*host, node, "1:", scaledA);
    feedFrame(*host, node, "2:", scaledB);
    kxtest::feed(*host, node, "%", Value::scalar(t));
    expectFrameBits(frameOut(*host, node), scaledB, "t " + std::to_string(t));
  }
  Node* fresh = kxtest::make(*host, "KxT_SLPMT");
  feedFrame(*host, fresh, "1:", scaledA);
  expectFrameBits(frameOut(*host, fresh), scaledA);

  // A frame with itself is that frame rebuilt from its quaternion.
  const Frame f = euler(0.3, -0.7, 1.1);
  kavrix::Quaternion q;
  const kavrix::Matrix3 m = toKernel(f);
  kavrix::quatFromMat3(&q, &m);
  kavrix::Matrix3 rebuilt;
  kavrix::mat3FromQuat(&rebuilt, &q);
  for (double t : {0.01, 0.3, 0.99}) {
    Node* node = kxtest::make(*host, "KxT_SLPMT");
    feedFrame(*host, node, "1:", f);
    feedFrame(*host, node, "2:", f);
    kxtest::feed(*host, node, "%", Value::scalar(t));
    expectFrameBits(frameOut(*host, node), fromKernel(rebuilt));
    auto other = host->evaluateRequest(node, kForeign, KX_TYPE_VECTOR);
    ASSERT_TRUE(other.has_value());  // any other request is row 2
    expectBits({other->v[0], other->v[1], other->v[2]}, fromKernel(rebuilt)[2]);
  }
}

TEST(MatrixNodes, PersistenceOfOptionsAndDefaults) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  std::string error;
  Node* invert = kxtest::make(*host, "KxT_INVMat");
  host->load(invert, {int1(1)});
  Node* invertCopy = host->copyNode(invert, &error);
  ASSERT_NE(invertCopy, nullptr) << error;
  kxtest::feed(*host, invertCopy, "Rgt", vec({1, 2, 0}));
  kxtest::feed(*host, invertCopy, "Up", vec({1, 2, 0}));
  EXPECT_EQ(intOut(*host, invertCopy, "Bool"), 1);  // "Replace" came along

  Node* slerp = kxtest::make(*host, "KxT_SLPMT");
  host->load(slerp, {valD(0.25)});
  Node* slerpCopy = host->copyNode(slerp, &error);
  ASSERT_NE(slerpCopy, nullptr) << error;
  EXPECT_EQ(describe(host->save(slerpCopy)), (std::vector<std::string>{"VAL0 0 0 0", "VALD 0.25"}));

  Node* rotate = kxtest::make(*host, "KxT_QRMAT");
  host->load(rotate, {val0(1, 0, 0), valD(30)});
  Node* rotateCopy = host->copyNode(rotate, &error);
  ASSERT_NE(rotateCopy, nullptr) << error;
  EXPECT_EQ(describe(host->save(rotateCopy)), (std::vector<std::string>{"VAL0 1 0 0", "VALD 30"}));
}
