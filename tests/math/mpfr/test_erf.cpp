// The error function against GNU MPFR, in each instruction set's build. The
// fast path: whenever it decides,
// the result must be the correctly rounded one, bit for bit; and it must
// decide nearly always (a fast path that gives up everywhere is a fault
// too). The complete function: correct where the fast path declines, on
// arguments whose results lie closest to a midpoint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "math/crmath/crmath.h"
#include "math/crmath/isa.h"
#include "tests/math/mpfr/mpfr_reference.h"

namespace kxmath {
namespace {

const uint64_t kSeed = randomSeed(0x6b617672697803u);
const size_t kRandomCount = randomCount(100000);

namespace isa = kavrix::cr::isa;

struct Build {
  const char* name;
  const isa::ExpLog* fns;
};

// The builds this processor runs (the FMA one where it has FMA).
std::vector<Build> builds() {
  std::vector<Build> v = {{"sse2", &isa::kExpLogSse2}};
  if (isa::fmaUsable()) v.push_back({"fma", &isa::kExpLogFma});
  return v;
}

struct Tally {
  explicit Tally(const Build& b) : build(b) {}
  const Build& build;
  size_t tried = 0, undecided = 0;
  std::vector<std::string> wrong;
};

void check(double x, Tally* tally) {
  ++tally->tried;
  double got = 0.0;
  if (!tally->build.fns->fastErf(x, got)) {
    ++tally->undecided;
    return;
  }
  const uint64_t want = expectedBits(mpfrReference(mpfr_erf, x), x);
  if (bitsOf(got) != want && tally->wrong.size() < 10)
    tally->wrong.push_back(describe("erf", x, got, fromBits(want)));
}

std::string report(const char* what, const Tally& t) {
  std::string text = std::string(t.build.name) + " " + what + ": " + std::to_string(t.undecided) +
                     " of " + std::to_string(t.tried) + " undecided (" + randomSettings() + ")\n";
  for (const std::string& line : t.wrong) text += line + "\n";
  return text;
}

TEST(ErfFastPath, CorrectlyRoundedWhereItDecides) {
  for (const Build& b : builds()) {
    std::mt19937_64 rng(kSeed);
    struct Range {
      const char* name;
      double lo, hi;
      size_t count;  // MPFR's erf takes 25 to 50 us a call from 1 on
    };
    // Every branch of the domain, at its own scale.
    const Range ranges[] = {
        {"everyday [-6, 6]", -6.0, 6.0, kRandomCount * 2 / 5},
        {"[-1/8, 1/8]", -0.125, 0.125, kRandomCount},
        {"[5.5, 6]", 5.5, 6.0, kRandomCount / 10},
    };
    for (const Range& r : ranges) {
      Tally t(b);
      for (size_t i = 0; i < r.count; ++i) check(randomIn(rng, r.lo, r.hi), &t);
      EXPECT_TRUE(t.wrong.empty()) << report(r.name, t);
      // The bounds allow about 2^-16 of undecided cases; far more means a
      // bound or a branch has gone wrong.
      EXPECT_LE(t.undecided, t.tried / 1000 + 2) << report(r.name, t);
      std::printf("%s erf fast path, %s: %zu of %zu undecided\n", b.name, r.name, t.undecided,
                  t.tried);
    }
    Tally whole(b);
    for (size_t i = 0; i < kRandomCount; ++i) check(randomBits(rng), &whole);
    // Log-uniform over the small magnitudes: the tiny and subnormal branches.
    for (size_t i = 0; i < kRandomCount; ++i) {
      const double e = randomIn(rng, -1074.0, -3.0);
      check(std::ldexp(randomIn(rng, 1.0, 2.0), int(e)) * (rng() & 1 ? 1 : -1), &whole);
    }
    EXPECT_TRUE(whole.wrong.empty()) << report("whole range", whole);
    EXPECT_LE(whole.undecided, whole.tried / 1000 + 2) << report("whole range", whole);
  }
}

TEST(ErfFastPath, EdgesOfTheBranchesAndSpecialValues) {
  for (const Build& b : builds()) {
    std::vector<double> xs = specialValues();
    const double inf = std::numeric_limits<double>::infinity();
    // Each branch boundary and its neighbours, every interval's ends and
    // centre, the largest argument below 1, and the smallest subnormals.
    std::vector<double> centres = {6.0,       0.125,     0x1p-27, 0x1p-60, 0x1p-969,
                                   0x1p-1022, 0x1p-1074, 1e-300,  3e-320,  0x1.fffffffffffffp-1023};
    for (int i = 2; i <= 96; ++i) {
      centres.push_back(i / 16.0);
      centres.push_back((2 * i + 1) / 32.0);
    }
    for (double c : centres)
      for (double v : {c, std::nextafter(c, 0.0), std::nextafter(c, inf)}) {
        xs.push_back(v);
        xs.push_back(-v);
      }
    for (uint64_t m = 1; m < 2000; ++m) xs.push_back(fromBits(m));  // n = round(m 2/sqrt(pi))
    Tally t(b);
    for (double x : xs) check(x, &t);
    EXPECT_TRUE(t.wrong.empty()) << report("edges", t);
    EXPECT_EQ(t.undecided, 0u) << report("edges", t);

    // Where erf crosses 1 - 2^-54, the midpoint below 1, the fast path
    // cannot decide the three doubles around the crossing (the accurate path
    // does); it must not decide them wrongly.
    const double crossing = 0x1.7afb48dc96628p+2;  // 5.9215871957945083
    Tally hard(b);
    for (double x : {crossing, std::nextafter(crossing, 0.0), std::nextafter(crossing, inf)})
      check(x, &hard);
    EXPECT_TRUE(hard.wrong.empty()) << report("near 1 - 2^-54", hard);
  }
}

// The double nearest to the x with erf(x) = m, for m in (erf(3), 1), by
// Newton's iteration from the left at 200 bits (erf is concave there, so the
// iterates rise to the root).
double inverseNearOne(mpfr_srcptr m) {
  mpfr_t x, f, d;
  mpfr_inits2(200, x, f, d, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_d(x, 3.0, MPFR_RNDN);
  for (int i = 0; i < 200; ++i) {
    mpfr_erf(f, x, MPFR_RNDN);
    mpfr_sub(f, f, m, MPFR_RNDN);  // erf(x) - m < 0
    mpfr_sqr(d, x, MPFR_RNDN);
    mpfr_neg(d, d, MPFR_RNDN);
    mpfr_exp(d, d, MPFR_RNDN);
    mpfr_mul_d(d, d, 1.1283791670955126, MPFR_RNDN);  // erf'(x), 2^-53 relative is plenty
    mpfr_div(f, f, d, MPFR_RNDN);
    mpfr_sub(x, x, f, MPFR_RNDN);
    if (mpfr_zero_p(f) != 0 || mpfr_get_exp(f) < -150) break;
  }
  const double r = mpfr_get_d(x, MPFR_RNDN);
  mpfr_clears(x, f, d, static_cast<mpfr_ptr>(nullptr));
  return r;
}

TEST(Erf, CorrectNearMidpointsBelowOne) {
  for (const Build& b : builds()) {
    // Midpoints 1 - (2k + 1) 2^-54 of the grid below 1: erf's slope there is
    // e^-(x^2), down to 2^-50, so the doubles nearest the inverse give results
    // within about 2^-36 ulp of a midpoint, beyond any fast path's bound.
    std::vector<uint64_t> ks;
    for (uint64_t k = 0; k < 48; ++k) ks.push_back(k);
    for (int j = 6; j <= 30; ++j) ks.push_back((uint64_t{1} << j) + 1);
    mpfr_t m;
    mpfr_init2(m, 200);
    size_t declined = 0;
    for (uint64_t k : ks) {
      mpfr_set_ui(m, 2 * k + 1, MPFR_RNDN);
      mpfr_mul_2si(m, m, -54, MPFR_RNDN);
      mpfr_ui_sub(m, 1, m, MPFR_RNDN);
      const double centre = inverseNearOne(m);
      for (double x : {centre, std::nextafter(centre, 0.0), std::nextafter(centre, 7.0)}) {
        for (double s : {x, -x}) {
          double fast = 0.0;
          declined += b.fns->fastErf(s, fast) ? 0 : 1;
          const double got = b.fns->erf(s);
          const uint64_t want = expectedBits(mpfrReference(mpfr_erf, s), s);
          EXPECT_EQ(bitsOf(got), want) << describe("erf", s, got, fromBits(want));
        }
      }
    }
    mpfr_clear(m);
    // Most of these must have gone to the accurate path, or the test shows
    // nothing about it.
    EXPECT_GE(declined, ks.size());
    std::printf("erf near midpoints below 1: %zu of %zu to the accurate path\n", declined,
                ks.size() * 6);
  }
}

}  // namespace
}  // namespace kxmath
