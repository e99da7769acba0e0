// The graph: its module, nodes, connections and time.
#include <algorithm>
#include <unordered_set>

#include "hostsim/common/text.h"
#include "hostsim/graph/impl.h"

namespace hostsim {

namespace {

template <typename Port, uint32_t N>
Port* portNamed(const PortList<Port, N>& ports, std::string_view name, int occurrence) {
  int seen = 0;
  for (const auto& port : ports) {
    if (port->name == name && ++seen == occurrence) return port.get();
  }
  return nullptr;
}

}  // namespace

Input* Node::input(std::string_view name, int occurrence) const {
  return portNamed(inputs, name, occurrence);
}

Output* Node::output(std::string_view name, int occurrence) const {
  return portNamed(outputs, name, occurrence);
}

Graph::Graph() : impl_(std::make_unique<Impl>()) {
  impl_->self = this;
}

std::unique_ptr<Graph> Graph::open(const std::string& path, const HostOptions& options,
                                   std::string* error) {
  std::unique_ptr<Graph> graph(new Graph());
  if (!graph->start(path, options, error)) return nullptr;
  return graph;
}

bool Graph::start(const std::string& path, const HostOptions& options, std::string* error) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  Impl& impl = *impl_;
  impl.options = options;
  impl.failAt = options.failServiceCall;
  if (!impl.claimSlot(error)) return false;
  impl.fillServiceRecords();

  impl.module = LoadedModule::open(path, error);
  return impl.module != nullptr;
}

Graph::~Graph() {
  close();
}

void Graph::close() {
  Impl& impl = *impl_;
  // Closing the scene: every node goes, without input events.
  for (auto& node : impl.nodes) {
    if (!node->constant && node->instance != nullptr && node->handler.inst->destroy != nullptr) {
      node->handler.inst->destroy(node->instance);
    }
    node->instance = nullptr;
  }
  impl.nodes.clear();
  impl.module.reset();
  impl.releaseSlot();
}

const KxModuleDescriptor& Graph::descriptor() const {
  return impl_->module->descriptor();
}
void* Graph::startupValue() const {
  return impl_->module->startupValue();
}
const std::vector<ServerInfo>& Graph::servers() const {
  return impl_->module->servers();
}

const ServerInfo* Graph::findServer(std::string_view className, std::string_view name) const {
  return impl_->server(className, name);
}

// ---- Services

void Graph::refuse(const std::string& service) {
  if (!impl_->isRefused(service)) impl_->options.refused.push_back(service);
}

void Graph::allow(const std::string& service) {
  auto& refused = impl_->options.refused;
  refused.erase(std::remove(refused.begin(), refused.end(), service), refused.end());
}

void Graph::offerService(const char* name, void* record) {
  impl_->offered.emplace_back(name, record);
}
int Graph::entrySlot() const {
  return impl_->slot;
}
bool Graph::deepGraph() const {
  return impl_->deepGraph();
}

void Graph::setSystemId(uintptr_t id) {
  impl_->options.systemId = id;
}
KxGlobalFunc Graph::global() const {
  return impl_->global;
}
const std::vector<std::string>& Graph::serviceRequests() const {
  return impl_->serviceRequests;
}
void Graph::clearServiceRequests() {
  impl_->serviceRequests.clear();
}
const std::vector<std::string>& Graph::callLog() const {
  return impl_->callLog;
}
void Graph::clearCallLog() {
  impl_->callLog.clear();
}
int Graph::instanceUpdateCount() const {
  return impl_->instanceUpdateCount;
}

uint64_t Graph::serviceCalls() const {
  return impl_->serviceCalls.load(std::memory_order_relaxed);
}
uint64_t Graph::serviceFailures() const {
  return impl_->serviceFailures.load(std::memory_order_relaxed);
}
void Graph::failServiceCall(uint64_t n) {
  impl_->failAt.store(n == 0 ? 0 : serviceCalls() + n, std::memory_order_relaxed);
}

// ---- Activation

int32_t Graph::activateHandler(std::string_view server, HandlerSlots& slots) {
  const ServerInfo* info = impl_->server("NodeHandler", server);
  if (info == nullptr || info->activate == nullptr) return -1;
  slots.handler.inst = &slots.inst;
  slots.handler.item = &slots.itemRecord;
  slots.handler.rend = &slots.rend;
  return info->activate(impl_->options.handlerVersion, impl_->global, &slots.handler, nullptr);
}

