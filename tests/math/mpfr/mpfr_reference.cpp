#include "tests/math/mpfr/mpfr_reference.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace kxmath {

namespace {

// Binary64's exponent range in MPFR's convention (significand in [1/2, 1)).
constexpr mpfr_exp_t kEmin = -1073;
constexpr mpfr_exp_t kEmax = 1024;

class Binary64Range {
 public:
  Binary64Range() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
    mpfr_set_emin(kEmin);
    mpfr_set_emax(kEmax);
  }
  ~Binary64Range() {
    mpfr_set_emin(emin_);
    mpfr_set_emax(emax_);
  }

 private:
  mpfr_exp_t emin_, emax_;
};

double finish(mpfr_t r, int ternary) {
  ternary = mpfr_check_range(r, ternary, MPFR_RNDN);
  mpfr_subnormalize(r, ternary, MPFR_RNDN);
  const double d = mpfr_get_d(r, MPFR_RNDN);
  return std::isnan(d) ? fromBits(0xFFF8000000000000u) : d;
}

uint64_t quieted(double x) { return bitsOf(x) | 0x0008000000000000u; }

std::string hex(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%a (%.17g, 0x%016llx)", x, x,
                static_cast<unsigned long long>(bitsOf(x)));
  return text;
}

}  // namespace

uint64_t bitsOf(double x) { return std::bit_cast<uint64_t>(x); }
double fromBits(uint64_t bits) { return std::bit_cast<double>(bits); }

double mpfrReference(MpfrUnary f, double x) {
  Binary64Range range;
  mpfr_t a, r;
  mpfr_init2(a, 53);
  mpfr_init2(r, 53);
  mpfr_set_d(a, x, MPFR_RNDN);
  const double d = finish(r, f(r, a, MPFR_RNDN));
  mpfr_clear(a);
  mpfr_clear(r);
  return d;
}

double mpfrReference(MpfrBinary f, double x, double y) {
  Binary64Range range;
  mpfr_t a, b, r;
  mpfr_init2(a, 53);
  mpfr_init2(b, 53);
  mpfr_init2(r, 53);
  mpfr_set_d(a, x, MPFR_RNDN);
  mpfr_set_d(b, y, MPFR_RNDN);
  const double d = finish(r, f(r, a, b, MPFR_RNDN));
  mpfr_clear(a);
  mpfr_clear(b);
  mpfr_clear(r);
  return d;
}

uint64_t expectedBits(double reference, double x) {
  if (!std::isnan(reference)) return bitsOf(reference);
  return std::isnan(x) ? quieted(x) : bitsOf(reference);
}

uint64_t expectedBits(double reference, double x, double y) {
  if (!std::isnan(reference)) return bitsOf(reference);
  if (std::isnan(x)) return quieted(x);
  return std::isnan(y) ? quieted(y) : bitsOf(reference);
}

double ulpDistance(double a, double b) {
  if (std::isnan(a) || std::isnan(b) || std::signbit(a) != std::signbit(b))
    return std::numeric_limits<double>::infinity();
  const uint64_t ia = bitsOf(std::fabs(a)), ib = bitsOf(std::fabs(b));
  return static_cast<double>(ia > ib ? ia - ib : ib - ia);
}

std::string describe(const char* name, double x, double got, double want) {
  return std::string(name) + "(" + hex(x) + ") = " + hex(got) + ", want " + hex(want) + " (" +
         std::to_string(ulpDistance(got, want)) + " ulp)";
}

std::string describe(const char* name, double x, double y, double got, double want) {
  return std::string(name) + "(" + hex(x) + ", " + hex(y) + ") = " + hex(got) + ", want " +
         hex(want) + " (" + std::to_string(ulpDistance(got, want)) + " ulp)";
}

namespace {

// The whole number in the environment variable `name`, if it is set.
std::optional<uint64_t> setting(const char* name, uint64_t least) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (*text == '-' || *end != '\0' || errno != 0 || value < least) {
    std::fprintf(stderr, "%s=%s: expected a whole number from %llu\n", name, text,
                 static_cast<unsigned long long>(least));
    std::exit(2);
  }
  return value;
}

// splitmix64's finaliser: seeds made from one another stay far apart.
uint64_t mixed(uint64_t x) {
  x += 0x9E3779B97F4A7C15u;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

}  // namespace

size_t randomCount(size_t usual) {
  static const uint64_t scale = setting("KAVRIX_MATH_SCALE", 1).value_or(1);
  return usual * size_t(scale);
}

uint64_t randomSeed(uint64_t own) {
  static const std::optional<uint64_t> seed = setting("KAVRIX_MATH_SEED", 0);
  return seed ? mixed(*seed ^ mixed(own)) : own;
}

std::string randomSettings() {
  const std::optional<uint64_t> seed = setting("KAVRIX_MATH_SEED", 0);
  return "KAVRIX_MATH_SCALE=" + std::to_string(randomCount(1)) +
         (seed ? " KAVRIX_MATH_SEED=" + std::to_string(*seed) : std::string());
}

double randomBits(std::mt19937_64& rng) { return fromBits(rng()); }

double randomIn(std::mt19937_64& rng, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(rng);
}

std::vector<double> specialValues() {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> v = {0.0,
                           -0.0,
                           std::numeric_limits<double>::denorm_min(),
                           -std::numeric_limits<double>::denorm_min(),
                           fromBits(0x000FFFFFFFFFFFFFu),
                           std::numeric_limits<double>::min(),
                           -std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::max(),
                           1.0,
                           -1.0,
                           0.5,
                           2.0,
                           inf,
                           -inf,
                           fromBits(0x7FF8000000000000u),
                           fromBits(0xFFF8000000000000u),
                           fromBits(0x7FF8000000001234u),
                           fromBits(0xFFF0000000005678u),  // signalling, negative
                           fromBits(0x7FF0000000000001u)};
  return v;
}

std::vector<std::string> mismatches(const char* name, Unary f, MpfrUnary ref,
                                    const std::vector<double>& xs, size_t limit) {
  std::vector<std::string> out;
  for (double x : xs) {
    const double want = mpfrReference(ref, x);
    const double got = f(x);
    if (bitsOf(got) != expectedBits(want, x)) {
      out.push_back(describe(name, x, got, fromBits(expectedBits(want, x))));
      if (out.size() >= limit) break;
    }
  }
  return out;
}

std::vector<std::string> mismatches(const char* name, Binary f, MpfrBinary ref,
                                    const std::vector<double>& xs, const std::vector<double>& ys,
                                    size_t limit) {
  std::vector<std::string> out;
  for (size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
    const double want = mpfrReference(ref, xs[i], ys[i]);
    const double got = f(xs[i], ys[i]);
    if (bitsOf(got) != expectedBits(want, xs[i], ys[i])) {
      out.push_back(describe(name, xs[i], ys[i], got, fromBits(expectedBits(want, xs[i], ys[i]))));
      if (out.size() >= limit) break;
    }
  }
  return out;
}

}  // namespace kxmath
