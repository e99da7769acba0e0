// Evaluation by pulling. Each sample has a context record (the nodal access
// handed to the module) holding a value cache with one entry per output, so
// every output is evaluated at most once per sample. The caches come from a
// per-thread pool, or from a Sampler, and are told apart by stamps, so a
// sample costs nothing for the outputs it never touches and evaluation
// shares no mutable state between threads.
#include <cstring>
#include <vector>

#include "hostsim/graph/impl.h"
#include "hostsim/graph/sampler.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace hostsim {

namespace {

constexpr uint32_t kContextMagic = 0x4B584354u;  // "KXCT"
constexpr uint32_t kValueMagic = 0x4B585648u;    // "KXVH"
// Above this many nodes a sample runs on a thread with a large stack.
constexpr size_t kInlineNodeLimit = 1000;

// 32-bit stamps keep an entry at 40 bytes; a cache whose stamp wraps
// starts over (nextStamp).
struct CacheEntry {
  uint32_t stamp = 0;
  bool done = false;
  bool set = false;  // the module set this output
  Value value;
};

struct CacheBuffer {
  std::vector<CacheEntry> entries;
  uint32_t stamp = 0;
};

// The stamp of a cache's next sample, never 0 (a fresh entry's): when the
// count wraps, every entry is marked fresh first.
uint32_t nextStamp(uint32_t* stamp, std::vector<CacheEntry>& entries) {
  if (++*stamp == 0) {
    for (CacheEntry& entry : entries) entry.stamp = 0;
    *stamp = 1;
  }
  return *stamp;
}

// The caches of the samples running on this thread, innermost last.
struct CachePool {
  std::vector<std::unique_ptr<CacheBuffer>> buffers;
  size_t depth = 0;
};

#ifdef _WIN32
// The cross runtime's emulated thread_local storage may be freed before a
// thread_local object's destructor runs at thread exit, so the pool lives in
// fiber-local storage, whose callback frees it.
void WINAPI freeCachePool(void* pool) {
  delete static_cast<CachePool*>(pool);
}

CachePool& threadCachePool() {
  static const DWORD slot = FlsAlloc(freeCachePool);
  auto* pool = static_cast<CachePool*>(FlsGetValue(slot));
  if (pool == nullptr) {
    pool = new CachePool;
    FlsSetValue(slot, pool);
  }
  return *pool;
}
#else
thread_local CachePool cachePool;
CachePool& threadCachePool() {
  return cachePool;
}
#endif

// A sampler's own counts.
struct SampleCounts {
  uint64_t evaluations = 0;
  uint64_t serviceCalls = 0;
};

}  // namespace

// The nodal access record of one sample.
struct SampleContext {
  uint32_t magic = kContextMagic;
  uint32_t reserved = 0;
  const SampleContext* self = this;
  const Graph::Impl* host = nullptr;
  CacheEntry* entries = nullptr;  // one per output slot of the host
  uint32_t stamp = 0;
  const SpotGeometry* spot = nullptr;  // null where no surface is sampled
  SampleCounts* counts = nullptr;      // a sampler's, or null for the host's shared counts
  unsigned char unused[KX_NODAL_ACCESS_SIZE] = {};
};
static_assert(sizeof(SampleContext) >= KX_NODAL_ACCESS_SIZE);

namespace {

// What the module's output-set writes through: straight into the value's
// home (a cache entry), so no copy of it follows.
struct ValueSlot {
  uint32_t magic = kValueMagic;
  int32_t type = KX_TYPE_SCALAR;
  SampleContext* context = nullptr;  // of the evaluate it was handed to
  CacheEntry* entry = nullptr;       // its value, and whether the module set it
};

}  // namespace

namespace {

// One sample on `host`: takes a cache from this thread's pool for its life.
class Sample {
 public:
  explicit Sample(const Graph::Impl* host) {
    CachePool& pool = threadCachePool();
    if (pool.depth == pool.buffers.size()) pool.buffers.push_back(std::make_unique<CacheBuffer>());
    CacheBuffer* buffer = pool.buffers[pool.depth].get();
    if (buffer->entries.size() < host->outputSlots) buffer->entries.resize(host->outputSlots);
    ++pool.depth;  // only once nothing can fail, as the destructor gives it back
    context_.host = host;
    context_.entries = buffer->entries.data();
    context_.stamp = nextStamp(&buffer->stamp, buffer->entries);
  }
  ~Sample() { --threadCachePool().depth; }
  Sample(const Sample&) = delete;
  Sample& operator=(const Sample&) = delete;

  SampleContext& context() { return context_; }

