// The graph's inner state, shared by the files of hostsim/graph.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hostsim/common/fp_state.h"
#include "hostsim/graph/graph.h"
#include "hostsim/loader/module.h"

namespace hostsim {

struct SampleContext;

struct Graph::Impl {
  Graph* self = nullptr;
  std::unique_ptr<LoadedModule> module;

  HostOptions options;
  int slot = -1;  // index in the pool of context-free entry points
  KxGlobalFunc global = nullptr;
  KxInstanceUpdateFunc instanceUpdate = nullptr;
  std::vector<std::string> serviceRequests;
  std::vector<std::string> callLog;
  std::unordered_map<const Input*, InputEvents> inputEvents;  // when recording
  int instanceUpdateCount = 0;
  std::atomic<uint64_t> serviceCalls{0};
  std::atomic<uint64_t> serviceFailures{0};
  std::atomic<uint64_t> failAt{0};  // the serviceCalls value that fails; 0 for none

  // Counts a service call; throws std::bad_alloc at the one set to fail.
  // A sampler's calls go to its own count (`local`) while no failure is
  // set up, so that samplers on several threads share no counter.
  void countServiceCall(uint64_t* local = nullptr) {
    if (local != nullptr && failAt.load(std::memory_order_relaxed) == 0) {
      ++*local;
      return;
    }
    const uint64_t call = serviceCalls.fetch_add(1, std::memory_order_relaxed) + 1;
    if (call == failAt.load(std::memory_order_relaxed)) throw std::bad_alloc();
  }

  // Service records; the module keeps their addresses for as long as it is loaded.
  KxNodeFuncs nodeFuncs{};
  KxInputFuncs inputFuncs{};
  KxOutputFuncs outputFuncs{};
  KxSceneInfo sceneInfo{};
  KxTimeInfo timeInfo{};
  KxTextureFuncs textureFuncs{};
  // The services the rooms above offered (Graph::offerService).
  std::vector<std::pair<std::string, void*>> offered;

  std::vector<std::unique_ptr<Node>> nodes;
  // The values of the host constants, beside the nodes: a node record of a
  // large scene holds no room for one.
  std::unordered_map<const Node*, Value> constants;
  int itemRecord = 0;  // stands for the host's item functions, for every node
  // One copy of each port name: a port holds a view of it, not a string.
  std::unordered_set<std::string> portNames;
  std::string_view keepName(const char* name) {
    if (name == nullptr) return {};
    return *portNames.emplace(name).first;
  }

  // The instance and render callbacks an activation installed, each distinct
  // pair kept once: a node holds pointers to them, not copies.
  struct Callbacks {
    KxInstanceFuncs inst{};
    KxRenderFuncs rend{};
  };
  Callbacks noCallbacks;                  // for host nodes and before activation
  Callbacks activation;                   // what an activation fills in
  std::deque<Callbacks> callbacks;        // stable addresses
  std::unordered_map<const ServerInfo*, std::vector<const Callbacks*>> callbacksOf;
  // Points the node's handler at the kept copy of `activation`.
  void keepCallbacks(const ServerInfo& info, Node* node);
  size_t outputSlots = 0;               // entries a sample's value cache needs
  uint64_t graphVersion = 0;            // changes with every connection made or broken
  std::vector<size_t> freeOutputSlots;  // of destroyed nodes, reused first

  // A cache slot for a new output: a destroyed node's, else a new one, so a
  // long-lived host's caches stay the size of its largest graph.
  // Freeing a slot again never allocates.
  size_t takeOutputSlot() {
    if (freeOutputSlots.empty()) {
      if (freeOutputSlots.capacity() <= outputSlots) freeOutputSlots.reserve(2 * outputSlots + 8);
      return outputSlots++;
    }
    const size_t slot = freeOutputSlots.back();
    freeOutputSlots.pop_back();
    return slot;
  }

  static Impl* of(const Graph* host) { return host->impl_.get(); }

