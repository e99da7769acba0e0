// The geometry kernel on its own: edge cases, thresholds, order of
// summation and in-place safety.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "math/kernel.h"

using namespace kavrix;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

template <typename T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

void expectNear(const Vector3& got, const Vector3& want, double tol = 1e-15) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

void expectNear(const Matrix3& got, const Matrix3& want, double tol = 1e-15) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(got.m[i], want.m[i], tol) << "element " << i;
}

Matrix3 identity3() {
  Matrix3 m;
  mat3Identity(&m);
  return m;
}

Matrix3 fromEuler(double h, double p, double b) {
  Matrix3 m;
  const EulerAngles e{h, p, b};
  mat3FromEuler(&m, &e);
  return m;
}

}  // namespace

TEST(KernelVector, NormalizeFailsOnlyWithoutLengthAndLeavesDestination) {
  const Vector3 sentinel{7.0, 8.0, 9.0};
  for (const Vector3& src :
       {Vector3{0.0, 0.0, 0.0}, Vector3{-0.0, 0.0, -0.0}, Vector3{kNaN, 1.0, 0.0}}) {
    Vector3 dst = sentinel;
    EXPECT_EQ(vecNormalize(&dst, &src), 1);
    EXPECT_TRUE(sameBits(dst, sentinel));
  }
  // Very short vectors are scaled like any other.
  const Vector3 tiny{1e-150, 0.0, 0.0};
  Vector3 dst{};
  EXPECT_EQ(vecNormalize(&dst, &tiny), 0);
  EXPECT_EQ(dst.x, 1.0);
  EXPECT_EQ(dst.y, 0.0);
  EXPECT_EQ(dst.z, 0.0);
}

TEST(KernelVector, NormalizeMultipliesByOneReciprocal) {
  const Vector3 v{3.0, 5.0, 7.0};
  Vector3 got = v;
  ASSERT_EQ(vecNormalize(&got, &got), 0);
  const double k = 1.0 / std::sqrt((9.0 + 49.0) + 25.0);
  const Vector3 want{3.0 * k, 5.0 * k, 7.0 * k};
  EXPECT_TRUE(sameBits(got, want));
}

TEST(KernelVector, SignificantMask) {
  struct Case {
    Vector3 v;
    int32_t mask;
  } cases[] = {
      {{1e-17, -3.0, 0.0}, 2},           {{0.0, 0.0, 0.0}, 0},
      {{0x1p-52, -0x1p-52, 0x1p-53}, 3},  // the threshold itself is significant
      {{kNaN, 0.0, -kNaN}, 5},           {{-1e-300, 1e300, -0.0}, 2},
      {{0.0, 0.0, 0x1p-52}, 4},          {{0.0, -0x1p-52, 0.0}, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vecSignificantMask(&c.v), c.mask) << c.v.x << " " << c.v.y << " " << c.v.z;
  }
}

TEST(KernelQuaternion, AxisAngleTurnsInTheSenseOfTheElementaryRotations) {
  // About +Z a positive angle carries +X toward +Y; about +Y, +Z toward +X;
  // about +X, +Z toward -Y.
  struct Case {
    Vector3 axis, v, want;
  } cases[] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    Quaternion q;
    quatFromAxisAngle(&q, &c.axis, kHalfPi);
    Vector3 got;
    quatRotateVector(&got, &c.v, &q);
    expectNear(got, c.want);
  }
  const Vector3 axis{0.0, 0.0, 1.0};
  Quaternion q;
  quatFromAxisAngle(&q, &axis, 1.0);
  EXPECT_EQ(q.z, std::sin(0.5));
  EXPECT_EQ(q.w, std::cos(0.5));
}

TEST(KernelQuaternion, RotateDoesNotDivideByTheNorm) {
  const Quaternion q{0.0, 0.0, 0.0, 2.0};
  const Vector3 v{1.0, -2.0, 3.0};
  Vector3 got;
  quatRotateVector(&got, &v, &q);
  EXPECT_EQ(got.x, 4.0);
  EXPECT_EQ(got.y, -8.0);
  EXPECT_EQ(got.z, 12.0);
}

