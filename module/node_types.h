// A node type is one row: everything its two activations install.
#pragma once

#include <cstdint>

#include "core/instance.h"
#include "host/host_api.h"
#include "module/entries.h"
#include "panels/panel_framework.h"

namespace kavrix {

// How an activation fills the node-handler record.
enum class Wiring : uint8_t { Common, OneInput, Logic, View, Time, Frm2Time, NoisyChan };

enum class Persistence : uint8_t { None, Generic, VectorDefault };

struct NodeType {
  const char* server;
  const char* userName;
  const char* group;
  Wiring wiring = Wiring::Common;
  Persistence persistence = Persistence::None;
  uintptr_t kind = 0;                // KindParam, unless `function` is set
  UnaryFunction function = nullptr;  // KindParam of the one-input functions
  KxCreateFunc create = nullptr;
  EvaluateBody evaluate = nullptr;
  KxDestroyFunc destroy = nullptr;  // View wiring; the others destroy a NodeInstance
  PreviewBody preview = nullptr;    // View wiring
  KxNewTimeFunc newTime = nullptr;  // null: the no-error new-time
  PanelSpec panel = {};             // no builder: no option panel
};

// [main-thread] Fills the node-handler record by the type's wiring, with
// `entries` (the row's own callbacks behind the guard) in place of the row's:
// KX_ACTIVATE_OK, or KX_ACTIVATE_NO_SERVICE when a host service cannot be had.
int32_t activateNodeType(const NodeType& type, const RowEntries& entries, KxGlobalFunc global,
                         KxNodeHandler* record);

// [main-thread] The "NodeInterface" activation of the type.
int32_t activateInterface(const NodeType& type, int32_t version, KxGlobalFunc global, void* local);

}  // namespace kavrix
