// atan, and the arctangent kernel of atan_kernel.h.
//
// Special cases first: NaN comes back quiet. For |x| < 2^-27,
// atan x = x - x^3/3 lies within a quarter of an ulp of x on the side of
// zero, so it rounds to x (signed zeros and subnormals included). For
// |x| >= 2^56 (infinities included), atan x = pi/2 - 1/x + ... with
// 1/x <= 2^-56, a sixteenth of an ulp of pi/2, and pi/2 lies 0.276 ulp above
// its nearest double: the result rounds to that double.
// Otherwise atan x from the kernel for |x| <= 1, and pi/2 - atan(1/x) above
// from its reflected form with 1/x as a double-double (relative error
// 2^-103, which the kernel's margin covers); the rounding test takes the
// kernel's pair as it is (kAtanTestErr).
#include "math/crmath/atan_kernel.h"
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
[[gnu::always_inline]] inline bool atanFast(double x, double& result) {
  if (isNaN(x)) return decided(quieted(x), result);
  const double ax = absOf(x);
  if (ax < 0x1p-27) return decided(x, result);
  if (ax >= 0x1p56) return decided(timesSignOf(trig::kHalfPiHi, x), result);
  const DD t = ax <= 1.0 ? trig::atanKernel(DD{ax, 0.0}, false)
                   : trig::atanKernel(trig::quotient(1.0, ax), true);
  // Rounded as |atan x|, then signed: the test is symmetric.
  const bool ok = roundsTo(t, trig::kAtanTestErr * t.hi, result);
  result = timesSignOf(result, x);
  return ok;
}

}  // namespace

bool fast::atan(double x, double& result) { return atanFast(x, result); }

double whole::atan(double x) { return complete<atanFast, accurate::atan>(x); }

KAVRIX_CR_ISA_END
}  // namespace kavrix::cr
