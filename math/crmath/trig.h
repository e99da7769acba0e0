// The shared parts of sin, cos and tan: the argument reduction and the
// evaluation of sin and cos on the reduced argument.
//
// Reduction. x = N pi/512 + r with N an integer and |r| <= pi/1024 (1 + 2^-20.6),
// r as a double-double with an absolute error below
//   N * 2^-150 + 2^-103 |r|   for |x| < 2^23 (Cody-Waite),
//   2^-134 + 2^-100 |r|       above (Payne-Hanek).
// Only N mod 1024 is kept (sin and cos of N pi/512 repeat with it).
//
// Cody-Waite: N is x 512/pi rounded to an integer, off by 2^-21.6 at most
// (the product's two roundings), |N| < 2^30.4. pi/512 = C1 + ... + C5 + d
// with C1 to C4 of 22 bits, so every N Ci is exact for |N| < 2^31. N C1 is
// within a factor 2 of x, so x - N C1 is exact (Sterbenz): for |N| >= 2
// since |r| <= 0.51 pi/512, for |N| = 1 since there |x| 512/pi >= 1/2 - 2^-51
// while C1 lies below pi/512 by more than 2^-23 of it. The next three
// subtractions are exact two-sums. Rounded are only the sums of the three low parts (each below
// 2^-53 (|r| + N 2^-52.1)), N C5 (|C5| < 2^-99.4) and the difference, and d
// (|d| < 2^-153.3) is left out: below 2^-103.2 |r| + 2^-150.6 N. Against the
// Payne-Hanek path that replaces it, this one costs half the time, and the
// wider range keeps everyday arguments up to 2^23 off it. The pair is the
// last two-sum's head and the sum of the low parts, left unnormalized so
// that the evaluation can start from r.hi at once: |r.lo| <= 3 2^-53 (|r| +
// N 2^-52.1) + N |C5| < 2^-51.4 |r| + N 2^-99.4 (below 2^-69).
//
// Payne-Hanek: x = m 2^E with m an integer of 53 bits; x 512/pi mod 1024 is
// m times the 192 bits of 1/pi from the bit of weight 2^-E on, taken mod 2^192
// in 64-bit limbs. The bits of 1/pi left out weigh below m 2^-182 < 2^-129 in
// units of pi/512, the fraction kept to 128 bits below 2^-128: together
// 1.5 2^-128 pi/512 < 2^-134. The fraction becomes a double-double
// (relative error 2^-105) times pi/512 as a double-double (2^-101).
//
// Near the multiples of pi/2 the reduced argument is tiny: the closest a
// double comes to one is about 2^-61 (Muller, "Elementary Functions", 3rd
// ed., after Kahan and McDonald), so above 2^23 the error stays below
// 2^-73 |r|. Below 2^23 the bound grows with N; the callers' rounding test
// takes the absolute term in, and the rare argument it leaves undecided goes
// to the accurate path.
//
// Evaluation. With a = j pi/512 (j = N mod 256) from a table of correctly
// rounded double-doubles S = sin a, C = cos a, and c = cos r - 1,
// s = sin r - r (Sollya minimax polynomials, math/crmath/gen/sincos.sollya):
//   sin(a + r) = S + C r + S c + C s,   cos(a + r) = C - S r + C c - S s,
// both of the form A + B r + A c + B s with |A| >= |B r| (or A = 0).
// c and s are taken at r.hi, and r.lo enters through its first-order terms
// B r.lo (1 + c) - A r.hi r.lo, added last among the small terms, so that
// nothing waits for r.lo but the end; the terms left out (A r.lo s and
// r.lo^2) are below 2^-86 |A| + 2^-119. B.hi r.hi is an exact two-product
// and A.hi plus its head an exact two-sum; the rest is summed in doubles,
// smallest first. With |r| <= 2^-8.35, |c| <= 2^-17.7 and |s| <= 2^-27.6,
// the errors are:
// - c from y = r.hi^2 (rounded) as -y/2 + y^2 P(y): two roundings of |c|,
//   2^-69.7, plus the polynomial's 2^-87; times |A|;
// - A.hi c and the last sum: 2^-70.7 |A| each;
// - s: five roundings, 2^-50.7 |s|, and the sums of the small terms (three
//   of them near |B s|, 2^-80.6 each; r.lo's terms, r.lo times a factor
//   rounded by 2^-52 of |B| + |A r|, below 2^-110):
//   below 2^-77 absolute, and below 2^-70 |s/r| r when A = 0.
// Against |f| >= |A|/2 (the worst, j = 1 with r = -pi/1024) and
// |f| >= sin(pi/1024) > 2^-8.4 when A != 0, the relative error is below
// 2^-67.0 (kSinCosErr, with a margin for the rounding test).
// The result is left unnormalized, A.hi's head and the low part, |lo| <=
// 2^-16.5 |hi| (|f - hi| <= 2^-17.6 |A| + 2^-19 |B r|): the rounding test on
// it rounds lo +- err by 2^-53 (|lo| + err) < 2^-69.4 |hi| more (dd.h), and
// kSinCosTestErr = 1.34375 2^-67 >= kSinCosErr (1 + 2^-16.5) + 2^-69.4
// covers both, taken of |hi|.
#pragma once

