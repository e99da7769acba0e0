// The fast paths of exp, log, log2, log10 and pow against GNU MPFR, in each
// instruction set's build: whenever a fast path gives a result it must be
// the correctly rounded one, and it may decline only rarely. Arguments: special values, random bit
// patterns, the everyday ranges, the thresholds and hard cases (near midpoints, exact results,
// subnormal results).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ios>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "math/crmath/crmath.h"
#include "math/crmath/isa.h"
#include "tests/math/mpfr/explog_kernels.h"
#include "tests/math/mpfr/mpfr_reference.h"

namespace kxmath {
namespace {

namespace isa = kavrix::cr::isa;
using FastUnary = bool (*)(double, double&);

constexpr double kInf = std::numeric_limits<double>::infinity();

// One instruction set's build: its functions and its kernels.
struct Build {
  const char* name;
  const isa::ExpLog* fns;
  const ExpLogKernels* kernels;
};

// The builds this processor runs; the FMA one is skipped, and said so, only
// where the processor lacks FMA.
std::vector<Build> builds() {
  std::vector<Build> v = {{"sse2", &isa::kExpLogSse2, &sse2Kernels()}};
  if (isa::fmaUsable())
    v.push_back({"fma", &isa::kExpLogFma, &fmaKernels()});
  else
    std::printf("no FMA on this processor: only the baseline build is tested\n");
  return v;
}

struct UnaryFunction {
  const char* name;
  FastUnary isa::ExpLog::*fast;
  Unary isa::ExpLog::*complete;
  MpfrUnary reference;
};

const UnaryFunction kExp{"exp", &isa::ExpLog::fastExp, &isa::ExpLog::exp, mpfr_exp};
const UnaryFunction kLog{"log", &isa::ExpLog::fastLog, &isa::ExpLog::log, mpfr_log};
const UnaryFunction kLog2{"log2", &isa::ExpLog::fastLog2, &isa::ExpLog::log2, mpfr_log2};
const UnaryFunction kLog10{"log10", &isa::ExpLog::fastLog10, &isa::ExpLog::log10, mpfr_log10};
const UnaryFunction kLogs[] = {kLog, kLog2, kLog10};

// How far the exact value lies from the nearest midpoint between two
// doubles (subnormal grid included), in units of the result's last place:
// 0.5 for a double, 0 for a midpoint. eval computes the value into r.
template <typename Eval>
double midpointGap(Eval eval) {
  mpfr_t r;
  mpfr_init2(r, 320);
  eval(r);
  double gap = 0.5;
  if (mpfr_regular_p(r)) {
    const mpfr_exp_t e = mpfr_get_exp(r);  // |r| in [2^(e-1), 2^e)
    const long unit = e - 53 > -1074 ? static_cast<long>(e - 53) : -1074L;
    mpfr_abs(r, r, MPFR_RNDN);
    mpfr_mul_2si(r, r, -unit, MPFR_RNDN);
    mpfr_frac(r, r, MPFR_RNDN);
    mpfr_sub_d(r, r, 0.5, MPFR_RNDN);
    gap = std::fabs(mpfr_get_d(r, MPFR_RNDN));
  }
  mpfr_clear(r);
  return gap;
}

double midpointGap(MpfrUnary f, double x) {
  return midpointGap([&](mpfr_ptr r) {
    mpfr_t a;
    mpfr_init2(a, 53);
    mpfr_set_d(a, x, MPFR_RNDN);
    f(r, a, MPFR_RNDN);
    mpfr_clear(a);
  });
}

double midpointGap(double x, double y) {
  return midpointGap([&](mpfr_ptr r) {
    mpfr_t a, b;
    mpfr_init2(a, 53);
    mpfr_init2(b, 53);
    mpfr_set_d(a, x, MPFR_RNDN);
    mpfr_set_d(b, y, MPFR_RNDN);
    mpfr_pow(r, a, b, MPFR_RNDN);
    mpfr_clear(a);
    mpfr_clear(b);
  });
}

// A fast path may decline only where the exact value is this close to a
// midpoint: its error bounds are below 2^-66 relative, 2^-13 ulp. pow's
// precise bound also grows with |y tail| (tail < 0.3341 |r|^3 < 2^-27.2):
// below 2^-76.6 |y| more, so its limit grows by 2^-22 |y| ulp.
constexpr double kHardGap = 0x1p-12;

double powHardGap(double y) {
  return std::max(kHardGap, 0x1p-22 * std::fabs(y));
}

// What a run of a fast path found: wrong results and needless declines
// described, and how many arguments it declined.
struct Tally {
  size_t tried = 0;
  size_t declined = 0;
  std::vector<std::string> wrong;

