// GNU MPFR as the reference for the module's own mathematics functions:
// the correctly rounded binary64 result of any MPFR function, subnormals
// included, and helpers for random arguments and readable mismatches.
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kxmath {

using MpfrUnary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
using MpfrBinary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
using Unary = double (*)(double);
using Binary = double (*)(double, double);

// f(x) rounded to nearest binary64 (ties to even), with gradual underflow
// and overflow as binary64 has them. A NaN result is returned as the
// default NaN; callers compare NaN results by the NaN rules, not by bits.
double mpfrReference(MpfrUnary f, double x);
double mpfrReference(MpfrBinary f, double x, double y);

uint64_t bitsOf(double x);
double fromBits(uint64_t bits);

// The result bits a function must give: the reference's bits, or for a NaN
// result the quieted NaN argument (the first NaN argument, for two) or,
// when no argument is NaN, the default NaN 0xFFF8000000000000. A NaN
// argument may give a number (pow(NaN, 0) is 1): the reference decides.
uint64_t expectedBits(double reference, double x);
uint64_t expectedBits(double reference, double x, double y);

// "f(0x1.8p+0 = 1.5) = 0x1.0p+0, want 0x1.0000000000001p+0 (1 ulp)".
std::string describe(const char* name, double x, double got, double want);
std::string describe(const char* name, double x, double y, double got, double want);

// Distance in units in the last place between two finite doubles of the
// same sign, for messages.
double ulpDistance(double a, double b);

// The random sets of the mathematics tests. Every set has its usual size
// and a seed of its own, so the suite draws the same arguments every run.
// For long runs (scripts/math-long) the environment changes both:
//   KAVRIX_MATH_SCALE=N  every set is N times its usual size;
//   KAVRIX_MATH_SEED=S   every set's seed is made from S and its own.
// A failing mathematics test prints both settings; the same settings draw
// the same arguments again. A setting that is no whole number (from 1 for
// the scale) stops the run with a message naming it.
size_t randomCount(size_t usual);
uint64_t randomSeed(uint64_t own);

// This run's settings as the environment gives them, "KAVRIX_MATH_SCALE=N"
// and, when set, " KAVRIX_MATH_SEED=S".
std::string randomSettings();

// Arguments: any bit pattern (every exponent alike), and uniform in [lo, hi].
double randomBits(std::mt19937_64& rng);
double randomIn(std::mt19937_64& rng, double lo, double hi);

// Special values worth trying for any function: signed zeros, smallest and
// largest subnormals and normals, +-1, +-infinity, quiet and signalling NaNs
// with payloads and both signs.
std::vector<double> specialValues();

// Runs f against the reference over the arguments and returns the first
// `limit` mismatches described (empty when all agree).
std::vector<std::string> mismatches(const char* name, Unary f, MpfrUnary ref,
                                    const std::vector<double>& xs, size_t limit = 10);
std::vector<std::string> mismatches(const char* name, Binary f, MpfrBinary ref,
                                    const std::vector<double>& xs, const std::vector<double>& ys,
                                    size_t limit = 10);

}  // namespace kxmath