TEST(KernelMatrix, TransformPointAddsTranslationBeforeFwd) {
  // ((x + y) + t) + z: 1e16 + 1 + 1 rounds back to 1e16 before the Fwd term
  // cancels it; any other order leaves 1 or 2.
  Matrix4 m;
  mat4Identity(&m);
  m.m[0] = 1e16;
  m.m[4] = 1.0;
  m.m[8] = -1e16;
  m.m[12] = 1.0;
  m.m[3] = m.m[7] = m.m[11] = m.m[15] = kNaN;  // column 3 is never read
  const Vector3 v{1.0, 1.0, 1.0};
  Vector3 got;
  mat4TransformPoint(&got, &v, &m);
  EXPECT_EQ(got.x, 0.0);
  EXPECT_EQ(got.y, 1.0);
  EXPECT_EQ(got.z, 1.0);
}

TEST(KernelMatrix, MultiplySumsFromTheLastColumn) {
  // Row (1, 1, 1) of A against column (1, 1e16, -1e16) of B: (-1e16 + 1e16) + 1.
  Matrix3 a{{1, 1, 1, 0, 1, 0, 0, 0, 1}};
  Matrix3 b = identity3();
  b.m[0] = 1.0;
  b.m[3] = 1e16;
  b.m[6] = -1e16;
  Matrix3 r;
  mat3Multiply(&r, &a, &b);
  EXPECT_EQ(r.m[0], 1.0);
}

TEST(KernelMatrix, MultiplyAppliesFirstOperandFirst) {
  const Matrix3 heading = fromEuler(kHalfPi, 0.0, 0.0);
  const Matrix3 bank = fromEuler(0.0, 0.0, kHalfPi);
  Matrix3 r;
  mat3Multiply(&r, &heading, &bank);
  const Vector3 v{0.0, 0.0, 1.0};
  Vector3 stepwise, once;
  mat3TransformVector(&stepwise, &v, &heading);
  mat3TransformVector(&stepwise, &stepwise, &bank);
  mat3TransformVector(&once, &v, &r);
  expectNear(once, stepwise);
  expectNear(once, {0.0, 1.0, 0.0});
}

TEST(KernelEuler, FromEulerRowsAndRoundTrip) {
  const Matrix3 m = fromEuler(0.3, -0.7, 1.1);
  EXPECT_EQ(m.m[7], -std::sin(-0.7));
  EulerAngles e;
  mat3ToEuler(&e, &m, 0);
  expectNear(e, {0.3, -0.7, 1.1}, 1e-15);
  mat3ToEuler(&e, &m, 1);
  expectNear(e, {0.3, -0.7, 1.1}, 1e-15);
}

TEST(KernelEuler, GimbalLockFoldsBankIntoHeadingOnlyWithTheFlag) {
  const Matrix3 m = fromEuler(0.4, kHalfPi, 0.3);
  ASSERT_EQ(m.m[7], -1.0);
  EulerAngles e;
  mat3ToEuler(&e, &m, 1);
  EXPECT_NEAR(e.x, 0.1, 1e-15);
  EXPECT_EQ(e.y, kHalfPi);
  EXPECT_EQ(e.z, 0.0);
  mat3ToEuler(&e, &m, 0);
  EXPECT_NEAR(e.x, 0.4, 1e-15);
  EXPECT_EQ(e.y, kHalfPi);
  EXPECT_NEAR(e.z, 0.3, 1e-15);

  // Exactly at a pitch of -90 degrees, heading atan2(1, 1) with the flag, and
  // atan2(0, 0) for both angles without it.
  Matrix3 down = identity3();
  down.m[2] = -1.0;
  down.m[7] = 1.0;
  down.m[8] = 0.0;
  mat3ToEuler(&e, &down, 1);
  EXPECT_TRUE(sameBits(e, EulerAngles{M_PI / 4, -kHalfPi, 0.0}));
  mat3ToEuler(&e, &down, 0);
  EXPECT_TRUE(sameBits(e, EulerAngles{0.0, -kHalfPi, 0.0}));
}

