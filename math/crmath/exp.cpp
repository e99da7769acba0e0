// exp: special values, then the kernel of exp_kernel.h and its rounding
// test; results that may be subnormal are rounded on the subnormal grid.
//
// Thresholds: exp(x) rounds to infinity above ln(2^1024 - 2^970) =
// 709.7827..., so every x > 710 overflows; it rounds to zero below
// ln(2^-1075) = -745.1332..., so every x < -746 gives +0. Between these the
// kernel's exponent stays within [-1078, 1024] and the rounding decides.
#include "math/crmath/accurate.h"
#include "math/crmath/crmath.h"
#include "math/crmath/dd.h"
#include "math/crmath/exp_kernel.h"
#include "math/crmath/explog.h"

namespace kavrix::cr {
KAVRIX_CR_ISA_BEGIN

bool roundTiny(double hi, double lo, double err, int exponent, double& result) {
  DD y = fastTwoSum(hi, lo);
  // One step brings hi into [1, 2): it starts within [0.998, 2.004].
  if (y.hi < 1.0) {
    y = {y.hi * 2.0, y.lo * 2.0};
    err *= 2.0;
    --exponent;
  } else if (y.hi >= 2.0) {
    y = {y.hi * 0.5, y.lo * 0.5};
    err *= 0.5;
    ++exponent;
  }
  if (exponent >= -1021) return roundScaled(y.hi, y.lo, err, exponent, result);

  // In units of 2^-1022 the value w is below 2 and the grid is 2^-52 for all
  // of it: the binade [1, 2) has that grid, and below 1 the grid is reached
  // through 1 + w. The scaling by 2^(exponent + 1022) >= 2^-56 is exact; the
  // margins cover the roundings of the low parts (below 2^-104 here).
  const double scale = fromBits(static_cast<uint64_t>(exponent + 1022 + 1023) << 52);
  const double wh = y.hi * scale;
  const double wl = y.lo * scale;
  const double we = err * scale * (1.0 + 0x1p-20) + 0x1p-100;
  double down = wh + (wl - we);
  double up = wh + (wl + we);
  if (down >= 1.0) {
    // The lower end is at least 1 - 2^-54, which rounds to 1 on both grids.
    if (down != up) return false;
    result = down * 0x1p-1022;
    return true;
  }
  if (up < 1.0) {
    const DD s = fastTwoSum(1.0, wh);
    down = s.hi + (s.lo + (wl - we));
    up = s.hi + (s.lo + (wl + we));
    if (down != up) return false;
    // down - 1 is a multiple of 2^-52 in [0, 1]: exact, and so is the scaling.
    result = (down - 1.0) * 0x1p-1022;
    return true;
  }
  return false;  // the interval straddles 2^-1022, where the grids meet
}

namespace {

[[gnu::always_inline]] inline bool expFast(double x, double& result) {
  const uint64_t bits = bitsOf(x);
  const uint64_t abs = bits & 0x7FFFFFFFFFFFFFFFu;
  // One compare of the bits decides the common case: a normal result.
  if (abs < bitsOf(707.0)) [[likely]] {
    const ExpParts p = expKernel<false>(x, 0.0);
    return roundNormal(p.hi, p.lo, kExpError * p.hi, p.exponent, result);
  }
  if (abs > 0x7FF0000000000000u) {  // NaN: quieted, sign and payload kept
    result = fromBits(bits | 0x0008000000000000u);
    return true;
  }
  if (x > 710.0) {  // +inf too
    result = fromBits(0x7FF0000000000000u);
    return true;
  }
  if (x < -746.0) {  // -inf too
    result = 0.0;
    return true;
  }
  const ExpParts p = expKernel<false>(x, 0.0);
  return roundScaled(p.hi, p.lo, kExpError * p.hi, p.exponent, result);
}

}  // namespace

bool fastExp(double x, double& result) {
  return expFast(x, result);
}

double whole::exp(double x) {
  double result;
  return expFast(x, result) ? result : accurate::exp(x);
}

KAVRIX_CR_ISA_END
}  // namespace kavrix::cr