int32_t Graph::activateInterface(std::string_view server, KxNodeInterface& record) {
  const ServerInfo* info = impl_->server("NodeInterface", server);
  if (info == nullptr || info->activate == nullptr) return -1;
  return info->activate(impl_->options.interfaceVersion, impl_->global, &record, nullptr);
}

// ---- Nodes

std::unique_ptr<Node> Graph::Impl::makeNode() {
  auto node = std::make_unique<Node>();
  node->host = self;
  node->handler.inst = &noCallbacks.inst;
  node->handler.item = &itemRecord;
  node->handler.rend = &noCallbacks.rend;
  return node;
}

Node* Graph::Impl::keep(std::unique_ptr<Node> node) {
  nodes.push_back(std::move(node));
  return nodes.back().get();
}

void Graph::Impl::release(Node& node) {
  if (!node.constant && node.instance != nullptr && node.handler.inst->destroy != nullptr) {
    node.handler.inst->destroy(node.instance);
  }
  node.instance = nullptr;
  if (node.constant) constants.erase(&node);
  for (const auto& output : node.outputs) freeOutputSlots.push_back(output->slot);
  // A later input may be made at a freed one's address.
  for (const auto& input : node.inputs) inputEvents.erase(input.get());
}

void Graph::Impl::keepCallbacks(const ServerInfo& info, Node* node) {
  // Before any throw, the node points at a record that stays.
  node->handler.inst = &noCallbacks.inst;
  node->handler.rend = &noCallbacks.rend;
  auto& kept = callbacksOf[&info];
  const Callbacks* same = nullptr;
  for (const Callbacks* c : kept)
    if (std::memcmp(&c->inst, &activation.inst, sizeof activation.inst) == 0 &&
        std::memcmp(&c->rend, &activation.rend, sizeof activation.rend) == 0)
      same = c;
  if (same == nullptr) {
    kept.reserve(kept.size() + 1);
    same = &callbacks.emplace_back(activation);
    kept.push_back(same);
  }
  node->handler.inst = const_cast<KxInstanceFuncs*>(&same->inst);
  node->handler.rend = const_cast<KxRenderFuncs*>(&same->rend);
}

bool Graph::Impl::activateAndCreate(const ServerInfo& info, Node* node, std::string* error) {
  const std::string name(node->server);
  const uint64_t failuresBefore = threadServiceFailures();
  activation = Callbacks{};
  node->handler.inst = &activation.inst;
  node->handler.rend = &activation.rend;
  const int32_t result = info.activate(options.handlerVersion, global, &node->handler, nullptr);
  keepCallbacks(info, node);
  if (result != 0) {
    *error = name + ": \"NodeHandler\" activation returned " + std::to_string(result);
    return false;
  }
  if (threadServiceFailures() != failuresBefore) {
    *error = name + ": a host service failed during \"NodeHandler\" activation";
    return false;
  }
  if (node->handler.inst->create == nullptr) {
    *error = name + ": activation installed no create callback";
    return false;
  }
  const char* errorText = nullptr;
  node->instance = node->handler.inst->create(node->handler.inst->priv, node, &errorText);
  if (node->instance == nullptr) {
    *error = name + ": create failed" +
             (errorText != nullptr ? std::string(": ") + errorText : " without an error text");
    return false;
  }
  // The module made the node, but not all of it reached the host.
  if (threadServiceFailures() != failuresBefore) {
    *error = name + ": create failed: a host service failed during it";
    return false;
  }
  return true;
}

Node* Graph::createNode(std::string_view server, std::string* error) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  const std::string name(server);
  const ServerInfo* info = impl_->server("NodeHandler", server);
  if (info == nullptr) {
    *error = "no \"NodeHandler\" server named " + name;
    return nullptr;
  }
  if (info->activate == nullptr) {
    *error = name + ": the server has no activation entry";
    return nullptr;
  }
  std::unique_ptr<Node> node = impl_->makeNode();
  node->server = info->name;
  roomForOneMore(impl_->nodes);  // so keeping the node cannot fail
  bool made = false;
  try {
    made = impl_->activateAndCreate(*info, node.get(), error);
  } catch (...) {
    impl_->release(*node);
    throw;
  }
  if (!made) {
    impl_->release(*node);
    return nullptr;
  }
  return impl_->keep(std::move(node));
}

