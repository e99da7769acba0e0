// A minimal host for measuring the module: loads the built module through
// its exported descriptor and answers every service from fixed records.
// Inputs are answered from constants (input-evaluate copies a stored value),
// output-set stores the value; there is no graph and no cache. Nothing is
// allocated on the evaluate, preview and panel paths, so the allocation
// tests can drive the module through it too.
//
// One host per process: the module caches the service records it is handed
// for the life of the process. Everything runs on the calling thread.
#pragma once

#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_api.h"

namespace kxbench {

inline constexpr int kMaxPorts = 8;
inline constexpr int kMaxPanels = 256;
inline constexpr int kMaxControls = 32;

// Copies one value of `size` bytes (4, 8 or 24) with fixed-size copies,
// so that the host's own share of each call stays small.
inline void copyValue(void* destination, const void* source, size_t size) {
  if (size == sizeof(double)) {
    std::memcpy(destination, source, sizeof(double));
  } else if (size == 3 * sizeof(double)) {
    std::memcpy(destination, source, 3 * sizeof(double));
  } else {
    std::memcpy(destination, source, sizeof(int32_t));
  }
}

inline size_t valueSize(int32_t type) {
  switch (type) {
    case KX_TYPE_COLOR:
    case KX_TYPE_VECTOR:
      return 3 * sizeof(double);
    case KX_TYPE_INTEGER:
      return sizeof(int32_t);
    default:
      return sizeof(double);
  }
}

struct MinNode;

struct MinInput {
  MinNode* node = nullptr;
  int index = 0;
  int32_t type = 0;
  int32_t connected = 1;
  alignas(8) unsigned char value[24] = {};
  size_t size = 0;
};

struct MinOutput {
  MinNode* node = nullptr;
  int32_t type = 0;
};

// The value handle handed to evaluate: output-set copies into it.
struct ValueSink {
  size_t size = sizeof(double);
  int32_t set = 0;
  alignas(8) unsigned char bytes[24] = {};
};

struct MinPanel {
  KxPanelGetFunc get = nullptr;
  KxPanelSetFunc set = nullptr;
  KxPanelChangedFunc notify = nullptr;
  uint32_t ids[kMaxControls] = {};
  size_t sizes[kMaxControls] = {};
  size_t count = 0;
  KxInstance bound = nullptr;
  void* data = nullptr;
  bool destroyed = false;
};

struct MinNode {
  std::string server;
  KxInstanceFuncs inst{};
  KxRenderFuncs rend{};
  KxNodeHandler handler{};
  int itemRecord = 0;
  KxInstance instance = nullptr;
  MinInput inputs[kMaxPorts];
  int inputCount = 0;
  MinOutput outputs[kMaxPorts];
  int outputCount = 0;
  int32_t previewMode = 0;
  KxPanelID panel = nullptr;
};

// What the floor replays: one host call the module made.
struct Call {
  enum Kind : uint8_t { Connected, Evaluate, Set, Noise, DrawBox, DrawLine, DrawText } kind;
  void* target;  // input, value handle or node
};

// The constant a connected input of `type` delivers at input slot `index`:
// ordinary, non-degenerate values (fractions in (0, 1), rows of a frame
// that is not singular), so that nodes take their general path.
inline void constantFor(int32_t type, int index, unsigned char* out) {
  static const double kScalars[kMaxPorts] = {0.3, 0.7, 0.45, 0.9, 0.15, 0.6, 0.35, 0.8};
  static const double kVectors[kMaxPorts][3] = {
      {0.8, 0.1, -0.3}, {0.2, 0.9, 0.1},  {-0.1, 0.3, 0.95}, {0.5, -0.4, 0.2},
      {0.6, 0.7, -0.1}, {0.1, -0.2, 0.9}, {0.3, 0.3, 0.3},   {0.4, 0.5, 0.6}};
  const int k = index % kMaxPorts;
  switch (type) {
    case KX_TYPE_COLOR:
    case KX_TYPE_VECTOR:
      std::memcpy(out, kVectors[k], sizeof kVectors[k]);
      break;
    case KX_TYPE_INTEGER: {
      const int32_t n = 1 + k % 2;
      std::memcpy(out, &n, sizeof n);
      break;
    }
    default:
      std::memcpy(out, &kScalars[k], sizeof(double));
      break;
  }
}

class MinimalHost {
 public:
  static MinimalHost& get() {
    static MinimalHost host;
    return host;
  }

