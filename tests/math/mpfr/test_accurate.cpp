// The accurate paths against GNU MPFR, bit for bit: random arguments over
// the whole range and the everyday range, special values, exact and
// midpoint cases, and arguments whose results lie very close to a rounding
// boundary: 400 random arguments a function and range in the suite, more
// in a long run (scripts/math-long accurate).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "math/crmath/accurate.h"
#include "tests/math/mpfr/mpfr_reference.h"

namespace kxmath {
namespace {

namespace acc = kavrix::cr::accurate;

const uint64_t kSeed = randomSeed(20240611);
constexpr double kInf = std::numeric_limits<double>::infinity();

size_t argumentCount() {
  return randomCount(400);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

struct UnaryFunction {
  const char* name;
  Unary f;
  MpfrUnary ref;
  double lo, hi;  // the everyday range
};

const UnaryFunction kUnary[] = {
    {"exp", acc::exp, mpfr_exp, -700.0, 700.0}, {"log", acc::log, mpfr_log, 0.0, 1e6},
    {"log2", acc::log2, mpfr_log2, 0.0, 1e6},   {"log10", acc::log10, mpfr_log10, 0.0, 1e6},
    {"sin", acc::sin, mpfr_sin, -10.0, 10.0},   {"cos", acc::cos, mpfr_cos, -10.0, 10.0},
    {"tan", acc::tan, mpfr_tan, -10.0, 10.0},   {"atan", acc::atan, mpfr_atan, -10.0, 10.0},
    {"asin", acc::asin, mpfr_asin, -1.0, 1.0},  {"acos", acc::acos, mpfr_acos, -1.0, 1.0},
    {"erf", acc::erf, mpfr_erf, -6.0, 6.0},
};

const UnaryFunction& unary(const std::string& name) {
  for (const UnaryFunction& u : kUnary)
    if (name == u.name) return u;
  std::abort();
}

TEST(Accurate, UnaryFunctionsOverTheirRanges) {
  const size_t n = argumentCount();
  for (const UnaryFunction& u : kUnary) {
    std::mt19937_64 rng(kSeed);
    std::vector<double> xs = specialValues();
    for (size_t i = 0; i < n; ++i) xs.push_back(randomBits(rng));
    for (size_t i = 0; i < n; ++i) xs.push_back(randomIn(rng, u.lo, u.hi));
    // Tiny arguments, where results come close to the argument or to 1.
    for (size_t i = 0; i < n / 4; ++i) xs.push_back(std::ldexp(randomIn(rng, -1.0, 1.0), -30));
    EXPECT_EQ(joined(mismatches(u.name, u.f, u.ref, xs)), "");
  }
}

// The edges of each function's range: overflow and underflow thresholds,
// the start of the subnormal results, the ends of the domains.
TEST(Accurate, EdgesOfTheRanges) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const std::vector<std::pair<const char*, std::vector<double>>> edges = {
      {"exp",
       {709.782712893384, 709.7827128933841, 709.79, -708.3964185322641, -708.4, -745.1332191019411,
        -745.1332191019412, -745.14, -744.44007192138126, 1e-300, -1e-300, 0x1p-53, -0x1p-54,
        0x1p-1074}},
      {"log",
       {tiny, 3 * tiny, 0x1p-1022, 0x1.fffffffffffffp-1023, 0.99609375,
        std::nextafter(0.99609375, 0.0), 1.00390625, std::nextafter(1.00390625, 2.0),
        std::nextafter(1.0, 0.0), std::nextafter(1.0, 2.0), 1.9999999999999998}},
      {"log2", {tiny, 3 * tiny, 0x1.8p-1074, std::nextafter(1.0, 0.0), std::nextafter(2.0, 3.0)}},
      {"log10", {tiny, 1e-323, 1e22, 1e23, std::nextafter(1e22, 0.0), std::nextafter(10.0, 11.0)}},
      {"sin", {tiny, 0x1p-26, 1e22, 1e300, 0x1.921fb54442d18p+0, 0x1.921fb54442d18p+1}},
      {"cos", {tiny, 0x1p-27, 1e22, 1e300, 0x1.921fb54442d18p+0, 0x1.921fb54442d18p+1}},
      {"tan", {tiny, 0x1p-26, 1e22, 1e300, 0x1.921fb54442d18p+0, 0x1.921fb54442d18p-1}},
      {"atan", {tiny, 0x1p-26, 1e22, 1e300, 0x1p53, 1.0, std::nextafter(1.0, 2.0)}},
      {"asin", {tiny, std::nextafter(1.0, 0.0), 0.5, 0x1p-26, -std::nextafter(1.0, 0.0)}},
      {"acos", {tiny, std::nextafter(1.0, 0.0), 0.5, 0x1p-26, -std::nextafter(1.0, 0.0), -0.0}},
      {"erf",
       {tiny, 0x1p-1022, 5.9215871957945, 0x1.7afb48dc96627p+2, 0x1.7afb48dc96626p+2, 4.0, 0x1p-24,
        1e-300}},
  };
  for (const auto& [name, xs] : edges) {
    const UnaryFunction& u = unary(name);
    std::vector<double> both = xs;
    for (double x : xs) both.push_back(-x);
    EXPECT_EQ(joined(mismatches(u.name, u.f, u.ref, both)), "");
  }
}

// Arguments whose results lie within about 2^-100 of a midpoint, found by
// inverting the function at midpoints where it compresses its argument
// (results near 1, or near pi/2): f(RN(f^-1(m))) differs from m by about
// |f'| ulp(x) / 2, far below ulp(m).
std::vector<double> nearMidpoints(const std::string& name, size_t count) {
  std::mt19937_64 rng(kSeed + 1);
  std::vector<double> xs;
  mpfr_t m, x, t;
  mpfr_inits2(256, m, x, t, static_cast<mpfr_ptr>(nullptr));
  for (size_t i = 0; i < count; ++i) {
    const unsigned long k = 2 * (rng() % (1u << 20)) + 1;  // odd
    const bool below = (i & 1) != 0;
    if (name == "atan" || name == "acos") {
      // m = (the double below pi/2) + or - odd 2^-53, midpoints below pi/2.
      mpfr_const_pi(m, MPFR_RNDN);
      mpfr_div_2ui(m, m, 1, MPFR_RNDN);
      mpfr_set_d(m, mpfr_get_d(m, MPFR_RNDD), MPFR_RNDN);
      mpfr_set_ui(t, k, MPFR_RNDN);
      mpfr_div_2ui(t, t, 53, MPFR_RNDN);
      mpfr_sub(m, m, t, MPFR_RNDN);
    } else {
      // m = 1 + odd 2^-53 or 1 - odd 2^-54.
      mpfr_set_ui(t, k, MPFR_RNDN);
      mpfr_div_2ui(t, t, below ? 54 : 53, MPFR_RNDN);
      mpfr_set_ui(m, 1, MPFR_RNDN);
      if (below || name == "cos" || name == "erf")
        mpfr_sub(m, m, t, MPFR_RNDN);
      else
        mpfr_add(m, m, t, MPFR_RNDN);
    }
    if (name == "exp") {
      mpfr_log(x, m, MPFR_RNDN);
    } else if (name == "cos") {
      mpfr_acos(x, m, MPFR_RNDN);
    } else if (name == "atan") {
      mpfr_tan(x, m, MPFR_RNDN);
    } else if (name == "acos") {
      mpfr_cos(x, m, MPFR_RNDN);
    } else if (name == "erf") {
      // Newton's iteration on log erfc(x) = log(1 - m), nearly a parabola.
      mpfr_t d, goal;
      mpfr_inits2(256, d, goal, static_cast<mpfr_ptr>(nullptr));
      mpfr_ui_sub(goal, 1, m, MPFR_RNDN);
      mpfr_log(goal, goal, MPFR_RNDN);
      mpfr_set_ui(x, 5, MPFR_RNDN);
      for (int it = 0; it < 10; ++it) {
        mpfr_erfc(d, x, MPFR_RNDN);  // h' = -(2/sqrt(pi)) e^(-x^2) / erfc(x)
        mpfr_log(t, d, MPFR_RNDN);
        mpfr_sub(t, t, goal, MPFR_RNDN);
        mpfr_mul(t, t, d, MPFR_RNDN);
        mpfr_sqr(d, x, MPFR_RNDN);
        mpfr_neg(d, d, MPFR_RNDN);
        mpfr_exp(d, d, MPFR_RNDN);
        mpfr_mul_d(d, d, 1.1283791670955126, MPFR_RNDN);
        mpfr_div(t, t, d, MPFR_RNDN);
        mpfr_add(x, x, t, MPFR_RNDN);
      }
      mpfr_clears(d, goal, static_cast<mpfr_ptr>(nullptr));
    }
    xs.push_back(mpfr_get_d(x, MPFR_RNDN));
  }
  mpfr_clears(m, x, t, static_cast<mpfr_ptr>(nullptr));
  return xs;
}

TEST(Accurate, ResultsNearMidpoints) {
  const size_t n = argumentCount() / 2;
  for (const char* name : {"exp", "cos", "atan", "acos", "erf"}) {
    const UnaryFunction& u = unary(name);
    std::vector<double> xs = nearMidpoints(name, n);
    for (size_t i = 0, size = xs.size(); i < size; ++i) xs.push_back(-xs[i]);
    EXPECT_EQ(joined(mismatches(u.name, u.f, u.ref, xs)), "");
  }
}

TEST(Accurate, LogarithmsNearOneAndAtExactPowers) {
  std::vector<double> xs;
  // 1 + m 2^-52 and 1 - m 2^-53: log is z - z^2/2 + ..., and for m a power
  // of two the first two terms meet a midpoint, leaving z^3/3 (2^-106).
  for (int m = 1; m <= 64; ++m) {
    xs.push_back(1.0 + m * 0x1p-52);
    xs.push_back(1.0 - m * 0x1p-53);
  }
  for (int k = -1074; k <= 1023; ++k) xs.push_back(std::ldexp(1.0, k));
  for (double p = 1.0; p < 1e30; p *= 10.0) xs.push_back(p);  // 10^23 on are inexact
  for (double p = 0.1; p > 1e-30; p /= 10.0) xs.push_back(p);
  for (const char* name : {"log", "log2", "log10"}) {
    const UnaryFunction& u = unary(name);
    EXPECT_EQ(joined(mismatches(u.name, u.f, u.ref, xs)), "");
  }
}

TEST(Accurate, TrigonometryNearMultiplesOfHalfPi) {
  std::vector<double> xs = {
      6381956970095103.0 * std::ldexp(1.0, 797),  // the closest double to a multiple of pi/2
      std::numeric_limits<double>::max(),
      0x1p1023,
      0.78,  // where the reduction starts
      std::nextafter(0.78, 0.0),
      0.7853981633974483,  // nearest pi/4
  };
  // The doubles nearest k pi/2 for k up to 2^30, and k 2^j pi/2 far out.
  std::mt19937_64 rng(kSeed + 2);
  mpfr_t t;
  mpfr_init2(t, 2400);
  for (int i = 0; i < 200; ++i) {
    const unsigned long k = i < 100 ? static_cast<unsigned long>(i + 1) : rng() % (1ul << 30);
    mpfr_const_pi(t, MPFR_RNDN);
    mpfr_mul_ui(t, t, k, MPFR_RNDN);
    mpfr_mul_2si(t, t, i < 150 ? -1 : static_cast<long>(rng() % 1000), MPFR_RNDN);
    const double x = mpfr_get_d(t, MPFR_RNDN);
    xs.push_back(x);
    xs.push_back(std::nextafter(x, kInf));
  }
  mpfr_clear(t);
  for (const char* name : {"sin", "cos", "tan"}) {
    const UnaryFunction& u = unary(name);
    EXPECT_EQ(joined(mismatches(u.name, u.f, u.ref, xs)), "");
  }
}

// The arguments of a binary function: every pair of special values, then
// random pairs over the whole range and the everyday range.
struct Pairs {
  std::vector<double> xs, ys;
  void add(double x, double y) {
    xs.push_back(x);
    ys.push_back(y);
  }
};

Pairs specialPairs(const std::vector<double>& extra) {
  std::vector<double> v = specialValues();
  v.insert(v.end(), extra.begin(), extra.end());
  Pairs p;
  for (double x : v)
    for (double y : v) p.add(x, y);
  return p;
}

TEST(Accurate, Atan2) {
  Pairs p = specialPairs({3.0, -3.0, 1e300, -1e-300, 0x1p-1000});
  std::mt19937_64 rng(kSeed + 3);
  const size_t n = argumentCount();
  for (size_t i = 0; i < n; ++i) p.add(randomBits(rng), randomBits(rng));
  for (size_t i = 0; i < n; ++i) p.add(randomIn(rng, -10.0, 10.0), randomIn(rng, -10.0, 10.0));
  EXPECT_EQ(joined(mismatches("atan2", acc::atan2, mpfr_atan2, p.ys, p.xs)), "");
}

TEST(Accurate, PowSpecialAndRandomPairs) {
  Pairs p = specialPairs({3.0, -3.0, 0.25, -0.5, 1.5, -2.0, 4.0, 0x1p53, -0x1p53, 0x1p60,
                          1.0 + 0x1p-52, 1.0 - 0x1p-53, -1.0 - 0x1p-52, 1e300, 1e-300});
  std::mt19937_64 rng(kSeed + 4);
  const size_t n = argumentCount();
  for (size_t i = 0; i < n; ++i) p.add(randomBits(rng), randomBits(rng));
  for (size_t i = 0; i < n; ++i) p.add(randomIn(rng, 0.0, 100.0), randomIn(rng, -20.0, 20.0));
  // Near 1, where y log x is small and results crowd near 1.
  for (size_t i = 0; i < n; ++i)
    p.add(1.0 + randomIn(rng, -1e-10, 1e-10), randomIn(rng, -1e12, 1e12));
  // Negative bases with integer exponents, both parities.
  for (size_t i = 0; i < n; ++i)
    p.add(-randomIn(rng, 0.0, 10.0), std::round(randomIn(rng, -400.0, 400.0)));
  EXPECT_EQ(joined(mismatches("pow", acc::pow, mpfr_pow, p.xs, p.ys)), "");
}

TEST(Accurate, PowExactAndMidpointResults) {
  Pairs p;
  // Odd powers up to 2^54: 3^33 is exact, 3^34 a midpoint (54 bits), 3^35
  // neither; the same scaled into the subnormal range.
  for (double x : {3.0, 5.0, 7.0, 11.0, 255.0, 4095.0, 94906265.0, 3.0 * 0x1p-40, 3.0 * 0x1p-1000,
                   0.75, 1.5, 9007199254740991.0}) {
    for (int y = 1; y <= 40; ++y) p.add(x, y);
  }
  // 243 2^-1075: the midpoint between two subnormals, ties to even.
  p.add(3.0 * std::ldexp(1.0, -215), 5.0);
  p.add(-3.0 * std::ldexp(1.0, -215), 5.0);
  // Powers of two to any exponent that keeps an integer power.
  for (int e : {-1074, -1024, -1022, -537, -3, -2, -1, 1, 2, 3, 10, 512, 1023})
    for (double y : {0.5, -0.5, 0.25, 1.5, 1.0 / 1024, -3.0, 7.0, 1075.0, -1075.0, 2.0, 1.0 / 3})
      p.add(std::ldexp(1.0, e), y);
  p.add(0.5, 1075.0);  // 2^-1075: ties to zero
  p.add(0.5, 1074.0);  // the least subnormal
  p.add(2.0, 1024.0);  // just overflows
  // Perfect squares, fourth and 32nd powers under fractional exponents.
  for (double y : {0.5, 1.5, 2.5, 0.25, 0.75, 1.25, 1.0 / 32, 3.0 / 32, -0.5, 16.5, 17.5})
    for (double x : {9.0, 81.0, 6561.0, 43046721.0, 1853020188851841.0, 9.0 * 0x1p-50,
                     25.0 * 0x1p-1000, 3.0 * 3.0, 4503599627370497.0 /* not a square */})
      p.add(x, y);
  // Near the overflow and underflow thresholds.
  for (double y : {1023.9999999999999, 1024.0, -1074.0, -1074.5, -1075.0, -1076.0, 1074.5})
    for (double x : {2.0, 0.5, 2.0000000000000004, 1.9999999999999998}) p.add(x, y);
  p.add(10.0, 308.25471555991675);
  p.add(10.0, 308.2547155599168);
  p.add(10.0, -323.3062153431158);
  p.add(10.0, -323.60724533877976);
  EXPECT_EQ(joined(mismatches("pow", acc::pow, mpfr_pow, p.xs, p.ys)), "");
}

// Every shape of midpoint result: x = c^(2^k) 2^(2^k p) and y = b / 2^k
// with c odd and c^b just above 2^53, so that x^y = c^b 2^(b p) has an odd
// part of 54 bits (a midpoint) or a few more (not one); p moves the result
// over the whole range, the subnormal one included.
TEST(Accurate, PowMidpointsOfEveryShape) {
  std::mt19937_64 rng(kSeed + 6);
  Pairs p;
  for (int k = 0; k <= 5; ++k) {
    const int root = 1 << k;
    for (int b = root + 1; b <= 34; b += (k == 0 ? 1 : 2)) {
      // The odd c with c^b nearest above 2^53, and its odd neighbours.
      uint64_t c = static_cast<uint64_t>(std::ceil(std::exp2(53.0 / b))) | 1;
      for (uint64_t cc = c >= 4 ? c - 2 : c; cc <= c + 4; cc += 2) {
        double x = 1.0;
        for (int i = 0; i < root; ++i) x *= static_cast<double>(cc);
        if (x >= 0x1p53) continue;  // c^(2^k) is not a double
        for (int t = 0; t < 6; ++t) {
          const int e = static_cast<int>(rng() % 2100) - 1075;
          const double xs = std::ldexp(x, root * (e / (root * b)));
          if (xs == 0.0 || std::isinf(xs)) continue;
          p.add(xs, static_cast<double>(b) / root);
          p.add(-xs, static_cast<double>(b) / root);  // b odd: a negative result
        }
      }
    }
  }
  EXPECT_GT(p.xs.size(), 1000u);
  EXPECT_EQ(joined(mismatches("pow", acc::pow, mpfr_pow, p.xs, p.ys)), "");
}

// pow results near 1: for a random x, y = RN(log(m) / log(x)) at a
// midpoint m = 1 + odd 2^-53 or 1 - odd 2^-54 gives x^y within about
// 2^-53 |log m| of m.
TEST(Accurate, PowNearMidpoints) {
  std::mt19937_64 rng(kSeed + 5);
  Pairs p;
  mpfr_t m, l;
  mpfr_inits2(256, m, l, static_cast<mpfr_ptr>(nullptr));
  const size_t n = argumentCount();
  for (size_t i = 0; i < n; ++i) {
    const double x = randomIn(rng, 0.0, 100.0);
    const unsigned long k = 2 * (rng() % (1u << 24)) + 1;
    mpfr_set_ui(m, k, MPFR_RNDN);
    mpfr_div_2ui(m, m, (i & 1) ? 54 : 53, MPFR_RNDN);
    if (i & 1)
      mpfr_ui_sub(m, 1, m, MPFR_RNDN);
    else
      mpfr_add_ui(m, m, 1, MPFR_RNDN);
    mpfr_log(m, m, MPFR_RNDN);
    mpfr_set_d(l, x, MPFR_RNDN);
    mpfr_log(l, l, MPFR_RNDN);
    mpfr_div(m, m, l, MPFR_RNDN);
    p.add(x, mpfr_get_d(m, MPFR_RNDN));
  }
  mpfr_clears(m, l, static_cast<mpfr_ptr>(nullptr));
  EXPECT_EQ(joined(mismatches("pow", acc::pow, mpfr_pow, p.xs, p.ys)), "");
}

}  // namespace
}  // namespace kxmath
