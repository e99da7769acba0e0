// asin.
//
// Special cases first: NaN comes back quiet, |x| > 1 is invalid,
// asin(+-1) = +-pi/2 rounded; for |x| < 2^-27, asin x = x + x^3/6 lies
// within a sixth of an ulp of x, so it rounds to x.
// |x| <= 1/2: the kernel of asin_kernel.h, relative error kAsinErr; its
// pair goes to the rounding test as it is (kAsinTestErr).
// |x| > 1/2: asin |x| = pi/2 - 2 asin z with z = sqrt((1 - |x|)/2) <= 1/2
// (the half-angle formula: near 1, where asin changes fastest, 1 - |x| is
// exact and z carries every bit of it). The result is at least pi/6 and
// 2 asin z at most pi/3, so the kernel's relative error counts at most
// twice; pi/2 minus the doubled kernel's head is an exact fast two-sum,
// the sum of the low parts rounds once: 2^-104 of the result, and 2^-53 of
// the kernel's doubled low part, below 2^-68 of its head. That sum stays
// the low part of an unnormalized pair, |lo| <= 2^-52 |hi| + 2^-15.1 of the
// kernel's head, whose rounding test adds as much again: 2^-67 of the
// kernel's head and 2^-103 of the result in all.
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
[[gnu::always_inline]] inline bool asinFast(double x, double& result) {
  if (isNaN(x)) return decided(quieted(x), result);
  const double ax = absOf(x);
  if (ax >= 1.0) return decided(ax == 1.0 ? timesSignOf(trig::kHalfPiHi, x) : defaultNaN(), result);
  if (ax < 0x1p-27) return decided(x, result);
  DD t;
  double err;
  if (ax <= 0.5) {
    t = trig::asinKernel(DD{ax, 0.0});
    err = trig::kAsinTestErr * t.hi;
  } else {
    const DD a = trig::asinKernel(trig::halfAngle(ax));
    const DD head = fastTwoSum(trig::kHalfPiHi, -2.0 * a.hi);
    t = {head.hi, (head.lo + trig::kHalfPiLo) - 2.0 * a.lo};
    err = (trig::kAsinErr * 2.0 + 0x1p-67) * a.hi + 0x1p-103 * t.hi;
  }
  // Rounded as |asin x|, then signed: the test is symmetric.
  const bool ok = roundsTo(t, err, result);
  result = timesSignOf(result, x);
  return ok;
}

}  // namespace

bool fast::asin(double x, double& result) { return asinFast(x, result); }

double whole::asin(double x) { return complete<asinFast, accurate::asin>(x); }

KAVRIX_CR_ISA_END
}  // namespace kavrix::cr
