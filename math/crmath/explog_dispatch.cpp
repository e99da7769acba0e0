// exp, log, log2, log10, pow and erf: the FMA build where the processor has
// it, the baseline's elsewhere; the same bits either way.
#include "math/crmath/crmath.h"
#include "math/crmath/isa.h"

namespace kavrix::cr {

double exp(double x) { return isa::expLog().exp(x); }
double log(double x) { return isa::expLog().log(x); }
double log2(double x) { return isa::expLog().log2(x); }
double log10(double x) { return isa::expLog().log10(x); }
double pow(double x, double y) { return isa::expLog().pow(x, y); }
double erf(double x) { return isa::expLog().erf(x); }

}  // namespace kavrix::cr
