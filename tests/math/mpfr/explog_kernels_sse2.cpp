// The baseline build's kernels (explog_kernels.inc).
#define KX_KERNELS sse2Kernels
#define KX_TARGET
#include "tests/math/mpfr/explog_kernels.inc"
