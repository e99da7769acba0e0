// The module's callbacks as the host calls them: each enters through the
// floating-point state guard (host/fp_state.h) and hands the host's state on
// to the calls it makes into the host.
//
// The row's own functions are template arguments, so a node type stays one
// row of constant data: its activation installs these entries in their place.
#pragma once

#include "core/callbacks.h"
#include "core/instance.h"
#include "host/fp_state.h"
#include "host/host_api.h"

namespace kavrix {

using EvaluateBody = void (*)(KxInstance, const HostCall*, KxOutputID, KxValueHandle);
using PreviewBody = void (*)(HostFp, KxInstance, int32_t, int32_t);

template <EvaluateBody Body>
void evaluateEntry(KxInstance inst, void* access, KxOutputID requested, KxValueHandle value) {
  const HostCall call{access, hostFpOnEntry()};
  callInDefaultState(call.fp, Body, inst, &call, requested, value);
}

template <PreviewBody Body>
void previewEntry(KxInstance inst, int32_t width, int32_t height) {
  const HostFp fp = hostFpOnEntry();
  callInDefaultState(fp, Body, fp, inst, width, height);
}

template <KxNewTimeFunc Body>
const char* newTimeEntry(KxInstance inst, int32_t frame, double time) {
  return callInDefaultState(hostFpOnEntry(), Body, inst, frame, time);
}

template <KxCopyFunc Body>
const char* copyEntry(KxInstance to, KxInstance from) {
  return callInDefaultState(hostFpOnEntry(), Body, to, from);
}

// Off the default state, load and save hand the body a state record of the
// module's whose functions call the host's in the host's state.
const char* loadInDefaultState(HostFp host, KxLoadFunc body, KxInstance inst,
                               const KxLoadState* state);
const char* saveInDefaultState(HostFp host, KxSaveFunc body, KxInstance inst,
                               const KxSaveState* state);

template <KxLoadFunc Body>
const char* loadEntry(KxInstance inst, const KxLoadState* state) {
  const HostFp fp = hostFpOnEntry();
  if (fp.isDefault()) return Body(inst, state);
  return loadInDefaultState(fp, Body, inst, state);
}

template <KxSaveFunc Body>
const char* saveEntry(KxInstance inst, const KxSaveState* state) {
  const HostFp fp = hostFpOnEntry();
  if (fp.isDefault()) return Body(inst, state);
  return saveInDefaultState(fp, Body, inst, state);
}

// The host-facing entries of a row's own callbacks; null where the row has none.
struct RowEntries {
  KxEvaluateFunc evaluate;
  KxPreviewFunc preview;
  KxNewTimeFunc newTime;
};

template <EvaluateBody Evaluate, PreviewBody Preview, KxNewTimeFunc NewTime>
constexpr RowEntries rowEntries() {
  RowEntries entries{nullptr, nullptr, nullptr};
  if constexpr (Evaluate != nullptr) entries.evaluate = evaluateEntry<Evaluate>;
  if constexpr (Preview != nullptr) entries.preview = previewEntry<Preview>;
  if constexpr (NewTime != nullptr) entries.newTime = newTimeEntry<NewTime>;
  return entries;
}

}  // namespace kavrix
