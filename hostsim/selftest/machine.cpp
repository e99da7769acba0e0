/*
 * Asks the processor by CPUID for FMA and AVX, and switches the calling thread between a fixed
 * list of floating-point states. A caller picks a row of the list and holds a scoped object for
 * it, which saves the thread's control words, loads the row's and restores the saved ones at the
 * end. On processors other than x86 both features stay false and entering a state changes nothing.
 */
#include "hostsim/selftest/machine.h"

#include "hostsim/common/fp_state.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <xmmintrin.h>
#define KAVRIX_X86 1
#else
#define KAVRIX_X86 0
#endif

namespace hostsim {

namespace {

constexpr uint32_t kMxcsrDefault = kFpDefault;
constexpr uint32_t kFtz = kFpFlushToZero, kDaz = kFpDenormalsAreZero;
constexpr uint32_t kDown = kFpRoundDown, kUp = kFpRoundUp, kTowardZero = kFpRoundToZero;

#if KAVRIX_X86
uint16_t x87Control() {
  uint16_t word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}
void setX87Control(uint16_t word) {
  __asm__ volatile("fldcw %0" : : "m"(word));
}
#endif

}  // namespace

ProcessorFeatures processorFeatures() {
  ProcessorFeatures features;
#if KAVRIX_X86
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return features;
  features.fma = (c >> 12) & 1;
  const bool avx = (c >> 28) & 1, osxsave = (c >> 27) & 1;
  // XGETBV is an invalid instruction unless the system has turned on OSXSAVE, so that bit must be
  // tested before the instruction runs.
  if (avx && osxsave) {
    uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    features.avx = (low & 6) == 6;  // the system saves the XMM and YMM registers
  }
#endif
  return features;
}

const char* moduleMathBuild(const ProcessorFeatures& features) {
  return features.fma && features.avx ? "FMA" : "baseline (SSE2)";
}

const std::vector<FpState>& fpStates() {
  static const std::vector<FpState> kStates = {
      {"default", 0, 0},
      {"flush-to-zero", kFtz, 0},
      {"denormals-are-zero", kDaz, 0},
      {"flush-to-zero and denormals-are-zero", kFtz | kDaz, 0},
      {"rounding down", kDown, 0},
      {"rounding up", kUp, 0},
      {"rounding toward zero", kTowardZero, 0},
#ifdef _WIN32
      {"x87 53-bit precision", 0, 53},
      {"x87 64-bit precision", 0, 64},
#endif
  };
  return kStates;
}

ScopedFpState::ScopedFpState(const FpState& state) {
#if KAVRIX_X86
  savedMxcsr_ = _mm_getcsr();
  // The row's bits join the default word, not the one found, so the state doesn't depend on what
  // the thread had before.
  _mm_setcsr(kMxcsrDefault | state.mxcsr);
  if (state.x87Precision != 0) {
    x87_ = true;
    savedX87_ = x87Control();
    // Precision control, bits 8-9: 2 for 53 bits, 3 for 64.
    const uint16_t pc = state.x87Precision == 53 ? 0x200 : 0x300;
    // Both precision bits are cleared before the new ones go in: 0x37F with 53 bits asked for
    // becomes 0x27F.
    setX87Control(uint16_t((savedX87_ & ~0x300) | pc));
  }
#else
  (void)state;
#endif
}

ScopedFpState::~ScopedFpState() {
#if KAVRIX_X86
  if (x87_) setX87Control(savedX87_);
  _mm_setcsr(savedMxcsr_);
#endif
}

void defaultFpState() {
#if KAVRIX_X86
  _mm_setcsr(kMxcsrDefault);
#endif
}

}  // namespace hostsim
