// The module's mathematics functions taken from the platform's C library:
// linked into the reference build of the module in place of math/crmath, so
// that each node's evaluate can be timed against the same node on the C
// library's functions. Never part of the module itself.
#include <cmath>

#include "math/crmath/crmath.h"

namespace kavrix::cr {

double acos(double x) { return std::acos(x); }
double asin(double x) { return std::asin(x); }
double atan(double x) { return std::atan(x); }
double atan2(double y, double x) { return std::atan2(y, x); }
double sin(double x) { return std::sin(x); }
double cos(double x) { return std::cos(x); }
SinCos sincos(double x) {
  SinCos r;
  ::sincos(x, &r.sin, &r.cos);  // the C library's one reduction for both
  return r;
}
double tan(double x) { return std::tan(x); }
double exp(double x) { return std::exp(x); }
double log(double x) { return std::log(x); }
double log2(double x) { return std::log2(x); }
double log10(double x) { return std::log10(x); }
double pow(double x, double y) { return std::pow(x, y); }
double erf(double x) { return std::erf(x); }
double round(double x) { return std::round(x); }
double trunc(double x) { return std::trunc(x); }
double fmod(double x, double y) { return std::fmod(x, y); }
double sqrt(double x) { return std::sqrt(x); }

}  // namespace kavrix::cr