 private:
  SampleContext context_;
};

// Calls the module's evaluate for `output` into the entry's value and set;
// the value stays zero when the module does not set it. The slot is on the
// stack once per node of a chain, so it holds one pointer for both.
[[gnu::always_inline]] inline void runEvaluate(SampleContext& context, Node* node,
                                               KxOutputID requested, int32_t type,
                                               CacheEntry* entry) {
  entry->value = Value{};
  entry->value.type = type;
  entry->set = false;
  ValueSlot slot;
  slot.type = type;
  slot.context = &context;
  slot.entry = entry;
  if (node->handler.evaluate == nullptr) return;
  if (context.counts != nullptr) {
    ++context.counts->evaluations;
  } else {
    node->evaluateCount.fetch_add(1, std::memory_order_relaxed);
  }
  node->handler.evaluate(node->instance, &context, requested, &slot);
}

// A spot node's output: the sample's geometry, zero where there is none.
Value spotValue(const SpotGeometry* spot, const Output* output) {
  static const SpotGeometry kNowhere;
  const SpotGeometry& g = spot != nullptr ? *spot : kNowhere;
  switch (output->index) {
    case kSpotPosition:
      return Value::vector(g.position[0], g.position[1], g.position[2]);
    case kSpotNormal:
      return Value::vector(g.normal[0], g.normal[1], g.normal[2]);
    case kSpotU:
      return Value::scalar(g.u);
    default:
      return Value::scalar(g.v);
  }
}

// A host node's value into its entry. Out of entryOf, whose frame nests once
// per node of a chain, so that the value made here is not on the stack there.
[[gnu::noinline]] void hostNodeValue(const SampleContext& context, const Output* output,
                                     CacheEntry* entry) {
  const Node* node = output->node;
  entry->value = node->spot ? spotValue(context.spot, output)
                            : convert(context.host->constants.at(node), output->type);
  entry->set = true;
}

// The value of `output` in `context`, with whether it was delivered.
[[gnu::always_inline]] inline CacheEntry& entryOf(SampleContext& context, Output* output) {
  CacheEntry& entry = context.entries[output->slot];
  if (entry.stamp == context.stamp) return entry;  // done, or a cycle reached while running
  entry.stamp = context.stamp;
  entry.done = false;
  Node* node = output->node;
  if (node->constant) {
    hostNodeValue(context, output, &entry);
  } else {
    runEvaluate(context, node, output, output->type, &entry);
  }
  entry.done = true;
  return entry;
}

}  // namespace

Value Graph::Impl::valueOf(SampleContext& context, Output* output) {
  const CacheEntry& entry = entryOf(context, output);
  if (entry.done) return entry.value;
  Value zero;
  zero.type = output->type;
  return zero;
}

SampleContext* Graph::Impl::ownContext(void* access) const {
  return hostsim::ownContext(self, access);
}

// The record when it is one of `host`'s sample records, else null. The
// record's own fields are read before any of the host's, so that the two
// chains of loads overlap.
SampleContext* ownContext(const Graph* host, void* access) {
  auto* context = static_cast<SampleContext*>(access);
  if (context == nullptr) return nullptr;
  uint32_t magic = 0;
  std::memcpy(&magic, access, sizeof magic);
  if (magic != kContextMagic || context->self != context || context->host->self != host) {
    return nullptr;
  }
  return context;
}

bool Graph::Impl::deepGraph() const {
  return nodes.size() > kInlineNodeLimit;
}

