// The graph of the stand-in host: the loaded module, its nodes, their
// connections, time and evaluation, and the node, port, time and texture
// services. The rooms above add panels, previews and scene blocks, each
// offering its services through offerService.
//
// One graph owns one private copy of the module file, loaded with the
// platform's dynamic loader, so each graph sees the module's process-wide
// service cache empty. Everything here runs on the calling thread except
// Graph::evaluate and previews, which may be called from several threads
// at once as long as no node, connection, time or panel is changed meanwhile.
//
// Evaluation pulls: the nodal access handed to a module's evaluate is the
// host's record for one sample, which caches every output's value, so each
// output is evaluated at most once per sample. Module evaluate calls nest
// once per node of a chain, so on a host with more than 1000 nodes every
// sample (and every preview) runs on a thread with a 512 MiB stack, one
// such thread kept for each calling thread; a batch of samples moves there
// once.
// An output the module never sets delivers zeros to the inputs it feeds.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_api.h"
#include "hostsim/graph/records.h"
#include "hostsim/loader/module.h"

namespace hostsim {

class Graph {
 public:
  // Loads the module file at `path`; null with `error` naming the file and
  // what is wrong when it is not a loadable module of this contract.
  static std::unique_ptr<Graph> open(const std::string& path, const HostOptions& options,
                                     std::string* error);
  virtual ~Graph();
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  // ---- The module as read at load time
  const KxModuleDescriptor& descriptor() const;
  void* startupValue() const;
  const std::vector<ServerInfo>& servers() const;
  const ServerInfo* findServer(std::string_view className, std::string_view name) const;

  // ---- Services
  void refuse(const std::string& service);
  void allow(const std::string& service);
  void setSystemId(uintptr_t id);
  KxGlobalFunc global() const;                              // the function handed to activation
  const std::vector<std::string>& serviceRequests() const;  // every name asked, in order
  // (these logs stay empty when HostOptions::record is off)
  void clearServiceRequests();
  // Calls the module made to node, input and output services, one line each,
  // e.g. "nodeColor 90 120 100", "previewMode 0", "inputCreate 2 In",
  // "outputCreate 2 Out", "instanceUpdate NodeHandler".
  const std::vector<std::string>& callLog() const;
  void clearCallLog();
  int instanceUpdateCount() const;

  // ---- Failing service calls
  // No callback the host hands the module lets an exception out: a failure
  // inside one (memory running out, or the injected failure below) gives
  // what the contract allows: a null handle, a zero count or result, or a
  // dropped write. The host then refuses what the module was making at the
  // time: a node under create (left out, with an error), a panel (result
  // kServiceFailed), a save (its error set), a sample (no value), a preview
  // (no calls). Calls and failures are counted over the host's life.
  static constexpr int32_t kServiceFailed = -2;
  uint64_t serviceCalls() const;
  uint64_t serviceFailures() const;
  // Makes the n-th service call from now (1 for the next) fail; 0 for none.
  void failServiceCall(uint64_t n);

  // ---- Raw activation, for checking what a server fills in.
  struct HandlerSlots {
    KxInstanceFuncs inst{};
    KxRenderFuncs rend{};
    KxNodeHandler handler{};  // inst, item and rend are pointed at the records above
    int itemRecord = 0;       // stands for the host's item functions
  };
  int32_t activateHandler(std::string_view server, HandlerSlots& slots);
  int32_t activateInterface(std::string_view server, KxNodeInterface& record);

  // ---- Nodes
  // Activates the server and creates a node; null with `error` on failure,
  // also when a host service failed during the activation or the create.
  Node* createNode(std::string_view server, std::string* error);
  Node* createConstant(const Value& value);  // host-side source node, output "Out"
  Node* createSpot();  // host-side source of the sample's geometry (enum SpotOutput)
  void setConstant(Node* node, const Value& value);  // converted to the output's type
  Node* copyNode(Node* source, std::string* error);  // new node of the same server, then copy
  // Disconnects the node's inputs and every input it feeds (each firing
  // kInputDisconnected), then calls the module's destroy.
  void destroyNode(Node* node);
  const std::vector<std::unique_ptr<Node>>& nodes() const;
  // The events fired at `input`, when the host records (empty otherwise);
  // kept beside the inputs, so that an input costs no list of its own.
  const InputEvents& inputEvents(const Input* input) const;

  // ---- Connections (output of `from` to input of `to`)
  // Refused with `error` when the types are not convertible or the
  // connection would close a loop. A connected input is first disconnected.
  // Each change fires the input's event callback (kInputConnected or
  // kInputDisconnected, with the input's type code).
  bool connect(Output* from, Input* to, std::string* error);
  bool connect(Node* from, std::string_view output, Node* to, std::string_view input,
               std::string* error);
  void disconnect(Input* to);

  // ---- Evaluation: each call is one sample
  // Nothing when the node has no evaluate, the module did not set the
  // output, or a host service failed during the sample.
  std::optional<Value> evaluate(Output* output);
  std::optional<Value> evaluate(Node* node, std::string_view output);
  // Each output in turn, each a sample of its own, into `values` (one per
  // output). A deep graph moves to the large-stack thread once for the
  // whole batch rather than once per sample.
  void evaluate(std::span<Output* const> outputs, std::vector<std::optional<Value>>* values);
  // Calls the node's evaluate with any requested output ID (also a foreign
  // one) and returns what it set, typed as `type`.
  std::optional<Value> evaluateRequest(Node* node, KxOutputID requested, int32_t type);

  // ---- Time and scene
  void setFramesPerSecond(double fps);
  // Moves to `frame` (time = frame / fps) and, when the frame changed,
  // delivers render new-time to every node.
  void setFrame(int32_t frame);
  const KxTimeInfo& timeInfo() const;
  KxTimeInfo& mutableTimeInfo();  // for tests that set time without new-time

  // The host's noise: deterministic 3-D gradient noise in [0, 1], 0.5 in the middle.
  static double noise(const double point[3]) noexcept;

  // ---- Services of the rooms above
  // Answers `name` with `record` from now on, as the graph's own services
  // are answered (refusals and the request log apply alike). The rooms
  // that make up a whole host offer theirs this way; `record` must stay
  // valid until close() has unloaded the module.
  void offerService(const char* name, void* record);
  // Which of the fixed pool of context-free entry points this graph holds
  // (0 <= slot < kEntrySlots): a room with entry points of its own keeps
  // them in a pool of the same size and binds the same slot.
  static constexpr int kEntrySlots = 64;
  int entrySlot() const;
  // Whether samples and previews run on a large-stack thread (see above).
  bool deepGraph() const;

  struct Impl;

 protected:
  Graph();
  // What open does on a made graph; false with `error` set.
  bool start(const std::string& path, const HostOptions& options, std::string* error);
  // Destroys every node, then unloads the module; a second call does nothing.
  void close();

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace hostsim
