// erf: the error function, correctly rounded, in three steps: a quick path
// in doubles with an error bound of its own at each argument (decides all
// but 0.1 to 2.4 % of arguments, by range), a double-double path (all but
// about 2^-18 of the rest), and accurate::erf for what neither can decide.
//
// erf is odd, so the work is on a = |x| and the sign goes back on at the end
// (round to nearest is symmetric). Polynomials and bounds come from
// gen/erf.sollya (erf_data.h); u = 2^-53.
//
// Special values: a NaN comes back quieted; erf(+-inf) = +-1; erf(+-0) =
// +-0 (through the subnormal branch, n = 0).
//
// The domain, by a:
//   a >= 6        erf(6) = 1 - 2.15e-17 lies above 1 - 2^-54, the midpoint
//                 below 1, so every such a gives 1 (erf < 1 is never a tie).
//   [1/8, 6)      one of 94 intervals [i/16, (i + 1)/16): z = a - c with c =
//                 (2i + 1)/32 is exact (Sterbenz, c/2 <= a <= 2c) and |z| <=
//                 1/32. erf(c + z) ~ p(z) of degree 11.
//                 Quick: a0.hi + a1.hi z as an exact two-term sum, z^2 (a2 +
//                 ... + a11 z^9) in doubles by Estrin, the low parts gathered.
//                 Error below z^2 (A2 + |z| A3) + 2^-82.7, with A2, A3 per
//                 interval: Higham's gamma over the roundings each term meets
//                 (7 for a2, counted as 8; at most 14 for the others, as 16)
//                 times |a2| and the sum of |a_k| (1/32)^(k-3), plus the
//                 dropped low parts of a2 and a3 (gen/erf.sollya). The
//                 spare rounding is the one the low part meets in roundsTo.
//                 Double-double: the tail t = a4 + a5 z
//                 + ... + a11 z^7 in doubles (Estrin), a3 + z t as an exact
//                 sum of the rounded z t, then a2, a1, a0 (double-doubles) in
//                 the steps s = a_k + z s of hornerStep. Absolute error <
//                 2^-71.63: approximation 2^-82.30 (Sollya supnorm over every
//                 interval), the tail 2^-71.63 (at most 10 roundings a term,
//                 bounded with Higham's Horner count gamma(14) times the sum
//                 of |a_k| (1/32)^k), the steps below 2^-99 (each under
//                 2^-100.4 of a value below 1.2).
//   [2^-27, 1/8)  erf(a) = a Q(a^2), Q of degree 7.
//                 Quick: a q0.hi exact, a (q0.lo + t R(t)) in doubles with t
//                 = a^2 rounded and R = q1 + ... + q7 t^6 by Estrin. Relative
//                 error below t (K1 + t K2) + 2^-82.3, K1 = gamma(9) |q1| and
//                 K2 = gamma(20) (sum of |q_k| 2^-6(k-2)), over Q(2^-6), with
//                 the dropped low parts of q1 and q2.
//                 Double-double: t = a^2 exactly as a double-double
//                 (a^2 >= 2^-54, so the product's low part is normal); the
//                 tail q3 + t (q4 + ... ) by Horner in doubles on t.hi, then
//                 q2, q1, q0 in the steps of hornerStep with t, then the
//                 product by a. Relative error < 2^-72.79: approximation
//                 2^-82.38, the tail (gamma(12), the rounding of t included)
//                 2^-72.79 with t^3 <= 2^-18 in front, the steps and the
//                 product under 2^-98.
//   [2^-1022, 2^-27)  erf(a) = (2/sqrt(pi)) (a - a^3/3) (1 + d), |d| <=
//                 a^4/10 < 2^-111: the product by 2/sqrt(pi) (double-double,
//                 within 2^-107) in double-double (2^-103), the cubic term
//                 in doubles (4 roundings of a term below 2^-55.5 of the
//                 result: 2^-105.5) added (2^-105): relative error below
//                 2^-102.2. Below 2^-969, where the product's low part could
//                 underflow, a is scaled by 2^128 first (and the cubic term,
//                 under 2^-1900 of the result, dropped); the result, normal
//                 since erf(a) > a, is scaled back exactly.
//   a < 2^-1022   a = m 2^-1074 with the integer m < 2^52, and erf(a) rounds
//                 to n 2^-1074 with n the integer nearest m 2/sqrt(pi) (the
//                 cubic term is below 2^-2000 of it; the grid is 2^-1074
//                 both below 2^-1022 and just above it). m c is formed as an
//                 exact product plus low terms: its distance d from the
//                 nearest integer of the high part is known within 2^-51.9
//                 (2^-52.9 for d's rounding, 2^-54 for the low sum, 2^-54.8
//                 for c's representation, 2^-57.8 for m c.lo); n is decided
//                 unless d lies within 2^-50 of a half. The bits of n are the
//                 result's, subnormal or the first normals alike.
//
// Rounding test (dd.h roundsTo) with the bound of the branch, plus 2^-104 of
// the value for the test's own roundings (the bounds above carry 2^-10
// spare, which covers a relative 2^-52 of err). When it fails the caller
// takes the accurate path.
#include "math/crmath/accurate.h"
#include "math/crmath/crmath.h"
#include "math/crmath/dd.h"
#include "math/crmath/erf_data.h"
#include "math/crmath/explog.h"

