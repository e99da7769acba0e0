// sin, cos, tan and their inverses: the FMA build of the fast paths where
// the processor has it, the baseline's elsewhere; the same bits either way.
#include "math/crmath/crmath.h"
#include "math/crmath/isa.h"

namespace kavrix::cr {

double sin(double x) { return isa::trig().sin(x); }
double cos(double x) { return isa::trig().cos(x); }
SinCos sincos(double x) { return isa::trig().sincos(x); }
double tan(double x) { return isa::trig().tan(x); }
double atan(double x) { return isa::trig().atan(x); }
double asin(double x) { return isa::trig().asin(x); }
double acos(double x) { return isa::trig().acos(x); }
double atan2(double y, double x) { return isa::trig().atan2(y, x); }

}  // namespace kavrix::cr
