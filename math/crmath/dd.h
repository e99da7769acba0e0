// Double-double arithmetic: a value carried as the unevaluated sum hi + lo
// of two doubles with |lo| <= ulp(hi) / 2, about 106 bits of precision.
//
// The error-free transformations are exact in binary64 arithmetic with round
// to nearest, barring overflow, and (for products) barring underflow of the
// low part; callers keep their operands inside those ranges. Every step is a
// plain double operation: no fused multiply-add, no wider format.
#pragma once

#include <emmintrin.h>
#if defined(KAVRIX_CR_FMA)
#include <immintrin.h>
#endif

#include <bit>
#include <cstdint>

#include "math/crmath/isa.h"

namespace kavrix::cr {
KAVRIX_CR_ISA_BEGIN

struct DD {
  double hi;
  double lo;
};

// s + e == a + b exactly, for any a and b (Knuth).
inline DD twoSum(double a, double b) {
  const double s = a + b;
  const double bv = s - a;
  const double av = s - bv;
  return {s, (a - av) + (b - bv)};
}

// s + e == a + b exactly, when a == 0 or |a| >= |b| (Dekker).
inline DD fastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a == hi + lo with both halves of at most 26 significant bits (Veltkamp);
// valid for |a| < 2^996.
inline DD split(double a) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const double t = kSplitter * a;
  const double hi = t - (t - a);
  return {hi, a - hi};
}

// p + e == a * b exactly (Dekker), for |a|, |b| < 2^996 and a product whose
// low part does not underflow (|a * b| >= 2^-969 or zero). The FMA build
// takes e from one fused multiply-subtract: the exact error is unique, so
// both give the same e (+0 when the product is exact) wherever Dekker's is
// exact.
inline DD twoProd(double a, double b) {
  const double p = a * b;
#if defined(KAVRIX_CR_FMA)
  return {p, _mm_cvtsd_f64(_mm_fmsub_sd(_mm_set_sd(a), _mm_set_sd(b), _mm_set_sd(p)))};
#else
  const DD x = split(a);
  const DD y = split(b);
  const double e = ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo;
  return {p, e};
#endif
}

// Sum of a double-double and a double; relative error at most 2^-105
// (Joldes, Muller and Popescu, "Tight and rigorous error bounds for basic
// building blocks of double-word arithmetic", 2017, Algorithm 4).
inline DD add(DD a, double b) {
  DD s = twoSum(a.hi, b);
  s.lo += a.lo;
  return fastTwoSum(s.hi, s.lo);
}

// Sum of two double-doubles; relative error at most 3 * 2^-106 + 13 * 2^-159
// whatever the signs (same paper, Algorithm 6).
inline DD add(DD a, DD b) {
  DD s = twoSum(a.hi, b.hi);
  const DD t = twoSum(a.lo, b.lo);
  s.lo += t.hi;
  s = fastTwoSum(s.hi, s.lo);
  s.lo += t.lo;
  return fastTwoSum(s.hi, s.lo);
}

// Product of a double-double and a double; relative error below 2^-103
// (the dropped rounding errors sum to under 3 * 2^-106).
inline DD mul(DD a, double b) {
  DD p = twoProd(a.hi, b);
  p.lo += a.lo * b;
  return fastTwoSum(p.hi, p.lo);
}

// Product of two double-doubles; relative error below 2^-101 (the term
// a.lo * b.lo is dropped; with the roundings, under 8 * 2^-106).
inline DD mul(DD a, DD b) {
  DD p = twoProd(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return fastTwoSum(p.hi, p.lo);
}

// Square root of a double-double a > 0 (normal, below 2^996): the hardware
// root of a.hi, corrected by one Newton step computed with the exact square
// of that root and the reciprocal 1 / root (rounded, which costs 2^-52 of
// the correction); relative error below 2^-102. Callers that divide by the
// root anyway share the reciprocal.
inline DD sqrt(DD a) {
  const double sh = _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(a.hi)));
  const DD sq = twoProd(sh, sh);
  const double e = ((a.hi - sq.hi) - sq.lo + a.lo) * (0.5 * (1.0 / sh));
  return fastTwoSum(sh, e);
}

