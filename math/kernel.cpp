// Every formula keeps its documented order of operations: results are fixed
// to the bit. Sources are copied into locals first so that destinations may
// alias them.
#include "math/kernel.h"

#include <cmath>

#include "math/crmath/crmath.h"

namespace kavrix {

namespace {

constexpr double kHalfPi = 1.5707963267948966;

double snap(double angle) {
  return std::fabs(angle) <= kZeroThreshold ? 0.0 : angle;
}

}  // namespace

int32_t vecNormalize(Vector3* dst, const Vector3* src) {
  const Vector3 v = *src;
  const double s = (v.x * v.x + v.z * v.z) + v.y * v.y;
  if (!(s > 0.0)) return 1;
  const double k = 1.0 / cr::sqrt(s);
  *dst = {v.x * k, v.y * k, v.z * k};
  return 0;
}

int32_t vecSignificantMask(const Vector3* v) {
  int32_t mask = 0;
  if (!(std::fabs(v->x) < kZeroThreshold)) mask |= 1;
  if (!(std::fabs(v->y) < kZeroThreshold)) mask |= 2;
  if (!(std::fabs(v->z) < kZeroThreshold)) mask |= 4;
  return mask;
}

void quatFromAxisAngle(Quaternion* dst, const Vector3* axis, double angle) {
  const Vector3 a = *axis;
  const double h = angle * 0.5;
  const cr::SinCos sc = cr::sincos(h);
  *dst = {a.x * sc.sin, a.y * sc.sin, a.z * sc.sin, sc.cos};
}

void quatRotateVector(Vector3* dst, const Vector3* src, const Quaternion* q) {
  const Vector3 v = *src;
  const Quaternion r = *q;
  const double tx = r.w * v.x + r.y * v.z - r.z * v.y;
  const double ty = r.w * v.y + r.z * v.x - r.x * v.z;
  const double tz = r.w * v.z + r.x * v.y - r.y * v.x;
  const double tw = -(r.x * v.x + r.y * v.y + r.z * v.z);
  *dst = {r.w * tx - tw * r.x - ty * r.z + tz * r.y, r.w * ty - tw * r.y - tz * r.x + tx * r.z,
          r.w * tz - tw * r.z - tx * r.y + ty * r.x};
}

void mat3Identity(Matrix3* m) {
  *m = {{1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0}};
}

void mat3TransformVector(Vector3* dst, const Vector3* src, const Matrix3* m) {
  const Vector3 v = *src;
  const Matrix3 a = *m;
  *dst = {v.x * a.m[0] + v.y * a.m[3] + v.z * a.m[6], v.x * a.m[1] + v.y * a.m[4] + v.z * a.m[7],
          v.x * a.m[2] + v.y * a.m[5] + v.z * a.m[8]};
}

void mat4Identity(Matrix4* m) {
  *m = {{1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0}};
}

void mat4TransformPoint(Vector3* dst, const Vector3* src, const Matrix4* m) {
  const Vector3 v = *src;
  const Matrix4 a = *m;
  // The translation joins before the Fwd term.
  *dst = {((v.x * a.m[0] + v.y * a.m[4]) + a.m[12]) + v.z * a.m[8],
          ((v.x * a.m[1] + v.y * a.m[5]) + a.m[13]) + v.z * a.m[9],
          ((v.x * a.m[2] + v.y * a.m[6]) + a.m[14]) + v.z * a.m[10]};
}

void mat3ToEuler(EulerAngles* dst, const Matrix3* m, int32_t gimbal) {
  const Matrix3 a = *m;
  const double s = a.m[7];
  double pitch;
  double c;
  if (s >= 1.0) {
    pitch = -kHalfPi;
    c = 0.0;
  } else if (s <= -1.0) {
    pitch = kHalfPi;
    c = 0.0;
  } else {
    pitch = snap(cr::asin(-s));
    c = cr::cos(pitch);
  }
  double heading;
  double bank;
  if (gimbal != 0 && std::fabs(c) <= kZeroThreshold) {
    heading = snap(cr::atan2(-a.m[2], a.m[0]));
    bank = 0.0;
  } else {
    heading = snap(cr::atan2(a.m[6], a.m[8]));
    bank = snap(cr::atan2(a.m[1], a.m[4]));
  }
  *dst = {heading, pitch, bank};
}

void mat3FromEuler(Matrix3* dst, const EulerAngles* angles) {
  const EulerAngles e = *angles;
  const cr::SinCos h = cr::sincos(e.x), p = cr::sincos(e.y), b = cr::sincos(e.z);
  const double sh = h.sin, ch = h.cos, sp = p.sin, cp = p.cos, sb = b.sin, cb = b.cos;
  *dst = {{ch * cb + sh * sp * sb, cp * sb, ch * sp * sb - sh * cb,  //
           sh * sp * cb - ch * sb, cp * cb, sh * sb + ch * sp * cb,  //
           sh * cp, -sp, ch * cp}};
}

void mat3FromEulerReversed(Matrix3* dst, const Vector3* angles) {
  const Vector3 e = *angles;
  const cr::SinCos a = cr::sincos(e.x), b = cr::sincos(e.y), c = cr::sincos(e.z);
  const double sA = a.sin, cA = a.cos, sB = b.sin, cB = b.cos, sC = c.sin, cC = c.cos;
  *dst = {{cA * cC - sA * sB * sC, cA * sC + sA * sB * cC, -sA * cB,  //
           -cB * sC, cB * cC, sB,                                     //
           sA * cC + cA * sB * sC, sA * sC - cA * sB * cC, cA * cB}};
}

void mat3Multiply(Matrix3* dst, const Matrix3* a, const Matrix3* b) {
  const Matrix3 x = *a;
  const Matrix3 y = *b;
  Matrix3 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Summed from the last column of A down.
      r.m[3 * i + j] =
          x.m[3 * i + 2] * y.m[6 + j] + x.m[3 * i + 1] * y.m[3 + j] + x.m[3 * i + 0] * y.m[0 + j];
    }
  }
  *dst = r;
}