Node* Graph::createConstant(const Value& value) {
  std::unique_ptr<Node> node = impl_->makeNode();
  node->constant = true;
  auto output = std::make_unique<Output>();
  output->node = node.get();
  output->type = value.type;
  output->name = "Out";
  node->outputs.reserve(1);
  roomForOneMore(impl_->nodes);
  impl_->constants[node.get()] = value;
  try {
    output->slot = impl_->takeOutputSlot();
  } catch (...) {
    impl_->constants.erase(node.get());
    throw;
  }
  node->outputs.push_back(std::move(output));
  return impl_->keep(std::move(node));
}

Node* Graph::createSpot() {
  static constexpr struct {
    const char* name;
    int32_t type;
  } kOutputs[] = {{"Position", KX_TYPE_VECTOR},
                  {"Normal", KX_TYPE_VECTOR},
                  {"U", KX_TYPE_SCALAR},
                  {"V", KX_TYPE_SCALAR}};
  std::unique_ptr<Node> node = impl_->makeNode();
  node->constant = true;
  node->spot = true;
  node->outputs.reserve(std::size(kOutputs));
  roomForOneMore(impl_->nodes);
  for (const auto& port : kOutputs) {
    auto output = std::make_unique<Output>();
    output->node = node.get();
    output->index = uint32_t(node->outputs.size());
    output->type = port.type;
    output->name = port.name;
    output->slot = impl_->takeOutputSlot();
    node->outputs.push_back(std::move(output));
  }
  return impl_->keep(std::move(node));
}

void Graph::setConstant(Node* node, const Value& value) {
  if (node == nullptr || !node->constant || node->spot) return;
  impl_->constants[node] = convert(value, node->outputs.front()->type);
}

Node* Graph::copyNode(Node* source, std::string* error) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  if (source == nullptr) {
    *error = "no node to copy";
    return nullptr;
  }
  if (source->spot) return createSpot();
  if (source->constant) return createConstant(impl_->constants.at(source));
  Node* node = createNode(source->server, error);
  if (node == nullptr) return nullptr;
  if (node->handler.inst->copy != nullptr) {
    if (const char* text = node->handler.inst->copy(node->instance, source->instance)) {
      *error = std::string(source->server) + ": copy failed: " + text;
      destroyNode(node);
      return nullptr;
    }
  }
  return node;
}

void Graph::destroyNode(Node* node) {
  if (node == nullptr || node->host != this) return;
  for (auto& input : node->inputs) {
    if (input->source != nullptr) {
      impl_->unlink(input.get());
      impl_->fireInputEvent(input.get(), kInputDisconnected);
    }
  }
  for (auto& output : node->outputs) {
    // As they are now: an event callback may connect others.
    std::vector<Input*> targets;
    for (Input* target = output->firstTarget; target != nullptr; target = target->nextTarget)
      targets.push_back(target);
    for (Input* target : targets) {
      impl_->unlink(target);
      impl_->fireInputEvent(target, kInputDisconnected);
    }
  }
  impl_->release(*node);
  auto& nodes = impl_->nodes;
  nodes.erase(std::find_if(nodes.begin(), nodes.end(),
                           [&](const auto& held) { return held.get() == node; }));
}

const std::vector<std::unique_ptr<Node>>& Graph::nodes() const {
  return impl_->nodes;
}

const InputEvents& Graph::inputEvents(const Input* input) const {
  static const InputEvents kNone;
  const auto found = impl_->inputEvents.find(input);
  return found != impl_->inputEvents.end() ? found->second : kNone;
}

// ---- Connections

void Graph::Impl::fireInputEvent(Input* input, int32_t event) {
  if (options.record) inputEvents[input].emplace_back(event, input->type);
  if (input->event != nullptr && input->node->instance != nullptr) {
    input->event(input->node->instance, input, event, input->type);
  }
}

