// One instruction set's table of trigonometric functions; compiled once for
// the baseline and once with FMA (CMakeLists.txt).
#include "math/crmath/fast_trig.h"
#include "math/crmath/isa.h"

namespace kavrix::cr::isa {

#if defined(KAVRIX_CR_FMA)
extern const Trig kFma = {
#else
extern const Trig kSse2 = {
#endif
    fast::sin,  fast::cos,  fast::sincos,  fast::tan,  fast::atan,  fast::asin,  fast::acos,
    fast::atan2, whole::sin, whole::cos, whole::sincos, whole::tan, whole::atan, whole::asin,
    whole::acos, whole::atan2,
};

}  // namespace kavrix::cr::isa
