// The kernels of exp, the logarithms and pow as each instruction set's
// build computes them, for the kernel bound tests: the same inline kernels,
// compiled once for the baseline and once with the FMA build's operations
// (explog_kernels_fma.cpp).
#pragma once

namespace kxmath {

// A kernel's parts, whichever kernel: hi + lo + tail, and what its bound
// needs (r^2 of the quick step, the size, the exponent of exp, the error
// bound y log x gives).
struct KernelParts {
  double hi = 0, lo = 0, tail = 0;
  double size = 0, rr = 0, err = 0;
  int exponent = 0;
};

struct ExpLogKernels {
  KernelParts (*logQuick)(double x);
  KernelParts (*log2Quick)(double x);
  KernelParts (*logPrecise)(double x);
  KernelParts (*exp)(double zh, double zl);
  KernelParts (*yLogX)(double x, double y);
  KernelParts (*yLogXQuick)(double x, double y);
};

const ExpLogKernels& sse2Kernels();
const ExpLogKernels& fmaKernels();  // only where the processor has FMA

}  // namespace kxmath
