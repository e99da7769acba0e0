// The fast paths of exp, log, log2, log10, pow and erf: each gives the
// correctly rounded result and true, or false when its rounding test cannot
// decide (then only the accurate path can). Special values are handled here
// too. Compiled once per instruction set (isa.h).
#pragma once

#include "math/crmath/isa.h"

namespace kavrix::cr {
KAVRIX_CR_ISA_BEGIN

bool fastExp(double x, double& result);
bool fastLog(double x, double& result);
bool fastLog2(double x, double& result);
bool fastLog10(double x, double& result);
bool fastPow(double x, double y, double& result);
bool fastErf(double x, double& result);

// This instruction set's complete functions (fast path, else the accurate
// path); kavrix::cr's pick the instruction set at each call.
namespace whole {
double exp(double x);
double log(double x);
double log2(double x);
double log10(double x);
double pow(double x, double y);
double erf(double x);
}  // namespace whole

KAVRIX_CR_ISA_END
}  // namespace kavrix::cr
