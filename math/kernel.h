// Double-precision vectors, frames and quaternions shared by the vector and
// matrix nodes.
//
// A frame is row-major and its rows are the basis vectors Rgt, Up, Fwd (and,
// for a Matrix4, the translation); a vector v is carried to v·M, so A·B
// applies A first. Every operation reads its sources completely before it
// writes its destination, so a destination may alias a source. Nothing here
// allocates, locks or calls the host: safe on any render thread.
#pragma once

#include <cstdint>

namespace kavrix {

struct Vector3 {
  double x, y, z;
};

// (heading, pitch, bank) in radians: about Y, X and Z.
using EulerAngles = Vector3;

// Element (r, c) at index 3r + c.
struct Matrix3 {
  double m[9];
};

// Element (r, c) at index 4r + c; row 3 is the translation. Column 3 of an
// input is never read.
struct Matrix4 {
  double m[16];
};

// Vector part first, scalar part last; the identity is (0, 0, 0, 1).
struct Quaternion {
  double x, y, z, w;
};

static_assert(sizeof(Vector3) == 3 * sizeof(double));
static_assert(sizeof(Matrix3) == 9 * sizeof(double));
static_assert(sizeof(Matrix4) == 16 * sizeof(double));

// Below this a component, a determinant or an extracted angle counts as zero.
inline constexpr double kZeroThreshold = 0x1p-52;
// Quaternions this close to equal or opposite are not interpolated.
inline constexpr double kSlerpThreshold = 0x1p-23;

// 0, or 1 when the source has no length (the destination is left as it was).
int32_t vecNormalize(Vector3* dst, const Vector3* src);
// Bit 0 x, bit 1 y, bit 2 z: set unless |component| < 2^-52 (NaN is set).
int32_t vecSignificantMask(const Vector3* v);

// The axis is taken as given: callers pass a unit axis.
void quatFromAxisAngle(Quaternion* dst, const Vector3* axis, double angle);
// q ⊗ v ⊗ q*, without dividing by |q|².
void quatRotateVector(Vector3* dst, const Vector3* src, const Quaternion* q);

void mat3Identity(Matrix3* m);
void mat3TransformVector(Vector3* dst, const Vector3* src, const Matrix3* m);
void mat4Identity(Matrix4* m);
// The point (x, y, z, 1) times the matrix, no division.
void mat4TransformPoint(Vector3* dst, const Vector3* src, const Matrix4* m);

// A non-zero gimbal flag folds bank into heading when the pitch is at ±90°.
void mat3ToEuler(EulerAngles* dst, const Matrix3* m, int32_t gimbal);
// Rz(bank)·Rx(pitch)·Ry(heading).
void mat3FromEuler(Matrix3* dst, const EulerAngles* angles);
// Ry(a0)·Rx(a1)·Rz(a2); with negated angles, the inverse of mat3FromEuler.
void mat3FromEulerReversed(Matrix3* dst, const Vector3* angles);

void mat3Multiply(Matrix3* dst, const Matrix3* a, const Matrix3* b);
void mat3Transpose(Matrix3* dst, const Matrix3* src);
// 0, or 1 when |det| < 2^-52 (the destination is left as it was).
int32_t mat3Invert(Matrix3* dst, const Matrix3* src);
// 0, or 1 when the linear part is singular (the destination is left as it was).
int32_t mat4InvertAffine(Matrix4* dst, const Matrix4* src);

// The sign of the result is whichever the chosen branch gives.
void quatFromMat3(Quaternion* dst, const Matrix3* m);
// Shortest arc; t is not clamped.
void quatSlerp(Quaternion* dst, const Quaternion* a, const Quaternion* b, double t);
// q is not normalised first.
void mat3FromQuat(Matrix3* dst, const Quaternion* q);

}  // namespace kavrix
