// What the selftest knows of the machine it runs on: the processor's
// features, read with its own CPUID check, and the floating-point states a
// calling thread may be in when it calls the module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostsim {

struct ProcessorFeatures {
  bool fma = false;
  bool avx = false;  // the processor has it and the system saves its registers
};
ProcessorFeatures processorFeatures();

// The build of the mathematics functions the module's rule picks on such
// a processor: its FMA build where the processor has both FMA and AVX,
// else its baseline (SSE2) build. The module reports its choice to nobody.
const char* moduleMathBuild(const ProcessorFeatures& features);

// A floating-point state of the calling thread: the SSE control word's
// flush-to-zero, denormals-are-zero and rounding bits, and (Windows) the
// x87 precision.
struct FpState {
  const char* name;
  uint32_t mxcsr;    // OR-ed into the default control word
  int x87Precision;  // 0: as found, else 53 or 64 bits
};

// Every state the selftest runs in, the default first.
const std::vector<FpState>& fpStates();

// Puts the calling thread into `state` for its lifetime, then back.
class ScopedFpState {
 public:
  explicit ScopedFpState(const FpState& state);
  ~ScopedFpState();
  ScopedFpState(const ScopedFpState&) = delete;
  ScopedFpState& operator=(const ScopedFpState&) = delete;

 private:
  uint32_t savedMxcsr_ = 0;
  uint16_t savedX87_ = 0;
  bool x87_ = false;
};

// The calling thread's state as the default: round to nearest, no flushing,
// exceptions masked.
void defaultFpState();

}  // namespace hostsim
