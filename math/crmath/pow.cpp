// pow: the special values of C99 Annex F, then exp(y log|x|) from the two
// kernels, and the rounding test with an error bound made for each
// argument pair.
//
// Method: z = y log|x| as a double-double with its error bound (yLogXQuick
// in log_kernel.h: the quick step of the logarithm, and y times it exactly
// but for the low parts), then exp(z) by exp_kernel.h with z's low part
// folded into r; where that rounding test cannot decide (about one
// everyday pair in 13000), again with the precise logarithm (yLogX).
// Domain of the general case: x > 0 finite, 2^-64 <= |y| < 2^63 (x = 1 gives
// z = 0 exactly there, and exp's kernel 1 exactly).
//   |y| < 2^-64: |z| < 2^-54.4, so exp(z) rounds to 1;
//   |y| >= 2^63: |log x| >= log(1 + 2^-52) or -log(1 - 2^-53) > 2^-54, so
//     |z| > 2^9 and the result overflows or vanishes; y is even there.
// With |y| >= 2^-64 and |log x| > 2^-54, |y log x| > 2^-118: the products
// are exact (no underflow).
//
// Error: an absolute error d of z is a relative error e^d - 1 < d (1 +
// 2^-40) of exp(z); exp's own relative error is kExpError (which covers
// the extra rounding of z's low part, 2^-79 more in r). The bound used is
// kExpError + yLogX's bound, whose constants have the margin for the cross
// term and for the roundings in computing the bound itself.
//
// Exact results and midpoints: an exact result always lies well inside its
// rounding interval, so the test accepts it when the error is small; an
// exact midpoint never passes the test, since err > 0 puts the two ends of
// the interval on the two sides of the midpoint, and goes to the accurate
// path (which decides it). pow(x, 2) = x * x is a single correctly rounded
// product and is taken up front.
#include <cstdint>

#include "math/crmath/accurate.h"
#include "math/crmath/crmath.h"
#include "math/crmath/dd.h"
#include "math/crmath/exp_kernel.h"
#include "math/crmath/explog.h"
#include "math/crmath/log_kernel.h"