#include <cstdint>

#include "math/crmath/dd.h"
#include "math/crmath/sincos_table.inc"
#include "math/crmath/tan_table.inc"
#include "math/crmath/trig_reduce_table.inc"

namespace kavrix::cr::trig {
KAVRIX_CR_ISA_BEGIN

struct Reduced {
  DD r;          // x - N pi/512; |r.lo| < 2^-51.4 |r| + 2^-69, not normalized
  unsigned n;    // N mod 1024
  double err;    // absolute error bound of r, except the part 2^-100 |r|
};

// Below this, |N| < 2^31 and Cody-Waite's products are exact.
inline constexpr double kCodyWaiteLimit = 0x1p23;

inline Reduced codyWaite(double x) {
  constexpr double kRound = 0x1.8p52;  // adding and subtracting it rounds to an integer
  const double n = (x * kInvStep + kRound) - kRound;
  const double y1 = x - n * kStep1;
  const DD s2 = twoSum(y1, -(n * kStep2));
  const DD s3 = twoSum(s2.hi, -(n * kStep3));
  const DD s4 = twoSum(s3.hi, -(n * kStep4));
  const double t = ((s2.lo + s3.lo) + s4.lo) - n * kStep5;
  const double an = n < 0 ? -n : n;
  return {{s4.hi, t}, static_cast<unsigned>(static_cast<int64_t>(n)) & 1023u, an * 0x1p-150};
}

// For |x| >= kCodyWaiteLimit, finite.
Reduced payneHanek(double x);

// x finite.
inline Reduced reduce(double x) {
  return magnitudeBits(x) < bitsOf(kCodyWaiteLimit) ? codyWaite(x) : payneHanek(x);
}

inline constexpr double kSinCosErr = 0x1.2p-67;
inline constexpr double kSinCosTestErr = 0x1.58p-67;

// The pieces of sin r and cos r that both need.
struct Powers {
  double rh, rl;
  double c;  // cos r.hi - 1
  double s;  // sin r.hi - r.hi
};

inline Powers powers(DD r) {
  const double y = r.hi * r.hi;
  const double c = -0.5 * y + y * y * (kCos4 + y * kCos6);
  const double s = r.hi * y * (kSin3 + y * (kSin5 + y * kSin7));
  return {r.hi, r.lo, c, s};
}

// A (1 + c) + B (r + s) for a table entry's pair (A, B): sin(a + r) with
// (S, C), cos(a + r) with (C, -S); unnormalized.
inline DD combine(double ah, double al, double bh, double bl, const Powers& p) {
  const DD br = twoProd(bh, p.rh);
  const DD head = fastTwoSum(ah, br.hi);
  const double small = (head.lo + br.lo + al + bl * p.rh + bh * p.s) + al * p.c;
  // r.lo times the derivative's factor, which waits only for c.
  const double first = p.rl * (bh + (bh * p.c - ah * p.rh));
  return {head.hi, (small + first) + ah * p.c};
}

// +1 or -1 as the bit of n at `bit` is clear or set, without a branch
// (the quadrants come in no predictable order).
inline double signOfBit(unsigned n, unsigned bit) {
  return fromBits(bitsOf(1.0) | (static_cast<uint64_t>((n >> bit) & 1u) << 63));
}

// sin(x) for a reduction with n + 256 for cos(x): an unnormalized
// double-double with relative error below kSinCosErr plus the reduction's
// absolute error (|sin'| <= 1). sincos passes both turns the same powers of
// r. The quadrant's signs go into the table's pair (exactly), where they
// wait for nothing.
inline DD sinOf(unsigned n, const Powers& p) {
  const double* t = kSinCosTable[n & 255];
  const unsigned odd = (n >> 8) & 1u;  // cos(a + r) = C (1 + c) - S (r + s)
  const double* a = t + 2 * odd;
  const double* b = t + 2 * (1 - odd);
  const double sign = signOfBit(n, 9);
  const double sb = signOfBit(n, 8) * sign;
  return combine(sign * a[0], sign * a[1], sb * b[0], sb * b[1], p);
}

// tan(x) as an unnormalized double-double, relative error below kTanErr plus the
// reduction's error times 1 + tan^2: with T = tan a from a table of
// correctly rounded double-doubles and t = tan r = r + r^3 P(r^2) (a Sollya
// minimax polynomial, math/crmath/gen/tan.sollya),
//   tan(a + r) = u / v,  u = T + t,  v = 1 - T t,
// and in odd quadrants tan x = -1/tan(a + r) = -v / u. |T t| <= 1/2 (a + r
// stays below pi/2), so v >= 1/2; |T| >= |r| (or T = 0), so T.hi + r.hi and
// 1 - (T.hi r.hi).hi, with T.hi r.hi an exact two-product, are exact fast
// two-sums. The error is in t - r = s (five roundings, 2^-50.7 |s|, |s| <=
// r^3/3 <= 2^-26.6): against u >= 2^-8.35 (or u = t when j = 0, where
// |s/t| <= 2^-18.3) it is below 2^-69.0 of u, and T s in v, with T <= 163,
// below 2^-69 of v; the other low terms and the quotient (2^-101.4) add
// little: below 2^-68.4 in all (kTanErr, with the margin of the rounding
// tests, which also covers the rounding test's 2^-103.8 on the quotient's
// unnormalized pair). r.lo enters through t's low part, with its
// first-order term (the derivative is 1 + tan^2 r); with |r.lo| < 2^-51.4
// |r| + 2^-69 the terms left out are below 2^-119.
inline constexpr double kTanErr = 0x1.6p-68;

// a/b for normalized double-doubles with b.hi th (close to a.hi) inside
// twoProd's range: th = a.hi (1/b.hi), within 2^-52 of a.hi/b.hi, and the
// correction (a - b th)/b.hi from the exact p.hi + p.lo = b.hi th, with
// a.hi - p.hi exact (Sterbenz) and the rest, below 2^-50.9 |a|, rounded
// four times (each 2^-53 of its part: 2^-106 to 2^-103.9 of |a|), times the
// rounded 1/b.hi (2^-102.9 of the quotient) and for b.lo's share of the
// divisor (2^-103.9): relative error below 2^-101.4. Left as the pair
// (th, correction), |correction| < 2^-50.8 |th|: the division's result
// feeds the rounding test and waits for no normalization.
[[gnu::always_inline]] inline DD quotientOf(DD a, DD b) {
  const double inv = 1.0 / b.hi;
  const double th = a.hi * inv;
  const DD p = twoProd(b.hi, th);
  const double d = (a.hi - p.hi) + (a.lo - (p.lo + b.lo * th));
  return {th, d * inv};
}

[[gnu::always_inline]] inline DD tanOf(const Reduced& red) {
  const double* tt = kTanTable[red.n & 255];
  const double rh = red.r.hi, rl = red.r.lo;
  const double y = rh * rh;
  // tan r - r, with r.lo's first-order term (the derivative is tan^2 r).
  const double s = rh * y * (kTan3 + y * (kTan5 + y * kTan7)) + rl * y;
  const double tl = rl + s;
  const DD uh = fastTwoSum(tt[0], rh);
  const DD u = fastTwoSum(uh.hi, uh.lo + (tt[1] + tl));
  const DD p = twoProd(tt[0], rh);
  const DD vh = fastTwoSum(1.0, -p.hi);
  const DD v = fastTwoSum(vh.hi, vh.lo - (p.lo + tt[0] * tl + tt[1] * rh));
  const unsigned odd = (red.n >> 8) & 1u;
  const DD uv[2] = {u, v};
  // The odd quadrants' sign goes into the numerator, which the quotient
  // needs only after the division.
  const double sign = signOfBit(red.n, 8);
  const DD a = uv[odd];
  return quotientOf({sign * a.hi, sign * a.lo}, uv[1 - odd]);
}

KAVRIX_CR_ISA_END
}  // namespace kavrix::cr::trig
