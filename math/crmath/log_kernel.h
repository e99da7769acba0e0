// The logarithm's kernel, shared by log, log2, log10 and pow: log x as an
// unevaluated sum hi + lo + tail, in a quick step and a precise one.
//
// Reduction (Tang's table-driven method, with a reciprocal of few bits so
// that the reduced argument is exact):
//   x = 2^E m, m in [1, 2); i = round(256 (m - 1)) in [0, 256],
//   c = 1 + i/256, |m - c| <= 2^-9; invc = 1/c to 9 or 10 bits (table);
//   r = m invc - 1 = (m - c) invc + rc, rc = c invc - 1, |r| < 2^-8.54;
//   log x = E ln2 + l_i + log1p(r), l_i = -log(invc).
// r is exact: rc is a double (generator), m - c is exact with at most 43
// bits, (m - c) invc has at most 43 + 10 bits, and the sum is a multiple
// of 2^-(52 + b) below 2^(1 - b) for invc of b bits (generator, for each
// entry). hi = E ln2hi + l_i,hi is exact: both are multiples of 2^-42,
// |E| < 2^11 and |hi| < 2^10; so near 1 from below (E = -1, l_i near ln2)
// the two cancel exactly. hi + r is an exact fast two-sum, since hi is
// zero or at least |r| (generator).
//
// Errors below are absolute, u = 2^-53, L = |log x|; docs/mathematics.md has
// the whole argument. Near 1 means x in [0.70, 1.42): E = 0 with c below
// sqrt(2), or E = -1 with c above. Terms of fixed size (table and ln2
// splits, the low parts' sums): below 2^-84.6 + 2^-102 |E| away from 1,
// where L > 0.34 max(1, |E|); below 2^-92 near 1 for i other than 0 and
// 256, where L > 2^-10.01; they vanish but for 2^-77 r^2 where x is within
// 2^-9 of 1 (i = 0 with E = 0, i = 256 with E = -1). In all, below 2^-81 L.
//
// Quick step: log1p(r) - r ~ -r^2/2 + r^3 Q(r), Q of degree 4 (tail error
// < 2^-48.13 relative, Sollya), all in doubles: the roundings of r^2 and of
// the sum are each below u r^2/2, the rest below 0.05 u r^2. Error below
// 1.04 u r^2 + 2^-81 L, and the test's own roundings add 0.51 u r^2: the
// bound is 2^-52 r^2 + 2^-80 size (with L < (1 + 2^-6) size).
//
// Precise step (for pow, and for log when the quick step cannot decide):
//   log1p(r) = r - r^2/2 + r^3 P(r), P of degree 5 (< 2^-53.99 relative,
//   Sollya); r^2/2 = r1^2/2 (exact, r1 = r to 26 bits) + r2 (r + r1)/2
//   (r2 = r - r1, a term below 2^-41). The tail r^3 P(r): four roundings
//   and the polynomial, below 4.51 u |tail|, |tail| < 0.3341 |r|^3.
//   Absolute: below 4.51 u |tail| + 2^-81 L.
//   Relative: near 1, |r|^3 < 2^-17.98 L (generator), so below 2^-70.39 L;
//   elsewhere below 2^-76 L. |lo + tail| < 2^-19.5 |hi|.
//
// The FMA build fuses the multiply-adds of Q, P and the quick tail: each
// fused operation rounds once where the baseline rounds twice, and the
// roundings counted above (of r^2, of the sums, of the tail's products)
// remain at most once each, of the same values: both bounds hold for both
// builds.
#pragma once

#include <cstdint>

#include "math/crmath/dd.h"
#include "math/crmath/log_data.h"

