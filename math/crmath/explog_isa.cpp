// One instruction set's table of exponentials, logarithms, pow and erf;
// compiled once for the baseline and once with FMA (CMakeLists.txt).
#include "math/crmath/explog.h"
#include "math/crmath/isa.h"

namespace kavrix::cr::isa {

#if defined(KAVRIX_CR_FMA)
extern const ExpLog kExpLogFma = {
#else
extern const ExpLog kExpLogSse2 = {
#endif
    fastExp,    fastLog,    fastLog2,    fastLog10,    fastPow,    fastErf,
    whole::exp, whole::log, whole::log2, whole::log10, whole::pow, whole::erf,
};

}  // namespace kavrix::cr::isa