TEST(KernelEuler, PitchSaturatesAndSmallAnglesSnapToZero) {
  Matrix3 m = identity3();
  m.m[7] = 1.5;  // beyond the range of asin
  EulerAngles e;
  mat3ToEuler(&e, &m, 0);
  EXPECT_EQ(e.y, -kHalfPi);
  m.m[7] = -1.0;
  mat3ToEuler(&e, &m, 0);
  EXPECT_EQ(e.y, kHalfPi);

  // Angles of magnitude 2^-52 or less come back as +0 exactly.
  m = identity3();
  m.m[6] = -0x1p-52;  // heading atan2(-2^-52, 1)
  m.m[1] = 1e-17;     // bank
  m.m[7] = -1e-17;    // pitch asin(1e-17)
  mat3ToEuler(&e, &m, 0);
  EXPECT_TRUE(sameBits(e, EulerAngles{0.0, 0.0, 0.0}));
  m.m[6] = 0x1p-51;
  mat3ToEuler(&e, &m, 0);
  EXPECT_EQ(e.x, 0x1p-51);

  // A pitch term that is not a number takes the asin branch.
  m.m[7] = kNaN;
  mat3ToEuler(&e, &m, 1);
  EXPECT_TRUE(std::isnan(e.y));
}

TEST(KernelEuler, ReversedWithNegatedAnglesIsTheTranspose) {
  for (const EulerAngles& a :
       {EulerAngles{0.3, -0.7, 1.1}, EulerAngles{2.5, 1.2, -3.0}, EulerAngles{-1.0, 0.0, 0.25}}) {
    Matrix3 forward, reversed, transposed;
    mat3FromEuler(&forward, &a);
    const Vector3 negated{-a.x, -a.y, -a.z};
    mat3FromEulerReversed(&reversed, &negated);
    mat3Transpose(&transposed, &forward);
    expectNear(reversed, transposed, 0.0);
  }
}

TEST(KernelInvert, SingularFailsAndLeavesDestination) {
  const Matrix3 nearlySingular{{1e-17, 0, 0, 0, 1, 0, 0, 0, 1}};
  Matrix3 dst;
  for (double& x : dst.m) x = 42.0;
  const Matrix3 before = dst;
  EXPECT_EQ(mat3Invert(&dst, &nearlySingular), 1);
  EXPECT_TRUE(sameBits(dst, before));

  Matrix4 src4;
  mat4Identity(&src4);
  src4.m[0] = 1e-17;
  Matrix4 dst4;
  for (double& x : dst4.m) x = 42.0;
  const Matrix4 before4 = dst4;
  EXPECT_EQ(mat4InvertAffine(&dst4, &src4), 1);
  EXPECT_TRUE(sameBits(dst4, before4));
}

TEST(KernelInvert, ScaledIdentityAndNaNDeterminant) {
  const Matrix3 twice{{2, 0, 0, 0, 2, 0, 0, 0, 2}};
  Matrix3 inv;
  ASSERT_EQ(mat3Invert(&inv, &twice), 0);
  expectNear(inv, {{0.5, 0, 0, 0, 0.5, 0, 0, 0, 0.5}}, 0.0);

  // A determinant that is not a number passes the test.
  Matrix3 bad = identity3();
  bad.m[4] = kNaN;
  EXPECT_EQ(mat3Invert(&inv, &bad), 0);
  EXPECT_TRUE(std::isnan(inv.m[0]));
}

TEST(KernelInvert, AffineTranslation) {
  Matrix4 m;
  mat4Identity(&m);
  m.m[12] = 5.0;
  m.m[3] = m.m[7] = m.m[11] = 9.0;  // ignored
  m.m[15] = 3.0;
  Matrix4 inv;
  ASSERT_EQ(mat4InvertAffine(&inv, &m), 0);
  EXPECT_EQ(inv.m[12], -5.0);
  EXPECT_EQ(inv.m[13], 0.0);
  EXPECT_EQ(inv.m[14], 0.0);
  EXPECT_EQ(inv.m[15], 1.0);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(inv.m[4 * r + 3], 0.0);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(inv.m[4 * r + c], r == c ? 1.0 : 0.0);
  }
}

