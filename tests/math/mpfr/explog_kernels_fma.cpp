// The FMA build's kernels (explog_kernels.inc): the kernels' FMA forms,
// inlined into functions compiled for FMA, so that the rest of the test
// program stays on the baseline and runs on any processor.
#define KAVRIX_CR_FMA 1
#define KX_KERNELS fmaKernels
#define KX_TARGET [[gnu::target("avx,fma")]]
#include "tests/math/mpfr/explog_kernels.inc"
