// round, trunc, sqrt and fmod against GNU MPFR, bit for bit: random bit
// patterns (every exponent alike), the everyday range, special values, and
// the arguments where a bit-level method goes wrong first (halfway cases,
// the last fraction bit, extreme exponent ratios, subnormal results).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "math/crmath/crmath.h"
#include "tests/math/mpfr/mpfr_reference.h"

namespace kxmath {
namespace {

const uint64_t kSeed = randomSeed(0x6b617672697801u);
const size_t kRandomCount = randomCount(100000);
const double kMax = std::numeric_limits<double>::max();
const double kTiny = std::numeric_limits<double>::denorm_min();
const double kMinNormal = std::numeric_limits<double>::min();

int roundRef(mpfr_ptr r, mpfr_srcptr a, mpfr_rnd_t) { return mpfr_round(r, a); }
int truncRef(mpfr_ptr r, mpfr_srcptr a, mpfr_rnd_t) { return mpfr_trunc(r, a); }

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// Neighbours of each value, both signs: where a mask or a carry is off by
// one bit the neighbour shows it.
std::vector<double> withNeighbours(const std::vector<double>& centres) {
  std::vector<double> out;
  for (double c : centres) {
    for (double s : {c, -c}) {
      out.push_back(s);
      out.push_back(std::nextafter(s, 0.0));
      out.push_back(std::nextafter(s, s * 2.0));
    }
  }
  return out;
}

// Arguments for the one-input exact functions.
std::vector<double> unaryArguments(uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<double> xs = specialValues();
  for (size_t i = 0; i < kRandomCount; ++i) xs.push_back(randomBits(rng));
  for (size_t i = 0; i < kRandomCount; ++i) xs.push_back(randomIn(rng, -1e6, 1e6));
  for (size_t i = 0; i < kRandomCount / 10; ++i) xs.push_back(randomIn(rng, -4.0, 4.0));
  // Halfway cases and their neighbours, near every exponent that has
  // fraction bits below the units place.
  std::vector<double> centres = {0.5, 1.0, 1.5, 2.5, 0.49999999999999994, 4503599627370495.5,
                                 4503599627370496.0, 9007199254740991.0, kMinNormal, kTiny};
  for (int k = 0; k <= 53; ++k) {
    const double p = std::ldexp(1.0, k);
    centres.push_back(p);
    centres.push_back(p + 0.5);
    centres.push_back(p - 0.5);
    centres.push_back(std::ldexp(3.0, k - 2));  // 0.75 * 2^k
  }
  for (double v : withNeighbours(centres)) xs.push_back(v);
  return xs;
}

struct UnaryFunction {
  const char* name;
  Unary f;
  MpfrUnary ref;
};

TEST(ExactFunctions, OneInputAgreeWithMpfr) {
  const UnaryFunction functions[] = {
      {"round", kavrix::cr::round, roundRef},
      {"trunc", kavrix::cr::trunc, truncRef},
      {"sqrt", kavrix::cr::sqrt, mpfr_sqrt},
  };
  std::vector<double> xs = unaryArguments(kSeed);
  // sqrt: exact squares and the doubles next to them, whose roots lie
  // nearest to a midpoint between two doubles.
  std::mt19937_64 rng(kSeed + 1);
  for (size_t i = 0; i < kRandomCount / 10; ++i) {
    const double r = randomIn(rng, 1.0, 2.0) * std::ldexp(1.0, int(rng() % 1000) - 500);
    xs.push_back(std::nextafter(r * r, 0.0));
    xs.push_back(std::nextafter(r * r, kMax));
  }
  for (const UnaryFunction& fn : functions) {
    const auto bad = mismatches(fn.name, fn.f, fn.ref, xs);
    EXPECT_TRUE(bad.empty()) << joined(bad);
  }
}

TEST(ExactFunctions, HalfwayCasesAndNaNBits) {
  struct Case {
    const char* name;
    Unary f;
    double x;
    uint64_t want;
  };
  const Case cases[] = {
      {"round", kavrix::cr::round, 0.49999999999999994, bitsOf(0.0)},  // not 1: no x + 0.5
      {"round", kavrix::cr::round, 2.5, bitsOf(3.0)},                  // away from zero
      {"round", kavrix::cr::round, -2.5, bitsOf(-3.0)},
      {"round", kavrix::cr::round, -0.4, bitsOf(-0.0)},                // sign kept
      {"round", kavrix::cr::round, 4503599627370495.5, bitsOf(4503599627370496.0)},
      {"trunc", kavrix::cr::trunc, -1.7, bitsOf(-1.0)},
      {"trunc", kavrix::cr::trunc, -kTiny, bitsOf(-0.0)},
      {"sqrt", kavrix::cr::sqrt, -1.0, 0xFFF8000000000000u},            // default NaN
      {"sqrt", kavrix::cr::sqrt, -std::numeric_limits<double>::infinity(), 0xFFF8000000000000u},
      {"sqrt", kavrix::cr::sqrt, -0.0, bitsOf(-0.0)},
      {"sqrt", kavrix::cr::sqrt, fromBits(0x7FF0000000001234u), 0x7FF8000000001234u},  // quieted
      {"sqrt", kavrix::cr::sqrt, fromBits(0xFFF8000000000042u), 0xFFF8000000000042u},
      {"round", kavrix::cr::round, fromBits(0xFFF0000000000042u), 0xFFF8000000000042u},
      {"trunc", kavrix::cr::trunc, fromBits(0x7FF0000000000001u), 0x7FF8000000000001u},
  };
  for (const Case& c : cases) {
    const double got = c.f(c.x);
    EXPECT_EQ(bitsOf(got), c.want) << describe(c.name, c.x, got, fromBits(c.want));
  }
}

// Pairs for fmod: whole-range bit patterns, the everyday range, and
// ratios from 1 to the largest there is, with subnormal divisors and
// divisors of few significant bits.
void fmodArguments(uint64_t seed, std::vector<double>* xs, std::vector<double>* ys) {
  std::mt19937_64 rng(seed);
  auto add = [&](double x, double y) {
    xs->push_back(x);
    ys->push_back(y);
  };
  const std::vector<double> specials = specialValues();
  for (double x : specials)
    for (double y : specials) add(x, y);
  for (size_t i = 0; i < kRandomCount; ++i) add(randomBits(rng), randomBits(rng));
  for (size_t i = 0; i < kRandomCount; ++i) add(randomIn(rng, -100, 100), randomIn(rng, -7, 7));
  for (size_t i = 0; i < kRandomCount / 10; ++i) {
    // |x| huge against a tiny or subnormal |y|: the longest divisions.
    const double x = fromBits(rng() | 0x7FE0000000000000u) * (rng() & 1 ? 1.0 : 0.5);
    add(x, fromBits(rng() & 0x800FFFFFFFFFFFFFu));  // subnormal y (or zero)
    add(x, fromBits(rng() % 0x0040000000000000u));  // y near the smallest normals
    // Both subnormal: the result is a subnormal too.
    add(fromBits(rng() & 0x000FFFFFFFFFFFFFu), fromBits(rng() & 0x0000FFFFFFFFFFFFu));
    // A divisor with few significant bits, against any x.
    add(randomBits(rng), std::ldexp(double(rng() % 64 + 1), int(rng() % 2100) - 1100));
    // x a near multiple of y: a remainder of a few ulps, or nearly y.
    const double y = randomIn(rng, 1.0, 2.0) * std::ldexp(1.0, int(rng() % 200) - 100);
    const double n = std::ldexp(double(rng() % 1000000 + 1), int(rng() % 100));
    add(std::nextafter(n * y, 0.0), y);
    add(std::nextafter(n * y, kMax), y);
  }
  add(kMax, kTiny);
  add(-kMax, kTiny);
  add(kMax, std::nextafter(kMinNormal, 0.0));
  add(kMax, kMinNormal);
  add(kMax, 3.0);
  add(kMinNormal, kTiny * 3);
  add(5.0, std::numeric_limits<double>::infinity());
  add(-0.0, 5.0);
  add(-6.0, 3.0);   // a zero remainder takes the sign of x
  add(6.0, -3.0);
}

TEST(ExactFunctions, FmodIsExactForEveryPair) {
  std::vector<double> xs, ys;
  fmodArguments(kSeed + 2, &xs, &ys);
  const auto bad = mismatches("fmod", kavrix::cr::fmod, mpfr_fmod, xs, ys);
  EXPECT_TRUE(bad.empty()) << joined(bad);
}

TEST(ExactFunctions, FmodSpecialCases) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x, y;
    uint64_t want;
  };
  const Case cases[] = {
      {7.0, inf, bitsOf(7.0)},    // fmod(x, inf) = x
      {-7.0, -inf, bitsOf(-7.0)},
      {-0.0, 3.0, bitsOf(-0.0)},  // fmod(+-0, y) = +-0
      {inf, 3.0, 0xFFF8000000000000u},  // invalid: default NaN
      {3.0, -0.0, 0xFFF8000000000000u},
      {fromBits(0x7FF0000000000007u), fromBits(0xFFF8000000000009u), 0x7FF8000000000007u},
      {3.0, fromBits(0xFFF0000000000009u), 0xFFF8000000000009u},
      {-6.0, 3.0, bitsOf(-0.0)},
  };
  for (const Case& c : cases) {
    const double got = kavrix::cr::fmod(c.x, c.y);
    EXPECT_EQ(bitsOf(got), c.want) << describe("fmod", c.x, c.y, got, fromBits(c.want));
  }
}

}  // namespace
}  // namespace kxmath
