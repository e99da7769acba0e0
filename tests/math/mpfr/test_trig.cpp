// The trigonometric functions and their inverses against GNU MPFR.
//
// Each complete function must give the correctly rounded result for every
// argument; its fast path must never give a wrong result when it claims
// one, and must leave few arguments to the accurate path. The arguments: every bit
// pattern alike, the everyday ranges, tiny ones, the doubles nearest
// multiples of pi/2 and pi/4 up to the largest binade (found with continued
// fractions), and the special values. Every test runs each instruction
// set's build of the functions (the baseline, and FMA where the processor
// has it): both must give the correctly rounded result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

#include "math/crmath/crmath.h"
#include "math/crmath/asin_kernel.h"
#include "math/crmath/atan_kernel.h"
#include "math/crmath/isa.h"
#include "math/crmath/trig.h"
#include "tests/math/mpfr/mpfr_reference.h"

namespace kxmath {
namespace {

namespace cr = kavrix::cr;
namespace isa = kavrix::cr::isa;

using FastUnary = bool (*)(double, double&);
using FastBinary = bool (*)(double, double, double&);

// How many random arguments a test takes: n in the suite, more in a long
// run (randomCount, scripts/math-long trig).
size_t scaled(size_t n) { return randomCount(n); }

// One pass over the arguments: the complete function against the
// reference on each, the fast path wherever it decides.
struct Tally {
  size_t decided = 0;
  size_t undecided = 0;
  std::vector<std::string> wrong;      // complete function
  std::vector<std::string> wrongFast;  // fast path, where it decided

