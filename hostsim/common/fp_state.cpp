#include "hostsim/common/fp_state.h"

#include <thread>

namespace hostsim {

namespace {

uint32_t readCsr() noexcept {
  uint32_t csr;
  asm volatile("stmxcsr %0" : "=m"(csr));
  return csr;
}

void writeCsr(uint32_t csr) noexcept {
  asm volatile("ldmxcsr %0" : : "m"(csr));
}

// The run of this thread; null on threads that no run started.
thread_local FpRun* currentRun = nullptr;
thread_local uint32_t currentControl = 0;

}  // namespace

uint32_t fpControl() noexcept {
  return readCsr() & kFpControlBits;
}

FpRun runInFpState(uint32_t control, const std::function<void()>& work) {
  FpRun run;
  std::thread thread([&] {
    currentRun = &run;
    currentControl = control & kFpControlBits;
    writeCsr(currentControl);
    work();
    run.after = fpControl();
    writeCsr(kFpDefault);
    currentRun = nullptr;
  });
  thread.join();
  return run;
}

FpThread currentFpThread() noexcept {
  return {fpControl(), currentRun, currentControl};
}

void adoptFpThread(const FpThread& thread) noexcept {
  writeCsr((readCsr() & ~kFpControlBits) | (thread.control & kFpControlBits));
  currentRun = thread.run;
  currentControl = thread.runControl;
}

void noteFpStateInService() noexcept {
  FpRun* run = currentRun;
  if (run == nullptr) return;
  ++run->serviceCalls;
  if (fpControl() != currentControl) ++run->mismatches;
}

}  // namespace hostsim