// The rounding test of Ziv's strategy: when every value within err of
// v.hi + v.lo rounds to one double, that double is the correctly rounded
// result. Callers make err cover, beyond their own bound, the roundings of
// the test itself (2^-104 |v.hi| and a relative 2^-52 of err suffice).
// v need not be normalized: v.lo + err and v.lo - err are rounded once
// each, by at most 2^-53 (|v.lo| + err), and when err covers that too the
// ends still enclose the interval, so the test holds (rounding is monotone).
// Kernels that leave a low part of up to 2^-15 of the head save the
// two-sums of normalizing it.
inline bool roundsTo(DD v, double err, double& out) {
  const double up = v.hi + (v.lo + err);
  const double down = v.hi + (v.lo - err);
  out = up;
  return up == down;
}

// a * b + c: one rounding in the FMA build (the instruction, never the C
// library's fma), two in the baseline. Only where the error analysis
// bounds both: the fused result is within u |a b + c| of the exact value,
// inside the baseline's u |a b| + u |a b + c| (docs/mathematics.md), so
// the builds may differ in the last bit of such an intermediate, never in
// a result.
[[gnu::always_inline]] inline double mulAdd(double a, double b, double c) {
#if defined(KAVRIX_CR_FMA)
  return __builtin_fma(a, b, c);
#else
  return a * b + c;
#endif
}

inline uint64_t bitsOf(double x) { return std::bit_cast<uint64_t>(x); }
inline double fromBits(uint64_t b) { return std::bit_cast<double>(b); }
// The bits of x and mask, in an SSE2 register: one instruction, no trip
// through the integer unit.
inline double maskBits(double x, uint64_t mask) {
  const __m128d bits = _mm_castsi128_pd(_mm_cvtsi64_si128(static_cast<long long>(mask)));
  return _mm_cvtsd_f64(_mm_and_pd(_mm_set_sd(x), bits));
}
// v with its sign flipped where x is negative: -v or v, exactly, in SSE2
// registers.
inline double timesSignOf(double v, double x) {
  const __m128d sign = _mm_and_pd(_mm_set_sd(x), _mm_castsi128_pd(_mm_cvtsi64_si128(
                                                     static_cast<long long>(0x8000000000000000u))));
  return _mm_cvtsd_f64(_mm_xor_pd(_mm_set_sd(v), sign));
}
// |x| by clearing the sign bit; NaN payloads untouched.
inline double absolute(double x) { return maskBits(x, 0x7FFFFFFFFFFFFFFFu); }
// x rounded towards zero to 26 significant bits: its square is exact.
inline double keepHigh26(double x) { return maskBits(x, 0xFFFFFFFFF8000000u); }

// The result of an invalid operation on SSE2: sign set, quiet, no payload.
inline constexpr uint64_t kDefaultNaNBits = 0xFFF8000000000000u;
inline double defaultNaN() { return fromBits(kDefaultNaNBits); }
// A NaN argument's result: the same NaN made quiet, sign and payload kept,
// as an arithmetic instruction would give it.
inline double quieted(double nan) { return fromBits(bitsOf(nan) | 0x0008000000000000u); }
// |x|'s bits: ordered like |x| for every x, NaN above infinity.
inline uint64_t magnitudeBits(double x) { return bitsOf(x) & 0x7FFFFFFFFFFFFFFFu; }
inline bool isNaN(double x) { return magnitudeBits(x) > 0x7FF0000000000000u; }
inline bool isFinite(double x) { return magnitudeBits(x) < 0x7FF0000000000000u; }
inline double absOf(double x) { return fromBits(magnitudeBits(x)); }
// +1 or -1 with the sign of x, without a branch: signs of arguments come in
// no predictable order.
inline double signOf(double x) { return fromBits(bitsOf(1.0) | (bitsOf(x) & 0x8000000000000000u)); }

KAVRIX_CR_ISA_END
}  // namespace kavrix::cr
