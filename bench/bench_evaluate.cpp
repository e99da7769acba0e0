// The cost of one evaluate (one preview for the View nodes) of every node
// type, through the minimal host, beside a floor: a host-only routine that
// makes the same host calls and none of the module's work. Ten types also
// run against a baseline with the arithmetic written inline. The floor and
// the baselines live in a shared object of their own, loaded like the
// module, so that their host calls cost what the module's cost.
//
// Every type runs once more in the reference build of the module, the same
// sources on the C library's mathematics functions, loaded beside it.
//
// Benchmarks: "module/<server>", "floor/<server>", "baseline/<server>",
// "libc/<server>".
// Each iteration is one call; a node with several outputs is asked for them
// in turn, and the floor and baseline follow the same turn.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/reference.h"

namespace kxbench {

namespace {

// The nodal access record: the minimal host never looks inside.
alignas(16) unsigned char nodalAccess[KX_NODAL_ACCESS_SIZE];

struct Subject {
  MinNode* node = nullptr;
  std::string userName;
  int position = 0;  // in the server table, for the tables' order
  bool preview = false;
  std::vector<KxOutputID> requests;
  std::unique_ptr<ValueSink[]> sinks;  // one per request; the traces point at them
  std::vector<std::vector<Call>> traces;
  std::vector<Floor> floors;
  std::vector<FloorFunc> floorFuncs;
  BaselineNode baselineNode{};
  const Baseline* baseline = nullptr;
};

Floor floorOf(const std::vector<Call>& trace) {
  Floor f;
  for (const Call& call : trace) {
    int& n = f.count[call.kind];
    if (n < Floor::kMaxCalls) f.target[call.kind][n++] = call.target;
  }
  return f;
}

void callModule(const Subject& s, size_t k) {
  const MinNode* node = s.node;
  if (s.preview) {
    node->handler.customPreview(node->instance, kPreviewWidth, kPreviewHeight);
  } else {
    node->handler.evaluate(node->instance, nodalAccess, s.requests[k], &s.sinks[k]);
  }
}

void runModule(benchmark::State& state, const Subject* s) {
  state.SetLabel(s->userName);
  state.counters["position"] = s->position;
  const size_t n = s->requests.size();
  const MinNode* node = s->node;
  size_t k = 0;
  if (s->preview) {
    const KxPreviewFunc preview = node->handler.customPreview;
    for (auto _ : state) preview(node->instance, kPreviewWidth, kPreviewHeight);
  } else {
    const KxEvaluateFunc evaluate = node->handler.evaluate;
    for (auto _ : state) {
      evaluate(node->instance, nodalAccess, s->requests[k], &s->sinks[k]);
      if (++k == n) k = 0;
    }
  }
  benchmark::ClobberMemory();
}

void runFloor(benchmark::State& state, const Subject* s) {
  state.SetLabel(s->userName);
  state.counters["position"] = s->position;
  const size_t n = s->requests.size();
  size_t k = 0;
  for (auto _ : state) {
    s->floorFuncs[k](s->floors[k], nodalAccess);
    if (++k == n) k = 0;
  }
  benchmark::ClobberMemory();
}

void runBaseline(benchmark::State& state, const Subject* s) {
  state.SetLabel(s->userName);
  state.counters["position"] = s->position;
  const size_t n = s->requests.size();
  const BaselineFunc evaluate = s->baseline->evaluate;
  size_t k = 0;
  for (auto _ : state) {
    evaluate(&s->baselineNode, nodalAccess, s->requests[k], &s->sinks[k]);
    if (++k == n) k = 0;
  }
  benchmark::ClobberMemory();
}

const Reference* reference = nullptr;

const Reference* loadReference(const char* path, std::string* error) {
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    *error = dlerror();
    return nullptr;
  }
  const auto entry = reinterpret_cast<const Reference* (*)()>(dlsym(handle, "kxbench_reference"));
  if (entry == nullptr) {
    *error = std::string(path) + ": no kxbench_reference";
    return nullptr;
  }
  return entry();
}

// Records the calls of each request and checks that the node is usable.
bool prepare(Subject& s, std::string* error) {
  MinimalHost& host = MinimalHost::get();
  MinNode* node = s.node;
  s.preview = node->handler.evaluate == nullptr;
  if (s.preview) {
    if (node->handler.customPreview == nullptr) {
      *error = "neither evaluate nor preview";
      return false;
    }
    s.requests.push_back(nullptr);
  } else {
    for (int i = 0; i < node->outputCount; ++i) s.requests.push_back(&node->outputs[i]);
    if (s.requests.empty()) {
      *error = "no outputs";
      return false;
    }
  }
  s.sinks = std::make_unique<ValueSink[]>(s.requests.size());
  for (size_t k = 0; k < s.requests.size(); ++k) {
    if (!s.preview) s.sinks[k].size = valueSize(node->outputs[k].type);
    s.traces.emplace_back();
    host.startTrace(&s.traces.back());
    callModule(s, k);
    host.stopTrace();
    s.floors.push_back(floorOf(s.traces.back()));
    s.floorFuncs.push_back(reference->floorFor(s.floors.back()));
  }
  return true;
}

// The baseline must make the same calls and deliver the same bits.
bool checkBaseline(Subject& s, std::string* error) {
  MinimalHost& host = MinimalHost::get();
  const MinNode* node = s.node;
  for (int i = 0; i < node->inputCount; ++i) s.baselineNode.inputs[i] = &s.node->inputs[i];
  for (int i = 0; i < node->outputCount; ++i) s.baselineNode.outputs[i] = &s.node->outputs[i];
  std::memcpy(s.baselineNode.values, s.baseline->values, sizeof s.baselineNode.values);
  s.baselineNode.extra = s.baseline->extra;
  for (size_t k = 0; k < s.requests.size(); ++k) {
    ValueSink expected = s.sinks[k];
    expected.set = 0;
    callModule(s, k);
    expected = s.sinks[k];
    std::vector<Call> trace;
    host.startTrace(&trace);
    s.sinks[k].set = 0;
    std::memset(s.sinks[k].bytes, 0, sizeof s.sinks[k].bytes);
    s.baseline->evaluate(&s.baselineNode, nodalAccess, s.requests[k], &s.sinks[k]);
    host.stopTrace();
    const bool sameCalls = trace.size() == s.traces[k].size() &&
                           std::equal(trace.begin(), trace.end(), s.traces[k].begin(),
                                      [](const Call& a, const Call& b) {
                                        return a.kind == b.kind && a.target == b.target;
                                      });
    if (!sameCalls) {
      *error = "baseline makes other host calls than the module (output " + std::to_string(k) + ")";
      return false;
    }
    if (std::memcmp(expected.bytes, s.sinks[k].bytes, expected.size) != 0) {
      *error = "baseline delivers other bits than the module (output " + std::to_string(k) + ")";
      return false;
    }
  }
  return true;
}

}  // namespace

}  // namespace kxbench

