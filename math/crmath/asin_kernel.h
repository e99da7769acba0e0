// The arcsine kernel that asin and acos share: asin z for a double-double
// z in [0, 1/2].
//
// z < 1/128: asin z = z + z^3 Q(z^2), Q a Sollya minimax polynomial
// (relative error 2^-54 of asin z - z, so 2^-70.6 of asin z); the tail's
// four roundings (2^-51 of |z^3/6| <= 2^-16.6 z) and z.lo's first-order term
// (z.lo z^2/2, added) keep the error below 2^-67.5.
//
// Above, on [j/128, (j+1)/128]: the Taylor expansion at x_j = (j + 1/2)/128,
// asin(x_j + t) = F0 + F1 t + t^2 (F2 + F3 t + ... + F9 t^7), |t| <= 2^-8,
// remainder below 2^-75.9 (math/crmath/gen/asin.sollya). t.hi = z.hi - x_j
// is exact (Sterbenz), F1 t.hi an exact two-product, F0.hi plus its head an
// exact fast two-sum (|F0| >= asin(1.5/128) > |F1 t|). The tail in doubles,
// its lead t^2 (F2 + F3 t) added last, the rest t^4 (F4 + ... + F9 t^5) in
// Estrin's order (below 2^-31.8 of the result) among the low terms: the
// rounding of t^2, of the product, of F2 + F3 t, of F2 itself and of the
// last sum, five times 2^-53 |lead|, and F3 t's, 2^-53 of a term below
// 2^-19.5 of the result; |lead| <= 2^-16.4 asin z over every interval (near
// z = 1/2 and near z = 1/128): 2^-67.1. The low terms (F0.lo, F1.lo t,
// F1 t.lo, 2 F2 t t.lo, the rest) add below 2^-84. kAsinErr allows
// 2^-66.75 with the margin of the rounding tests.
// Above 1/128 the low part, tail included, is left unnormalized
// (|lo| <= 2^-16.1 |hi|): its sum is already one of the five roundings, and
// normalizing it would cost a fast two-sum on every call. The rounding test
// of such a pair rounds lo +- err by up to 2^-53 (|lo| + err) < 2^-69.1 |hi|
// more (dd.h): kAsinTestErr = kAsinErr + 2^-69.1 < 2^-66.47 (0x1.7p-67) of
// |hi| covers both. Callers that add the pair to pi/2 or pi round its low
// part once more, by 2^-53 |lo| < 2^-69.1 |hi|.
#pragma once

#include "math/crmath/asin_table.inc"
#include "math/crmath/dd.h"

namespace kavrix::cr::trig {
KAVRIX_CR_ISA_BEGIN

inline constexpr double kAsinErr = 0x1.3p-67;
inline constexpr double kAsinTestErr = 0x1.7p-67;

// |z.lo| <= 2^-52 z.hi. The result's low part may reach 2^-16.1 of its
// head.
[[gnu::always_inline]] inline DD asinKernel(DD z) {
  if (z.hi < 0x1p-7) {
    const double y = z.hi * z.hi;
    const double tail =
        z.hi * y * (kAsin3 + y * (kAsin5 + y * (kAsin7 + y * kAsin9))) + z.lo * (0.5 * y);
    return fastTwoSum(z.hi, z.lo + tail);
  }
  int j = static_cast<int>(z.hi * 128.0);
  if (j > 63) j = 63;  // z = 1/2
  const double* f = kAsinTable[j];
  const double t = z.hi - (j + 0.5) * 0x1p-7;
  const double tl = z.lo;
  const DD p = twoProd(f[2], t);
  const double t2 = t * t;
  const double t4 = t2 * t2;
  const double r = ((f[6] + t * f[7]) + t2 * (f[8] + t * f[9])) + t4 * (f[10] + t * f[11]);
  const double lead = t2 * (f[4] + t * f[5]);
  const DD head = fastTwoSum(f[0], p.hi);
  const double low =
      ((head.lo + f[1] + p.lo + (f[3] * t + f[2] * tl + 2.0 * f[4] * t * tl)) + t4 * r) + lead;
  return {head.hi, low};
}

// sqrt((1 - x)/2) for 1/2 <= x <= 1 as a double-double, relative error
// below 2^-102: (1 - x)/2 is exact (Sterbenz, then a halving), the root is
// the hardware one corrected by one Newton step with its exact square.
inline DD halfAngle(double x) {
  const double w = (1.0 - x) * 0.5;
  const double sh = _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(w)));
  const DD sq = twoProd(sh, sh);
  return {sh, ((w - sq.hi) - sq.lo) * (0.5 / sh)};
}

KAVRIX_CR_ISA_END
}  // namespace kavrix::cr::trig
