// atan2(y, x): the angle of the point (x, y), from the arctangent kernel.
//
// Special cases first, as C99 Annex F has them: a NaN comes back quiet (y's
// first); y = +-0 gives +-0 for x = +0 or x > 0 and +-pi for x = -0 or
// x < 0; x = +-0 (y != 0) gives +-pi/2; infinite y gives +-pi/2, or +-pi/4
// and +-3pi/4 with infinite x; infinite x (finite y) gives +-0 or +-pi.
//
// Otherwise, with a = min(|x|, |y|), b = max, theta = atan(a/b) from the
// kernel on their double-double quotient (relative error 2^-103, inside
// the kernel's margin), a and b first scaled by one power of two so that
// every two-product stays in range; and the quadrant:
//   |y| <= |x|: theta (x > 0),        pi - theta (x < 0);
//   |y| >  |x|: pi/2 - theta (x > 0), pi/2 + theta (x < 0);
// each result is at least theta, so the kernel's relative error carries
// over; the sums, on theta normalized, add 2^-104, and the rounding test
// takes kAtanTestErr, which covers the kernel's unnormalized pair. When a/b < 2^-60 the results pi/2 +- theta and
// pi - theta are pi/2 and pi rounded (both lie 0.276 ulp above their
// doubles; theta is below 2^-8 ulp of them), and theta itself, q - q^3/3 +
// ... with q = a/b, lies within 2^-121 q of q, while a quotient of doubles
// that is not a double or a midpoint lies 2^-107 q away from each: theta
// rounds like q, which the hardware division rounds correctly (subnormals
// included), except an exact midpoint, which theta < q takes toward zero.
// A quotient of doubles is a midpoint only among the subnormals (a normal
// one would need 54 bits): q = C 2^-1075 with C odd.
#include "math/crmath/atan_kernel.h"
#include "math/crmath/atan_table.inc"
#include "math/crmath/accurate.h"
#include "math/crmath/crmath.h"
#include "math/crmath/fast_trig.h"

namespace kavrix::cr {
KAVRIX_CR_ISA_BEGIN

namespace fast {

namespace {

// x = odd 2^exponent, for finite x != 0.
void oddPart(double x, uint64_t& odd, int& exponent) {
  const uint64_t b = magnitudeBits(x);
  const int field = static_cast<int>(b >> 52);
  uint64_t m = b & 0x000FFFFFFFFFFFFFu;
  exponent = field == 0 ? -1074 : field - 1075;
  if (field != 0) m |= 0x0010000000000000u;
  const int tz = __builtin_ctzll(m);
  odd = m >> tz;
  exponent += tz;
}

// q = a/b correctly rounded with ties toward zero.
double tinyQuotient(double a, double b) {
  uint64_t oa, ob;
  int ea, eb;
  oddPart(a, oa, ea);
  oddPart(b, ob, eb);
  if (ea - eb == -1075 && oa % ob == 0) return fromBits((oa / ob - 1) / 2);
  return a / b;
}

}  // namespace

// Inlined into both entries, so that the complete function keeps its
// result in a register.
[[gnu::always_inline]] inline bool atan2Fast(double y, double x, double& result) {
  if (isNaN(y) || isNaN(x)) return decided(quieted(isNaN(y) ? y : x), result);
  const double sy = signOf(y);
  const bool xNegative = signOf(x) < 0;
  const double ay = absOf(y), ax = absOf(x);
  const double pi = trig::kPiHi, halfPi = trig::kHalfPiHi;
  if (ay == 0.0) return decided(sy * (xNegative ? pi : 0.0), result);
  if (ax == 0.0) return decided(sy * halfPi, result);
  if (!isFinite(ay)) {
    const double corner = xNegative ? trig::kThreeQuarterPi : trig::kQuarterPi;
    return decided(sy * (isFinite(ax) ? halfPi : corner), result);
  }
  if (!isFinite(ax)) return decided(sy * (xNegative ? pi : 0.0), result);
  const bool steep = ay > ax;
  double a = steep ? ax : ay, b = steep ? ay : ax;
  if (a * 0x1p60 < b) {
    if (steep || xNegative) return decided(sy * (steep ? halfPi : pi), result);
    return decided(sy * tinyQuotient(a, b), result);
  }
  // One power of two brings b into [2^-300, 2^300]; a keeps every bit,
  // since a/b >= 2^-60.
  const double scale = b > 0x1p300 ? 0x1p-600 : b < 0x1p-300 ? 0x1p600 : 1.0;
  a *= scale;
  b *= scale;
  // x > 0: the kernel's atan(a/b) or pi/2 - atan(a/b); x < 0: pi - theta
  // or pi/2 + theta.
  DD t = trig::atanKernel(trig::quotient(a, b), steep && !xNegative);
  if (xNegative) {
    t = fastTwoSum(t.hi, t.lo);  // exact: the sums below take it normalized
    t = steep ? add(DD{trig::kHalfPiHi, trig::kHalfPiLo}, t)
              : add(DD{trig::kPiHi, trig::kPiLo}, DD{-t.hi, -t.lo});
  }
  t = {sy * t.hi, sy * t.lo};
  return roundsTo(t, trig::kAtanTestErr * (t.hi < 0 ? -t.hi : t.hi), result);
}

}  // namespace fast

bool fast::atan2(double y, double x, double& result) { return atan2Fast(y, x, result); }

double whole::atan2(double y, double x) {
  double result;
  return fast::atan2Fast(y, x, result) ? result : accurate::atan2(y, x);  // two arguments
}

KAVRIX_CR_ISA_END
}  // namespace kavrix::cr
