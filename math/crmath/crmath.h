// The module's own double-precision mathematics functions.
//
// Each is correctly rounded (round to nearest, ties to even) for every
// binary64 argument, subnormals included, so its result is unique: the same
// bits on every platform, processor and thread. Special values, signed zeros
// and infinities follow C99 Annex F. An invalid operation gives the
// processor's default NaN (sign set, quiet, no payload); a NaN argument comes
// back quieted with its sign and payload. Neither errno nor the
// floating-point exception flags are part of the contract.
//
// Nothing here allocates, locks or calls the C library, and every path runs
// on the x86-64 baseline (SSE2) in bounded time and stack.
#pragma once

namespace kavrix::cr {

struct SinCos {
  double sin, cos;
};

double acos(double x);
double asin(double x);
double atan(double x);
double atan2(double y, double x);
double sin(double x);
double cos(double x);
double tan(double x);
// sin x and cos x from one argument reduction: the same bits as sin and cos.
SinCos sincos(double x);
double exp(double x);
double log(double x);
double log2(double x);
double log10(double x);
double pow(double x, double y);
double erf(double x);
double round(double x);  // halfway cases away from zero
double trunc(double x);
double fmod(double x, double y);
double sqrt(double x);

}  // namespace kavrix::cr