void Graph::Impl::unlink(Input* input) {
  Output* source = input->source;
  if (source == nullptr) return;
  Input* previous = nullptr;
  for (Input* target = source->firstTarget; target != input; target = target->nextTarget)
    previous = target;
  (previous != nullptr ? previous->nextTarget : source->firstTarget) = input->nextTarget;
  if (source->lastTarget == input) source->lastTarget = previous;
  input->nextTarget = nullptr;
  input->source = nullptr;
  ++graphVersion;
}

namespace {

// Whether `from` can be reached downstream of `to`, so that feeding `to`
// from `from` would close a loop. Searches upstream of `from` and
// downstream of `to` in turn and stops when either side runs out, so
// growing a long chain at either end costs little.
bool closesLoop(Node* from, Node* to) {
  if (from == to) return true;
  std::vector<Node*> up{from}, down{to};
  std::unordered_set<Node*> seenUp{from}, seenDown{to};
  size_t upAt = 0, downAt = 0;
  while (upAt < up.size() && downAt < down.size()) {
    Node* u = up[upAt++];
    for (const auto& input : u->inputs) {
      if (input->source == nullptr) continue;
      Node* next = input->source->node;
      if (next == to) return true;
      if (seenUp.insert(next).second) up.push_back(next);
    }
    Node* d = down[downAt++];
    for (const auto& output : d->outputs) {
      for (Input* target = output->firstTarget; target != nullptr; target = target->nextTarget) {
        Node* next = target->node;
        if (next == from) return true;
        if (seenDown.insert(next).second) down.push_back(next);
      }
    }
  }
  return false;
}

std::string portText(std::string_view name, int32_t type) {
  return inQuotes(name) + " (type " + std::to_string(type) + ")";
}

}  // namespace

bool Graph::connect(Output* from, Input* to, std::string* error) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  if (from == nullptr || to == nullptr) {
    *error = "no such output or input";
    return false;
  }
  if (from->node->host != this || to->node->host != this) {
    *error = "the output and input must belong to this host";
    return false;
  }
  if (!convertible(from->type, to->type)) {
    *error = "type mismatch: output " + portText(from->name, from->type) + " cannot feed input " +
             portText(to->name, to->type);
    return false;
  }
  if (to->source == from) return true;
  if (closesLoop(from->node, to->node)) {
    *error = "connecting output " + inQuotes(from->name) + " to input " + inQuotes(to->name) +
             " would make a cycle";
    return false;
  }
  if (to->source != nullptr) {
    impl_->unlink(to);
    impl_->fireInputEvent(to, kInputDisconnected);
  }
  to->source = from;
  (from->lastTarget != nullptr ? from->lastTarget->nextTarget : from->firstTarget) = to;
  from->lastTarget = to;
  ++impl_->graphVersion;
  impl_->fireInputEvent(to, kInputConnected);
  return true;
}

bool Graph::connect(Node* from, std::string_view output, Node* to, std::string_view input,
                    std::string* error) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  if (from == nullptr || to == nullptr) {
    *error = "no node";
    return false;
  }
  Output* out = from->output(output);
  if (out == nullptr) {
    *error = "no output named " + inQuotes(output);
    return false;
  }
  Input* in = to->input(input);
  if (in == nullptr) {
    *error = "no input named " + inQuotes(input);
    return false;
  }
  return connect(out, in, error);
}

void Graph::disconnect(Input* to) {
  if (to == nullptr || to->source == nullptr || to->node->host != this) return;
  impl_->unlink(to);
  impl_->fireInputEvent(to, kInputDisconnected);
}

// ---- Time and scene

void Graph::setFramesPerSecond(double fps) {
  impl_->sceneInfo.framesPerSecond = fps;
  impl_->timeInfo.time = double(impl_->timeInfo.frame) / fps;
}

void Graph::setFrame(int32_t frame) {
  KxTimeInfo& time = impl_->timeInfo;
  if (frame == time.frame) return;
  time.frame = frame;
  time.time = double(frame) / impl_->sceneInfo.framesPerSecond;
  for (const auto& node : impl_->nodes) {
    if (node->constant || node->instance == nullptr || node->handler.rend->newTime == nullptr) {
      continue;
    }
    node->handler.rend->newTime(node->instance, time.frame, time.time);
  }
}

const KxTimeInfo& Graph::timeInfo() const {
  return impl_->timeInfo;
}
KxTimeInfo& Graph::mutableTimeInfo() {
  return impl_->timeInfo;
}

}  // namespace hostsim