int main(int argc, char** argv) {
  using namespace kxbench;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  MinimalHost& host = MinimalHost::get();
  std::string error;
  if (!host.load(KAVRIX_MODULE_PATH, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  reference = loadReference(KAVRIX_BENCH_REFERENCE_PATH, &error);
  if (reference == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  reference->setServices(host.inputFuncs(), host.outputFuncs(), host.textureFuncs(),
                         host.drawFuncs());
  const KxModuleDescriptor* onLibc = MinimalHost::open(KAVRIX_BENCH_LIBC_PATH, &error);
  if (onLibc == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }

  std::vector<std::unique_ptr<Subject>> subjects;
  int failures = 0;
  int position = 0;
  for (const std::string& server : host.servers("NodeHandler")) {
    auto subject = std::make_unique<Subject>();
    subject->node = host.createNode(server, &error);
    subject->userName = host.userName(server);
    subject->position = position++;
    if (subject->node == nullptr || !prepare(*subject, &error)) {
      std::fprintf(stderr, "%s: skipped: %s\n", server.c_str(), error.c_str());
      ++failures;
      continue;
    }
    for (const Baseline* b = reference->baselines; b->server != nullptr; ++b) {
      if (server == b->server) subject->baseline = b;
    }
    if (subject->baseline != nullptr && !checkBaseline(*subject, &error)) {
      std::fprintf(stderr, "%s: %s\n", server.c_str(), error.c_str());
      return 1;
    }
    auto libc = std::make_unique<Subject>();
    libc->node = host.createNode(server, &error, onLibc);
    libc->userName = subject->userName;
    libc->position = subject->position;
    if (libc->node == nullptr || !prepare(*libc, &error)) {
      std::fprintf(stderr, "%s: skipped in the reference build: %s\n", server.c_str(),
                   error.c_str());
      ++failures;
      continue;
    }
    const Subject* s = subject.get();
    benchmark::RegisterBenchmark(("module/" + server).c_str(), runModule, s);
    benchmark::RegisterBenchmark(("floor/" + server).c_str(), runFloor, s);
    if (s->baseline != nullptr) {
      benchmark::RegisterBenchmark(("baseline/" + server).c_str(), runBaseline, s);
    }
    benchmark::RegisterBenchmark(("libc/" + server).c_str(), runModule, libc.get());
    subjects.push_back(std::move(subject));
    subjects.push_back(std::move(libc));
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return failures == 0 ? 0 : 1;
}
