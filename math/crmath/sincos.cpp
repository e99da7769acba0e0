// sin and cos, apart and together.
//
// Special cases first: NaN comes back quiet, an infinity is invalid; for
// |x| < 2^-27, sin x = x - x^3/6 lies within a quarter of an ulp of x on
// the side of zero, closer than any midpoint, so it rounds to x (signed
// zeros and subnormals included), and cos x = 1 - x^2/2 > 1 - 2^-55 rounds
// to 1. Otherwise the reduction and evaluation of trig.h give a
// double-double with error below kSinCosErr |f| + the reduction's bound
// (|f'| <= 1), the rounding test decides (on the unnormalized pair,
// kSinCosTestErr), and the rare undecided argument goes to the accurate
// path.
// sincos shares the reduction and the powers of r between the two: each
// result is then the double-double sin or cos computes, to the bit, under
// the same bound and rounding test, and each undecided one takes its own
// accurate path; so sincos gives exactly the bits of sin and cos.
#include "math/crmath/accurate.h"
#include "math/crmath/crmath.h"
#include "math/crmath/fast_trig.h"
#include "math/crmath/trig.h"

namespace kavrix::cr {
KAVRIX_CR_ISA_BEGIN

namespace {

[[gnu::always_inline]] inline bool rounded(const DD& f, const trig::Reduced& red, double& result) {
  return roundsTo(f, trig::kSinCosTestErr * absolute(f.hi) + red.err, result);
}

[[gnu::always_inline]] inline bool sinOrCos(double x, bool cosine, double& result) {
  const trig::Reduced red = trig::reduce(x);
  return rounded(trig::sinOf(red.n + (cosine ? 256u : 0u), trig::powers(red.r)), red, result);
}

using fast::decided;

// Inlined into both entries, so that the complete function keeps its
// result in a register.
[[gnu::always_inline]] inline bool sinFast(double x, double& result) {
  if (!isFinite(x)) return decided(isNaN(x) ? quieted(x) : defaultNaN(), result);  // sin(inf): invalid
  if (magnitudeBits(x) < bitsOf(0x1p-27)) return decided(x, result);
  return sinOrCos(x, false, result);
}

[[gnu::always_inline]] inline bool cosFast(double x, double& result) {
  if (!isFinite(x)) return decided(isNaN(x) ? quieted(x) : defaultNaN(), result);  // cos(inf): invalid
  if (magnitudeBits(x) < bitsOf(0x1p-27)) return decided(1.0, result);
  return sinOrCos(x, true, result);
}

[[gnu::always_inline]] inline unsigned sincosFast(double x, double& sine, double& cosine) {
  if (!isFinite(x)) {
    sine = cosine = isNaN(x) ? quieted(x) : defaultNaN();
    return 3u;
  }
  if (magnitudeBits(x) < bitsOf(0x1p-27)) {
    sine = x;
    cosine = 1.0;
    return 3u;
  }
  const trig::Reduced red = trig::reduce(x);
  const trig::Powers p = trig::powers(red.r);
  const bool s = rounded(trig::sinOf(red.n, p), red, sine);
  const bool c = rounded(trig::sinOf(red.n + 256u, p), red, cosine);
  return (s ? 1u : 0u) | (c ? 2u : 0u);
}

}  // namespace

bool fast::sin(double x, double& result) { return sinFast(x, result); }
bool fast::cos(double x, double& result) { return cosFast(x, result); }
unsigned fast::sincos(double x, double& sine, double& cosine) { return sincosFast(x, sine, cosine); }

double whole::sin(double x) { return complete<sinFast, accurate::sin>(x); }
double whole::cos(double x) { return complete<cosFast, accurate::cos>(x); }

SinCos whole::sincos(double x) {
  SinCos r;
  const unsigned decided = sincosFast(x, r.sin, r.cos);
  if ((decided & 1u) == 0) r.sin = accurate::sin(x);
  if ((decided & 2u) == 0) r.cos = accurate::cos(x);
  return r;
}

KAVRIX_CR_ISA_END
}  // namespace kavrix::cr