TEST(KernelQuaternion, FromMatrixBranches) {
  struct Case {
    Matrix3 m;
    Quaternion q;
  } cases[] = {
      {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0, 1}},
      {{{1, 0, 0, 0, -1, 0, 0, 0, -1}}, {1, 0, 0, 0}},  // half turn about X
      {{{-1, 0, 0, 0, 1, 0, 0, 0, -1}}, {0, 1, 0, 0}},  // about Y
      {{{-1, 0, 0, 0, -1, 0, 0, 0, 1}}, {0, 0, 1, 0}},  // about Z
  };
  for (const Case& c : cases) {
    Quaternion q;
    quatFromMat3(&q, &c.m);
    EXPECT_TRUE(sameBits(q, c.q)) << q.x << " " << q.y << " " << q.z << " " << q.w;
    Matrix3 back;
    mat3FromQuat(&back, &q);
    expectNear(back, c.m, 0.0);
  }
}

TEST(KernelSlerp, EqualOrOppositeGivesFirstForEveryT) {
  const Vector3 axis{0.6, 0.0, 0.8};
  Quaternion a;
  quatFromAxisAngle(&a, &axis, 0.9);
  const Quaternion negated{-a.x, -a.y, -a.z, -a.w};
  for (double t : {-1.0, 0.0, 0.25, 0.5, 1.0, 3.0, kNaN}) {
    Quaternion q;
    quatSlerp(&q, &a, &a, t);
    EXPECT_TRUE(sameBits(q, a)) << t;
    quatSlerp(&q, &a, &negated, t);
    EXPECT_TRUE(sameBits(q, a)) << t;
  }
}

TEST(KernelSlerp, HalfWayToAQuarterTurnIsAnEighthTurn) {
  const Quaternion identity{0, 0, 0, 1};
  const Vector3 z{0, 0, 1};
  Quaternion quarter, eighth;
  quatFromAxisAngle(&quarter, &z, kHalfPi);
  quatFromAxisAngle(&eighth, &z, kPi / 4);
  Quaternion q;
  quatSlerp(&q, &identity, &quarter, 0.5);
  EXPECT_NEAR(q.x, eighth.x, 1e-16);
  EXPECT_NEAR(q.y, eighth.y, 1e-16);
  EXPECT_NEAR(q.z, eighth.z, 1e-15);
  EXPECT_NEAR(q.w, eighth.w, 1e-15);
  // The shortest arc: the negated target gives the same rotation.
  const Quaternion negated{-quarter.x, -quarter.y, -quarter.z, -quarter.w};
  Quaternion viaNegated;
  quatSlerp(&viaNegated, &identity, &negated, 0.5);
  EXPECT_NEAR(viaNegated.z, eighth.z, 1e-15);
  EXPECT_NEAR(viaNegated.w, eighth.w, 1e-15);
  // Half a turn apart (d = 0) both arcs are as short: it takes the target as given.
  const Quaternion half{0, 0, 1, 0};
  quatSlerp(&q, &identity, &half, 0.5);
  EXPECT_NEAR(q.z, quarter.z, 1e-15);
  EXPECT_NEAR(q.w, quarter.w, 1e-15);
  // t is not clamped.
  quatSlerp(&q, &identity, &quarter, 2.0);
  EXPECT_NEAR(q.w, 0.0, 1e-15);
  EXPECT_NEAR(q.z, 1.0, 1e-15);
}

