// The fast paths of the trigonometric functions and their inverses: each
// gives the correctly rounded result and true, or false when its rounding
// test cannot decide (the complete function then takes the accurate path).
// Special values and the ranges where the result is known outright are
// decided here too.
#pragma once

#include "math/crmath/crmath.h"
#include "math/crmath/isa.h"

namespace kavrix::cr {
KAVRIX_CR_ISA_BEGIN

namespace fast {

bool sin(double x, double& result);
bool cos(double x, double& result);
// Both from one reduction; bit 0 of the result says the sine is decided,
// bit 1 the cosine.
unsigned sincos(double x, double& sine, double& cosine);
bool tan(double x, double& result);
bool atan(double x, double& result);
bool atan2(double y, double x, double& result);
bool asin(double x, double& result);
bool acos(double x, double& result);

// A result known outright: stores it and says so.
inline bool decided(double value, double& result) {
  result = value;
  return true;
}

}  // namespace fast

// The complete function: the fast path, or the accurate path where the fast
// path's rounding test cannot decide.
template <bool (*Fast)(double, double&), double (*Accurate)(double)>
double complete(double x) {
  double result;
  return Fast(x, result) ? result : Accurate(x);
}

// This instruction set's complete functions; kavrix::cr's pick the
// instruction set at each call.
namespace whole {
double sin(double x);
double cos(double x);
SinCos sincos(double x);
double tan(double x);
double atan(double x);
double asin(double x);
double acos(double x);
double atan2(double y, double x);
}  // namespace whole

KAVRIX_CR_ISA_END

}  // namespace kavrix::cr