namespace kavrix::cr {
KAVRIX_CR_ISA_BEGIN

namespace {

using namespace erfdata;

constexpr uint64_t kSign = 0x8000000000000000u;
constexpr uint64_t kInfinity = 0x7FF0000000000000u;
constexpr uint64_t kSmallestNormal = 0x0010000000000000u;

// One Horner step s = c + z s in double-double, z = zh + zl: the product
// zh s.hi exact, its sum with c.hi exact, the rest gathered in the low part
// without renormalising it. When |z s| <= |c| / 2 (gen/erf.sollya checks it
// for every step) the low terms sum to under 2^-50.4 |c|, so their four
// roundings and the dropped zl s.lo stay below 2^-100.4 of |c + z s|.
DD hornerStep(DD c, DD s, double zh, double zl) {
  const DD q = twoProd(zh, s.hi);
  DD u = twoSum(c.hi, q.hi);
  u.lo += q.lo + (zh * s.lo + zl * s.hi) + c.lo;
  return u;
}

// The quick path of an interval: a0 + a1 z exactly (two-term sums), z^2
// (a2 + a3 z + ... + a11 z^9) in doubles by Estrin's scheme, its error bound
// from the interval's quick[] at this z.
bool quickInterval(const Interval& p, double z, double& result) {
  const double* c = p.tail;
  const double z2 = z * z;
  const double z4 = z2 * z2;
  const double p01 = p.lead[2].hi + p.lead[3].hi * z, p23 = c[0] + c[1] * z;
  const double p45 = c[2] + c[3] * z, p67 = c[4] + c[5] * z, p89 = c[6] + c[7] * z;
  const double w = z2 * ((p01 + z2 * p23) + z4 * ((p45 + z2 * p67) + z4 * p89));
  const DD q = twoProd(p.lead[1].hi, z);
  const DD s = twoSum(p.lead[0].hi, q.hi);
  const double low = (s.lo + q.lo) + ((p.lead[0].lo + z * p.lead[1].lo) + w);
  const double az = z < 0.0 ? -z : z;
  const double err = z2 * (p.quick[0] + az * p.quick[1]) + kQuickA0 + 0x1p-104 * s.hi;
  return roundsTo({s.hi, low}, err, result);
}

bool erfInterval(double a, double& result) {
  const int i = static_cast<int>(a * 16.0);
  const Interval& p = kInterval[i - kFirstInterval];
  const double z = a - (2 * i + 1) * 0x1p-5;
  if (quickInterval(p, z, result)) return true;
  // The tail a4 + a5 z + ... + a11 z^7 by Estrin's scheme: each term meets
  // at most 9 roundings (within the 14 of Horner's that the bound counts).
  static_assert(kDegree - kLeadDD == 7);
  const double* c = p.tail;
  const double z2 = z * z;
  const double z4 = z2 * z2;
  const double t01 = c[0] + c[1] * z, t23 = c[2] + c[3] * z;
  const double t45 = c[4] + c[5] * z, t67 = c[6] + c[7] * z;
  const double t = (t01 + z2 * t23) + z4 * (t45 + z2 * t67);
  // a3 + z t with z t rounded once: the two are summed exactly.
  DD s = twoSum(p.lead[kLeadDD - 1].hi, z * t);
  s.lo += p.lead[kLeadDD - 1].lo;
  for (int k = kLeadDD - 2; k >= 0; --k) s = hornerStep(p.lead[k], s, z, 0.0);
  return roundsTo(s, kIntervalErr + 0x1p-104 * s.hi, result);
}

// The quick path near zero: a q0.hi exactly, a (q0.lo + t R(t)) in doubles,
// R = q1 + q2 t + ... + q7 t^6 by Estrin's scheme.
bool quickSmall(double a, double& result) {
  static_assert(kSmallDegree == 7);
  const DD p = twoProd(a, kSmall[0].hi);
  const double t = a * a;
  const double t2 = t * t;
  const double r12 = kSmall[1].hi + kSmall[2].hi * t, r34 = kSmall[3].hi + kSmall[4].hi * t;
  const double r56 = kSmall[5].hi + kSmall[6].hi * t;
  const double r = (r12 + t2 * r34) + (t2 * t2) * (r56 + t2 * kSmall[7].hi);
  const double low = p.lo + a * (kSmall[0].lo + t * r);
  const double err = (t * (kQuickK1 + t * kQuickK2) + kQuickK0 + 0x1p-104) * p.hi;
  return roundsTo({p.hi, low}, err, result);
}

bool erfSmall(double a, double& result) {
  if (quickSmall(a, result)) return true;
  const DD t = twoProd(a, a);
  double r = kSmall[kSmallDegree].hi;
  for (int k = kSmallDegree - 1; k >= kSmallDD; --k) r = kSmall[k].hi + t.hi * r;
  DD s = {r, 0.0};
  for (int k = kSmallDD - 1; k >= 0; --k) s = hornerStep(kSmall[k], s, t.hi, t.lo);
  s = mul(s, a);
  return roundsTo(s, (kSmallErr + 0x1p-104) * s.hi, result);
}

bool erfTiny(double a, double& result) {
  const bool scaled = a < 0x1p-969;
  DD y = mul(kTwoOverSqrtPi, scaled ? a * 0x1p128 : a);
  if (a >= 0x1p-60) y = add(y, -(y.hi * (a * a) * (1.0 / 3.0)));
  double r = 0.0;
  if (!roundsTo(y, (0x1p-102 + 0x1p-104) * y.hi, r)) return false;
  result = scaled ? r * 0x1p-128 : r;
  return true;
}

// a = m 2^-1074 with m = the bits of a, below 2^52.
bool erfSubnormal(uint64_t m, double& result) {
  const double md = static_cast<double>(static_cast<int64_t>(m));
  const DD p = twoProd(md, kTwoOverSqrtPi.hi);  // below 2^53: exact
  const double low = p.lo + md * kTwoOverSqrtPi.lo;
  // From 2^52 on a double is an integer; below, adding 2^52 rounds to one.
  const double n0 = p.hi >= 0x1p52 ? p.hi : (p.hi + 0x1p52) - 0x1p52;
  const double d = (p.hi - n0) + low;
  constexpr double kMargin = 0x1p-50;
  double n = n0;
  if (d > 0.5 + kMargin) {
    n = n0 + 1.0;
  } else if (d < -0.5 - kMargin) {
    n = n0 - 1.0;
  } else if (!(d < 0.5 - kMargin && d > -0.5 + kMargin)) {
    return false;  // within the margin of a half: undecided
  }
  result = fromBits(static_cast<uint64_t>(static_cast<int64_t>(n)));
  return true;
}

}  // namespace

bool fastErf(double x, double& result) {
  const uint64_t bits = bitsOf(x);
  const uint64_t sign = bits & kSign;
  const uint64_t magnitude = bits ^ sign;
  if (magnitude >= kInfinity) {
    result = magnitude > kInfinity ? quieted(x) : fromBits(sign | bitsOf(1.0));
    return true;
  }
  const double a = fromBits(magnitude);
  double r = 1.0;
  bool decided = true;
  if (a >= 6.0) {
    r = 1.0;
  } else if (a >= 0.125) {
    decided = erfInterval(a, r);
  } else if (a >= 0x1p-27) {
    decided = erfSmall(a, r);
  } else if (magnitude >= kSmallestNormal) {
    decided = erfTiny(a, r);
  } else {
    decided = erfSubnormal(magnitude, r);
  }
  result = fromBits(bitsOf(r) | sign);
  return decided;
}

double whole::erf(double x) {
  double r = 0.0;
  return fastErf(x, r) ? r : accurate::erf(x);
}

KAVRIX_CR_ISA_END
}  // namespace kavrix::cr