void mat3Transpose(Matrix3* dst, const Matrix3* src) {
  const Matrix3 a = *src;
  *dst = {{a.m[0], a.m[3], a.m[6], a.m[1], a.m[4], a.m[7], a.m[2], a.m[5], a.m[8]}};
}

namespace {

// The adjugate of a 3x3 block (element (r, c) at m[r * stride + c]) and its
// determinant; false when |det| < 2^-52. A NaN determinant goes on.
bool invert3(const double* m, int stride, double inv[9], double* determinant) {
  const double m0 = m[0], m1 = m[1], m2 = m[2];
  const double m3 = m[stride], m4 = m[stride + 1], m5 = m[stride + 2];
  const double m6 = m[2 * stride], m7 = m[2 * stride + 1], m8 = m[2 * stride + 2];
  const double c0 = m4 * m8 - m5 * m7;
  const double c1 = -(m3 * m8 - m5 * m6);
  const double c2 = m3 * m7 - m4 * m6;
  const double det = m0 * c0 + m1 * c1 + m2 * c2;
  if (std::fabs(det) < kZeroThreshold) return false;
  inv[0] = c0;
  inv[1] = -(m1 * m8 - m2 * m7);
  inv[2] = m1 * m5 - m2 * m4;
  inv[3] = c1;
  inv[4] = m0 * m8 - m2 * m6;
  inv[5] = -(m0 * m5 - m2 * m3);
  inv[6] = c2;
  inv[7] = -(m0 * m7 - m1 * m6);
  inv[8] = m0 * m4 - m1 * m3;
  *determinant = det;
  return true;
}

}  // namespace

int32_t mat3Invert(Matrix3* dst, const Matrix3* src) {
  double adj[9];
  double det;
  if (!invert3(src->m, 3, adj, &det)) return 1;
  const double k = 1.0 / det;
  Matrix3 r;
  for (int i = 0; i < 9; ++i) r.m[i] = adj[i] * k;
  *dst = r;
  return 0;
}

