// Services by name, and the pool of context-free entry points: the global
// function and "Instance Update" carry no host handle, so each live graph is
// bound to one slot of a fixed pool of functions.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

#include "hostsim/graph/impl.h"

namespace hostsim {

namespace {

constexpr int kSlots = Graph::kEntrySlots;

std::array<std::atomic<Graph::Impl*>, kSlots> slotOwners{};
std::mutex slotMutex;

template <int N>
void* globalAt(const char* name, int32_t) noexcept {
  Graph::Impl* host = slotOwners[N].load(std::memory_order_acquire);
  return serviceCall(host, static_cast<void*>(nullptr),
                     [&] { return host != nullptr ? host->service(name) : nullptr; });
}

template <int N>
int32_t instanceUpdateAt(const char* className, KxInstance inst) noexcept {
  Graph::Impl* host = slotOwners[N].load(std::memory_order_acquire);
  return serviceCall(host, int32_t(0), [&] {
    return host != nullptr ? host->instanceUpdateCall(className, inst) : 0;
  });
}

struct SlotEntries {
  KxGlobalFunc global;
  KxInstanceUpdateFunc instanceUpdate;
};

template <int... N>
constexpr std::array<SlotEntries, kSlots> makeEntries(std::integer_sequence<int, N...>) {
  return {{{globalAt<N>, instanceUpdateAt<N>}...}};
}

constexpr std::array<SlotEntries, kSlots> kEntries =
    makeEntries(std::make_integer_sequence<int, kSlots>{});

Node* asNode(KxNodeID id) {
  return static_cast<Node*>(id);
}

Graph::Impl* hostOf(const Node* node) {
  return node != nullptr ? Graph::Impl::of(node->host) : nullptr;
}

std::string typeAndName(int32_t type, const char* name) {
  return std::to_string(type) + " " + (name != nullptr ? name : "");
}

// Each callback below makes every allocation it needs before it changes
// anything, so a failed one leaves the node as it was.

// Adds a line to the host's call log, when it keeps one; the line is made,
// and room for it, first.
void logCall(Graph::Impl* host, std::string line) {
  if (!host->options.record) return;
  roomForOneMore(host->callLog);
  host->callLog.push_back(std::move(line));
}

// ---- "NodeFuncs 2"

void nodeColor(KxNodeID id, const int32_t rgb[3]) noexcept {
  Node* node = asNode(id);
  serviceCall(hostOf(node), [&] {
    if (node == nullptr || rgb == nullptr) return;
    logCall(hostOf(node), "nodeColor " + std::to_string(rgb[0]) + " " + std::to_string(rgb[1]) +
                              " " + std::to_string(rgb[2]));
    std::copy(rgb, rgb + 3, node->colour);
    node->colourSet = true;
  });
}

void previewMode(KxNodeID id, int32_t mode) noexcept {
  Node* node = asNode(id);
  serviceCall(hostOf(node), [&] {
    if (node == nullptr) return;
    logCall(hostOf(node), "previewMode " + std::to_string(mode));
    node->previewMode = mode;
  });
}

// ---- "NodeInputFuncs 5" (evaluate is in evaluate.cpp)

KxInputID inputCreate(KxNodeID id, int32_t type, const char* name,
                      KxInputEventFunc event) noexcept {
  Node* node = asNode(id);
  return serviceCall(hostOf(node), KxInputID(nullptr), [&]() -> KxInputID {
    if (node == nullptr) return nullptr;
    auto input = std::make_unique<Input>();
    input->node = node;
    input->index = uint32_t(node->inputs.size());
    input->type = type;
    input->name = hostOf(node)->keepName(name);
    input->event = event;
    roomForOneMore(node->inputs);
    logCall(hostOf(node), "inputCreate " + typeAndName(type, name));
    node->inputs.push_back(std::move(input));
    return node->inputs.back().get();
  });
}

int32_t inputConnected(KxInputID id) noexcept {
  noteFpStateInService();
  const Input* input = static_cast<const Input*>(id);
  return input != nullptr && input->source != nullptr ? 1 : 0;
}

// ---- "NodeOutputFuncs 4" (setValue is in evaluate.cpp)

KxOutputID outputCreate(KxNodeID id, int32_t type, const char* name) noexcept {
  Node* node = asNode(id);
  return serviceCall(hostOf(node), KxOutputID(nullptr), [&]() -> KxOutputID {
    if (node == nullptr) return nullptr;
    Graph::Impl* host = hostOf(node);
    auto output = std::make_unique<Output>();
    output->node = node;
    output->index = uint32_t(node->outputs.size());
    output->type = type;
    output->name = host->keepName(name);
    const bool record = host->options.record;
    std::string line = record ? "outputCreate " + typeAndName(type, name) : std::string();
    roomForOneMore(node->outputs);
    if (record) roomForOneMore(host->callLog);
    output->slot = host->takeOutputSlot();  // the last step that can fail
    if (record) host->callLog.push_back(std::move(line));
    node->outputs.push_back(std::move(output));
    return node->outputs.back().get();
  });
}

}  // namespace

bool Graph::Impl::claimSlot(std::string* error) {
  std::lock_guard<std::mutex> lock(slotMutex);
  for (int i = 0; i < kSlots; ++i) {
    if (slotOwners[size_t(i)].load(std::memory_order_relaxed) == nullptr) {
      slotOwners[size_t(i)].store(this, std::memory_order_release);
      slot = i;
      global = kEntries[size_t(i)].global;
      instanceUpdate = kEntries[size_t(i)].instanceUpdate;
      return true;
    }
  }
  *error = "more than " + std::to_string(kSlots) + " hosts are open at once";
  return false;
}

void Graph::Impl::releaseSlot() {
  if (slot < 0) return;
  std::lock_guard<std::mutex> lock(slotMutex);
  slotOwners[size_t(slot)].store(nullptr, std::memory_order_release);
  slot = -1;
}

static_assert(throwsNothing(globalAt<0>) && throwsNothing(instanceUpdateAt<0>));
static_assert(throwsNothing(nodeColor) && throwsNothing(previewMode) &&
              throwsNothing(inputCreate) && throwsNothing(inputEvaluate) &&
              throwsNothing(inputConnected) && throwsNothing(outputCreate) &&
              throwsNothing(outputSetValue) && throwsNothing(Graph::noise));

void Graph::Impl::fillServiceRecords() {
  nodeFuncs = {nodeColor, previewMode};
  inputFuncs = {inputCreate, inputEvaluate, inputConnected};
  outputFuncs = {outputCreate, outputSetValue};
  sceneInfo.framesPerSecond = options.framesPerSecond;
  timeInfo = {0.0, 0};
  textureFuncs = {options.noise != nullptr ? options.noise : Graph::noise};
}

bool Graph::Impl::isRefused(const std::string& name) const {
  return std::find(options.refused.begin(), options.refused.end(), name) != options.refused.end();
}

void* Graph::Impl::service(const char* name) {
  const std::string wanted = name != nullptr ? name : "";
  if (options.record) serviceRequests.push_back(wanted);
  if (isRefused(wanted)) return nullptr;
  if (wanted == KX_SERVICE_NODE_FUNCS) return &nodeFuncs;
  if (wanted == KX_SERVICE_INPUT_FUNCS) return &inputFuncs;
  if (wanted == KX_SERVICE_OUTPUT_FUNCS) return &outputFuncs;
  if (wanted == KX_SERVICE_INSTANCE_UPDATE) {
    void* answer = nullptr;
    static_assert(sizeof answer == sizeof instanceUpdate);
    std::memcpy(&answer, &instanceUpdate, sizeof answer);
    return answer;
  }
  // Both scene-info versions are one record: the module reads only the rate.
  if (wanted == KX_SERVICE_SCENE_INFO_11 || wanted == KX_SERVICE_SCENE_INFO_4) return &sceneInfo;
  if (wanted == KX_SERVICE_TIME_INFO) return &timeInfo;
  if (wanted == KX_SERVICE_TEXTURE_FUNCS) return &textureFuncs;
  if (wanted == KX_SERVICE_SYSTEM_ID) return reinterpret_cast<void*>(options.systemId);
  for (const auto& [offeredName, record] : offered) {
    if (wanted == offeredName) return record;
  }
  return nullptr;
}

int32_t Graph::Impl::instanceUpdateCall(const char* className, KxInstance) {
  ++instanceUpdateCount;
  if (options.record)
    callLog.push_back(std::string("instanceUpdate ") + (className != nullptr ? className : ""));
  return 1;
}

}  // namespace hostsim
