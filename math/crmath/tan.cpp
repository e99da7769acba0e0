// tan, from the reduction of sin and cos and the addition formula (trig.h).
//
// Special cases first: NaN comes back quiet, an infinity is invalid; for
// |x| < 2^-27, tan x = x + x^3/3 lies within a third of an ulp of x away
// from zero, closer than any midpoint, so it rounds to x.
// Otherwise tanOf gives a double-double with relative error below kTanErr;
// an error e of the reduced argument moves tan by e (1 + t^2) at most; no
// double comes closer than 2^-61 to a multiple of pi/2, so |t| < 2^62 and
// nothing overflows.
#include "math/crmath/accurate.h"
#include "math/crmath/crmath.h"
#include "math/crmath/fast_trig.h"
#include "math/crmath/trig.h"

namespace kavrix::cr {
KAVRIX_CR_ISA_BEGIN

namespace {

using fast::decided;

// Inlined into both entries, so that the complete function keeps its
// result in a register.
[[gnu::always_inline]] inline bool tanFast(double x, double& result) {
  if (!isFinite(x)) return decided(isNaN(x) ? quieted(x) : defaultNaN(), result);  // tan(inf): invalid
  if (magnitudeBits(x) < bitsOf(0x1p-27)) return decided(x, result);
  const trig::Reduced red = trig::reduce(x);
  const DD t = trig::tanOf(red);
  const double at = absolute(t.hi);
  const double err = trig::kTanErr * at + red.err * (1.0 + at * at) * (1.0 + 0x1p-40);
  return roundsTo(t, err, result);
}

}  // namespace

bool fast::tan(double x, double& result) { return tanFast(x, result); }

double whole::tan(double x) { return complete<tanFast, accurate::tan>(x); }

KAVRIX_CR_ISA_END
}  // namespace kavrix::cr