namespace kavrix::cr {
KAVRIX_CR_ISA_BEGIN
namespace {

constexpr uint64_t kSignBit = 0x8000000000000000u;
constexpr uint64_t kInfBits = 0x7FF0000000000000u;
constexpr uint64_t kOneBits = 0x3FF0000000000000u;  // 1.0
constexpr uint64_t kFractionMask = 0x000FFFFFFFFFFFFFu;

double quiet(double x) {
  return fromBits(bitsOf(x) | 0x0008000000000000u);
}

// 0 for a non-integer, 1 for an odd integer, 2 for an even integer (y finite).
int integerKind(double y) {
  const uint64_t abs = bitsOf(y) & ~kSignBit;
  const int e = static_cast<int>(abs >> 52) - 1023;
  if (e < 0) return abs == 0 ? 2 : 0;
  if (e > 52) return 2;
  const uint64_t unit = uint64_t{1} << (52 - e);  // the bit of 1 in y
  if (abs & (unit - 1)) return 0;
  return abs & unit ? 1 : 2;
}

// exp(z) for z = y log|x| within yl.err, into magnitude; false when the
// rounding test cannot decide.
[[gnu::always_inline]] inline bool expOf(const YLogX& yl, double& magnitude) {
  const DD z = yl.z;
  // An absolute error of z is the same relative error of exp(z), but for a
  // factor 1 + 2^-40 the constants' margins cover.
  if (absolute(z.hi) < 707.0) [[likely]] {  // a normal result
    const ExpParts p = expKernel<true>(z.hi, z.lo);
    return roundNormal(p.hi, p.lo, (kExpError + yl.err) * p.hi, p.exponent, magnitude);
  }
  if (z.hi > 710.0) {  // z > 709.79 > ln(2^1024 - 2^970): overflow
    magnitude = fromBits(kInfBits);
    return true;
  }
  if (z.hi < -746.0) {  // z < ln(2^-1075): rounds to zero
    magnitude = 0.0;
    return true;
  }
  const ExpParts p = expKernel<true>(z.hi, z.lo);
  return roundScaled(p.hi, p.lo, (kExpError + yl.err) * p.hi, p.exponent, magnitude);
}

// The second try, with the precise logarithm: apart, so that the first
// stays short.
[[gnu::noinline]] bool powPrecise(const LogReduced& a, double y, double& magnitude) {
  return expOf(yLogX(a, y), magnitude);
}

// |x|^y for |x| = 2^e (1 + fraction 2^-52), 2^-64 <= |y| < 2^63, into
// magnitude (the caller puts the sign on). First from the quick step of the
// logarithm, whose bound grows with |y| r^2 (it decides all but about one
// everyday pair in 10^4); where that test cannot decide, from the precise
// step.
[[gnu::always_inline]] inline bool powMagnitude(int e, uint64_t fraction, double y,
                                                double& magnitude) {
  const LogReduced a = reduceLog(e, fraction);
  if (expOf(yLogXQuick(a, y), magnitude)) return true;
  return powPrecise(a, y, magnitude);
}

// The special cases: true with the result, or false with |x| in xBits and
// the sign of the result in negative for the general case.
bool powSpecial(double x, double y, uint64_t& xBits, bool& negative, double& result) {
  const uint64_t yBits = bitsOf(y);
  const uint64_t ax = xBits & ~kSignBit;
  const uint64_t ay = yBits & ~kSignBit;
  if (ay == 0) {  // pow(x, +-0) = 1 for every x, NaN included
    result = 1.0;
    return true;
  }
  if (x == 1.0) {  // pow(1, y) = 1 for every y, NaN included
    result = 1.0;
    return true;
  }
  if (ax > kInfBits) {  // a NaN x gives itself, quieted
    result = quiet(x);
    return true;
  }
  if (ay > kInfBits) {
    result = quiet(y);
    return true;
  }
  const bool yNegative = yBits >> 63;
  if (ay == kInfBits) {
    if (ax == kOneBits) {  // pow(-1, +-inf) = 1
      result = 1.0;
      return true;
    }
    // |x| < 1 with +inf and |x| > 1 with -inf vanish; the others overflow.
    result = (ax < kOneBits) != yNegative ? 0.0 : fromBits(kInfBits);
    return true;
  }
  const int kind = integerKind(y);
  if (ax == 0) {
    // pow(+-0, y): the sign of x only for odd integers y; y < 0 divides by zero.
    const uint64_t sign = kind == 1 ? xBits & kSignBit : 0;
    result = fromBits(sign | (yNegative ? kInfBits : 0));
    return true;
  }
  if (ax == kInfBits) {
    // pow(+-inf, y): the sign of x only for odd integers y; y < 0 gives zero.
    const uint64_t sign = kind == 1 ? xBits & kSignBit : 0;
    result = fromBits(sign | (yNegative ? 0 : kInfBits));
    return true;
  }
  if (y == 2.0) {  // one correctly rounded product
    result = x * x;
    return true;
  }
  if (xBits >> 63) {
    if (kind == 0) {  // a negative x to a non-integer power: invalid
      result = fromBits(0xFFF8000000000000u);
      return true;
    }
    negative = kind == 1;
    if (ax == kOneBits) {  // pow(-1, integer) = +-1
      result = negative ? -1.0 : 1.0;
      return true;
    }
  }
  if (ay < 0x3BF0000000000000u) {  // |y| < 2^-64: rounds to 1 (not an integer, so x > 0)
    result = 1.0;
    return true;
  }
  if (ay >= 0x43E0000000000000u) {  // |y| >= 2^63: overflow or zero, y even
    result = (ax < kOneBits) != yNegative ? 0.0 : fromBits(kInfBits);
    return true;
  }
  xBits = ax;
  return false;
}

// Everything but the common case: the special values, a subnormal or
// negative x. Apart, so that the common case keeps its values in registers.
[[gnu::noinline]] bool powOther(double x, double y, double& result) {
  uint64_t xBits = bitsOf(x);
  bool negative = false;
  if (powSpecial(x, y, xBits, negative, result)) return true;
  int e = static_cast<int>(xBits >> 52) - 1023;
  if (e == -1023) {  // subnormal: scaled by 2^52 it is normal, exactly
    xBits = bitsOf(fromBits(xBits) * 0x1p52);
    e = static_cast<int>(xBits >> 52) - 1023 - 52;
  }
  if (!powMagnitude(e, xBits & kFractionMask, y, result)) return false;
  if (negative) result = -result;
  return true;
}

[[gnu::always_inline]] inline bool powFast(double x, double y, double& result) {
  const uint64_t xBits = bitsOf(x);
  const uint64_t ay = bitsOf(y) & ~kSignBit;
  // The common case needs no special test: x positive and normal, y neither
  // tiny nor huge, y != 2.
  const bool xPlain = xBits - 0x0010000000000000u < 0x7FE0000000000000u;
  const bool yPlain = ay - 0x3BF0000000000000u < 0x43E0000000000000u - 0x3BF0000000000000u;
  // x = 1 needs no test either: log 1 = 0 exactly, so z = 0, and exp's
  // kernel gives 1 exactly, which the rounding test passes.
  if (xPlain & yPlain & (y != 2.0)) [[likely]]
    return powMagnitude(static_cast<int>(xBits >> 52) - 1023, xBits & kFractionMask, y, result);
  return powOther(x, y, result);
}

}  // namespace

bool fastPow(double x, double y, double& result) {
  return powFast(x, y, result);
}

double whole::pow(double x, double y) {
  double result;
  return powFast(x, y, result) ? result : accurate::pow(x, y);
}

KAVRIX_CR_ISA_END
}  // namespace kavrix::cr