  double declinedShare() const { return tried ? static_cast<double>(declined) / tried : 0.0; }
};

void note(Tally& t, std::string line) {
  if (t.wrong.size() < 10) t.wrong.push_back(std::move(line));
}

void check(const Build& b, const UnaryFunction& f, double x, Tally& t) {
  ++t.tried;
  double got = 0.0;
  if (!(b.fns->*f.fast)(x, got)) {
    ++t.declined;
    const double gap = midpointGap(f.reference, x);
    if (gap > kHardGap)
      note(t, std::string(b.name) + " " + f.name + " declined " + describe(f.name, x, got, got) +
                  ", gap " + std::to_string(gap) + " ulp");
    return;
  }
  const double want = mpfrReference(f.reference, x);
  if (bitsOf(got) != expectedBits(want, x))
    note(t, std::string(b.name) + " " + describe(f.name, x, got, fromBits(expectedBits(want, x))));
}

Tally run(const Build& b, const UnaryFunction& f, const std::vector<double>& xs) {
  Tally t;
  for (double x : xs) check(b, f, x, t);
  return t;
}

Tally runPow(const Build& b, const std::vector<double>& xs, const std::vector<double>& ys) {
  Tally t;
  for (size_t i = 0; i < xs.size(); ++i) {
    const double x = xs[i], y = ys[i];
    ++t.tried;
    double got = 0.0;
    if (!b.fns->fastPow(x, y, got)) {
      ++t.declined;
      const double gap = midpointGap(x, y);
      if (gap > powHardGap(y))
        note(t, std::string(b.name) + " declined " + describe("pow", x, y, got, got) + ", gap " +
                    std::to_string(gap) + " ulp");
      continue;
    }
    const double want = mpfrReference(mpfr_pow, x, y);
    if (bitsOf(got) != expectedBits(want, x, y))
      note(t, std::string(b.name) + " " +
                  describe("pow", x, y, got, fromBits(expectedBits(want, x, y))));
  }
  return t;
}

std::string summary(const char* what, const Tally& t) {
  char text[160];
  std::snprintf(text, sizeof text, "%s: %zu of %zu declined (%.3g%%), ", what, t.declined, t.tried,
                100.0 * t.declinedShare());
  return text + randomSettings();
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) s += line + "\n";
  return s;
}

// Every result given is right, every decline is a hard case, and the share
// declined stays below maxDeclined.
void expectSound(const Build& b, const std::string& what, const Tally& t, double maxDeclined) {
  const std::string line = summary((std::string(b.name) + " " + what).c_str(), t);
  std::printf("%s\n", line.c_str());
  EXPECT_TRUE(t.wrong.empty()) << line << "\n" << joined(t.wrong);
  EXPECT_LE(t.declinedShare(), maxDeclined) << line;
}

// Each random set: n arguments in the suite, more in a long run, drawn from
// the set's seed (randomCount, randomSeed).
std::vector<double> randomBitsList(uint64_t seed, size_t n) {
  n = randomCount(n);
  std::mt19937_64 rng(randomSeed(seed));
  std::vector<double> v(n);
  for (double& x : v) x = randomBits(rng);
  return v;
}

std::vector<double> uniform(uint64_t seed, size_t n, double lo, double hi) {
  n = randomCount(n);
  std::mt19937_64 rng(randomSeed(seed));
  std::vector<double> v(n);
  for (double& x : v) x = randomIn(rng, lo, hi);
  return v;
}

// Uniform in the exponent: 2^u for u uniform in [lo, hi].
std::vector<double> logUniform(uint64_t seed, size_t n, double lo, double hi) {
  n = randomCount(n);
  std::mt19937_64 rng(randomSeed(seed));
  std::vector<double> v(n);
  for (double& x : v) x = std::exp2(randomIn(rng, lo, hi));
  return v;
}

// The n doubles on each side of x.
std::vector<double> around(double x, int n) {
  std::vector<double> v = {x};
  double up = x, down = x;
  for (int i = 0; i < n; ++i) {
    up = std::nextafter(up, kInf);
    down = std::nextafter(down, -kInf);
    v.push_back(up);
    v.push_back(down);
  }
  return v;
}

// Special values all decide, and give what Annex F and the NaN rules say.
TEST(ExpLogFastPaths, SpecialValues) {
  for (const Build& b : builds()) {
    std::vector<double> xs = specialValues();
    for (double x : {0.5, 2.0, 10.0, 1e22, 1e23, 0x1p-1074, 0x1p-1022, 0x1p1023, -1e-300})
      xs.push_back(x);
    for (const UnaryFunction& f : {kExp, kLog, kLog2, kLog10}) {
      const Tally t = run(b, f, xs);
      EXPECT_TRUE(t.wrong.empty()) << joined(t.wrong);
      EXPECT_EQ(t.declined, 0u) << f.name;
    }
  }
}

TEST(ExpLogFastPaths, ExpOverWholeAndEverydayRanges) {
  for (const Build& b : builds()) {
    constexpr uint64_t kSeed = 0xE4;
    expectSound(b, "exp, any bits", run(b, kExp, randomBitsList(kSeed, 20000)), 1e-3);
    expectSound(b, "exp, [-700, 700]", run(b, kExp, uniform(kSeed, 100000, -700.0, 700.0)), 1e-3);
    expectSound(b, "exp, |x| in [2^-60, 2^3]", run(b, kExp, logUniform(kSeed, 20000, -60.0, 3.0)),
                1e-3);
    expectSound(b, "exp, [-1, 1]", run(b, kExp, uniform(kSeed, 50000, -1.0, 1.0)), 1e-3);
  }
}

// Overflow, the last normal results and the whole subnormal range.
TEST(ExpLogFastPaths, ExpThresholdsAndSubnormalResults) {
  for (const Build& b : builds()) {
    constexpr uint64_t kSeed = 0xE5;
    std::vector<double> xs;
    // ln(DBL_MAX), next to the rounding boundary to infinity; ln(2^-1022),
    // ln(2^-1074) and ln(2^-1075), below which everything rounds to zero; the
    // thresholds taken up front.
    for (double edge : {709.782712893384, -708.3964185322641, -744.4400719213812,
                        -745.1332191019411, 710.0, -746.0})
      for (double x : around(edge, 40)) xs.push_back(x);
    const Tally t = run(b, kExp, xs);
    EXPECT_TRUE(t.wrong.empty()) << joined(t.wrong);
    expectSound(b, "exp, subnormal results", run(b, kExp, uniform(kSeed, 20000, -745.2, -708.3)),
                1e-3);
  }
}

// exp(x) = 1 + x + x^2/2 + ...: for x = 2^-26 (1 + k 2^-52) the square adds
// half an ulp to 1 + 2^-26 and x itself less than 2^-18 ulp more, the rest
// is below 2^-80: all within the fast path's uncertainty of a midpoint, so
// it must decline them (or be right).
TEST(ExpLogFastPaths, ExpNearMidpoints) {
  for (const Build& b : builds()) {
    const Tally t = run(b, kExp, around(0x1p-26, 200));
    EXPECT_TRUE(t.wrong.empty()) << joined(t.wrong);
    EXPECT_EQ(t.declined, t.tried) << "these are hard cases";
  }
}

TEST(ExpLogFastPaths, LogsOverWholeAndEverydayRanges) {
  for (const Build& b : builds()) {
    constexpr uint64_t kSeed = 0x106;
    const std::vector<double> any = randomBitsList(kSeed, 20000);
    const std::vector<double> everyday = uniform(kSeed, 60000, 0.0, 1e6);
    const std::vector<double> exponents = logUniform(kSeed, 20000, -1074.0, 1024.0);
    const std::vector<double> nearOne = uniform(kSeed, 40000, 0.7, 1.42);
    for (const UnaryFunction& f : kLogs) {
      expectSound(b, (std::string(f.name) + ", any bits").c_str(), run(b, f, any), 1e-3);
      expectSound(b, (std::string(f.name) + ", (0, 1e6]").c_str(), run(b, f, everyday), 1e-3);
      expectSound(b, (std::string(f.name) + ", 2^[-1074, 1024]").c_str(), run(b, f, exponents),
                  1e-3);
      expectSound(b, (std::string(f.name) + ", [0.7, 1.42]").c_str(), run(b, f, nearOne), 1e-3);
    }
  }
}

// Exact results (decided up front) and the arguments next to them, where
// the result is tiny (near 1) or close to an integer.
TEST(ExpLogFastPaths, LogsExactCasesAndTheirNeighbours) {
  for (const Build& b : builds()) {
    std::vector<double> xs;
    for (int k = -1074; k <= 1023; k += 7) xs.push_back(std::ldexp(1.0, k));
    double ten = 1.0;
    for (int k = 0; k <= 22; ++k, ten *= 10.0)
      for (double x : around(ten, 3)) xs.push_back(x);
    for (double x : around(1.0, 300)) xs.push_back(x);
    for (double x : around(std::exp(1.0), 3)) xs.push_back(x);
    for (const UnaryFunction& f : kLogs) {
      const Tally t = run(b, f, xs);
      EXPECT_TRUE(t.wrong.empty()) << joined(t.wrong);
    }
    // The exact cases themselves decide.
    for (int k = -1074; k <= 1023; ++k) {
      double got = 0.0;
      ASSERT_TRUE(b.fns->fastLog2(std::ldexp(1.0, k), got));
      EXPECT_EQ(got, k);
    }
    ten = 1.0;
    for (int k = 0; k <= 22; ++k, ten *= 10.0) {
      double got = 0.0;
      ASSERT_TRUE(b.fns->fastLog10(ten, got));
      EXPECT_EQ(got, k);
    }
  }
}

// Pow's special values: every pair of special values and small integers of
// both parities, against MPFR (whose pow follows C99 Annex F).
TEST(PowFastPath, SpecialValuePairs) {
  for (const Build& b : builds()) {
    std::vector<double> vs = specialValues();
    for (double v :
         {-2.0, -0.5, 3.0, -3.0, 0.25, 1.5, -1.5, 0x1p53, -0x1p53, 0x1.8p52, 1e300, 1e-310})
      vs.push_back(v);
    std::vector<double> xs, ys;
    for (double x : vs)
      for (double y : vs) {
        xs.push_back(x);
        ys.push_back(y);
      }
    const Tally t = runPow(b, xs, ys);
    EXPECT_TRUE(t.wrong.empty()) << joined(t.wrong);
  }
}

TEST(PowFastPath, WholeAndEverydayRanges) {
  for (const Build& b : builds()) {
    constexpr uint64_t kSeed = 0x90;
    expectSound(b, "pow, any bits",
                runPow(b, randomBitsList(kSeed, 20000), randomBitsList(kSeed + 1, 20000)), 1e-3);
    expectSound(
        b, "pow, x in (0, 100], y in [-20, 20]",
        runPow(b, uniform(kSeed, 60000, 0.0, 100.0), uniform(kSeed + 1, 60000, -20.0, 20.0)), 1e-3);
    // Results over the whole exponent range, subnormal ones included.
    std::mt19937_64 rng(randomSeed(kSeed));
    std::vector<double> xs, ys;
    for (size_t i = 0; i < randomCount(20000); ++i) {
      const double x = std::exp2(randomIn(rng, -60.0, 60.0));
      const double target = randomIn(rng, -1080.0, 1030.0);
      xs.push_back(x);
      ys.push_back(target / std::log2(x));
    }
    expectSound(b, "pow, results 2^[-1080, 1030]", runPow(b, xs, ys), 1e-3);
    // x near 1 with large y.
    xs.clear();
    ys.clear();
    for (size_t i = 0; i < randomCount(20000); ++i) {
      const double x = 1.0 + randomIn(rng, -1e-6, 1e-6);
      xs.push_back(x);
      ys.push_back(randomIn(rng, -700.0, 700.0) / std::log(x));
    }
    expectSound(b, "pow, x near 1, large y", runPow(b, xs, ys), 1e-2);
    // Negative x with integer y.
    xs = uniform(kSeed, 20000, -10.0, 0.0);
    ys = uniform(kSeed + 1, 20000, -300.0, 300.0);
    for (double& y : ys) y = std::round(y);
    expectSound(b, "pow, negative x, integer y", runPow(b, xs, ys), 1e-3);
  }
}

// Exact results must come out exact; exact midpoints must be declined.
TEST(PowFastPath, ExactResultsAndMidpoints) {
  for (const Build& b : builds()) {
    std::vector<double> xs, ys;
    auto add = [&](double x, double y) {
      xs.push_back(x);
      ys.push_back(y);
    };
    for (int k = -1074; k <= 1023; ++k) add(2.0, k);  // subnormal results too
    for (int k = -1074; k <= 1023; k += 5) add(0.5, -k);
    for (int k = 1; k <= 22; ++k) add(10.0, k);
    for (int k = -30; k <= 30; ++k) add(-2.0, k);
    for (double m = 3; m < 0x1p17; m = 2 * std::floor(m * 0.85) + 1) {  // odd m
      add(m, 3.0);                                                      // m^3 < 2^51
      add(-m, 3.0);
      add(m * m, 0.5);  // a square's root
      add(m * m, 1.5);  // m^3 again
      add(m, 1.0);
    }
    const Tally t = runPow(b, xs, ys);
    EXPECT_TRUE(t.wrong.empty()) << joined(t.wrong);
    EXPECT_EQ(t.declined, 0u);

    // Odd m with m^3 of 54 significant bits: m^3 lies halfway between two
    // doubles; so does 2^-1075, between 0 and the smallest subnormal.
    const double midpoints[][2] = {{262143.0, 3.0}, {-262143.0, 3.0},         {208065.0, 3.0},
                                   {9743.0, 4.0},   {43291044225.0, 1.5},     {2.0, -1075.0},
                                   {0.5, 1075.0},   {262143.0 * 0x1p-40, 3.0}};
    for (const auto& xy : midpoints) {
      double got = 0.0;
      EXPECT_FALSE(b.fns->fastPow(xy[0], xy[1], got)) << describe("pow", xy[0], xy[1], got, got);
    }
  }
}

// The complete functions: the fast path, and the accurate path where it
// declines, bit for bit against MPFR.
struct CompleteFunction {
  const UnaryFunction& fast;
  double lo, hi;          // everyday range
  double hardLo, hardHi;  // where the fast path declines most often
};

const CompleteFunction kComplete[] = {{kExp, -700.0, 700.0, -700.0, 700.0},
                                      {kLog, 0.0, 1e6, 0.7, 1.42},
                                      {kLog2, 0.0, 1e6, 0.7, 1.42},
                                      {kLog10, 0.0, 1e6, 0.7, 1.42}};

TEST(ExpLogComplete, SpecialRandomAndEverydayArguments) {
  for (const Build& b : builds()) {
    constexpr uint64_t kSeed = 0xC0;
    for (const CompleteFunction& c : kComplete) {
      std::vector<double> xs = specialValues();
      for (double x : randomBitsList(kSeed, 4000)) xs.push_back(x);
      for (double x : uniform(kSeed, 4000, c.lo, c.hi)) xs.push_back(x);
      EXPECT_EQ(joined(mismatches(c.fast.name, b.fns->*c.fast.complete, c.fast.reference, xs)), "");
    }
  }
}

// Subnormal results within 2^-62 to 2^-70 of a midpoint, relative to the
// result: the doubles nearest log((k + 1/2) 2^-1074) for sampled k.
const uint64_t kExpSubnormalNearMidpoints[] = {
    0xc086ce133f9cff09, 0xc086311b60f3ea85, 0xc0866be94434d3c3, 0xc08623ac9bff45cd,
    0xc086babb77f0ccc2, 0xc086b2c2316e26bf, 0xc0865b35c0bac8e2, 0xc0867ecf2dbe18f6,
    0xc086ec4f009ffa9d, 0xc086c673acb37b9e,
};

// The arguments a large random run of the fast path declines, and the
// structured hard cases, which go to the accurate path.
TEST(ExpLogComplete, ArgumentsTheFastPathDeclines) {
  for (const Build& b : builds()) {
    constexpr uint64_t kSeed = 0xC1;
    for (const CompleteFunction& c : kComplete) {
      std::vector<double> hard;
      double ignored = 0.0;
      for (double x : uniform(kSeed, 400000, c.hardLo, c.hardHi))
        if (!(b.fns->*c.fast.fast)(x, ignored)) hard.push_back(x);
      const size_t found = hard.size();
      for (double x : around(1.0, 64)) hard.push_back(x);      // log(1 + z) ~ z - z^2/2
      for (double x : around(0x1p-26, 64)) hard.push_back(x);  // exp(z) ~ 1 + z + z^2/2
      for (double x : around(-0x1p-26, 64)) hard.push_back(x);
      if (c.fast.fast == &isa::ExpLog::fastExp) {
        for (uint64_t bits : kExpSubnormalNearMidpoints)
          hard.push_back(std::bit_cast<double>(bits));
      }
      EXPECT_GT(found, 0u) << c.fast.name << ": nothing declined, the test shows nothing";
      EXPECT_EQ(joined(mismatches(c.fast.name, b.fns->*c.fast.complete, c.fast.reference, hard)),
                "");
    }
  }
}

TEST(PowComplete, SpecialRandomEverydayAndDeclinedPairs) {
  for (const Build& b : builds()) {
    constexpr uint64_t kSeed = 0xC2;
    std::vector<double> vs = specialValues();
    for (double v : {-2.0, -0.5, 3.0, -3.0, 0.25, 1.5, 0x1p53, 1e300, 1e-310}) vs.push_back(v);
    std::vector<double> xs, ys;
    for (double x : vs)
      for (double y : vs) {
        xs.push_back(x);
        ys.push_back(y);
      }
    const std::vector<double> bx = randomBitsList(kSeed, 4000),
                              by = randomBitsList(kSeed + 1, 4000);
    xs.insert(xs.end(), bx.begin(), bx.end());
    ys.insert(ys.end(), by.begin(), by.end());
    // Everyday pairs, and those of a larger run the fast path declines.
    const std::vector<double> ex = uniform(kSeed, 300000, 0.0, 100.0),
                              ey = uniform(kSeed + 1, 300000, -20.0, 20.0);
    size_t declined = 0;
    double ignored = 0.0;
    for (size_t i = 0; i < ex.size(); ++i) {
      if (i < 4000 || !b.fns->fastPow(ex[i], ey[i], ignored)) {
        xs.push_back(ex[i]);
        ys.push_back(ey[i]);
        declined += i >= 4000;
      }
    }
    EXPECT_GT(declined, 0u);
    // Exact midpoints: odd m with m^3 of 54 bits, 2^-1075.
    for (double m : {262143.0, -262143.0, 208065.0, 230001.0})
      for (double scale : {1.0, 0x1p-300, 0x1p200}) {
        xs.push_back(m * scale);
        ys.push_back(3.0);
      }
    xs.push_back(2.0);
    ys.push_back(-1075.0);
    xs.push_back(9743.0);
    ys.push_back(4.0);
    EXPECT_EQ(joined(mismatches("pow", b.fns->pow, mpfr_pow, xs, ys)), "");
  }
}

// The kernels against MPFR: each one's error stays within the bound its
// rounding test relies on. A fault in a table, a coefficient or a dropped
// term shows here long before it turns into a wrong rounding.
class KernelBounds : public ::testing::Test {
 protected:
  void SetUp() override { mpfr_inits2(320, exact_, sum_, mpfr_ptr(nullptr)); }
  void TearDown() override { mpfr_clears(exact_, sum_, mpfr_ptr(nullptr)); }

