// The arctangent kernel that atan and atan2 share: atan q, or its reflected
// form pi/2 - atan q, for a double-double q in [0, 1].
//
// q.hi < 1/128: atan q = q + q^3 P(q^2), P a Sollya minimax polynomial
// (relative error 2^-54 of atan q - q, so 2^-69.6 of atan q). The tail,
// below 2^-15.58 of the result, costs three roundings (the square, P's
// first sum, the product; q.hi plus the tail is an exact two-sum): 2^-67.0.
//
// Above, on [j/128, (j+1)/128]: the Taylor expansion at x_j = (j + 1/2)/128,
// atan(x_j + t) = F0 + F1 t + t^2 (F2 + F3 t + ... + F9 t^7), |t| <= 2^-8,
// remainder below 2^-79 (math/crmath/gen/atan.sollya, which also finds the
// terms from t^2 on below 2^-15.58 of atan over every row). t.hi = q.hi - x_j
// is exact (Sterbenz), F1 t.hi an exact two-product, F0.hi plus its head an
// exact fast two-sum (|F0| > |F1 t|). The tail splits into its lead
// t^2 (F2.hi + F3 t), below 2^-15.58 of the result, and the rest, t^4 (F4 +
// ... + F9 t^5) in Estrin's order plus F2.lo t^2, below 2^-31.5 of it
// (both maxima over every row). The rest joins the other low terms (F0.lo,
// F1.lo t, F1 t.lo, 2 F2 t t.lo, the two-sum's error), whose sums and
// products add below 2^-84; the lead comes last, into a low part left
// unnormalized (|lo| <= 2^-15.5 |hi|), which saves the two-sums a
// normalized result costs. The lead's roundings: t^2, F3 t (2^-53 of a term
// below 2^-18.6 of the result), F2.hi + F3 t, the product, and the last sum:
// 4.125 times 2^-53 2^-15.585, below 2^-66.54 of the result; kAtanErr =
// 2^-66.48 covers it and the low terms. Callers feed the pair to the
// rounding test, which covers the unnormalized low part (kAtanTestErr), or
// normalize it with an exact fast two-sum.
// The reflected form starts from G0 = pi/2 - F0 (at least pi/4) with the
// other terms negated: its relative error is at most the same.
// Under 1/128 the error stays below 2^-67.0.
//
// The rounding test on the unnormalized pair (hi, lo) rounds lo + err and
// lo - err once each, by at most 2^-53 (|lo| + err) <= 2^-68.5 |hi|, and
// holds when err covers that beside the kernel's error (docs/mathematics.md,
// the rounding test): kAtanErr + 2^-68.5 < 2^-66.17, and kAtanTestErr =
// 2^-66.14 of |hi| leaves the margin for |theta| <= |hi| (1 + 2^-15.5) and
// for the roundings of err itself.
#pragma once

#include "math/crmath/atan_table.inc"
#include "math/crmath/dd.h"

namespace kavrix::cr::trig {
KAVRIX_CR_ISA_BEGIN

inline constexpr double kAtanErr = 0x1.7p-67;
inline constexpr double kAtanTestErr = 0x1.d0p-67;

// a/b as th + corr for positive normal doubles with a/b in [2^-60, 1] and
// a, b in [2^-900, 2^900]: th = a (1/b) is within 2^-51.9 of a/b, so
// a - (th b).hi is exact (Sterbenz) and the correction, rounded twice,
// leaves a relative error below 2^-103. Left unnormalized, so that the
// kernel can start from th while the correction is computed.
inline DD quotient(double a, double b) {
  const double inv = 1.0 / b;
  const double th = a * inv;
  const DD p = twoProd(th, b);
  return {th, ((a - p.hi) - p.lo) * inv};
}

// |q.lo| <= 2^-51 q.hi. The result's low part may reach 2^-15.5 of its
// head.
[[gnu::always_inline]] inline DD atanKernel(DD q, bool reflect) {
  if (q.hi < 0x1p-7) {
    const double y = q.hi * q.hi;
    const double tail = q.hi * (y * (kAtan3 + y * (kAtan5 + y * (kAtan7 + y * kAtan9))));
    const DD s = twoSum(q.hi, tail);
    const DD theta = fastTwoSum(s.hi, s.lo + (q.lo - q.lo * y));
    return reflect ? add(DD{kHalfPiHi, kHalfPiLo}, DD{-theta.hi, -theta.lo}) : theta;
  }
  int j = static_cast<int>(q.hi * 128.0);
  if (j > 127) j = 127;  // q = 1
  const double* f = kAtanTable[j];
  const double sigma = reflect ? -1.0 : 1.0;
  const double* head0 = f + (reflect ? 2 : 0);
  const double t = q.hi - (j + 0.5) * 0x1p-7;
  const double tl = q.lo;
  const DD p = twoProd(f[4], t);
  const double t2 = t * t;
  const double t4 = t2 * t2;
  const double r = ((f[9] + t * f[10]) + t2 * (f[11] + t * f[12])) + t4 * (f[13] + t * f[14]);
  const double lead = t2 * (f[6] + t * f[8]);
  const double rest = t4 * r + f[7] * t2;
  const DD h = fastTwoSum(head0[0], sigma * p.hi);
  const double low =
      (h.lo + head0[1]) + sigma * ((p.lo + (f[5] * t + f[4] * tl + 2.0 * f[6] * t * tl)) + rest);
  return {h.hi, low + timesSignOf(lead, sigma)};
}

KAVRIX_CR_ISA_END
}  // namespace kavrix::cr::trig