int32_t mat4InvertAffine(Matrix4* dst, const Matrix4* src) {
  double adj[9];
  double det;
  if (!invert3(src->m, 4, adj, &det)) return 1;
  const double t0 = src->m[12], t1 = src->m[13], t2 = src->m[14];
  const double k = 1.0 / det;
  Matrix4 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.m[4 * i + j] = adj[3 * i + j] * k;
    r.m[4 * i + 3] = 0.0;
  }
  // -t·R⁻¹ from the adjugate, scaled once by 1/det.
  for (int j = 0; j < 3; ++j) {
    r.m[12 + j] = -(t0 * adj[j] + t1 * adj[3 + j] + t2 * adj[6 + j]) * k;
  }
  r.m[15] = det / det;
  *dst = r;
  return 0;
}

void quatFromMat3(Quaternion* dst, const Matrix3* m) {
  const Matrix3 a = *m;
  const double m0 = a.m[0], m1 = a.m[1], m2 = a.m[2];
  const double m3 = a.m[3], m4 = a.m[4], m5 = a.m[5];
  const double m6 = a.m[6], m7 = a.m[7], m8 = a.m[8];
  const double d0 = m0 - m4 - m8;
  const double d1 = m4 - m0 - m8;
  const double d2 = -m0 - m4 + m8;
  const double trace = (m4 + m0) + m8;
  int pick = 0;
  double d = d0;
  if (d1 > d0) {
    pick = 1;
    d = d1;
  }
  if (d2 > d) {
    pick = 2;
    d = d2;
  }
  if (trace > d) {
    const double s = cr::sqrt(trace + 1.0) * 0.5;
    const double r = 0.25 / s;
    *dst = {(m5 - m7) * r, (m6 - m2) * r, (m1 - m3) * r, s};
    return;
  }
  const double g = cr::sqrt(d + 1.0) * 0.5;
  const double r = 0.25 / g;
  switch (pick) {
    case 0:
      *dst = {g, (m1 + m3) * r, (m6 + m2) * r, (m5 - m7) * r};
      break;
    case 1:
      *dst = {(m1 + m3) * r, g, (m5 + m7) * r, (m6 - m2) * r};
      break;
    default:
      *dst = {(m6 + m2) * r, (m5 + m7) * r, g, (m1 - m3) * r};
      break;
  }
}

void quatSlerp(Quaternion* dst, const Quaternion* a, const Quaternion* b, double t) {
  const Quaternion p = *a;
  const Quaternion q = *b;
  const double d = p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w;
  if (std::fabs(1.0 - d * d) < kSlerpThreshold) {
    *dst = p;
    return;
  }
  if (t != t) {
    // The fraction's NaN, quieted: the arc may be NaN too, and two NaNs in
    // one operation give either, as the compiler happens to order them.
    const double n = t + 0.0;
    *dst = {n, n, n, n};
    return;
  }
  const double theta = cr::acos(d < 0.0 ? -d : d);
  const double sinTheta = cr::sin(theta);
  const double k0 = cr::sin((1.0 - t) * theta) / sinTheta;
  const double k1 = cr::sin(t * theta) / sinTheta;
  if (d < 0.0) {
    *dst = {p.x * k0 - q.x * k1, p.y * k0 - q.y * k1, p.z * k0 - q.z * k1, p.w * k0 - q.w * k1};
  } else {
    *dst = {p.x * k0 + q.x * k1, p.y * k0 + q.y * k1, p.z * k0 + q.z * k1, p.w * k0 + q.w * k1};
  }
}

void mat3FromQuat(Matrix3* dst, const Quaternion* q) {
  const Quaternion r = *q;
  const double x = r.x, y = r.y, z = r.z, w = r.w;
  *dst = {{1.0 - 2.0 * (y * y + z * z), 2.0 * (x * y + w * z), 2.0 * (x * z - w * y),  //
           2.0 * (x * y - w * z), 1.0 - 2.0 * (x * x + z * z), 2.0 * (y * z + w * x),  //
           2.0 * (x * z + w * y), 2.0 * (y * z - w * x), 1.0 - 2.0 * (x * x + y * y)}};
}

}  // namespace kavrix
