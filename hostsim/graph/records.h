// The graph's records: values, ports, nodes and the options of a host.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host_api.h"

namespace hostsim {

class Graph;

// A value in the layout of one of the four data types.
struct Value {
  int32_t type = KX_TYPE_SCALAR;
  int32_t i = 0;                  // integer (beside the type: no padding)
  double v[3] = {0.0, 0.0, 0.0};  // scalar in v[0]; colour and vector in v[0..2]

  static Value scalar(double x);
  static Value vector(double x, double y, double z);
  static Value color(double r, double g, double b);
  static Value integer(int32_t n);
};

// Whether an output of type `from` may feed an input of type `to`: the same
// type, colour and vector either way, scalar or integer into any type, but
// no colour or vector into a scalar or integer.
bool convertible(int32_t from, int32_t to);
// `value` in the layout of `type`: a scalar or integer fills all three
// components; a scalar becomes an integer cut toward zero, saturated to the
// 32-bit range, NaN as 0.
Value convert(const Value& value, int32_t type);

// The event codes this host passes to a module's input-event callback.
enum InputEvent : int32_t { kInputConnected = 1, kInputDisconnected = 2 };

struct Node;
struct Output;

// A port's name is the graph's one copy of that name (Graph::Impl::keepName);
// an output's targets are a list through the inputs it feeds.
struct Input {
  Node* node = nullptr;
  uint32_t index : 31 = 0;
  // Input-evaluate answers 0 and leaves the destination as it was, as a host
  // does for a connected input whose source could not be evaluated; the
  // sample itself goes on (a test hook). A bit beside the index keeps the
  // record at 56 bytes.
  uint32_t failsEvaluation : 1 = 0;
  int32_t type = 0;
  std::string_view name;
  KxInputEventFunc event = nullptr;
  Output* source = nullptr;     // connected output, or null
  Input* nextTarget = nullptr;  // the next input `source` feeds, in connection order
};

// The (event, type) of every input event fired at one input.
using InputEvents = std::vector<std::pair<int32_t, int32_t>>;

struct Output {
  Node* node = nullptr;
  uint32_t index = 0;
  int32_t type = 0;
  std::string_view name;
  Input* firstTarget = nullptr;  // the inputs it feeds, in connection order
  Input* lastTarget = nullptr;
  size_t slot = 0;  // index of its entry in a sample's value cache

  bool feedsNothing() const { return firstTarget == nullptr; }
};

// The outputs of a spot node, in order: Position and Normal (vectors), U and
// V (scalars).
enum SpotOutput : size_t { kSpotPosition = 0, kSpotNormal = 1, kSpotU = 2, kSpotV = 3 };

// A node's ports: the first N are held in the list itself, the rest in an
// array of their own. Most nodes have one to three of each, and a large
// scene has many nodes, so this saves a node an allocation per list.
template <typename Port, uint32_t N>
class PortList {
 public:
  using Entry = std::unique_ptr<Port>;

  PortList() {
    for (uint32_t k = 0; k < N; ++k) new (&inline_[k]) Entry();
  }
  ~PortList() {
    Entry* entries = data();
    for (uint32_t k = 0; k < size_; ++k) entries[k].~Entry();
    if (onHeap()) {
      ::operator delete(heap_);
    } else {
      for (uint32_t k = size_; k < N; ++k) inline_[k].~Entry();
    }
  }
  PortList(const PortList&) = delete;
  PortList& operator=(const PortList&) = delete;

  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  Entry* begin() { return data(); }
  Entry* end() { return data() + size_; }
  const Entry* begin() const { return data(); }
  const Entry* end() const { return data() + size_; }
  Entry& operator[](size_t k) { return data()[k]; }
  const Entry& operator[](size_t k) const { return data()[k]; }
  Entry& front() { return data()[0]; }
  const Entry& front() const { return data()[0]; }
  Entry& back() { return data()[size_ - 1]; }
  const Entry& back() const { return data()[size_ - 1]; }

  // Room for `count` ports; may throw std::bad_alloc, changing nothing.
  void reserve(size_t count) {
    if (count <= capacity_) return;
    Entry* grown = static_cast<Entry*>(::operator new(count * sizeof(Entry)));
    Entry* old = data();
    for (uint32_t k = 0; k < size_; ++k) {
      new (&grown[k]) Entry(std::move(old[k]));
      old[k].~Entry();
    }
    if (onHeap()) {
      ::operator delete(heap_);
    } else {
      for (uint32_t k = size_; k < N; ++k) inline_[k].~Entry();
    }
    heap_ = grown;
    capacity_ = uint32_t(count);
  }
  void push_back(Entry&& port) {
    if (size_ == capacity_) reserve(2 * size_t(capacity_));
    new (&data()[size_]) Entry(std::move(port));
    ++size_;
  }

 private:
  bool onHeap() const { return capacity_ > N; }
  Entry* data() { return onHeap() ? heap_ : inline_; }
  const Entry* data() const { return onHeap() ? heap_ : inline_; }

  union {
    Entry inline_[N];
    Entry* heap_;
  };
  uint32_t size_ = 0;
  uint32_t capacity_ = N;
};

// Its fields are ordered for size: a large scene holds one per node.
struct Node {
  Graph* host = nullptr;
  std::string_view server;  // the module's name of its server, or "" for a host node

  // handler.inst and handler.rend point at the host's records of what the
  // activation filled in, one for all nodes that got the same callbacks.
  KxNodeHandler handler{};
  KxInstance instance = nullptr;

  PortList<Input, 2> inputs;
  PortList<Output, 1> outputs;
  // Calls of the module's evaluate for this node; safe to read while evaluating.
  std::atomic<uint64_t> evaluateCount{0};
  int32_t colour[3] = {0, 0, 0};
  int32_t previewMode = 0;
  bool colourSet = false;
  bool constant = false;  // a host node: a constant, or a spot when `spot` is set
  bool spot = false;      // the sample's surface geometry (Sampler); 0 where none

  // The k-th (1-based) port of that name, or null.
  Input* input(std::string_view name, int occurrence = 1) const;
  Output* output(std::string_view name, int occurrence = 1) const;
};

struct HostOptions {
  std::vector<std::string> refused;  // service names the global function answers with null
  uintptr_t systemId = 0;            // what "System ID" reports
  double framesPerSecond = 24.0;
  int32_t handlerVersion = 4;    // version passed to "NodeHandler" activation
  int32_t interfaceVersion = 4;  // version passed to "NodeInterface" activation
  // The service call (counted from 1 after open) that fails as if memory had
  // run out; 0 for none. See Graph::failServiceCall.
  uint64_t failServiceCall = 0;
  // Keep the call log, the service requests and every input's events for
  // tests to read. They grow with every node made; a host for large scenes
  // turns them off.
  bool record = true;
  // The noise the texture service hands out; null for Graph::noise.
  double (*noise)(const double point[3]) noexcept = nullptr;
};

}  // namespace hostsim