// A NaN fraction gives its own NaN, quieted, in every component, also where
// the arc itself is NaN (quaternions too long for acos): two NaNs meeting in
// one operation give either, as the compiler orders the operands, and the
// Windows and Linux builds ordered them differently.
TEST(KernelSlerp, NaNFractionGivesItsOwnNaN) {
  const Quaternion unit{0, 0, 0, 1}, longer{0, 0, 1, 2}, other{0.6, 0, 0, 0.8};
  const uint64_t fractions[][2] = {{0x7ff8000000000000u, 0x7ff8000000000000u},
                                   {0xfff0000000005678u, 0xfff8000000005678u},
                                   {0x7ff8000000001234u, 0x7ff8000000001234u}};
  for (const auto& [given, want] : fractions)
    for (const Quaternion* b : {&longer, &other}) {
      double t = 0;
      std::memcpy(&t, &given, sizeof t);
      Quaternion q;
      quatSlerp(&q, b == &longer ? &longer : &unit, b, t);
      for (double c : {q.x, q.y, q.z, q.w}) {
        uint64_t bits = 0;
        std::memcpy(&bits, &c, sizeof bits);
        EXPECT_EQ(bits, want) << std::hex << given;
      }
    }
}

// Every operation reads its sources before writing: aliasing the destination
// with a source gives the same bits as a separate destination.
TEST(KernelInPlace, AliasedDestinationMatchesSeparate) {
  const Vector3 v{0.3, -1.7, 2.2};
  const Vector3 axis{0.0, 0.6, 0.8};
  Quaternion q;
  quatFromAxisAngle(&q, &axis, 0.7);
  const Matrix3 a = fromEuler(0.3, -0.7, 1.1);
  Matrix3 b = fromEuler(-1.2, 0.4, 0.2);
  b.m[0] *= 2.0;
  Matrix4 m4;
  mat4Identity(&m4);
  for (int r = 0; r < 3; ++r) std::memcpy(&m4.m[4 * r], &b.m[3 * r], 3 * sizeof(double));
  m4.m[12] = 1.5;
  m4.m[13] = -2.0;
  m4.m[14] = 0.25;

  {
    Vector3 sep, same = v;
    vecNormalize(&sep, &v);
    vecNormalize(&same, &same);
    EXPECT_TRUE(sameBits(sep, same));
  }
  {
    Vector3 sep, same = v;
    quatRotateVector(&sep, &v, &q);
    quatRotateVector(&same, &same, &q);
    EXPECT_TRUE(sameBits(sep, same));
  }
  {
    Vector3 sep, same = v;
    mat3TransformVector(&sep, &v, &a);
    mat3TransformVector(&same, &same, &a);
    EXPECT_TRUE(sameBits(sep, same));
  }
  {
    Vector3 sep, same = v;
    mat4TransformPoint(&sep, &v, &m4);
    mat4TransformPoint(&same, &same, &m4);
    EXPECT_TRUE(sameBits(sep, same));
  }
  {
    Matrix3 sep, first = a, second = b;
    mat3Multiply(&sep, &a, &b);
    mat3Multiply(&first, &first, &b);
    mat3Multiply(&second, &a, &second);
    EXPECT_TRUE(sameBits(sep, first));
    EXPECT_TRUE(sameBits(sep, second));
    Matrix3 square = b, squareSep;
    mat3Multiply(&squareSep, &b, &b);
    mat3Multiply(&square, &square, &square);
    EXPECT_TRUE(sameBits(squareSep, square));
  }
  {
    Matrix3 sep, same = b;
    mat3Transpose(&sep, &b);
    mat3Transpose(&same, &same);
    EXPECT_TRUE(sameBits(sep, same));
  }
  {
    Matrix3 sep, same = b;
    ASSERT_EQ(mat3Invert(&sep, &b), 0);
    ASSERT_EQ(mat3Invert(&same, &same), 0);
    EXPECT_TRUE(sameBits(sep, same));
  }
  {
    Matrix4 sep, same = m4;
    ASSERT_EQ(mat4InvertAffine(&sep, &m4), 0);
    ASSERT_EQ(mat4InvertAffine(&same, &same), 0);
    EXPECT_TRUE(sameBits(sep, same));
  }
  {
    Quaternion other;
    quatFromAxisAngle(&other, &axis, 2.0);
    Quaternion sep, first = q, second = other;
    quatSlerp(&sep, &q, &other, 0.3);
    quatSlerp(&first, &first, &other, 0.3);
    quatSlerp(&second, &q, &second, 0.3);
    EXPECT_TRUE(sameBits(sep, first));
    EXPECT_TRUE(sameBits(sep, second));
  }
}