  // Loads the module once; false with `error` set when it cannot be had.
  bool load(const char* path, std::string* error) {
    if (descriptor_ == nullptr) descriptor_ = open(path, error);
    return descriptor_ != nullptr;
  }

  // Loads another build of the module beside the first (each keeps its own
  // state); its nodes come from createNode with the descriptor returned.
  // Null with `error` set when it cannot be had.
  static const KxModuleDescriptor* open(const char* path, std::string* error) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      *error = dlerror();
      return nullptr;
    }
    const auto* descriptor = static_cast<const KxModuleDescriptor*>(dlsym(handle, "_mod_descrip"));
    if (descriptor == nullptr || descriptor->sync != KX_MODULE_SYNC) {
      *error = std::string(path) + ": no module descriptor";
      return nullptr;
    }
    if (descriptor->startup != nullptr) descriptor->startup();
    return descriptor;
  }

  // The server names of one class, in table order.
  std::vector<std::string> servers(std::string_view className) const {
    std::vector<std::string> names;
    for (const KxServerRecord* r = descriptor_->servers; r->className != nullptr; ++r) {
      if (className == r->className) names.emplace_back(r->serverName);
    }
    return names;
  }

  const KxServerRecord* server(std::string_view className, std::string_view name,
                               const KxModuleDescriptor* from = nullptr) const {
    for (const KxServerRecord* r = (from ? from : descriptor_)->servers; r->className != nullptr;
         ++r) {
      if (className == r->className && name == r->serverName) return r;
    }
    return nullptr;
  }

  // The menu name from the server's tags, or "".
  std::string userName(std::string_view name) const {
    const KxServerRecord* record = server("NodeHandler", name);
    if (record == nullptr || record->tags == nullptr) return {};
    for (const KxTag* tag = record->tags; tag->text != nullptr; ++tag) {
      if (tag->code == KX_TAG_USER_NAME) return tag->text;
    }
    return {};
  }

  // Activates the server (of the first module, or of `from`) and creates
  // one node on it; null when refused.
  MinNode* createNode(const std::string& name, std::string* error,
                      const KxModuleDescriptor* from = nullptr) {
    const KxServerRecord* record = server("NodeHandler", name, from);
    if (record == nullptr) {
      *error = name + ": no such server";
      return nullptr;
    }
    nodes_.emplace_back(new MinNode);
    MinNode* node = nodes_.back();
    node->server = name;
    node->handler.inst = &node->inst;
    node->handler.item = &node->itemRecord;
    node->handler.rend = &node->rend;
    const int32_t result = record->activate(4, &global, &node->handler, nullptr);
    if (result != 0 || node->inst.create == nullptr) {
      *error = name + ": activation returned " + std::to_string(result);
      return nullptr;
    }
    const char* text = nullptr;
    node->instance = node->inst.create(node->inst.priv, node, &text);
    if (node->instance == nullptr) {
      *error = name + ": create failed" + (text ? std::string(": ") + text : std::string());
      return nullptr;
    }
    return node;
  }

  // Activates the node's "NodeInterface" server; its panel, or null.
  MinPanel* openPanel(MinNode* node) {
    const KxServerRecord* record = server("NodeInterface", node->server);
    if (record == nullptr) return nullptr;
    KxNodeInterface face{};
    face.inst = node->instance;
    if (record->activate(4, &global, &face, nullptr) != 0) return nullptr;
    node->panel = face.panel;
    return static_cast<MinPanel*>(face.panel);
  }

  void destroyNode(MinNode* node) {
    if (node->inst.destroy != nullptr && node->instance != nullptr) {
      node->inst.destroy(node->instance);
    }
    node->instance = nullptr;
  }

  // While tracing, the evaluation services append every call to `trace`.
  void startTrace(std::vector<Call>* trace) {
    trace_ = trace;
    inputFuncs_.evaluate = &traceEvaluate;
    inputFuncs_.connected = &traceConnected;
    outputFuncs_.setValue = &traceSetValue;
    textureFuncs_.noise = &traceNoise;
    drawFuncs_ = {&traceDrawBox, &traceDrawLine, &traceDrawText};
  }
  void stopTrace() {
    trace_ = nullptr;
    inputFuncs_.evaluate = &inputEvaluate;
    inputFuncs_.connected = &inputConnected;
    outputFuncs_.setValue = &outputSet;
    textureFuncs_.noise = &noise;
    drawFuncs_ = {&drawBox, &drawLine, &drawText};
  }

  // The service records, as the module sees them.
  const KxInputFuncs* inputFuncs() const { return &inputFuncs_; }
  const KxOutputFuncs* outputFuncs() const { return &outputFuncs_; }
  const KxTextureFuncs* textureFuncs() const { return &textureFuncs_; }
  const KxDrawFuncs* drawFuncs() const { return &drawFuncs_; }
  int instanceUpdates() const { return instanceUpdates_; }

  // ---- The host's services; none of them allocates.

  static void* global(const char* name, int32_t) {
    MinimalHost& h = get();
    const std::string_view n(name);
    if (n == KX_SERVICE_NODE_FUNCS) return &h.nodeFuncs_;
    if (n == KX_SERVICE_INPUT_FUNCS) return &h.inputFuncs_;
    if (n == KX_SERVICE_OUTPUT_FUNCS) return &h.outputFuncs_;
    if (n == KX_SERVICE_INSTANCE_UPDATE) return reinterpret_cast<void*>(&instanceUpdate);
    if (n == KX_SERVICE_SCENE_INFO_11 || n == KX_SERVICE_SCENE_INFO_4) return &h.sceneInfo_;
    if (n == KX_SERVICE_TIME_INFO) return &h.timeInfo_;
    if (n == KX_SERVICE_TEXTURE_FUNCS) return &h.textureFuncs_;
    if (n == KX_SERVICE_DRAW_FUNCS) return &h.drawFuncs_;
    if (n == KX_SERVICE_XPANEL) return &h.panelFuncs_;
    if (n == KX_SERVICE_SYSTEM_ID) return nullptr;  // scene and time services offered
    return nullptr;
  }

  static void nodeColor(KxNodeID, const int32_t*) {}
  static void previewMode(KxNodeID node, int32_t mode) {
    static_cast<MinNode*>(node)->previewMode = mode;
  }

  static KxInputID inputCreate(KxNodeID id, int32_t type, const char*, KxInputEventFunc) {
    auto* node = static_cast<MinNode*>(id);
    if (node->inputCount == kMaxPorts) return nullptr;
    MinInput* input = &node->inputs[node->inputCount];
    input->node = node;
    input->index = node->inputCount++;
    input->type = type;
    input->size = valueSize(type);
    constantFor(type, input->index, input->value);
    return input;
  }
  static int32_t inputEvaluate(KxInputID id, void*, void* destination) {
    const auto* input = static_cast<const MinInput*>(id);
    if (input == nullptr || !input->connected) return 0;
    copyValue(destination, input->value, input->size);
    return 1;
  }
  static int32_t inputConnected(KxInputID id) {
    const auto* input = static_cast<const MinInput*>(id);
    return input != nullptr && input->connected;
  }

  static KxOutputID outputCreate(KxNodeID id, int32_t type, const char*) {
    auto* node = static_cast<MinNode*>(id);
    if (node->outputCount == kMaxPorts) return nullptr;
    MinOutput* output = &node->outputs[node->outputCount++];
    output->node = node;
    output->type = type;
    return output;
  }
  static void outputSet(KxValueHandle handle, const void* data) {
    auto* sink = static_cast<ValueSink*>(handle);
    copyValue(sink->bytes, data, sink->size);
    sink->set = 1;
  }

  static int32_t instanceUpdate(const char*, KxInstance) {
    ++get().instanceUpdates_;
    return 1;
  }
  static double noise(const double*) { return 0.5; }
  static void drawBox(KxNodeID, uint32_t, int32_t, int32_t, int32_t, int32_t) {}
  static void drawLine(KxNodeID, uint32_t, int32_t, int32_t, int32_t, int32_t) {}
  static void drawText(KxNodeID, const char*, uint32_t, int32_t, int32_t) {}

  // ---- "LWXPanel": a fixed pool of panels.
  static KxPanelID panelCreate(int32_t, const KxPanelControl*) {
    MinimalHost& h = get();
    if (h.panelCount_ == kMaxPanels) return nullptr;
    return &h.panels_[h.panelCount_++];
  }
  static void panelDescribe(KxPanelID id, const KxPanelData* data, KxPanelGetFunc get,
                            KxPanelSetFunc set) {
    auto* panel = static_cast<MinPanel*>(id);
    panel->get = get;
    panel->set = set;
    for (; data->id != 0 && panel->count < kMaxControls; ++data) {
      const std::string_view kind = data->kind ? data->kind : "";
      panel->ids[panel->count] = data->id;
      panel->sizes[panel->count] = kind == "float3"    ? 3 * sizeof(double)
                                   : kind == "integer" ? sizeof(int32_t)
                                                       : sizeof(double);
      ++panel->count;
    }
  }
  // Finds the change notification; the other hints are read past by arity.
  static void panelHint(KxPanelID id, uint32_t, const uintptr_t* words) {
    auto* panel = static_cast<MinPanel*>(id);
    for (size_t k = 0; words[k] != 0;) {
      const uintptr_t tag = words[k++];
      switch (tag) {
        case KX_HINT_CHANGE_NOTIFY:
          panel->notify = reinterpret_cast<KxPanelChangedFunc>(words[k++]);
          break;
        case KX_HINT_INPUT_DEFAULT:
          k += 2;
          break;
        case KX_HINT_NO_EFFECT:
          k += 1;
          break;
        case KX_HINT_CHOICE_ITEMS:
          k += 3;
          break;
        case KX_HINT_SIDE_BY_SIDE:
        case KX_HINT_GROUP_END:
          while (words[k] != 0) ++k;
          ++k;
          break;
        default:
          return;  // unknown: stop reading
      }
    }
  }
  static void panelBind(KxPanelID id, KxInstance inst) { static_cast<MinPanel*>(id)->bound = inst; }
  static void panelSetData(KxPanelID id, uint32_t key, void* data) {
    if (key == 0) static_cast<MinPanel*>(id)->data = data;
  }
  static void* panelGetData(KxPanelID id, uint32_t key) {
    return key == 0 ? static_cast<MinPanel*>(id)->data : nullptr;
  }
  static void panelRefresh(KxPanelID, KxInputID, int32_t, int32_t) {}
  static void panelDestroy(KxPanelID id) { static_cast<MinPanel*>(id)->destroyed = true; }

 private:
  MinimalHost() = default;
  ~MinimalHost() {
    for (MinNode* node : nodes_) delete node;
  }

  static void record(Call::Kind kind, void* target) {
    if (std::vector<Call>* trace = get().trace_) trace->push_back({kind, target});
  }
  static int32_t traceEvaluate(KxInputID id, void* access, void* destination) {
    record(Call::Evaluate, id);
    return inputEvaluate(id, access, destination);
  }
  static int32_t traceConnected(KxInputID id) {
    record(Call::Connected, id);
    return inputConnected(id);
  }
  static void traceSetValue(KxValueHandle handle, const void* data) {
    record(Call::Set, handle);
    outputSet(handle, data);
  }
  static double traceNoise(const double point[3]) {
    record(Call::Noise, nullptr);
    return noise(point);
  }
  static void traceDrawBox(KxNodeID node, uint32_t c, int32_t x, int32_t y, int32_t w, int32_t h) {
    record(Call::DrawBox, node);
    drawBox(node, c, x, y, w, h);
  }
  static void traceDrawLine(KxNodeID node, uint32_t c, int32_t x, int32_t y, int32_t x2,
                            int32_t y2) {
    record(Call::DrawLine, node);
    drawLine(node, c, x, y, x2, y2);
  }
  static void traceDrawText(KxNodeID node, const char* text, uint32_t c, int32_t x, int32_t y) {
    record(Call::DrawText, node);
    drawText(node, text, c, x, y);
  }

  const KxModuleDescriptor* descriptor_ = nullptr;
  std::vector<MinNode*> nodes_;
  std::vector<Call>* trace_ = nullptr;
  int instanceUpdates_ = 0;

  KxNodeFuncs nodeFuncs_{&nodeColor, &previewMode};
  KxInputFuncs inputFuncs_{&inputCreate, &inputEvaluate, &inputConnected};
  KxOutputFuncs outputFuncs_{&outputCreate, &outputSet};
  KxSceneInfo sceneInfo_{24.0};
  KxTimeInfo timeInfo_{0.5, 12};
  KxTextureFuncs textureFuncs_{&noise};
  KxDrawFuncs drawFuncs_{&drawBox, &drawLine, &drawText};
  KxPanelFuncs panelFuncs_{&panelCreate,  &panelDescribe, &panelHint,    &panelBind,
                           &panelSetData, &panelGetData,  &panelRefresh, &panelDestroy};
  MinPanel panels_[kMaxPanels];
  int panelCount_ = 0;
};

}  // namespace kxbench
