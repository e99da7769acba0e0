// acos.
//
// Special cases first: NaN comes back quiet, |x| > 1 is invalid,
// acos(1) = +0, acos(-1) = pi rounded; for |x| < 2^-56, acos x = pi/2 - x
// with |x| below a sixteenth of an ulp of pi/2, which lies 0.276 ulp above
// its nearest double: the result is that double.
// With A the arcsine kernel of asin_kernel.h (relative error kAsinErr):
//   |x| <= 1/2:  acos x = pi/2 - asin x, A <= pi/6 against a result >= pi/3;
//   x > 1/2:     acos x = 2 asin z, z = sqrt((1 - x)/2), the kernel's error;
//   x < -1/2:    acos x = pi - 2 asin z, z = sqrt((1 + x)/2), 2A <= pi/3
//                against a result >= 2pi/3.
// 1 -+ x is exact in the last two (Sterbenz), so the cancellation near +-1
// stays out of the kernel; the sums with pi/2 and pi are an exact fast
// two-sum of the heads and one rounding of the low parts: 2^-104 of the
// result, and 2^-53 of the kernel's (doubled) low part, below 2^-69 (2^-68)
// of its head. The pair goes unnormalized to the rounding test, which adds
// as much again: 2^-68 (2^-67) of the kernel's head and 2^-103 of the
// result in all.
#include "math/crmath/asin_kernel.h"
#include "math/crmath/atan_table.inc"
#include "math/crmath/accurate.h"
#include "math/crmath/crmath.h"
#include "math/crmath/fast_trig.h"

namespace kavrix::cr {
KAVRIX_CR_ISA_BEGIN

namespace {

using fast::decided;

// Inlined into both entries, so that the complete function keeps its
// result in a register.
[[gnu::always_inline]] inline bool acosFast(double x, double& result) {
  if (isNaN(x)) return decided(quieted(x), result);
  const double ax = absOf(x), sign = signOf(x);
  const bool negative = sign < 0;
  if (ax >= 1.0) return decided(ax != 1.0 ? defaultNaN() : negative ? trig::kPiHi : 0.0, result);
  if (ax < 0x1p-56) return decided(trig::kHalfPiHi, result);
  DD t;
  double err;
  if (ax <= 0.5) {
    // pi/2 - asin x, asin x signed like x.
    const DD a = trig::asinKernel(DD{ax, 0.0});
    const DD head = fastTwoSum(trig::kHalfPiHi, -sign * a.hi);
    t = {head.hi, (head.lo + trig::kHalfPiLo) - sign * a.lo};
    err = (trig::kAsinErr + 0x1p-68) * a.hi + 0x1p-103 * t.hi;
  } else {
    // 0 + 2 asin z for x > 0, pi - 2 asin z for x < 0.
    const DD a = trig::asinKernel(trig::halfAngle(ax));
    const double kHi = negative ? trig::kPiHi : 0.0, kLo = negative ? trig::kPiLo : 0.0;
    const DD head = fastTwoSum(kHi, 2.0 * sign * a.hi);
    t = {head.hi, (head.lo + kLo) + 2.0 * sign * a.lo};
    err = (trig::kAsinErr * 2.0 + 0x1p-67) * a.hi + 0x1p-103 * t.hi;
  }
  return roundsTo(t, err, result);
}

}  // namespace

bool fast::acos(double x, double& result) { return acosFast(x, result); }

double whole::acos(double x) { return complete<acosFast, accurate::acos>(x); }

KAVRIX_CR_ISA_END
}  // namespace kavrix::cr
