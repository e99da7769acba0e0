// The stand-in host: loads a node module through its exported descriptor and
// plays the host's part of the binary contract in host/host_api.h.
//
// One Host owns one private copy of the module file, loaded with the
// platform's dynamic loader, so each Host sees the module's process-wide
// service cache empty. Everything here runs on the calling thread except
// Host::evaluate and Host::preview, which may be called from several threads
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
#include "hostsim/drawing/draw_call.h"
#include "hostsim/loader/module.h"
#include "hostsim/panels/panel.h"
#include "hostsim/scene/blocks.h"

namespace hostsim {

class Host;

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

struct Input {
  Node* node = nullptr;
  size_t index = 0;
  int32_t type = 0;
  // Input-evaluate answers 0 and leaves the destination as it was, as a host
  // does for a connected input whose source could not be evaluated; the
  // sample itself goes on (a test hook).
  bool failsEvaluation = false;
  std::string name;
  KxInputEventFunc event = nullptr;
  Output* source = nullptr;  // connected output, or null
};

// The (event, type) of every input event fired at one input.
using InputEvents = std::vector<std::pair<int32_t, int32_t>>;

struct Output {
  Node* node = nullptr;
  size_t index = 0;
  int32_t type = 0;
  std::string name;
  std::vector<Input*> targets;  // inputs it feeds, in connection order
  size_t slot = 0;              // index of its entry in a sample's value cache
};

// The outputs of a spot node, in order: Position and Normal (vectors), U and
// V (scalars).
enum SpotOutput : size_t { kSpotPosition = 0, kSpotNormal = 1, kSpotU = 2, kSpotV = 3 };

struct Node {
  Host* host = nullptr;
  uint64_t serial = 0;  // unique per host
  std::string server;   // server name, or "" for a host node
  bool constant = false;  // a host node: a constant, or a spot when `spot` is set
  bool spot = false;      // the sample's surface geometry (Sampler); 0 where none
  Value constantValue;  // for host constants

  // handler.inst and handler.rend point at the host's records of what the
  // activation filled in, one for all nodes that got the same callbacks.
  KxNodeHandler handler{};
  KxInstance instance = nullptr;

  int32_t colour[3] = {0, 0, 0};
  bool colourSet = false;
  int32_t previewMode = 0;
  std::vector<std::unique_ptr<Input>> inputs;
  std::vector<std::unique_ptr<Output>> outputs;
  Panel* panel = nullptr;  // the panel handed over by the last NodeInterface activation
  int itemRecord = 0;      // stands for the host's item functions
  // Calls of the module's evaluate for this node; safe to read while evaluating.
  std::atomic<uint64_t> evaluateCount{0};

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
  // run out; 0 for none. See Host::failServiceCall.
  uint64_t failServiceCall = 0;
  // Keep the call log, the service requests and every input's events for
  // tests to read. They grow with every node made; a host for large scenes
  // turns them off.
  bool record = true;
};

class Host {
 public:
  // Loads the module file at `path`; null with `error` naming the file and
  // what is wrong when it is not a loadable module of this contract.
  static std::unique_ptr<Host> open(const std::string& path, const HostOptions& options,
                                    std::string* error);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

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
  Node* createConstant(const Value& value);          // host-side source node, output "Out"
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

  // ---- Persistence
  // A block holds numbers of one kind: write-ints marks it `ints`. Reading
  // ints as floats rounds to the nearest float (exact up to 2^24); reading
  // floats as ints cuts toward zero, saturating, NaN as 0. A read delivers
  // at most what is left of the entered block and returns how many.
  // A save whose module callback returns an error text, or whose writes the
  // host could not keep, fails: `error` says so and the blocks are empty.
  // A load fails likewise on the module's error text or a failed read.
  Blocks save(Node* node, std::string* error = nullptr);
  bool load(Node* node, const Blocks& blocks, std::string* error = nullptr);
  // The host's noise: deterministic 3-D gradient noise in [0, 1], 0.5 in the middle.
  static double noise(const double point[3]) noexcept;

  // ---- Panels
  // Activates the node's "NodeInterface" server; returns its result and the
  // host panel it handed over (or null); kServiceFailed, with no panel, when
  // a host service failed while the panel was being made.
  int32_t openPanel(Node* node, Panel** panel);
  // Reads a control through the panel's get callback: nothing when it
  // answers null (the control is ghosted).
  std::optional<Value> panelValue(Panel* panel, uint32_t id);
  // Writes through set, then fires the change notification (event 1) as the
  // panel service would on an edit. Returns set's result.
  int32_t panelEdit(Panel* panel, uint32_t id, const Value& value);
  const std::vector<std::unique_ptr<Panel>>& panels() const;
  // Drops the records of destroyed panels, which are kept until then so that
  // tests can look at them; a long-lived host calls it between scenes.
  void releaseDestroyedPanels();

  // ---- Previews
  // Calls the node's custom preview and returns the drawing calls it made;
  // none, with `error` set, when a host service failed during it.
  std::vector<DrawCall> preview(Node* node, int32_t width, int32_t height,
                                std::string* error = nullptr);

  struct Impl;

 private:
  Host();
  std::unique_ptr<Impl> impl_;
};

}  // namespace hostsim
