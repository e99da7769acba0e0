// The 320-bit arithmetic of the accurate paths and their kernels against
// GNU MPFR at 1200 bits: each operation and each kernel stays within the
// relative error its header states, and the rounding to binary64 is the
// correct one. A kernel that lost precision (a term too few, a constant
// too short, a reduction that drops bits) fails here long before any
// binary64 result would show it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "math/crmath/accurate/kernels.h"
#include "math/crmath/accurate/tables.h"
#include "tests/math/mpfr/mpfr_reference.h"

namespace kxmath {
namespace {

using kavrix::cr::mp::Mp;
namespace mp = kavrix::cr::mp;

const uint64_t kSeed = randomSeed(77031);
constexpr mpfr_prec_t kExact = 1200;

// The exact value of a.
struct Exact {
  mpfr_t v;
  Exact() { mpfr_init2(v, kExact); }
  explicit Exact(const Mp& a) : Exact() { set(a); }
  ~Exact() { mpfr_clear(v); }
  Exact(const Exact&) = delete;
  Exact& operator=(const Exact&) = delete;
  void set(const Mp& a) {
    if (mp::isZero(a)) {
      mpfr_set_zero(v, 1);
      return;
    }
    mpz_t z;
    mpz_init(z);
    mpz_import(z, mp::kLimbs, 1, sizeof(uint64_t), 0, 0, a.m);
    mpfr_set_z_2exp(v, z, a.e - mp::kBits, MPFR_RNDN);
    if (a.neg) mpfr_neg(v, v, MPFR_RNDN);
    mpz_clear(z);
  }
};

// log2 of |got - want| / |want| (-inf when equal).
double relativeErrorLog2(const Mp& got, mpfr_srcptr want) {
  Exact g(got);
  mpfr_sub(g.v, g.v, want, MPFR_RNDN);
  if (mpfr_zero_p(g.v)) return -std::numeric_limits<double>::infinity();
  mpfr_div(g.v, g.v, want, MPFR_RNDN);
  mpfr_abs(g.v, g.v, MPFR_RNDN);
  mpfr_log2(g.v, g.v, MPFR_RNDN);
  return mpfr_get_d(g.v, MPFR_RNDN);
}

std::string hex(const Mp& a) {
  char text[200];
  std::snprintf(text, sizeof text, "%s0x%016llx%016llx.. 2^%d", a.neg ? "-" : "",
                static_cast<unsigned long long>(a.m[0]), static_cast<unsigned long long>(a.m[1]),
                a.e);
  return text;
}

// A normalised random value with exponent in [-eRange, eRange].
Mp randomMp(std::mt19937_64& rng, int eRange) {
  Mp a{};
  for (uint64_t& w : a.m) w = rng();
  a.m[0] |= uint64_t{1} << 63;
  a.e = static_cast<int32_t>(rng() % (2 * eRange + 1)) - eRange;
  a.neg = static_cast<int32_t>(rng() & 1);
  return a;
}

// b close to a: the same value with a few words changed, maybe shifted by
// one binade, so that a - b cancels.
Mp nearby(std::mt19937_64& rng, const Mp& a) {
  Mp b = a;
  const int from = 1 + static_cast<int>(rng() % mp::kLimbs);
  for (int i = from; i < mp::kLimbs; ++i) b.m[i] = rng();
  if (from == mp::kLimbs) b.m[mp::kLimbs - 1] ^= 1;
  return b;
}

struct Operation {
  const char* name;
  std::function<Mp(const Mp&, const Mp&)> run;
  std::function<void(mpfr_ptr, mpfr_srcptr, mpfr_srcptr)> exact;
  double bound;  // log2 of the relative error allowed
};

TEST(AccurateArithmetic, OperationsStayWithinTheirBounds) {
  const double u = mp::kUnitExp;
  const Operation ops[] = {
      {"add", mp::add,
       [](mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) { mpfr_add(r, a, b, MPFR_RNDN); }, -319},
      {"sub", mp::sub,
       [](mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) { mpfr_sub(r, a, b, MPFR_RNDN); }, -319},
      {"mul", mp::mul,
       [](mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) { mpfr_mul(r, a, b, MPFR_RNDN); }, -319},
      {"mulSmall",
       [](const Mp& a, const Mp& b) { return mp::mulSmall(a, b.m[1] >> (b.m[2] % 64)); },
       [](mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr) { mpfr_set(r, a, MPFR_RNDN); }, -319},
      {"recip", [](const Mp&, const Mp& b) { return mp::recip(b); },
       [](mpfr_ptr r, mpfr_srcptr, mpfr_srcptr b) { mpfr_ui_div(r, 1, b, MPFR_RNDN); }, u + 1},
      {"div", mp::div,
       [](mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) { mpfr_div(r, a, b, MPFR_RNDN); }, u + 2},
      {"sqrt", [](const Mp&, const Mp& b) { return mp::sqrt(mp::abs(b)); },
       [](mpfr_ptr r, mpfr_srcptr, mpfr_srcptr b) {
         mpfr_abs(r, b, MPFR_RNDN);
         mpfr_sqrt(r, r, MPFR_RNDN);
       },
       u + 1},
  };
  std::mt19937_64 rng(kSeed);
  for (const Operation& op : ops) {
    double worst = -1e9;
    for (size_t i = 0; i < randomCount(3000); ++i) {
      const Mp a = randomMp(rng, 40);
      Mp b = randomMp(rng, 40);
      // Exponent gaps around the word and guard-word edges, and near-equal
      // operands.
      const int kind = i % 4;
      if (kind == 1) b = nearby(rng, a);
      if (kind == 2) b.e = a.e - static_cast<int32_t>(rng() % 400);
      if (kind == 3) b.neg = a.neg ^ 1;
      if (std::string(op.name) == "mulSmall") {
        // The factor is part of b's words; the exact product needs it too.
        const uint64_t k = b.m[1] >> (b.m[2] % 64);
        Exact ea(a), want;
        mpfr_mul_ui(want.v, ea.v, static_cast<unsigned long>(k), MPFR_RNDN);
        if (k == 0) continue;
        const double err = relativeErrorLog2(mp::mulSmall(a, k), want.v);
        worst = std::max(worst, err);
        ASSERT_LE(err, op.bound) << "mulSmall " << hex(a) << " by " << k;
        continue;
      }
      const Mp got = op.run(a, b);
      Exact ea(a), eb(b), want;
      op.exact(want.v, ea.v, eb.v);
      if (mpfr_zero_p(want.v)) {
        EXPECT_TRUE(mp::isZero(got)) << op.name << " " << hex(a) << ", " << hex(b);
        continue;
      }
      const double err = relativeErrorLog2(got, want.v);
      worst = std::max(worst, err);
      ASSERT_LE(err, op.bound) << op.name << "(" << hex(a) << ", " << hex(b) << ")";
    }
    RecordProperty(std::string(op.name) + "_worst_log2", std::to_string(worst));
  }
}

TEST(AccurateArithmetic, ExactWhereTheResultFits) {
  std::mt19937_64 rng(kSeed + 1);
  std::vector<double> xs = specialValues();
  for (size_t i = 0; i < randomCount(2000); ++i) xs.push_back(randomBits(rng));
  for (size_t i = 0; i < xs.size(); ++i) {
    const double x = xs[i];
    const double y = randomBits(rng);
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    ASSERT_EQ(bitsOf(mp::toDouble(mp::fromDouble(x))), bitsOf(x)) << x;
    // Products of two doubles (106 bits) are exact, and so are sums whose
    // span fits in 320 bits.
    Exact ex, ey, want;
    mpfr_set_d(ex.v, x, MPFR_RNDN);
    mpfr_set_d(ey.v, y, MPFR_RNDN);
    mpfr_mul(want.v, ex.v, ey.v, MPFR_RNDN);
    if (!mpfr_zero_p(want.v)) {
      const Mp p = mp::mul(mp::fromDouble(x), mp::fromDouble(y));
      ASSERT_EQ(relativeErrorLog2(p, want.v), -INFINITY) << x << " * " << y;
    }
    if (x == 0.0 || y == 0.0) continue;
    int ignored;
    const double z =
        std::ldexp(std::frexp(y, &ignored), std::ilogb(x) + 1 - static_cast<int>(i % 260));
    mpfr_set_d(ey.v, z, MPFR_RNDN);
    mpfr_add(want.v, ex.v, ey.v, MPFR_RNDN);
    if (z != 0.0 && !mpfr_zero_p(want.v)) {
      const Mp s = mp::add(mp::fromDouble(x), mp::fromDouble(z));
      ASSERT_EQ(relativeErrorLog2(s, want.v), -INFINITY) << x << " + " << z;
    }
  }
}

// Where random operands never go: a zero against values of every exponent,
// the magnitude of a negative value, and differences that cancel exactly.
TEST(AccurateArithmetic, ZerosSignsAndExactCancellation) {
  const struct {
    double a, b;
    int cmpAbs;
  } comparisons[] = {
      {0.0, 0.25, -1}, {0.25, 0.0, 1}, {0.0, -8.0, -1}, {-0.0, 0.0, 0}, {-3.0, 2.0, 1},
      {0.5, -0.5, 0},
  };
  for (const auto& c : comparisons)
    EXPECT_EQ(mp::cmpAbs(mp::fromDouble(c.a), mp::fromDouble(c.b)), c.cmpAbs) << c.a << ", " << c.b;
  for (double x : {-2.0, -0x1p-1074, 3.5}) {
    const Mp a = mp::fromDouble(x);
    EXPECT_EQ(bitsOf(mp::toDouble(mp::abs(a))), bitsOf(std::fabs(x))) << x;
    EXPECT_TRUE(mp::isZero(mp::sub(a, a))) << x;
    EXPECT_TRUE(mp::isZero(mp::add(a, mp::neg(a)))) << x;
  }
}

// v rounded to binary64 by MPFR, subnormals included.
double roundedByMpfr(mpfr_srcptr v) {
  const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
  mpfr_set_emin(-1073);
  mpfr_set_emax(1024);
  mpfr_t r;
  mpfr_init2(r, 53);
  int t = mpfr_set(r, v, MPFR_RNDN);
  t = mpfr_check_range(r, t, MPFR_RNDN);
  mpfr_subnormalize(r, t, MPFR_RNDN);
  const double d = mpfr_get_d(r, MPFR_RNDN);
  mpfr_clear(r);
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
  return d;
}

TEST(AccurateArithmetic, RoundsToBinary64Once) {
  std::mt19937_64 rng(kSeed + 2);
  for (size_t i = 0; i < randomCount(20000); ++i) {
    Mp a = randomMp(rng, 0);
    // Exponents across the whole binary64 range and past its ends, with
    // the subnormal range and the edges most often.
    const int32_t edges[] = {-1074, -1073, -1022, -1021, 1023, 1024, 1025, -1080, 0};
    a.e = i % 3 == 0 ? static_cast<int32_t>(rng() % 2200) - 1100
                     : edges[rng() % 9] + static_cast<int32_t>(rng() % 60) - (i % 3 == 1 ? 0 : 59);
    // Ties and near-ties at every rounding position: a run of zeros or
    // ones after some bit, then maybe a last bit.
    if (i % 2 == 0) {
      const int from = 1 + static_cast<int>(rng() % 60);
      const uint64_t fill = (rng() & 1) ? ~uint64_t{0} : 0;
      a.m[0] = (a.m[0] & ~((uint64_t{1} << (64 - from)) - 1)) | (fill >> from);
      for (int k = 1; k < mp::kLimbs; ++k) a.m[k] = fill;
      if (rng() & 1) a.m[mp::kLimbs - 1] ^= 1;
    }
    Exact ea(a);
    ASSERT_EQ(bitsOf(mp::toDouble(a)), bitsOf(roundedByMpfr(ea.v))) << hex(a);
  }
}

// Each kernel against the exact function value.
struct Kernel {
  const char* name;
  std::function<Mp(double)> run;
  std::function<void(mpfr_ptr, mpfr_srcptr)> exact;
  double lo, hi;  // a range of arguments
  double bound;   // log2 of the relative error allowed
};

// The reduced value of sin or cos from the reduction and the kernels.
Mp sinOfReduced(double x, unsigned shift) {
  const mp::Reduced red = mp::reduceHalfPi(x);
  const unsigned q = (red.quadrant + shift) & 3;
  const Mp v = (q & 1) != 0 ? mp::cosKernel(red.r) : mp::sinKernel(red.r);
  return (q & 2) != 0 ? mp::neg(v) : v;
}

TEST(AccurateKernels, ErrorsStayWithinTheirBounds) {
  const double u = mp::kUnitExp;
  const Kernel kernels[] = {
      {"exp", [](double x) { return mp::expKernel(mp::fromDouble(x)); },
       [](mpfr_ptr r, mpfr_srcptr x) { mpfr_exp(r, x, MPFR_RNDN); }, -745.0, 745.0, u + 14},
      {"log", mp::logKernel, [](mpfr_ptr r, mpfr_srcptr x) { mpfr_log(r, x, MPFR_RNDN); }, 0.0,
       1e300, u + 9},
      {"log near 1", mp::logKernel, [](mpfr_ptr r, mpfr_srcptr x) { mpfr_log(r, x, MPFR_RNDN); },
       0.99, 1.01, u + 9},
      {"sin", [](double x) { return sinOfReduced(x, 0); },
       [](mpfr_ptr r, mpfr_srcptr x) { mpfr_sin(r, x, MPFR_RNDN); }, 0.0, 1e6, u + 7},
      {"cos", [](double x) { return sinOfReduced(x, 1); },
       [](mpfr_ptr r, mpfr_srcptr x) { mpfr_cos(r, x, MPFR_RNDN); }, 0.0, 1e6, u + 7.1},
      {"sin far out", [](double x) { return sinOfReduced(x, 0); },
       [](mpfr_ptr r, mpfr_srcptr x) { mpfr_sin(r, x, MPFR_RNDN); }, 1e250, 1e300, u + 7},
      // x in [2^53, 2^54): the first window of 2/pi starts at its binary point.
      {"sin from 2^53", [](double x) { return sinOfReduced(x, 0); },
       [](mpfr_ptr r, mpfr_srcptr x) { mpfr_sin(r, x, MPFR_RNDN); }, 0x1p53, 0x1p54, u + 7},
      {"atan", [](double x) { return mp::atanRatio(mp::fromDouble(x), mp::pow2(0)); },
       [](mpfr_ptr r, mpfr_srcptr x) { mpfr_atan(r, x, MPFR_RNDN); }, 1e-40, 40.0, u + 6},
      // Below 2^-150 the result is t (1 - 2^-301) by design.
      {"atan tiny", [](double x) { return mp::atanRatio(mp::fromDouble(x), mp::pow2(0)); },
       [](mpfr_ptr r, mpfr_srcptr x) { mpfr_atan(r, x, MPFR_RNDN); }, 0.0, 1e-46, -300.9},
      {"erf", mp::erfKernel, [](mpfr_ptr r, mpfr_srcptr x) { mpfr_erf(r, x, MPFR_RNDN); }, 0.0, 4.0,
       u + 34},
      {"erf top", mp::erfKernel, [](mpfr_ptr r, mpfr_srcptr x) { mpfr_erf(r, x, MPFR_RNDN); }, 4.0,
       mp::kErfRoundsToOne, u + 63},
  };
  std::mt19937_64 rng(kSeed + 3);
  for (const Kernel& k : kernels) {
    std::vector<double> xs;
    for (size_t i = 0; i < randomCount(300); ++i) xs.push_back(randomIn(rng, k.lo, k.hi));
    // The whole range of positive doubles where the kernel takes it.
    for (size_t i = 0; i < randomCount(300); ++i) {
      const double x = std::fabs(randomBits(rng));
      if (std::isfinite(x) && x != 0.0 && x >= k.lo && (k.hi >= 1e300 || x <= k.hi))
        xs.push_back(x);
    }
    double worst = -1e9;
    for (double x : xs) {
      if (x == 0.0) continue;
      Exact ex, want;
      mpfr_set_d(ex.v, x, MPFR_RNDN);
      k.exact(want.v, ex.v);
      const double err = relativeErrorLog2(k.run(x), want.v);
      worst = std::max(worst, err);
      ASSERT_LE(err, k.bound) << k.name << "(" << x << ")";
    }
    RecordProperty(std::string(k.name) + "_worst_log2", std::to_string(worst));
  }
}

// The closest approach of a double to a multiple of pi/2 still leaves the
// reduced argument with its full precision.
TEST(AccurateKernels, ReductionOfTheHardestArgument) {
  const double x = 6381956970095103.0 * std::ldexp(1.0, 797);
  const mp::Reduced red = mp::reduceHalfPi(x);
  EXPECT_LT(red.r.e, -59);  // |r| ~ 2^-61
  Exact ex, want;
  mpfr_set_d(ex.v, x, MPFR_RNDN);
  mpfr_sin(want.v, ex.v, MPFR_RNDN);
  EXPECT_LE(relativeErrorLog2(sinOfReduced(x, 0), want.v), mp::kUnitExp + 7);
}

// No double x >= 0.78 comes closer than 2^-62 to a multiple of pi/2 in
// units of pi/2, so the reduction's fraction keeps 448 good bits. At each
// exponent e, x = m 2^e with m < 2^53, and the distance of m a (a = 2^e 2/pi
// modulo 1) from the nearest integer is at least that of q a, q the last
// continued-fraction denominator of a below 2^53 (best approximations). For
// e = -53 every such x in [0.78, 1) has x 2/pi in [0.49, 0.64).
TEST(AccurateKernels, NoDoubleComesCloseToAMultipleOfHalfPi) {
  mpfr_t twoOverPi, a, x, d, t;
  mpfr_init2(twoOverPi, 2400);
  mpfr_inits2(2400, a, x, d, t, static_cast<mpfr_ptr>(nullptr));
  mpfr_const_pi(twoOverPi, MPFR_RNDN);
  mpfr_ui_div(twoOverPi, 2, twoOverPi, MPFR_RNDN);
  double closest = 1.0;
  int closestExp = 0;
  for (int e = -52; e <= 971; ++e) {
    mpfr_mul_2si(a, twoOverPi, e, MPFR_RNDN);
    mpfr_frac(a, a, MPFR_RNDN);
    // Continued fraction of a: p/q convergents while q < 2^53.
    using u128 = unsigned __int128;
    u128 p0 = 1, q0 = 0, p1 = 0, q1 = 1;  // p_-1/q_-1 and p_0/q_0 (a_0 = 0)
    mpfr_set(x, a, MPFR_RNDN);
    for (;;) {
      mpfr_ui_div(x, 1, x, MPFR_RNDN);
      mpfr_floor(t, x);
      mpfr_sub(x, x, t, MPFR_RNDN);
      if (mpfr_cmp_d(t, 0x1p60) > 0) break;
      const u128 k = mpfr_get_ui(t, MPFR_RNDN);
      const u128 q2 = k * q1 + q0;
      if (q2 >= (u128{1} << 53)) break;
      const u128 p2 = k * p1 + p0;
      p0 = p1, q0 = q1, p1 = p2, q1 = q2;
      if (mpfr_zero_p(x)) break;
    }
    mpfr_mul_ui(d, a, static_cast<unsigned long>(q1), MPFR_RNDN);
    mpfr_sub_ui(d, d, static_cast<unsigned long>(p1), MPFR_RNDN);
    const double dist = std::fabs(mpfr_get_d(d, MPFR_RNDN));
    if (dist < closest) closest = dist, closestExp = e;
  }
  mpfr_clears(twoOverPi, a, x, d, t, static_cast<mpfr_ptr>(nullptr));
  EXPECT_GT(closest, 0x1p-62);
  EXPECT_LT(closest, 0x1p-61);
  EXPECT_EQ(closestExp, 797);  // 6381956970095103 2^797
}

// pow's general path: exp(y log x) within 2^18.8 u wherever |y log x| < 745.
TEST(AccurateKernels, PowGeneralPathWithinItsBound) {
  std::mt19937_64 rng(kSeed + 4);
  double worst = -1e9;
  for (size_t i = 0; i < randomCount(600); ++i) {
    const double x = i % 2 ? randomIn(rng, 0.0, 100.0) : std::fabs(randomBits(rng));
    if (!std::isfinite(x) || x == 0.0 || x == 1.0) continue;
    const double lx = std::log(x);
    const double y = randomIn(rng, -740.0, 740.0) / lx;
    const Mp t = mp::mul(mp::fromDouble(y), mp::logKernel(x));
    Exact ex, ey, want;
    mpfr_set_d(ex.v, x, MPFR_RNDN);
    mpfr_set_d(ey.v, y, MPFR_RNDN);
    mpfr_pow(want.v, ex.v, ey.v, MPFR_RNDN);
    const double err = relativeErrorLog2(mp::expKernel(t), want.v);
    worst = std::max(worst, err);
    ASSERT_LE(err, mp::kUnitExp + 18.8) << "pow(" << x << ", " << y << ")";
  }
  RecordProperty("pow_worst_log2", std::to_string(worst));
}

}  // namespace
}  // namespace kxmath