  void check(bool ok, double fastGot, double got, uint64_t want,
             const std::function<std::string(double)>& what) {
    if (bitsOf(got) != want && wrong.size() < 10) wrong.push_back(what(got));
    if (!ok) {
      ++undecided;
      return;
    }
    ++decided;
    if (bitsOf(fastGot) != want && wrongFast.size() < 10) wrongFast.push_back(what(fastGot));
  }
  double undecidedFraction() const {
    return static_cast<double>(undecided) / static_cast<double>(decided + undecided);
  }
};

Tally run(const char* name, FastUnary f, Unary full, MpfrUnary ref, const std::vector<double>& xs) {
  Tally t;
  for (double x : xs) {
    double fastGot = 0;
    const bool ok = f(x, fastGot);
    const double want = mpfrReference(ref, x);
    t.check(ok, fastGot, full(x), expectedBits(want, x),
            [&](double got) { return describe(name, x, got, want); });
  }
  return t;
}

Tally run(const char* name, FastBinary f, Binary full, MpfrBinary ref, const std::vector<double>& ys,
          const std::vector<double>& xs) {
  Tally t;
  for (size_t i = 0; i < ys.size(); ++i) {
    double fastGot = 0;
    const bool ok = f(ys[i], xs[i], fastGot);
    const double want = mpfrReference(ref, ys[i], xs[i]);
    t.check(ok, fastGot, full(ys[i], xs[i]), expectedBits(want, ys[i], xs[i]),
            [&](double got) { return describe(name, ys[i], xs[i], got, want); });
  }
  return t;
}

void expectRight(const Tally& t, const std::string& what) {
  EXPECT_TRUE(t.wrong.empty()) << what << ":\n" << ::testing::PrintToString(t.wrong);
  EXPECT_TRUE(t.wrongFast.empty()) << what << " (fast path):\n"
                                   << ::testing::PrintToString(t.wrongFast);
}

// ---- Arguments -----------------------------------------------------------

std::vector<double> uniform(uint64_t seed, size_t n, double lo, double hi) {
  std::mt19937_64 rng(randomSeed(seed));
  std::vector<double> v(n);
  for (double& x : v) x = randomIn(rng, lo, hi);
  return v;
}

std::vector<double> anyBits(uint64_t seed, size_t n) {
  std::mt19937_64 rng(randomSeed(seed));
  std::vector<double> v(n);
  for (double& x : v) x = randomBits(rng);
  return v;
}

// +-2^e (1 + f) with e uniform in [lo, hi): every magnitude alike.
std::vector<double> logUniform(uint64_t seed, size_t n, int lo, int hi) {
  std::mt19937_64 rng(randomSeed(seed));
  std::vector<double> v(n);
  for (double& x : v) {
    const int e = lo + static_cast<int>(rng() % static_cast<uint64_t>(hi - lo));
    x = std::ldexp(randomIn(rng, 1.0, 2.0), e) * ((rng() & 1) ? -1.0 : 1.0);
  }
  return v;
}

// 1 - 2^-k f near the ends of asin's and acos's domain, both signs.
std::vector<double> nearOne(uint64_t seed, size_t n) {
  std::mt19937_64 rng(randomSeed(seed));
  std::vector<double> v(n);
  for (double& x : v) {
    const int k = 1 + static_cast<int>(rng() % 53);
    x = (1.0 - std::ldexp(randomIn(rng, 0.0, 1.0), -k)) * ((rng() & 1) ? -1.0 : 1.0);
  }
  return v;
}

// The doubles nearest the multiples k pi/d for k = 1..count, and each
// one's two neighbours.
std::vector<double> nearSmallMultiples(int d, int count) {
  std::vector<double> v;
  mpfr_t t;
  mpfr_init2(t, 200);
  for (int k = 1; k <= count; ++k) {
    mpfr_const_pi(t, MPFR_RNDN);
    mpfr_mul_si(t, t, k, MPFR_RNDN);
    mpfr_div_si(t, t, d, MPFR_RNDN);
    const double x = mpfr_get_d(t, MPFR_RNDN);
    for (double y : {std::nextafter(x, 0.0), x, std::nextafter(x, 1e300)}) {
      v.push_back(y);
      v.push_back(-y);
    }
  }
  mpfr_clear(t);
  return v;
}

// In each binade [2^e, 2^(e+1)), e = 1..1023, the doubles m 2^(e-52) whose
// m beta (beta = 2^(e-52) d/pi) lies nearest an integer: m = j q for the
// continued-fraction denominators q of frac(beta) below 2^53 and the few
// multiples j that keep m in [2^52, 2^53). These are the doubles nearest
// the multiples of pi/d; among them is the closest any double comes to a
// multiple of pi/2 (about 2^-61, near 2^797).
std::vector<double> nearLargeMultiples(int d) {
  std::vector<double> v;
  mpfr_t beta, a;
  mpfr_init2(beta, 1400);
  mpfr_init2(a, 1400);
  for (int e = 1; e <= 1023; ++e) {
    mpfr_const_pi(beta, MPFR_RNDN);
    mpfr_ui_div(beta, static_cast<unsigned long>(d), beta, MPFR_RNDN);
    mpfr_mul_2si(beta, beta, e - 52, MPFR_RNDN);
    mpfr_frac(beta, beta, MPFR_RNDN);
    // Convergent denominators q(k) = a(k) q(k-1) + q(k-2).
    uint64_t q0 = 0, q1 = 1;  // q(k-1), q(k-2), from q(-1) = 0, q(-2) = 1
    std::vector<uint64_t> qs;
    for (int step = 0; step < 80; ++step) {
      mpfr_floor(a, beta);
      const double ak = mpfr_get_d(a, MPFR_RNDZ);
      if (ak > 9.0e15) break;
      const unsigned __int128 q = static_cast<unsigned __int128>(static_cast<uint64_t>(ak)) * q0 + q1;
      if (q >= (static_cast<unsigned __int128>(1) << 53)) break;
      q1 = q0;
      q0 = static_cast<uint64_t>(q);
      if (q0 != 0) qs.push_back(q0);
      mpfr_sub(beta, beta, a, MPFR_RNDN);
      if (mpfr_zero_p(beta)) break;
      mpfr_ui_div(beta, 1, beta, MPFR_RNDN);
    }
    for (size_t i = qs.size() >= 3 ? qs.size() - 3 : 0; i < qs.size(); ++i) {
      const uint64_t q = qs[i];
      for (uint64_t j = ((1ull << 52) + q - 1) / q, tries = 0; tries < 3; ++j, ++tries) {
        const unsigned __int128 m = static_cast<unsigned __int128>(q) * j;
        if (m >= (static_cast<unsigned __int128>(1) << 53)) break;
        const double x = std::ldexp(static_cast<double>(static_cast<uint64_t>(m)), e - 52);
        v.push_back(x);
        v.push_back(-x);
      }
    }
  }
  mpfr_clear(beta);
  mpfr_clear(a);
  return v;
}

std::vector<double> join(std::initializer_list<std::vector<double>> parts) {
  std::vector<double> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// ---- The functions -------------------------------------------------------

struct Fn {
  const char* name;
  FastUnary fast;
  Unary full;
  MpfrUnary ref;
};

struct Fns {
  Fn sin, cos, tan, atan, asin, acos;
};

Fns fnsOf(const isa::Trig& t) {
  return {{"sin", t.fastSin, t.sin, mpfr_sin},    {"cos", t.fastCos, t.cos, mpfr_cos},
          {"tan", t.fastTan, t.tan, mpfr_tan},    {"atan", t.fastAtan, t.atan, mpfr_atan},
          {"asin", t.fastAsin, t.asin, mpfr_asin}, {"acos", t.fastAcos, t.acos, mpfr_acos}};
}

struct Isa {
  const char* name;
  const isa::Trig* trig;
};

// The builds this processor runs; the FMA one is skipped, and said so, only
// where the processor lacks FMA.
std::vector<Isa> isas() {
  std::vector<Isa> v = {{"sse2", &isa::kSse2}};
  if (isa::fmaUsable())
    v.push_back({"fma", &isa::kFma});
  else
    std::printf("no FMA on this processor: only the baseline build is tested\n");
  return v;
}

struct Domain {
  const char* name;
  std::function<std::vector<double>()> args;
  double maxUndecided;  // fraction left to the accurate path
};

struct UnaryCase {
  Fn fn;
  Domain domain;
};

std::vector<UnaryCase> unaryCases(const Fns& f) {
  const double pi = 3.141592653589793;
  // Random arguments: ~1e-4 of them are near enough a midpoint (or, below
  // 2^23, a multiple of pi/2) to stay undecided; the bound leaves a margin.
  const double random = 1e-3;
  const std::vector<double> trigSpecial = {pi,      -pi,     pi / 2,  2 * pi, 0x1p-27, 0x1.fffffffffffffp-28,
                                           0x1p19,  0x1p20,  0x1.fffffffffffffp18, 0x1p23, 0x1.fffffffffffffp22, 0x1p1023,
                                           6381956970095103.0 * 0x1p797};
  const std::vector<Domain> trig = {
      {"|x| <= 10", [] { return uniform(11, scaled(20000), -10, 10); }, random},
      {"any bits", [] { return anyBits(12, scaled(20000)); }, random},
      {"2^-30 to 2^60", [] { return logUniform(13, scaled(20000), -30, 60); }, random},
      {"2^-1074 to 2^-20", [] { return logUniform(14, scaled(2000), -1074, -20); }, 0.0},
      // Below 2^23 the reduction's bound grows with N: near the multiples
      // of pi/2 some arguments are left to the accurate path; above, even
      // the closest are decided unless near a midpoint.
      {"near k pi/2, k <= 3000", [] { return nearSmallMultiples(2, 3000); }, 1.0},
      {"near k pi/4, k <= 3000", [] { return nearSmallMultiples(4, 3000); }, 1.0},
      {"near k pi/2, all binades", [] { return nearLargeMultiples(2); }, 1.0},
      {"near k pi/4, all binades", [] { return nearLargeMultiples(4); }, 1.0},
      {"special values", [trigSpecial] { return join({specialValues(), trigSpecial}); }, 1.0}};
  const std::vector<Domain> atan = {
      {"|x| <= 10", [] { return uniform(21, scaled(20000), -10, 10); }, random},
      {"any bits", [] { return anyBits(22, scaled(20000)); }, random},
      {"2^-30 to 2^60", [] { return logUniform(23, scaled(20000), -30, 60); }, random},
      {"special values",
       [] { return join({specialValues(), {0x1p56, 0x1.fffffffffffffp55, 0x1p-27, 1.0 / 256, 3.0 / 256}}); },
       0.0}};
  const std::vector<Domain> arcsine = {
      {"|x| <= 1", [] { return uniform(31, scaled(20000), -1, 1); }, random},
      {"1 - 2^-k f", [] { return nearOne(32, scaled(20000)); }, random},
      {"2^-60 to 1", [] { return logUniform(33, scaled(20000), -60, 0); }, random},
      {"special values",
       [] {
         return join({specialValues(),
                      {0.5, -0.5, 0x1.fffffffffffffp-2, 0x1.0000000000001p-1, 0x1p-7, 0x1.fffffffffffffp-8,
                       0x1.fffffffffffffp-1, 0x1p-56, 0x1.fffffffffffffp-57, 0x1p-27, 1.0 + 0x1p-52}});
       },
       0.0}};
  std::vector<UnaryCase> cases;
  const auto addAll = [&](std::initializer_list<Fn> fns, const std::vector<Domain>& domains) {
    for (const Fn& fn : fns)
      for (const Domain& d : domains) cases.push_back({fn, d});
  };
  addAll({f.sin, f.cos, f.tan}, trig);
  addAll({f.atan}, atan);
  addAll({f.asin, f.acos}, arcsine);
  return cases;
}

TEST(Trig, CorrectlyRoundedOverEveryRange) {
  for (const Isa& is : isas()) {
    std::printf("%-4s %-6s %-26s %9s %10s\n", "", "", "arguments", "count", "undecided");
    for (const UnaryCase& c : unaryCases(fnsOf(*is.trig))) {
      const std::vector<double> xs = c.domain.args();
      const Tally t = run(c.fn.name, c.fn.fast, c.fn.full, c.fn.ref, xs);
      std::printf("%-4s %-6s %-26s %9zu %10zu\n", is.name, c.fn.name, c.domain.name, xs.size(),
                  t.undecided);
      const std::string what = std::string(c.fn.name) + " (" + is.name + ") over " + c.domain.name;
      expectRight(t, what);
      EXPECT_LE(t.undecidedFraction(), c.domain.maxUndecided) << what;
    }
  }
}

// Above 2^23 the reduction's error is below 2^-73 of the reduced argument
// even at the closest doubles to multiples of pi/2, so the fast paths
// decide them; the hardest ones the search finds must be that close.
TEST(Trig, FastPathsDecideTheClosestDoublesToMultiplesOfHalfPi) {
  const std::vector<double> xs = nearLargeMultiples(2);
  double closest = 1.0;
  for (const Isa& is : isas())
    for (FastUnary f : {is.trig->fastSin, is.trig->fastCos}) {
      size_t undecided = 0;
      for (double x : xs) {
        double r;
        if (std::fabs(x) >= 0x1p23 && !f(x, r)) ++undecided;
      }
      // A few may still sit near a midpoint.
      EXPECT_LE(undecided, xs.size() / 200) << is.name;
    }
  mpfr_t t, c;
  mpfr_init2(t, 53);
  mpfr_init2(c, 64);
  for (double x : xs) {
    mpfr_set_d(t, x, MPFR_RNDN);
    mpfr_cos(c, t, MPFR_RNDN);
    const double ac = std::fabs(mpfr_get_d(c, MPFR_RNDN));
    mpfr_sin(c, t, MPFR_RNDN);
    closest = std::min({closest, ac, std::fabs(mpfr_get_d(c, MPFR_RNDN))});
  }
  mpfr_clear(t);
  mpfr_clear(c);
  EXPECT_LT(closest, 0x1p-60) << "the search missed the hardest reductions";
}

// The reduction against x - N pi/512 at 1400 bits: N mod 1024 right, |r|
// within pi/1024 (1 + 2^-20), and the error within the bound it reports
// plus 2^-100 |r|, for both paths (Cody-Waite below 2^23, Payne-Hanek
// above), the doubles nearest multiples of pi/2 included.
TEST(Trig, ReductionWithinItsBound) {
  namespace trig = kavrix::cr::trig;
  const std::vector<double> xs =
      join({uniform(51, scaled(20000), -10, 10), uniform(52, scaled(20000), -0x1p23, 0x1p23),
            logUniform(53, scaled(20000), -27, 40), nearSmallMultiples(2, 3000), nearLargeMultiples(2),
            {0x1p23, -0x1p23, 0x1.fffffffffffffp22, 0x1p19, 3.141592653589793}});
  mpfr_t step, v, n, r, e;
  mpfr_inits2(1400, step, v, n, r, e, static_cast<mpfr_ptr>(nullptr));
  mpfr_const_pi(step, MPFR_RNDN);
  mpfr_div_ui(step, step, 512, MPFR_RNDN);
  std::vector<std::string> bad;
  double worst = 0;  // the largest error over its bound
  for (double x : xs) {
    const trig::Reduced red = trig::reduce(x);
    mpfr_set_d(v, x, MPFR_RNDN);
    mpfr_div(v, v, step, MPFR_RNDN);  // x 512/pi
    mpfr_round(n, v);
    // N as the reduction picked it (it keeps N mod 1024): the nearest
    // integer, or a neighbour when x 512/pi sits at a half.
    mpfr_fmod_ui(e, n, 1024, MPFR_RNDN);
    const long residue = (mpfr_get_si(e, MPFR_RNDN) + 1024) % 1024;
    long shift = 0;
    for (long c : {0L, -1L, 1L})
      if (static_cast<unsigned>((residue + c + 1024) % 1024) == red.n) shift = c;
    mpfr_add_si(n, n, shift, MPFR_RNDN);
    const bool sameN = static_cast<unsigned>((residue + shift + 1024) % 1024) == red.n;
    mpfr_mul(r, n, step, MPFR_RNDN);
    mpfr_set_d(e, x, MPFR_RNDN);
    mpfr_sub(r, e, r, MPFR_RNDN);  // x - N pi/512
    mpfr_set_d(e, red.r.hi, MPFR_RNDN);
    mpfr_add_d(e, e, red.r.lo, MPFR_RNDN);
    mpfr_sub(e, e, r, MPFR_RNDN);
    const double err = std::fabs(mpfr_get_d(e, MPFR_RNDU));
    const double ar = std::fabs(mpfr_get_d(r, MPFR_RNDN));
    const double bound = red.err + 0x1p-100 * ar;
    worst = std::max(worst, err / bound);
    const bool ok = sameN && ar <= 3.141592653589793 / 1024 * (1 + 0x1p-20) && err <= bound;
    if (!ok && bad.size() < 10) {
      char text[120];
      std::snprintf(text, sizeof text, "%a: error %a, bound %a, |r| %a", x, err, bound, ar);
      bad.push_back(text);
    }
  }
  mpfr_clears(step, v, n, r, e, static_cast<mpfr_ptr>(nullptr));
  std::printf("reduction: largest error %.3f of its bound\n", worst);
  EXPECT_TRUE(bad.empty()) << ::testing::PrintToString(bad);
}

// The fast paths' double-double results against MPFR at 300 bits, each
// error over the bound its rounding test relies on (the kernel's relative
// bound, plus the reduction's for sin, cos and tan); the largest ratio is
// printed and must stay below 1. Also the low parts' size that the tests on
// unnormalized pairs assume.
TEST(Trig, KernelsWithinTheirBounds) {
  namespace trig = kavrix::cr::trig;
  using kavrix::cr::DD;
  mpfr_t a, b;
  mpfr_inits2(300, a, b, static_cast<mpfr_ptr>(nullptr));
  // |v - f| / bound, with f from MPFR in a.
  const auto ratio = [&](DD v, double bound) {
    mpfr_set_d(b, v.hi, MPFR_RNDN);
    mpfr_add_d(b, b, v.lo, MPFR_RNDN);
    mpfr_sub(b, b, a, MPFR_RNDN);
    return std::fabs(mpfr_get_d(b, MPFR_RNDU)) / bound;
  };
  struct Worst {
    const char* name;
    double ratio = 0, lowPart = 0;  // the largest error / bound and |lo / hi|
  };
  Worst atanW{"atan kernel"}, reflW{"atan kernel, reflected"}, asinW{"asin kernel"}, sinW{"sin"},
      cosW{"cos"}, tanW{"tan"};
  const auto note = [](Worst& w, double r, DD v) {
    w.ratio = std::max(w.ratio, r);
    if (v.hi != 0) w.lowPart = std::max(w.lowPart, std::fabs(v.lo / v.hi));
  };
  const double halfPi = 1.5707963267948966;
  for (double q : join({uniform(61, scaled(20000), 0x1p-7, 1.0), logUniform(62, scaled(2000), -27, -7)})) {
    q = std::fabs(q);
    mpfr_set_d(a, q, MPFR_RNDN);
    mpfr_atan(a, a, MPFR_RNDN);
    const DD t = trig::atanKernel(DD{q, 0.0}, false);
    note(atanW, ratio(t, trig::kAtanErr * mpfr_get_d(a, MPFR_RNDN)), t);
    mpfr_const_pi(b, MPFR_RNDN);
    mpfr_div_2ui(b, b, 1, MPFR_RNDN);
    mpfr_sub(a, b, a, MPFR_RNDN);
    const DD u = trig::atanKernel(DD{q, 0.0}, true);
    note(reflW, ratio(u, trig::kAtanErr * halfPi / 2), u);
  }
  for (double z : join({uniform(63, scaled(20000), 0x1p-7, 0.5), logUniform(64, scaled(2000), -27, -7)})) {
    z = std::fabs(z);
    mpfr_set_d(a, z, MPFR_RNDN);
    mpfr_asin(a, a, MPFR_RNDN);
    const DD t = trig::asinKernel(DD{z, 0.0});
    note(asinW, ratio(t, trig::kAsinErr * mpfr_get_d(a, MPFR_RNDN)), t);
  }
  for (double x : join({uniform(65, scaled(20000), -10, 10), uniform(66, scaled(20000), -0x1p23, 0x1p23),
                        nearSmallMultiples(4, 1000)})) {
    const trig::Reduced red = trig::reduce(x);
    const trig::Powers p = trig::powers(red.r);
    mpfr_set_d(a, x, MPFR_RNDN);
    mpfr_sin(a, a, MPFR_RNDN);
    const DD s = trig::sinOf(red.n, p);
    note(sinW, ratio(s, trig::kSinCosErr * std::fabs(mpfr_get_d(a, MPFR_RNDN)) + red.err), s);
    mpfr_set_d(a, x, MPFR_RNDN);
    mpfr_cos(a, a, MPFR_RNDN);
    const DD c = trig::sinOf(red.n + 256u, p);
    note(cosW, ratio(c, trig::kSinCosErr * std::fabs(mpfr_get_d(a, MPFR_RNDN)) + red.err), c);
    mpfr_set_d(a, x, MPFR_RNDN);
    mpfr_tan(a, a, MPFR_RNDN);
    const double at = std::fabs(mpfr_get_d(a, MPFR_RNDN));
    const DD t = trig::tanOf(red);
    note(tanW, ratio(t, trig::kTanErr * at + red.err * (1 + at * at)), t);
  }
  mpfr_clears(a, b, static_cast<mpfr_ptr>(nullptr));
  const struct {
    const Worst& w;
    double lowPart;  // what the rounding tests assume
  } checks[] = {{atanW, std::exp2(-15.5)}, {reflW, std::exp2(-15.5)}, {asinW, std::exp2(-16.1)},
                {sinW, std::exp2(-16.5)},  {cosW, std::exp2(-16.5)},  {tanW, std::exp2(-50.8)}};
  for (const auto& c : checks) {
    std::printf("%-24s largest error %.3f of its bound, low part up to 2^%.1f of the head\n", c.w.name,
                c.w.ratio, std::log2(c.w.lowPart));
    EXPECT_LT(c.w.ratio, 1.0) << c.w.name;
    EXPECT_LE(c.w.lowPart, c.lowPart) << c.w.name;
  }
}

// Arguments whose results lie nearest a midpoint, found by
// math/crmath/gen/trig_hard_cases.cpp: the fast paths must leave them
// undecided or get them right, the accurate paths get them right.
struct HardCase {
  const char* name;
  double x;
};
const HardCase kHardCases[] = {
#include "tests/math/mpfr/trig_hard_cases.inc"
};

TEST(Trig, NearMidpoints) {
  for (const Isa& is : isas()) {
    const Fns f = fnsOf(*is.trig);
    size_t checked = 0;
    for (const Fn& fn : {f.sin, f.cos, f.tan, f.atan, f.asin, f.acos}) {
      std::vector<double> xs;
      for (const HardCase& h : kHardCases)
        if (std::string(h.name) == fn.name) xs.push_back(h.x);
      expectRight(run(fn.name, fn.fast, fn.full, fn.ref, xs), std::string(fn.name) + " (" + is.name + ")");
      checked += xs.size();
    }
    EXPECT_EQ(checked, std::size(kHardCases));
  }
}

// sincos shares one reduction between the two results, and must give
// exactly sin's and cos's bits (checked against MPFR above) over their
// ranges and hard cases, its fast path deciding each where theirs does.
TEST(Trig, SinCosGivesTheBitsOfSinAndCos) {
  std::vector<double> xs;
  for (const UnaryCase& c : unaryCases(fnsOf(isa::kSse2)))
    if (std::string(c.fn.name) == "sin") {
      const std::vector<double> part = c.domain.args();
      xs.insert(xs.end(), part.begin(), part.end());
    }
  for (const HardCase& h : kHardCases)
    if (std::string(h.name) == "sin" || std::string(h.name) == "cos") xs.push_back(h.x);
  for (const Isa& is : isas()) {
    const isa::Trig& t = *is.trig;
    std::vector<std::string> bad;
    for (double x : xs) {
      double s = 0, c = 0, fs = 0, fc = 0;
      const unsigned decided = t.fastSinCos(x, s, c);
      const unsigned want = (t.fastSin(x, fs) ? 1u : 0u) | (t.fastCos(x, fc) ? 2u : 0u);
      const bool sameFast = decided == want && ((want & 1u) == 0 || bitsOf(s) == bitsOf(fs)) &&
                            ((want & 2u) == 0 || bitsOf(c) == bitsOf(fc));
      const cr::SinCos r = t.sincos(x), d = cr::sincos(x);
      const bool same = bitsOf(r.sin) == bitsOf(t.sin(x)) && bitsOf(r.cos) == bitsOf(t.cos(x)) &&
                        bitsOf(d.sin) == bitsOf(r.sin) && bitsOf(d.cos) == bitsOf(r.cos);
      if ((!sameFast || !same) && bad.size() < 10) {
        char text[96];
        std::snprintf(text, sizeof text, "%a: %s", x, same ? "fast path differs" : "result differs");
        bad.push_back(text);
      }
    }
    EXPECT_TRUE(bad.empty()) << is.name << ":\n" << ::testing::PrintToString(bad);
  }
}

TEST(Trig, Atan2OverQuadrantsAndScales) {
  struct Domain {
    const char* name;
    std::function<void(std::mt19937_64&, double&, double&)> pick;
  };
  const std::vector<Domain> domains = {
      {"any bits", [](std::mt19937_64& g, double& y, double& x) { y = randomBits(g); x = randomBits(g); }},
      {"[-10, 10]^2",
       [](std::mt19937_64& g, double& y, double& x) { y = randomIn(g, -10, 10); x = randomIn(g, -10, 10); }},
      // Quotients from 2^-700 to 2^700, operands anywhere in the range.
      {"ratios 2^+-700", [](std::mt19937_64& g, double& y, double& x) {
         const int ey = static_cast<int>(g() % 2000) - 1000;
         const int ex = std::clamp(ey + static_cast<int>(g() % 1400) - 700, -1070, 1020);
         y = std::ldexp(randomIn(g, 1, 2), ey) * ((g() & 1) ? -1 : 1);
         x = std::ldexp(randomIn(g, 1, 2), ex) * ((g() & 1) ? -1 : 1);
       }}};
  // Every pair of special values, both orders.
  const std::vector<double> s = join({specialValues(), {-0.5, 3.0, -1e-300, 1e300}});
  std::vector<double> sys, sxs;
  for (double y : s)
    for (double x : s) {
      sys.push_back(y);
      sxs.push_back(x);
    }
  for (const Isa& is : isas()) {
    const isa::Trig& tr = *is.trig;
    for (const Domain& d : domains) {
      std::mt19937_64 rng(randomSeed(41));
      std::vector<double> ys(scaled(20000)), xs(ys.size());
      for (size_t i = 0; i < ys.size(); ++i) d.pick(rng, ys[i], xs[i]);
      const Tally t = run("atan2", tr.fastAtan2, tr.atan2, mpfr_atan2, ys, xs);
      std::printf("%-4s atan2  %-26s %9zu %10zu\n", is.name, d.name, ys.size(), t.undecided);
      expectRight(t, std::string(d.name) + " (" + is.name + ")");
      EXPECT_LE(t.undecidedFraction(), 1e-3) << d.name << " (" << is.name << ")";
    }
    expectRight(run("atan2", tr.fastAtan2, tr.atan2, mpfr_atan2, sys, sxs),
                std::string("special pairs (") + is.name + ")");
  }
}

// The cases C99 Annex F fixes, with the results written out.
TEST(Trig, Atan2SpecialCases) {
  const double inf = std::numeric_limits<double>::infinity();
  const double pi = 0x1.921fb54442d18p1, halfPi = 0x1.921fb54442d18p0;
  struct Case {
    double y, x, want;
  };
  const Case cases[] = {
      {0.0, -0.0, pi},           {-0.0, -0.0, -pi},          {0.0, 0.0, 0.0},
      {-0.0, 0.0, -0.0},         {0.0, -3.0, pi},            {-0.0, -3.0, -pi},
      {0.0, 3.0, 0.0},           {-0.0, 3.0, -0.0},          {2.0, 0.0, halfPi},
      {2.0, -0.0, halfPi},       {-2.0, 0.0, -halfPi},       {inf, 5.0, halfPi},
      {-inf, -5.0, -halfPi},     {inf, inf, pi / 4},         {-inf, inf, -pi / 4},
      {inf, -inf, 0x1.2d97c7f3321d2p1}, {-inf, -inf, -0x1.2d97c7f3321d2p1},
      {5.0, -inf, pi},           {-5.0, -inf, -pi},          {5.0, inf, 0.0},
      {-5.0, inf, -0.0},
      // Quotients beyond 2^60: pi/2 and pi, rounded.
      {1e300, 1e-300, halfPi},   {1e300, -1e-300, halfPi},   {-1e-300, -1e300, -pi},
      {0x1p-1074, -1.0, pi},
      // Tiny quotients round like y/x, but an exact midpoint goes toward
      // zero (the angle lies just below the quotient): 1.5 and 2.5 times
      // the smallest subnormal give 1 and 2 times it.
      {0x3p-1074, 2.0, 0x1p-1074},  {-0x5p-1074, 2.0, -0x2p-1074}, {0x9p-1074, 6.0, 0x1p-1074},
      {0x7p-1074, 4.0, 0x2p-1074},  {1e-300, 1e10, 1e-310},
  };
  for (const Isa& is : isas())
    for (const Case& c : cases) {
      double got = 0;
      ASSERT_TRUE(is.trig->fastAtan2(c.y, c.x, got)) << c.y << ", " << c.x << " (" << is.name << ")";
      EXPECT_EQ(bitsOf(got), bitsOf(c.want)) << describe("atan2", c.y, c.x, got, c.want) << is.name;
      EXPECT_EQ(bitsOf(is.trig->atan2(c.y, c.x)), bitsOf(c.want)) << is.name;
      EXPECT_EQ(bitsOf(cr::atan2(c.y, c.x)), bitsOf(c.want));
    }
}

}  // namespace
}  // namespace kxmath