  // |a + b + c - exact| as a double.
  double distance(double a, double b, double c) {
    mpfr_set_d(sum_, a, MPFR_RNDN);
    mpfr_add_d(sum_, sum_, b, MPFR_RNDN);
    mpfr_add_d(sum_, sum_, c, MPFR_RNDN);
    mpfr_sub(sum_, sum_, exact_, MPFR_RNDN);
    return std::fabs(mpfr_get_d(sum_, MPFR_RNDN));
  }
  void setLog(double x) {
    mpfr_set_d(exact_, x, MPFR_RNDN);
    mpfr_log(exact_, exact_, MPFR_RNDN);
  }
  // Keeps the largest error / bound seen, and the argument.
  void record(const char* what, double x, double error, double bound) {
    const double ratio = error / bound;
    if (ratio > worst_) {
      worst_ = ratio;
      worstX_ = x;
    }
    EXPECT_LE(error, bound) << what << " at x = " << std::hexfloat << x;
  }
  void report(const char* what) {
    std::printf("%s: largest error %.3g of its bound (at %a)\n", what, worst_, worstX_);
    worst_ = 0;
  }

  // Normal doubles spread over every exponent and crowded around 1.
  static std::vector<double> logArguments(uint64_t seed) {
    std::vector<double> xs = logUniform(seed, 30000, -1021.0, 1023.0);
    for (double x : uniform(seed, 30000, 0.7, 1.42)) xs.push_back(x);
    for (double x : logUniform(seed, 10000, -60.0, -9.0)) xs.push_back(1.0 + x);
    return xs;
  }

