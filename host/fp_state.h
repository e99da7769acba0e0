// The thread's floating-point control state at the border between host and
// module.
//
// A host may call the module on threads whose SSE control state (MXCSR bits
// 6 to 15: rounding, flush-to-zero, denormals-are-zero, exception masks) is
// not the default; renderers often set flush-to-zero for speed. The module's
// results are fixed to the bit only in the default state, so every callback
// that computes runs in it, and every call back into the host runs in the
// host's own state again. The status flags (bits 0 to 5) are left to
// accumulate as they would without the switch.
//
// The switch is one function, callInState, that the compiler never inlines
// and whose callee it cannot see: no floating-point work of either side can
// be moved into the window where the other side's state holds. On a thread
// already in the default state the guard costs one read of MXCSR and a
// compare, and writes nothing.
#pragma once

#include <cstdint>
#include <type_traits>

#if !defined(__x86_64__)
#error "the floating-point state guard is written for x86-64"
#endif

namespace kavrix {

// MXCSR's control bits; below them lie the status flags.
inline constexpr uint32_t kFpControlBits = 0xFFC0u;
// Round to nearest, no flush-to-zero, no denormals-are-zero, every exception masked.
inline constexpr uint32_t kFpDefaultControl = 0x1F80u;

inline uint32_t readFpState() {
  uint32_t csr;
  asm volatile("stmxcsr %0" : "=m"(csr));
  return csr;
}

// Sets the control bits to `control` and keeps the status flags.
inline void writeFpControl(uint32_t control) {
  const uint32_t csr = (readFpState() & ~kFpControlBits) | control;
  asm volatile("ldmxcsr %0" : : "m"(csr));
}

inline bool isDefaultFpControl(uint32_t control) {
  return control == kFpDefaultControl;
}

// f(args...) with the control bits set to `inside`, then those found on
// entry again. The empty asm hides f's identity, so neither inlining nor a
// specialised clone can pull f's body between the two writes.
template <typename R, typename... P>
[[gnu::noinline]] R callInState(uint32_t inside, R (*f)(P...), std::type_identity_t<P>... args) {
  asm volatile("" : "+r"(f));
  const uint32_t outside = readFpState() & kFpControlBits;
  writeFpControl(inside);
  if constexpr (std::is_void_v<R>) {
    f(args...);
    writeFpControl(outside);
  } else {
    R result = f(args...);
    writeFpControl(outside);
    return result;
  }
}

// The host's control bits as a module callback found them: what every call
// into the host from inside that callback runs in.
struct HostFp {
  uint32_t control;

  bool isDefault() const { return isDefaultFpControl(control); }

  // A call into the host, in the host's state.
  template <typename R, typename... P>
  R call(R (*f)(P...), std::type_identity_t<P>... args) const {
    if (isDefault()) return f(args...);
    return callInState<R, P...>(control, f, args...);
  }
};

inline HostFp hostFpOnEntry() {
  return HostFp{readFpState() & kFpControlBits};
}

// A module callback's body in the default state: body(args...) as it is on
// a thread already there, else through the switch.
template <typename R, typename... P>
inline R callInDefaultState(HostFp host, R (*body)(P...), std::type_identity_t<P>... args) {
  if (host.isDefault()) return body(args...);
  return callInState<R, P...>(kFpDefaultControl, body, args...);
}

}  // namespace kavrix