namespace {

// A preview's zeroed record, or any foreign one: a sample of its own. Kept
// out of inputEvaluate, whose frame is on the stack once per node of a
// chain and so should stay small.
[[gnu::noinline]] Value valueInOwnSample(Graph::Impl* host, Output* source) {
  Sample sample(host);
  return host->valueOf(sample.context(), source);
}

// Copies a value of `type` as it is; false for a type it does not know.
inline bool copyOfType(int32_t type, void* destination, const Value& value) {
  switch (type) {
    case KX_TYPE_SCALAR:
      std::memcpy(destination, &value.v[0], sizeof(double));
      return true;
    case KX_TYPE_COLOR:
    case KX_TYPE_VECTOR:
      std::memcpy(destination, value.v, 3 * sizeof(double));
      return true;
    case KX_TYPE_INTEGER:
      std::memcpy(destination, &value.i, sizeof(int32_t));
      return true;
    default:
      return false;
  }
}

// A sampler's service call that cannot fail: counted on its own count,
// unless a failure is set up, which the shared count must see.
inline bool samplerFastPath(const SampleContext* context) {
  return context != nullptr && context->counts != nullptr &&
         context->host->failAt.load(std::memory_order_relaxed) == 0;
}

// The frame of inputEvaluateSlow nests once per node of a chain, so what
// needs values on the stack is kept out of it: a chain of two million nodes
// fits the large stack.
[[gnu::noinline]] int32_t inputInOwnSample(Input* input, void* destination) noexcept {
  Graph::Impl* host = Graph::Impl::of(input->node->host);
  return serviceCall(host, int32_t(0), [&] {
    const Value value = valueInOwnSample(host, input->source);
    writeValue(convert(value, input->type), input->type, destination);
    return int32_t(1);
  });
}

// What an input receives from its source's entry: zeros for one a cycle
// reached while it was running.
[[gnu::noinline]] void deliver(const CacheEntry& entry, const Input* input, void* destination) {
  Value value;
  if (entry.done) {
    value = convert(entry.value, input->type);
  } else {
    value.type = input->type;
  }
  writeValue(value, input->type, destination);
}

// Everything but a sampler's read of a value already in its cache.
[[gnu::noinline]] int32_t inputEvaluateSlow(Input* input, SampleContext* context,
                                            void* destination) noexcept {
  if (context == nullptr) return inputInOwnSample(input, destination);
  return serviceCall(
      const_cast<Graph::Impl*>(context->host), int32_t(0),
      [&] {
        deliver(entryOf(*context, input->source), input, destination);
        return int32_t(1);
      },
      context->counts != nullptr ? &context->counts->serviceCalls : nullptr);
}

}  // namespace

// A failure leaves the destination untouched, as for an open input.
int32_t inputEvaluate(KxInputID id, void* access, void* destination) noexcept {
  Input* input = static_cast<Input*>(id);
  if (input == nullptr || input->source == nullptr || destination == nullptr ||
      input->failsEvaluation) {
    return 0;
  }
  SampleContext* context = ownContext(input->node->host, access);
  if (samplerFastPath(context)) {
    const CacheEntry& entry = context->entries[input->source->slot];
    if (entry.stamp == context->stamp && entry.done && entry.value.type == input->type &&
        copyOfType(input->type, destination, entry.value)) {
      ++context->counts->serviceCalls;
      return 1;
    }
  }
  return inputEvaluateSlow(input, context, destination);
}

void outputSetValue(KxValueHandle handle, const void* data) noexcept {
  auto* slot = static_cast<ValueSlot*>(handle);
  if (slot == nullptr || data == nullptr || slot->magic != kValueMagic) return;
  SampleContext* context = slot->context;
  if (samplerFastPath(context)) {
    ++context->counts->serviceCalls;
    readInto(&slot->entry->value, slot->type, data);
    slot->entry->set = true;
    return;
  }
  serviceCall(const_cast<Graph::Impl*>(context->host), false, [&] {
    readInto(&slot->entry->value, slot->type, data);
    slot->entry->set = true;
    return true;
  });
}

// ---- The graph's evaluation entries

namespace {

struct EvaluateCall {
  Graph::Impl* host;
  Output* output;
  std::optional<Value> result;
};

// Runs `sample` on this thread; its result stands only when no service call
// failed meanwhile (the sample's own service calls run on this thread too).
template <typename Body>
void runSample(std::optional<Value>* result, Body&& body) noexcept {
  const uint64_t failuresBefore = threadServiceFailures();
  bool failed = false;
  try {
    body();
  } catch (...) {
    failed = true;  // the host's own part of the sample
  }
  if (failed || threadServiceFailures() != failuresBefore) result->reset();
}

void evaluateBody(void* argument) {
  auto* call = static_cast<EvaluateCall*>(argument);
  runSample(&call->result, [call] {
    Sample sample(call->host);
    const CacheEntry& entry = entryOf(sample.context(), call->output);
    if (entry.done && entry.set) call->result = entry.value;
  });
}

struct BatchCall {
  Graph::Impl* host;
  std::span<Output* const> outputs;
  std::optional<Value>* values;
};

void batchBody(void* argument) {
  auto* batch = static_cast<BatchCall*>(argument);
  for (size_t k = 0; k < batch->outputs.size(); ++k) {
    EvaluateCall call{batch->host, batch->outputs[k], std::nullopt};
    if (call.output != nullptr && call.output->node != nullptr &&
        call.output->node->host == batch->host->self)
      evaluateBody(&call);
    batch->values[k] = call.result;
  }
}

struct RequestCall {
  Graph::Impl* host;
  Node* node;
  KxOutputID requested;
  int32_t type;
  std::optional<Value> result;
};

void requestBody(void* argument) {
  auto* call = static_cast<RequestCall*>(argument);
  runSample(&call->result, [call] {
    Sample sample(call->host);
    CacheEntry entry;
    runEvaluate(sample.context(), call->node, call->requested, call->type, &entry);
    if (entry.set) call->result = entry.value;
  });
}

}  // namespace