  mpfr_t exact_, sum_;
  double worst_ = 0, worstX_ = 0;
};

TEST_F(KernelBounds, LogQuickStep) {
  constexpr double u = 0x1p-53;
  for (const Build& b : builds()) {
    for (double x : logArguments(0x10A)) {
      const KernelParts q = b.kernels->logQuick(x);
      setLog(x);
      const double logx = std::fabs(mpfr_get_d(exact_, MPFR_RNDN));
      record("quick log", x, distance(q.hi, q.lo, q.tail), 1.6 * u * q.rr + 0x1p-81 * logx);
    }
    report((std::string(b.name) + " log, quick step").c_str());
  }
}

TEST_F(KernelBounds, Log2QuickStep) {
  constexpr double u = 0x1p-53;
  for (const Build& b : builds()) {
    for (double x : logArguments(0x10C)) {
      const KernelParts q = b.kernels->log2Quick(x);
      mpfr_set_d(exact_, x, MPFR_RNDN);
      mpfr_log2(exact_, exact_, MPFR_RNDN);
      const double log2x = std::fabs(mpfr_get_d(exact_, MPFR_RNDN));
      record("quick log2", x, distance(q.hi, q.lo, q.tail), 2.4 * u * q.rr + 0x1p-75 * log2x);
      EXPECT_LE(log2x, (1.0 + 0x1p-6) * q.size) << b.name << " " << std::hexfloat << x;
    }
    report((std::string(b.name) + " log2, quick step").c_str());
  }
}

TEST_F(KernelBounds, LogPreciseStep) {
  for (const Build& b : builds()) {
    for (double x : logArguments(0x10B)) {
      const KernelParts p = b.kernels->logPrecise(x);
      setLog(x);
      const double logx = std::fabs(mpfr_get_d(exact_, MPFR_RNDN));
      const double error = distance(p.hi, p.lo, p.tail);
      record("precise log, relative", x, error, 0x1.87p-71 * logx);  // 2^-70.39
      EXPECT_LE(error, 0x1.6ap-51 * std::fabs(p.tail) + 0x1p-81 * logx)
          << b.name << " " << std::hexfloat << x;  // 2^-50.5
      EXPECT_LE(logx, (1.0 + 0x1p-6) * p.size) << b.name << " " << std::hexfloat << x;
      EXPECT_LE(std::fabs(p.lo + p.tail), 0x1.6ap-20 * std::fabs(p.hi))
          << b.name << " " << std::hexfloat << x;  // 2^-19.5
    }
    report((std::string(b.name) + " log, precise step").c_str());
  }
}

// exp(zh + zl) = 2^e (hi + lo) within 2^-68.95 hi, without and with a low
// part.
TEST_F(KernelBounds, Exponential) {
  for (const Build& b : builds()) {
    std::mt19937_64 rng(randomSeed(0xE6));
    const std::vector<double> zs = uniform(0xE6, 60000, -745.0, 709.7);
    for (size_t i = 0; i < zs.size(); ++i) {
      const double zh = zs[i];
      const double zl = i % 2 ? 0.0 : randomIn(rng, -0.5, 0.5) * (std::nextafter(zh, kInf) - zh);
      const KernelParts p = b.kernels->exp(zh, zl);
      mpfr_set_d(exact_, zh, MPFR_RNDN);
      mpfr_add_d(exact_, exact_, zl, MPFR_RNDN);
      mpfr_exp(exact_, exact_, MPFR_RNDN);
      mpfr_mul_2si(exact_, exact_, -p.exponent, MPFR_RNDN);
      record("exp kernel", zh, distance(p.hi, p.lo, 0.0), 0x1.0bp-69 * p.hi);  // 2^-68.95
    }
    report((std::string(b.name) + " exp kernel").c_str());
  }
}

// y log x for pow within the bound it gives, for everyday and large y.
TEST_F(KernelBounds, PowExponent) {
  for (const Build& b : builds()) {
    std::mt19937_64 rng(randomSeed(0x91));
    for (size_t i = 0; i < randomCount(40000); ++i) {
      const bool nearOne = i % 2;
      const double x = nearOne ? 1.0 + randomIn(rng, -1e-3, 1e-3) : randomIn(rng, 1e-3, 100.0);
      const double y =
          nearOne ? randomIn(rng, -700.0, 700.0) / std::log(x) : randomIn(rng, -20.0, 20.0);
      for (const bool quick : {false, true}) {
        const KernelParts z = quick ? b.kernels->yLogXQuick(x, y) : b.kernels->yLogX(x, y);
        setLog(x);
        mpfr_mul_d(exact_, exact_, y, MPFR_RNDN);
        record(quick ? "y log x, quick" : "y log x", x, distance(z.hi, z.lo, 0.0), z.err);
      }
    }
    report((std::string(b.name) + " y log x, both steps").c_str());
  }
}

}  // namespace
}  // namespace kxmath