namespace kavrix::cr {
KAVRIX_CR_ISA_BEGIN

// x = 2^exponent (1 + r) / invc with the table entry of invc.
struct LogReduced {
  const logdata::Entry* entry;
  double r;
  int exponent;  // E
};

// log(2^e (1 + fraction 2^-52)) for a 52-bit fraction, reduced.
[[gnu::always_inline]] inline LogReduced reduceLog(int e, uint64_t fraction) {
  using namespace logdata;
  constexpr uint64_t kOne = 0x3FF0000000000000u;
  const uint64_t i = (((fraction >> 43) & 0x1FF) + 1) >> 1;  // the top 9 bits, rounded
  const Entry& t = kTable[i];
  const double m = fromBits(fraction | kOne);
  // The carry of i = 256 gives c = 2.
  const double c = fromBits(kOne + (i << 44));
  return {&t, (m - c) * t.invc + t.rc, e};
}

// log x = hi + lo + tail (lo and tail apart, since tail comes last).
struct LogParts {
  double hi;
  double lo;
  double tail;
  double size;  // |log x| < (1 + 2^-6) size, known early
};

// E ln2 + l_i + r as hi + lo, exactly but for l_i's and ln2's low parts.
[[gnu::always_inline]] inline LogParts logLeading(const LogReduced& a) {
  using namespace logdata;
  const double ed = a.exponent;
  const DD s = fastTwoSum(ed * kLn2Hi + a.entry->logHi, a.r);
  return {s.hi, (a.entry->logLo + ed * kLn2Lo) + s.lo, 0.0, absolute(s.hi)};
}

// The quick step, and r^2 for its error bound.
struct LogQuick {
  LogParts parts;
  double rr;
};

[[gnu::always_inline]] inline LogQuick logQuick(const LogReduced& a) {
  using namespace logdata;
  const double r = a.r;
  const double rr = r * r;
  const double q =
      mulAdd(rr * rr, kQ[4], mulAdd(rr, mulAdd(r, kQ[3], kQ[2]), mulAdd(r, kQ[1], kQ[0])));
  LogParts p = logLeading(a);
  p.tail = mulAdd(rr * r, q, rr * -0.5);
  return {p, rr};
}

// log2's quick step, in base 2 from the start: log2 x = E + l2_i +
// log2(1 + r), l2_i = -log2(invc) = l2hi + l2lo (l2hi on the grid of
// 2^-42, so E + l2hi is exact), log2(1 + r) = r C + kA2 r^2 + r^3 Q2(r)
// with C = 1/ln2 = Chi + Clo (Chi of 26 bits). r C = r1 Chi + r2 Chi + r
// Clo, r1 = r to 26 bits: both Chi products are exact (26 and 27 bits
// times 26), and (E + l2hi) + r1 Chi is an exact fast two-sum (the
// generator checks that E + l2hi is zero or at least |r| C).
// Errors, absolute, L2 = |log2 x|:
//   the tail kA2 rr + (rr r) q2: kA2's own 2^-56.44 r^2, the roundings of
//     r^2 and of kA2 rr (each 0.73 u r^2), of the sum (0.73 u r^2), the
//     rest (polynomial, rr r, the product with q2) below 0.08 u r^2: in
//     all below 2.4 u r^2;
//   the low parts: l2's and C's own errors (2^-96, 2^-79 |r| C), the
//     rounding of r Clo and of the three sums (values below 2^-33.3):
//     below 2^-84.6 where x is not within 2^-9 of 1 (there L2 > 2^-9.48,
//     so below 2^-75.1 L2), below 2^-77 |r| within 2^-9 of 1 (E + l2hi
//     is 0, and every low part is a multiple of r);
// so below 2.4 u r^2 + 2^-75 L2. The rounding test adds u (|lo| + |tail| +
// err), below 0.8 u r^2 + 2^-100 L2: the bound used is 0x1.ap-52 r^2 +
// 2^-74 size (L2 < (1 + 2^-6) size).
[[gnu::always_inline]] inline LogQuick log2Quick(const LogReduced& a) {
  using namespace logdata;
  const double r = a.r;
  const double rr = r * r;
  const double q =
      mulAdd(rr * rr, kQ2[4], mulAdd(rr, mulAdd(r, kQ2[3], kQ2[2]), mulAdd(r, kQ2[1], kQ2[0])));
  const Entry2& t = kTable2[a.entry - kTable];
  const double r1 = keepHigh26(r);
  const DD s = fastTwoSum(a.exponent + t.log2Hi, r1 * kInvLn2.hi);
  const double lo = (t.log2Lo + s.lo) + mulAdd(r - r1, kInvLn2.hi, r * kInvLn2.lo);
  return {{s.hi, lo, mulAdd(rr * r, q, rr * kA2), absolute(s.hi)}, rr};
}

// Bound of the precise step's relative error with what the rounding test
// adds for reading hi + ((lo +- err) + tail), u |tail| more: below
// 2^-70.08 |log x| < 2^-70.06 size, under kLogError size.
constexpr double kLogError = 0x1.3p-70;

[[gnu::always_inline]] inline LogParts logPrecise(const LogReduced& a) {
  using namespace logdata;
  const double r = a.r;
  // The tail first: it is the longest chain.
  const double rr = r * r;
  // kP[0] is added last, so p carries one rounding relative to its size.
  const double p =
      kP[0] +
      mulAdd(r, kP[1], mulAdd(rr, mulAdd(r, kP[3], kP[2]), (rr * rr) * mulAdd(r, kP[5], kP[4])));
  const double tail = (rr * r) * p;

  const LogParts s1 = logLeading(a);
  const double r1 = keepHigh26(r);
  const double r2 = r - r1;
  const DD s2 = fastTwoSum(s1.hi, r1 * r1 * -0.5);
  const double b = (r + r1) * r2 * -0.5;
  return {s2.hi, (s1.lo + b) + s2.lo, tail, s1.size};
}

// z = y log x for pow, with a bound on |z - y log x|. L = hi + lo + tail
// = h + l, h = hi to 26 bits, y = y1 + y2 (26 and 27 bits): y1 h and y2 h
// are exact; l = (hi - h) + (lo + tail) and y l are rounded, and so is the
// sum y2 h + y l. |l| < 2^-25 L + |tail| + |lo|, so these four roundings
// add below 4 u |y tail| + 2^-76 |z|; with the precise step's error, in
// all below 8.51 u |y tail| + 2^-75.95 |z| < 0x1.8p-50 |y tail| +
// 0x1.8p-76 |z|. The products stay exact for |y| < 2^63 and |y log x| >
// 2^-118 (no underflow of y2 h).
struct YLogX {
  DD z;
  double err;
};

// y (hi + lo + tail) as a normalized double-double zh + zl.
//
// The FMA build takes y hi exactly as zh + e, e from one fused
// multiply-subtract (exact under the same conditions), and zl = y (lo +
// tail) + e fused: two roundings, u |lo + tail| |y| and u |zl|, below 2u
// |y tail| + 2^-84 |z| (|lo| is below 2^-32 |hi| in both steps: the low
// parts of the table and of E ln2 against |hi| > 2^-10, or u |hi| within
// 2^-9 of 1, and |e| below u |zh|): inside the baseline's bound.
[[gnu::always_inline]] inline DD yTimes(const LogParts& lg, double y) {
#if defined(KAVRIX_CR_FMA)
  const double zh = y * lg.hi;
  const double e = __builtin_fma(y, lg.hi, -zh);
  return fastTwoSum(zh, mulAdd(y, lg.lo + lg.tail, e));
#else
  const double h = keepHigh26(lg.hi);
  const double l = (lg.hi - h) + (lg.lo + lg.tail);
  const double y1 = keepHigh26(y);
  return fastTwoSum(y1 * h, (y - y1) * h + y * l);
#endif
}

[[gnu::always_inline]] inline YLogX yLogX(const LogReduced& a, double y) {
  const LogParts lg = logPrecise(a);
  const DD z = yTimes(lg, y);
  return {z, absolute(y) * 0x1.8p-50 * absolute(lg.tail) + 0x1.8p-76 * absolute(z.hi)};
}

// The same from the quick step of the logarithm, for pow's first try: the
// quick step's error |y| (1.04 u r^2 + 2^-81 L) and the roundings above
// with |tail| < 0.51 r^2 (4 u |y tail| < 2.04 u |y| r^2) give below 3.08 u
// |y| r^2 + 2^-75.95 |z| < 0x1.ap-52 |y| rr + 0x1.8p-76 |z|.
[[gnu::always_inline]] inline YLogX yLogXQuick(const LogReduced& a, double y) {
  const LogQuick q = logQuick(a);
  const DD z = yTimes(q.parts, y);
  return {z, absolute(y) * 0x1.ap-52 * q.rr + 0x1.8p-76 * absolute(z.hi)};
}

KAVRIX_CR_ISA_END
}  // namespace kavrix::cr