  // ---- services.cpp
  bool claimSlot(std::string* error);
  void releaseSlot();
  void fillServiceRecords();
  void* service(const char* name);
  int32_t instanceUpdateCall(const char* className, KxInstance inst);
  bool isRefused(const std::string& name) const;

  // ---- graph.cpp
  const ServerInfo* server(std::string_view className, std::string_view name) const {
    return module->server(className, name);
  }
  std::unique_ptr<Node> makeNode();        // not yet one of the host's nodes
  Node* keep(std::unique_ptr<Node> node);  // now it is
  // Destroys the node's instance and frees its cache slots.
  void release(Node& node);
  // Activates the server into the node and creates its instance.
  bool activateAndCreate(const ServerInfo& info, Node* node, std::string* error);
  void fireInputEvent(Input* input, int32_t event);
  void unlink(Input* input);  // breaks a connection without an event

  // ---- evaluate.cpp
  Value valueOf(SampleContext& context, Output* output);
  SampleContext* ownContext(void* access) const;
  bool deepGraph() const;
};

SampleContext* ownContext(const Graph* host, void* access);

// The service failures caught on the calling thread, so that a call made on
// it can tell whether one of its own service calls failed.
inline uint64_t& threadServiceFailures() {
  thread_local uint64_t count = 0;
  return count;
}

// Runs the body of a service callback for `host`: a failure inside it, an
// exception or the injected one, is counted and gives `failed`. `local`:
// see countServiceCall.
template <typename Result, typename Body>
Result serviceCall(Graph::Impl* host, Result failed, Body&& body,
                   uint64_t* local = nullptr) noexcept {
  noteFpStateInService();
  try {
    if (host != nullptr) host->countServiceCall(local);
    return body();
  } catch (...) {
    ++threadServiceFailures();
    if (host != nullptr) host->serviceFailures.fetch_add(1, std::memory_order_relaxed);
    return failed;
  }
}

// The same for a callback with no result; whether the body ran to its end.
template <typename Body>
bool serviceCall(Graph::Impl* host, Body&& body) noexcept {
  return serviceCall(host, false, [&] {
    body();
    return true;
  });
}

// Whether a function is declared to let no exception out: every entry of a
// service record must be.
template <typename R, typename... A>
constexpr bool throwsNothing(R (*)(A...) noexcept) {
  return true;
}
template <typename R, typename... A>
constexpr bool throwsNothing(R (*)(A...)) {
  return false;
}

// Grows `list` so that one more element goes in without allocating, so a
// callback can finish every allocation before it changes anything. Growth
// starts at one: a node's ports are few, and a large scene has many nodes.
template <typename List>
void roomForOneMore(List& list) {
  if (list.size() == list.capacity()) list.reserve(list.empty() ? 1 : 2 * list.capacity());
}

// The service records' functions defined in evaluate.cpp.
int32_t inputEvaluate(KxInputID input, void* access, void* destination) noexcept;
void outputSetValue(KxValueHandle value, const void* data) noexcept;

// Runs `body` on a thread with a 512 MiB stack, so that module evaluate
// calls nested once per node of a long chain cannot overflow; inline when
// no such thread can be made, or when the caller already runs on one (so a
// body that runs many samples pays for one handoff). On POSIX the thread is
// kept for the calling thread's life and reused.
void runOnLargeStack(void (*body)(void*), void* argument);

// Writes `value` into `destination` in the layout of `type`.
void writeValue(const Value& value, int32_t type, void* destination);
// Reads a value of `type` from `source`.
Value readValue(int32_t type, const void* source);
// The same into `value`, leaving the parts `type` has not as they are.
inline void readInto(Value* value, int32_t type, const void* source) {
  value->type = type;
  switch (type) {
    case KX_TYPE_SCALAR:
      std::memcpy(&value->v[0], source, sizeof(double));
      break;
    case KX_TYPE_COLOR:
    case KX_TYPE_VECTOR:
      std::memcpy(value->v, source, 3 * sizeof(double));
      break;
    case KX_TYPE_INTEGER:
      std::memcpy(&value->i, source, sizeof(int32_t));
      break;
    default:
      break;
  }
}

}  // namespace hostsim
