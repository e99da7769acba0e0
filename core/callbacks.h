// Signatures of the node callbacks, so that families declare them alike.
#pragma once

#include "host/fp_state.h"
#include "host/host_api.h"

namespace kavrix {
struct HostCall;
}

// [main-thread] Create: (KindParam, host node, error-text slot) -> instance or null.
#define KX_CREATE(name) KxInstance name(void* kind, KxNodeID node, const char** errorSlot)
// [render-thread] Evaluate: concurrently; reads the instance only. `access`
// carries the host's nodal access and floating-point state (core/instance.h).
#define KX_EVALUATE(name) \
  void name(KxInstance inst, const HostCall* access, KxOutputID requested, KxValueHandle value)
// [main-thread] Render new-time.
#define KX_NEW_TIME(name) const char* name(KxInstance inst, int32_t frame, double time)
// [render-thread] Custom preview: concurrently; reads the instance only, allocates nothing.
// `fp` is the host's floating-point state, for the calls into the host.
#define KX_PREVIEW(name) void name(HostFp fp, KxInstance inst, int32_t width, int32_t height)
