// The calling thread's floating-point control state, as the host keeps it.
//
// A host's threads may run in any SSE control state (MXCSR bits 6 to 15:
// rounding, flush-to-zero, denormals-are-zero, exception masks). The module
// must compute in the default state whatever the caller's, and give the host
// its own state back in every service call and on return. runInFpState runs
// work on a thread in a chosen state and counts the service calls that find
// the thread in any other.
#pragma once

#include <cstdint>
#include <functional>

namespace hostsim {

inline constexpr uint32_t kFpControlBits = 0xFFC0u;
// Round to nearest, no flush-to-zero, no denormals-are-zero, every exception masked.
inline constexpr uint32_t kFpDefault = 0x1F80u;
inline constexpr uint32_t kFpFlushToZero = 0x8000u;
inline constexpr uint32_t kFpDenormalsAreZero = 0x0040u;
inline constexpr uint32_t kFpRoundDown = 0x2000u;
inline constexpr uint32_t kFpRoundUp = 0x4000u;
inline constexpr uint32_t kFpRoundToZero = 0x6000u;

// The calling thread's control bits.
uint32_t fpControl() noexcept;

// What a run in one state saw.
struct FpRun {
  uint32_t after = 0;         // the control bits when the work returned
  uint64_t serviceCalls = 0;  // service calls made on the thread
  uint64_t mismatches = 0;    // of those, the ones that found other control bits
};

// Runs `work` on a new thread whose control bits are `control` (status
// flags clear), and waits for it.
FpRun runInFpState(uint32_t control, const std::function<void()>& work);

// A thread's control bits and run, for work handed to another thread (the
// large-stack thread of deep samples) that must run as on the caller.
struct FpThread {
  uint32_t control = kFpDefault;
  FpRun* run = nullptr;
  uint32_t runControl = 0;
};
FpThread currentFpThread() noexcept;
// Makes the calling thread's control bits and run those of `thread`.
void adoptFpThread(const FpThread& thread) noexcept;

// Called at the start of every service: on a thread of runInFpState,
// counts the call, and a mismatch when the control bits are not the run's.
void noteFpStateInService() noexcept;

}  // namespace hostsim