std::optional<Value> Graph::evaluate(Output* output) {
  if (output == nullptr || output->node == nullptr || output->node->host != this) {
    return std::nullopt;
  }
  EvaluateCall call{impl_.get(), output, std::nullopt};
  if (impl_->deepGraph()) {
    runOnLargeStack(evaluateBody, &call);
  } else {
    evaluateBody(&call);
  }
  return call.result;
}

std::optional<Value> Graph::evaluate(Node* node, std::string_view output) {
  if (node == nullptr) return std::nullopt;
  return evaluate(node->output(output));
}

void Graph::evaluate(std::span<Output* const> outputs, std::vector<std::optional<Value>>* values) {
  values->assign(outputs.size(), std::nullopt);
  BatchCall batch{impl_.get(), outputs, values->data()};
  if (impl_->deepGraph()) {
    runOnLargeStack(batchBody, &batch);
  } else {
    batchBody(&batch);
  }
}

std::optional<Value> Graph::evaluateRequest(Node* node, KxOutputID requested, int32_t type) {
  if (node == nullptr || node->host != this || node->constant) return std::nullopt;
  RequestCall call{impl_.get(), node, requested, type, std::nullopt};
  if (impl_->deepGraph()) {
    runOnLargeStack(requestBody, &call);
  } else {
    requestBody(&call);
  }
  return call.result;
}

// ---- Samplers

struct Sampler::State {
  Graph::Impl* host = nullptr;
  std::vector<CacheEntry> entries;
  SampleCounts counts;
  SampleContext context;
  // Every output upstream of `planned`, sources first, ending with it, as
  // the graph was at `planVersion`.
  const Output* planned = nullptr;
  uint64_t planVersion = 0;
  std::vector<Output*> plan;
  std::vector<bool> seen;  // by output slot, while planning
  bool hostFailed = false;

  void makePlan(const Output* target);
};

// An iterative walk, so a chain of any length plans on a small stack.
void Sampler::State::makePlan(const Output* target) {
  plan.clear();
  seen.assign(host->outputSlots, false);
  struct Step {
    Output* output;
    size_t input;  // the next input of its node to look at
  };
  std::vector<Step> stack{{const_cast<Output*>(target), 0}};
  seen[target->slot] = true;
  while (!stack.empty()) {
    Step& step = stack.back();
    const auto& inputs = step.output->node->inputs;
    if (step.input == inputs.size()) {
      plan.push_back(step.output);
      stack.pop_back();
      continue;
    }
    Output* source = inputs[step.input++]->source;
    if (source == nullptr || seen[source->slot]) continue;
    seen[source->slot] = true;
    stack.push_back({source, 0});
  }
  planned = target;
  planVersion = host->graphVersion;
}

Sampler::Sampler(Graph& host) : state_(std::make_unique<State>()) {
  state_->host = Graph::Impl::of(&host);
  state_->context.host = state_->host;
  state_->context.counts = &state_->counts;
}

Sampler::~Sampler() {
  state_->host->serviceCalls.fetch_add(state_->counts.serviceCalls, std::memory_order_relaxed);
}

bool Sampler::sample(const Output* output, const SpotGeometry* spot, Value* value) {
  State& state = *state_;
  if (output == nullptr || output->node == nullptr || output->node->host != state.host->self) {
    return false;
  }
  const uint64_t failuresBefore = threadServiceFailures();
  try {
    if (state.entries.size() < state.host->outputSlots) {
      state.entries.resize(state.host->outputSlots);
      state.context.entries = state.entries.data();
    }
    if (state.planned != output || state.planVersion != state.host->graphVersion) {
      state.makePlan(output);
    }
    state.context.spot = spot;
    nextStamp(&state.context.stamp, state.entries);
    // Sources first: every input a module evaluate reads is then in the
    // cache, so no evaluate nests inside another.
    for (Output* step : state.plan) entryOf(state.context, step);
    const CacheEntry& entry = state.context.entries[output->slot];
    if (!entry.done || !entry.set || threadServiceFailures() != failuresBefore) return false;
    *value = entry.value;
    return true;
  } catch (...) {
    state.hostFailed = true;  // the host's own part of the sample
    return false;
  }
}

bool Sampler::hostFailed() const {
  return state_->hostFailed;
}

uint64_t Sampler::evaluations() const {
  return state_->counts.evaluations;
}

void Sampler::runDeep(const Graph& host, void (*body)(void*), void* argument) {
  if (Graph::Impl::of(&host)->deepGraph()) {
    runOnLargeStack(body, argument);
  } else {
    body(argument);
  }
}

}  // namespace hostsim
