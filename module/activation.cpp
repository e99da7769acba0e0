// Both activations of a node type: "NodeHandler" fills the host's
// node-handler record by the type's wiring pattern; "NodeInterface" hands
// over the instance's option panel. [main-thread]
#include "core/persist.h"
#include "host/services.h"
#include "module/node_types.h"

namespace kavrix {

namespace {

uint32_t zeroFlags(KxInstance) { return 0; }
const char* noErrorInit(KxInstance, int32_t) { return nullptr; }
const char* viewRenderInit(KxInstance, int32_t) { return nullptr; }
void doNothingCleanup(KxInstance) {}
const char* noErrorNewTime(KxInstance, int32_t, double) { return nullptr; }

void* kindParam(const NodeType& type) {
  if (type.function != nullptr) return reinterpret_cast<void*>(type.function);
  return reinterpret_cast<void*>(type.kind);
}

void setPersistence(KxInstanceFuncs* inst, Persistence persistence) {
  switch (persistence) {
    case Persistence::Generic:
      inst->copy = copyEntry<copyGeneric>;
      inst->load = loadEntry<loadGeneric>;
      inst->save = saveEntry<saveGeneric>;
      break;
    case Persistence::VectorDefault:
      inst->copy = copyEntry<copyGeneric>;
      inst->load = loadEntry<loadVectorDefault>;
      inst->save = saveEntry<saveVectorDefault>;
      break;
    case Persistence::None:
      inst->copy = copyNone;
      inst->load = loadNone;
      inst->save = saveNone;
      break;
  }
}

// The shared steps: node services, then destroy, init and flags.
int32_t commonWiring(KxGlobalFunc global, KxNodeHandler* record) {
  if (const int32_t result = acquireNodeServices(global); result != KX_ACTIVATE_OK) return result;
  record->inst->destroy = destroyInstance;
  record->rend->init = noErrorInit;
  record->flags = zeroFlags;
  return KX_ACTIVATE_OK;
}

// What every non-View activation sets after its services.
void installNodeCallbacks(const NodeType& type, const RowEntries& entries, void* priv,
                          KxNodeHandler* record) {
  record->inst->priv = priv;
  record->inst->create = type.create;
  record->evaluate = entries.evaluate;
  setPersistence(record->inst, type.persistence);
  record->rend->cleanup = doNothingCleanup;
  record->rend->newTime = entries.newTime != nullptr ? entries.newTime : noErrorNewTime;
}

int32_t viewWiring(const NodeType& type, const RowEntries& entries, KxGlobalFunc global,
                   KxNodeHandler* record) {
  if (!acquire(hostServices.drawFuncs, global, KX_SERVICE_DRAW_FUNCS)) {
    return KX_ACTIVATE_NO_SERVICE;
  }
  if (const int32_t result = acquireNodeServices(global); result != KX_ACTIVATE_OK) return result;
  record->inst->priv = reinterpret_cast<void*>(uintptr_t(uint32_t(type.kind)));
  record->inst->create = type.create;
  record->inst->destroy = type.destroy;
  record->rend->init = viewRenderInit;
  record->evaluate = nullptr;
  record->customPreview = entries.preview;
  setPersistence(record->inst, Persistence::None);
  record->rend->cleanup = doNothingCleanup;
  record->rend->newTime = noErrorNewTime;
  return KX_ACTIVATE_OK;
}

// The logic create and evaluate serve the types 0 to 3.
constexpr uintptr_t kLastLogicType = 3;

}  // namespace

int32_t activateNodeType(const NodeType& type, const RowEntries& entries, KxGlobalFunc global,
                         KxNodeHandler* record) {
  switch (type.wiring) {
    case Wiring::Common:
    case Wiring::OneInput: {
      if (const int32_t result = commonWiring(global, record); result != KX_ACTIVATE_OK)
        return result;
      installNodeCallbacks(type, entries, kindParam(type), record);
      return KX_ACTIVATE_OK;
    }
    case Wiring::Logic: {
      // A kind past the last logic type is refused with the code of a
      // missing service, 2, as the published activation answers it: a host
      // knows no other refusal of a node type.
      static_assert(KX_ACTIVATE_NO_SERVICE == 2);
      if (type.kind > kLastLogicType) return KX_ACTIVATE_NO_SERVICE;
      // The published logic activation fills these slots before it asks
      // for the node services, so a host that refuses one still finds them
      // set; hosts may rely on that, so the order stays.
      record->inst->priv = kindParam(type);
      record->inst->create = type.create;
      record->evaluate = entries.evaluate;
      if (const int32_t result = commonWiring(global, record); result != KX_ACTIVATE_OK)
        return result;
      installNodeCallbacks(type, entries, kindParam(type), record);
      return KX_ACTIVATE_OK;
    }
    case Wiring::View:
      return viewWiring(type, entries, global, record);
    case Wiring::Time: {
      if (const int32_t result = commonWiring(global, record); result != KX_ACTIVATE_OK)
        return result;
      if (hostOffersSceneServices(global)) {
        if (!acquire(hostServices.sceneInfo, global, KX_SERVICE_SCENE_INFO_11) ||
            !acquire(hostServices.timeInfo, global, KX_SERVICE_TIME_INFO)) {
          return KX_ACTIVATE_NO_SERVICE;
        }
      }
      installNodeCallbacks(type, entries, reinterpret_cast<void*>(global), record);
      return KX_ACTIVATE_OK;
    }
    case Wiring::Frm2Time: {
      if (const int32_t result = commonWiring(global, record); result != KX_ACTIVATE_OK)
        return result;
      if (hostOffersSceneServices(global) &&
          !acquire(hostServices.sceneInfo, global, KX_SERVICE_SCENE_INFO_4)) {
        return KX_ACTIVATE_NO_SERVICE;
      }
      installNodeCallbacks(type, entries, reinterpret_cast<void*>(global), record);
      return KX_ACTIVATE_OK;
    }
    case Wiring::NoisyChan: {
      if (const int32_t result = commonWiring(global, record); result != KX_ACTIVATE_OK)
        return result;
      if (!acquire(hostServices.textureFuncs, global, KX_SERVICE_TEXTURE_FUNCS)) {
        return KX_ACTIVATE_NO_SERVICE;
      }
      installNodeCallbacks(type, entries, kindParam(type), record);
      return KX_ACTIVATE_OK;
    }
  }
  return KX_ACTIVATE_NO_SERVICE;
}

int32_t activateInterface(const NodeType& type, int32_t version, KxGlobalFunc global, void* local) {
  if (type.panel.build == nullptr) return noPanelActivate(version, global, local);
  return panelActivate(type.panel, version, global, local);
}

}  // namespace kavrix
