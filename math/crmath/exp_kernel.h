// The exponential's kernel, shared by exp and pow: exp(zh + zl) as
// 2^e (hi + lo), and the rounding test that turns it into the correctly
// rounded double.
//
// Method (Tang's table-driven reduction, Cody–Waite constant split):
//   k = round(zh 256/ln2), e = floor(k / 256), j = k mod 256,
//   r = zh + zl - k ln2/256 with ln2/256 = kStepHi + kStepLo,
//   exp(z) = 2^e 2^(j/256) exp(r), |r| <= ln2/512 (1 + 2^-30).
// Domain: |zh| <= 746, |zl| <= ulp(zh)/2; then |k| < 2^19, so k kStepHi
// (34 bits) is exact and zh - k kStepHi is exact (Sterbenz).
//
// Errors, each relative to the result, u = 2^-53 (docs/mathematics.md has
// the full argument):
//   r = rh + rl: the rounding of k kStepLo and of its difference with zl,
//     the constant's own error |k| 2^-97, and the fast two-sum of y1 and
//     w, which is exact unless |y1| < |w| and then off by u |w|: |dr| <
//     2^-77.1;
//   polynomial exp(r) - 1 - r - r^2/2 ~ r^3 (c3 + c4 r + c5 r^2):
//     < 2^-69.90 (Sollya supnorm over the whole r range);
//   q = rr p + rh rl, rr = rh^2, p = (1/2 + rh c3) + rr (c4 + rh c5):
//     five roundings of a value below 2^-20.05: < 5u 2^-20.05 = 2^-70.73;
//     dropped terms rl (exp(rh) - 1 - rh) and rl^2/2: < 2^-82;
//   2^(j/256) = Th + Tl to 2^-80, Th of 26 bits; Th rh is a sum of two
//     exact products and Th + Th rh1 an exact fast two-sum; T q is taken
//     with T = Th + Tl rounded (u T) and rounded itself, and so is the
//     final addition of the low parts, each value below 2^-20 T: < 3 *
//     2^-73.0; the other low parts' roundings (below 2^-25.9 Th) and the
//     dropped Tl rl < 2^-77.3; in all < 2^-71.39.
// Total: |hi + lo - exp(z) 2^-e| < 2^-68.95 hi; with what the
// rounding test adds for lo not normalized, u |lo| < 2^-73.04 hi: below
// 2^-68.87 hi, under kExpError = 2^-68.83.
//
// The FMA build rounds zh kInvStep to k with the rounding instruction (the
// same k as the baseline's shifter) and fuses p's and q's multiply-adds
// and the last one, T q + the low parts: each fused operation rounds once
// where the baseline rounds twice, so every rounding counted above is
// still there at most once, of the same value; the bound holds for both.
#pragma once

#include <cstdint>

#include "math/crmath/dd.h"
#include "math/crmath/exp_data.h"

namespace kavrix::cr {
KAVRIX_CR_ISA_BEGIN

// hi + lo in about [0.998, 2.004], the result being 2^exponent (hi + lo);
// |lo| < 2^-19 |hi|, so hi + lo is a double-double that is not normalized.
struct ExpParts {
  double hi;
  double lo;
  int exponent;
};

// Relative error bound of ExpParts for the rounding test (see above).
constexpr double kExpError = 0x1.2p-69;

// exp(zh + zl) for |zh| <= 746; kWithLow = false when zl is zero.
template <bool kWithLow>
[[gnu::always_inline]] inline ExpParts expKernel(double zh, double zl) {
  using namespace expdata;
  // k rounds zh kInvStep (rounded) to the nearest integer, ties to even: in
  // the baseline by adding 1.5 * 2^52, which leaves it in the low bits; in
  // the FMA build (AVX, so SSE4.1) by the rounding instruction, in the
  // thread's rounding mode like the shifter's addition. The same k.
#if defined(KAVRIX_CR_FMA)
  const double kd = __builtin_nearbyint(zh * kInvStep);
  const int64_t k = static_cast<int64_t>(kd);
#else
  constexpr double kShifter = 0x1.8p52;
  const double t = zh * kInvStep + kShifter;
  const int64_t k = static_cast<int64_t>(bitsOf(t) - bitsOf(kShifter));
  const double kd = t - kShifter;
#endif
  const double y1 = zh - kd * kStepHi;
  double w = kd * kStepLo;
  if constexpr (kWithLow) w = w - zl;
  // Exact when |y1| >= |w|; otherwise off by at most u |w| < 2^-78.7.
  const DD r = fastTwoSum(y1, -w);

  // Estrin's scheme: the critical path is the product of the table entry
  // with q, so p is short (Estrin) and q is rr p + rh rl.
  const double rh = r.hi;
  const double rr = rh * rh;
  const double p = mulAdd(rr, mulAdd(rh, kC5, kC4), mulAdd(rh, kC3, 0.5));
  const double q = mulAdd(rr, p, rh * r.lo);

  // T (1 + rh + rl + q) = Th + Th rh1 + [Th rh2 + Th rl + Tl (1 + rh) + T q]
  // (dropping Tl rl) with rh = rh1 + rh2 (26 and 27 bits): Th has 26 bits,
  // so Th rh1 and Th rh2 are exact, and Th + Th rh1 is an exact fast
  // two-sum. T q, the last product, takes T to 53 bits: everything else is
  // ready before q.
  const DD table = kExp2Table[k & 255];
  const double rh1 = keepHigh26(rh);
  const DD s = fastTwoSum(table.hi, table.hi * rh1);
  const double small = (table.hi * (rh - rh1) + table.hi * r.lo) + (table.lo + table.lo * rh);
  const double lo = mulAdd(table.hi + table.lo, q, s.lo + small);
  return {s.hi, lo, static_cast<int>(k >> 8)};
}

// The rounding test for results below 2^-1021: the subnormal range rounds
// at 2^-1074 whatever the exponent, so the test is made on that grid.
bool roundTiny(double hi, double lo, double err, int exponent, double& result);

// roundScaled where the result is known to be normal and finite: exponent
// in [-1021, 1020] (|z| < 707 gives |k| <= 261118, so e in [-1021, 1019])
// and hi + lo in [0.998, 2.004]. No test of the subnormal grid or of
// overflow: the scaling is exact.
[[gnu::always_inline]] inline bool roundNormal(double hi, double lo, double err, int exponent,
                                               double& result) {
  const double down = hi + (lo - err);
  const double up = hi + (lo + err);
  result = down * fromBits(static_cast<uint64_t>(exponent + 1023) << 52);
  return down == up;
}

// Rounds 2^exponent (hi + lo), known to within err (absolute, in the units of
// hi), to the nearest double when the whole interval rounds alike; false
// when it does not (an exact midpoint never passes: err > 0). hi > 0.
[[gnu::always_inline]] inline bool roundScaled(double hi, double lo, double err, int exponent,
                                               double& result) {
  if (exponent < -1021) return roundTiny(hi, lo, err, exponent, result);
  // The interval's ends, each rounded once: rounding is monotonic, so when
  // both give the same double every value between them does too.
  const double down = hi + (lo - err);
  const double up = hi + (lo + err);
  if (down != up) return false;
  // A normal result: scaling by a power of two is exact, or overflows to
  // infinity exactly when the correctly rounded value does. The exponent is
  // at most 1024 (|zh| <= 710 there).
  if (exponent > 1023) {
    result = down * 0x1p1023 * 2.0;
  } else {
    result = down * fromBits(static_cast<uint64_t>(exponent + 1023) << 52);
  }
  return true;
}

KAVRIX_CR_ISA_END
}  // namespace kavrix::cr
