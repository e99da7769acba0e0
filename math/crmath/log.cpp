// log, log2, log10: special values and exact cases, then the kernel of
// log_kernel.h (log2's quick step in base 2, the others times 1/ln2 or
// 1/ln10), and the rounding test.
//
// A logarithm is never an exact midpoint: log x is irrational for x != 1,
// log2 x for x not a power of two, log10 x for x not a power of ten, and
// those exact cases are handled before the kernel. The result is never
// subnormal (|log x| > 2^-54 for x != 1), so the test is on the double grid.
#include <bit>
#include <cstdint>

#include "math/crmath/accurate.h"
#include "math/crmath/crmath.h"
#include "math/crmath/dd.h"
#include "math/crmath/explog.h"
#include "math/crmath/log_kernel.h"

namespace kavrix::cr {
KAVRIX_CR_ISA_BEGIN
namespace {

enum class Base { kE, k2, k10 };

constexpr uint64_t kFractionMask = 0x000FFFFFFFFFFFFFu;

// hi + lo + tail, known to within err, rounded: false when the two ends of
// the interval round differently.
[[gnu::always_inline]] inline bool roundSum(const LogParts& p, double err, double& result) {
  const double down = p.hi + ((p.lo - err) + p.tail);
  const double up = p.hi + ((p.lo + err) + p.tail);
  result = down;
  return down == up;
}

// 10^n for n <= 22 has binary exponent e = floor(n log2 10), and
// ((e + 1) 1233) >> 12 gives n back (1233/4096 is just below log10 2).
constexpr int powerOfTenIndex(int e) {
  return ((e + 1) * 1233) >> 12;
}

constexpr bool everyPowerOfTenFound() {
  for (int n = 0; n <= 22; ++n) {
    const int e = static_cast<int>(std::bit_cast<uint64_t>(logdata::kPowersOfTen[n]) >> 52) - 1023;
    if (powerOfTenIndex(e) != n) return false;
  }
  return true;
}
static_assert(everyPowerOfTenFound());

template <Base kBase>
constexpr DD kScale = kBase == Base::k2 ? logdata::kInvLn2 : logdata::kInvLn10;

// log x in base 2 or 10: times C = 1/ln2 or 1/ln10 = Chi + Clo, Chi of 26
// bits. hi = h + (hi - h) with h = hi to 26 bits, so hi Chi is the sum of
// two exact products; hi Clo and the products of the low parts are
// rounded, the low parts times C to 53 bits (an error of u relative on
// them). Added error: C's own 2^-79, roundings of values below 2^-25
// |hi C|, and u |tail| C for the tail's product.
template <Base kBase>
[[gnu::always_inline]] inline LogParts scaled(const LogParts& p) {
  if constexpr (kBase == Base::kE) {
    return p;
  } else {
    constexpr DD kC = kScale<kBase>;
    constexpr double kNear = kC.hi + kC.lo;  // C to 53 bits, for the small parts
    const double h = keepHigh26(p.hi);
    const double lo = ((p.hi - h) * kC.hi + p.hi * kC.lo) + p.lo * kNear;
    return {h * kC.hi, lo, p.tail * kNear, p.size * kC.hi};
  }
}

template <Base kBase>
[[gnu::always_inline]] inline bool fastLogBase(double x, double& result) {
  uint64_t bits = bitsOf(x);
  int e = static_cast<int>(bits >> 52) - 1023;
  // Positive subnormals, zeros, negatives, infinities and NaNs: the sign and
  // exponent fields, less 1, fall outside [0, 0x7FE).
  if ((bits >> 52) - 1 >= 0x7FE) [[unlikely]] {
    if ((bits & 0x7FFFFFFFFFFFFFFFu) > 0x7FF0000000000000u) {  // NaN: quieted as it came
      result = fromBits(bits | 0x0008000000000000u);
      return true;
    }
    if ((bits & 0x7FFFFFFFFFFFFFFFu) == 0) {  // log(+-0) = -inf
      result = fromBits(0xFFF0000000000000u);
      return true;
    }
    if (bits >> 63) {  // negative, -inf included: invalid
      result = fromBits(0xFFF8000000000000u);
      return true;
    }
    if (bits == 0x7FF0000000000000u) {  // log(+inf) = +inf
      result = x;
      return true;
    }
    // Subnormal: scaled by 2^52 it is normal, and exactly so.
    bits = bitsOf(x * 0x1p52);
    e = static_cast<int>(bits >> 52) - 1023 - 52;
  }
  const uint64_t fraction = bits & kFractionMask;
  // log2(2^e) = e and log(1) = +0 need no test of their own: there r = 0
  // and the table's entry is 0, so the quick step gives e + 0 (in base e,
  // +0 for x = 1) exactly, and the rounding test passes it (err is 2^-74
  // |e|, or 0 where the value is +0). log10(1) = +0 is a power of ten below.

  if constexpr (kBase == Base::k10) {
    const int n = powerOfTenIndex(e);
    if (e >= 0 && n <= 22 && x == logdata::kPowersOfTen[n]) {  // log10(10^n) = n
      result = n;
      return true;
    }
  }

  // The quick step decides all but about one argument in 20000 (near 1,
  // where r is large); the precise one all but the hardest cases. log2's
  // quick step works in base 2 from the start (log2Quick, its bound there);
  // log10's quick step and both precise ones are scaled, and the scaling's
  // roundings widen their bounds (docs/mathematics.md): log10's quick one to
  // 2.55 u r^2 C + 2^-76.3 |log x| C, the precise one to 2^-69.63 |log x| C.
  const LogReduced a = reduceLog(e, fraction);
  double preciseErr = kLogError;
  if constexpr (kBase == Base::k2) {
    // In base 2 from the start (log2Quick).
    const LogQuick q = log2Quick(a);
    if (roundSum(q.parts, 0x1.ap-52 * q.rr + 0x1p-74 * q.parts.size, result)) return true;
    preciseErr = 0x1p-69;
  } else {
    const LogQuick q = logQuick(a);
    double quickErr = 0x1p-52 * q.rr + 0x1p-80 * q.parts.size;
    if constexpr (kBase == Base::k10) {
      quickErr = kScale<kBase>.hi * (0x1.7p-52 * q.rr + 0x1p-76 * q.parts.size);
      preciseErr = 0x1p-69;
    }
    if (roundSum(scaled<kBase>(q.parts), quickErr, result)) return true;
  }
  const LogParts p = scaled<kBase>(logPrecise(a));
  return roundSum(p, preciseErr * p.size, result);
}

}  // namespace

bool fastLog(double x, double& result) {
  return fastLogBase<Base::kE>(x, result);
}
bool fastLog2(double x, double& result) {
  return fastLogBase<Base::k2>(x, result);
}
bool fastLog10(double x, double& result) {
  return fastLogBase<Base::k10>(x, result);
}

double whole::log(double x) {
  double result;
  return fastLogBase<Base::kE>(x, result) ? result : accurate::log(x);
}

double whole::log2(double x) {
  double result;
  return fastLogBase<Base::k2>(x, result) ? result : accurate::log2(x);
}

double whole::log10(double x) {
  double result;
  return fastLogBase<Base::k10>(x, result) ? result : accurate::log10(x);
}

KAVRIX_CR_ISA_END
}  // namespace kavrix::cr
