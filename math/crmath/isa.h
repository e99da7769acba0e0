// The instruction sets the fast paths are compiled for: the x86-64
// baseline (SSE2), and again with fused multiply-add where the processor
// has it. Both give the same bits. In the trigonometric functions and erf
// the FMA build changes only the exact two-product of dd.h, whose result is
// unique wherever either form is exact, so every intermediate value, error
// bound and rounding test is the same. In exp, the logarithms and pow it
// also fuses multiply-adds (mulAdd in dd.h) whose roundings each path's
// error bound already counts, so each build's rounding test is proven on
// its own; a test that passes gives the correctly rounded result, which is
// unique (docs/mathematics.md).
//
// A header's inline functions go into the inline namespace of the
// translation unit's instruction set, so that the linker never merges a
// baseline copy with an FMA one.
#pragma once

#include "math/crmath/crmath.h"

#if defined(KAVRIX_CR_FMA)
#define KAVRIX_CR_ISA_BEGIN inline namespace fma {
#else
#define KAVRIX_CR_ISA_BEGIN inline namespace sse2 {
#endif
#define KAVRIX_CR_ISA_END }

namespace kavrix::cr::isa {

// One instruction set's trigonometric functions: the fast paths and the
// complete functions (fast path, else the accurate path).
struct Trig {
  bool (*fastSin)(double, double&);
  bool (*fastCos)(double, double&);
  // Bit 0 set when the sine is decided, bit 1 when the cosine is.
  unsigned (*fastSinCos)(double, double&, double&);
  bool (*fastTan)(double, double&);
  bool (*fastAtan)(double, double&);
  bool (*fastAsin)(double, double&);
  bool (*fastAcos)(double, double&);
  bool (*fastAtan2)(double, double, double&);
  double (*sin)(double);
  double (*cos)(double);
  SinCos (*sincos)(double);
  double (*tan)(double);
  double (*atan)(double);
  double (*asin)(double);
  double (*acos)(double);
  double (*atan2)(double, double);
};

extern const Trig kSse2;
extern const Trig kFma;  // only where fmaUsable()

// One instruction set's exponentials, logarithms, pow and erf, likewise.
struct ExpLog {
  bool (*fastExp)(double, double&);
  bool (*fastLog)(double, double&);
  bool (*fastLog2)(double, double&);
  bool (*fastLog10)(double, double&);
  bool (*fastPow)(double, double, double&);
  bool (*fastErf)(double, double&);
  double (*exp)(double);
  double (*log)(double);
  double (*log2)(double);
  double (*log10)(double);
  double (*pow)(double, double);
  double (*erf)(double);
};

extern const ExpLog kExpLogSse2;
extern const ExpLog kExpLogFma;  // only where fmaUsable()

#if !defined(KAVRIX_CR_FMA)  // never an FMA-built copy of these
// The compiler runtime's record of the processor, filled in once at load
// time: FMA, and AVX (which also says the system saves the VEX registers).
inline bool fmaUsable() { return __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx"); }

inline const Trig& trig() { return fmaUsable() ? kFma : kSse2; }
inline const ExpLog& expLog() { return fmaUsable() ? kExpLogFma : kExpLogSse2; }
#endif

}  // namespace kavrix::cr::isa
