// Scene evaluation on the stand-in host: the time of one frame (new time
// for every node, then one sample of the last node's output) for chains and
// for diamonds of 1,000, 10,000 and 100,000 nodes.
//
// chain: a constant feeds "In1" of the first Add, each Add feeds "In1" of
// the next. diamond: each Multi feeds both inputs of the next, so every node
// is shared by two paths and, without the per-sample cache, a sample would
// cost 2^N evaluations.
//
// Benchmarks: "scene/chain/<N>", "scene/diamond/<N>".
//
// The tool's shapes, each at sizes a factor apart, so that the step from one
// size to the next shows whether the cost grows with the scene:
// - "scene/watched/<N>": a Time node feeds N Sin nodes and every output is
//   watched; 200 frames, each frame one batch of N samples, as eval does.
// - "scene/load/<N>": a chain of N Adds as scene text, parsed, built on a
//   fresh host and evaluated once.
// - "scene/check/<N>": the same text through check's round: parse, build,
//   save, write, parse the saved text, build on a fresh host, save, compare.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "hostsim/host/host.h"
#include "hostsim/scene/scene.h"

namespace {

struct Scene {
  std::unique_ptr<hostsim::Host> host;
  hostsim::Node* sink = nullptr;
  double expected = 0.0;
};

std::unique_ptr<Scene> build(bool diamond, int count, std::string* error) {
  auto scene = std::make_unique<Scene>();
  scene->host = hostsim::Host::open(KAVRIX_MODULE_PATH, {}, error);
  if (!scene->host) return nullptr;
  hostsim::Host& host = *scene->host;
  const double start = diamond ? 1.0 : 0.5;
  hostsim::Node* previous = host.createConstant(hostsim::Value::scalar(start));
  for (int i = 0; i < count; ++i) {
    hostsim::Node* node = host.createNode(diamond ? "KxMs_MUL" : "KxMs_ADD", error);
    if (node == nullptr) return nullptr;
    if (!host.connect(previous, "Out", node, "In1", error)) return nullptr;
    if (diamond && !host.connect(previous, "Out", node, "In2", error)) return nullptr;
    previous = node;
  }
  scene->sink = previous;
  scene->expected = start;  // 0.5 + 0 along the chain, 1 * 1 through the diamonds
  return scene;
}

// Built once per shape and size, kept for every repetition.
Scene* sceneFor(bool diamond, int count) {
  static std::map<std::pair<bool, int>, std::unique_ptr<Scene>> scenes;
  auto& slot = scenes[{diamond, count}];
  if (!slot) {
    std::string error;
    slot = build(diamond, count, &error);
    if (!slot) std::fprintf(stderr, "scene of %d nodes: %s\n", count, error.c_str());
  }
  return slot.get();
}

uint64_t evaluations(const hostsim::Host& host) {
  uint64_t total = 0;
  for (const auto& node : host.nodes()) total += node->evaluateCount.load();
  return total;
}

void frame(benchmark::State& state, bool diamond) {
  const int count = int(state.range(0));
  Scene* scene = sceneFor(diamond, count);
  if (scene == nullptr) {
    state.SkipWithError("scene could not be built");
    return;
  }
  hostsim::Host& host = *scene->host;
  const uint64_t before = evaluations(host);
  int32_t f = 0;
  for (auto _ : state) {
    host.setFrame(++f);
    const auto value = host.evaluate(scene->sink, "Out");
    if (!value || value->v[0] != scene->expected) {
      state.SkipWithError("wrong value at the sink");
      return;
    }
  }
  // Each node is evaluated once per frame.
  if (evaluations(host) - before != uint64_t(count) * state.iterations()) {
    state.SkipWithError("a node was evaluated more than once per frame");
  }
  state.counters["ns_per_node"] = benchmark::Counter(
      double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void chain(benchmark::State& state) {
  frame(state, false);
}
void diamond(benchmark::State& state) {
  frame(state, true);
}

// ---- The tool's shapes

std::string chainText(int count) {
  std::string text = "kavrix-scene 1\nconst c scalar 0.5\n";
  for (int k = 0; k < count; ++k) text.append("node a").append(std::to_string(k)) += " KxMs_ADD\n";
  text += "c.Out -> a0.In1\n";
  for (int k = 1; k < count; ++k) {
    text.append("a").append(std::to_string(k - 1)).append(".Out -> a");
    text.append(std::to_string(k)) += ".In1\n";
  }
  return text.append("watch a").append(std::to_string(count - 1)) += ".Out\n";
}

std::unique_ptr<hostsim::Host> toolHost(std::string* error) {
  hostsim::HostOptions options;
  options.record = false;  // as the tool opens it
  return hostsim::Host::open(KAVRIX_MODULE_PATH, options, error);
}

// Parses and builds `text` on a fresh host; null after SkipWithError.
std::unique_ptr<hostsim::Host> load(benchmark::State& state, const std::string& text,
                                    hostsim::LoadedScene* loaded) {
  std::string error;
  auto scene = hostsim::parseScene(text, "bench.kxs", &error);
  auto host = scene ? toolHost(&error) : nullptr;
  if (!host || !hostsim::buildScene(*host, std::move(*scene), loaded, &error)) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  return host;
}

void perNode(benchmark::State& state, int count) {
  state.counters["ns_per_node"] = benchmark::Counter(
      double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void watched(benchmark::State& state) {
  const int count = int(state.range(0));
  std::string text = "kavrix-scene 1\nnode t KxMs_TIME\n";
  for (int k = 0; k < count; ++k) text += "node s" + std::to_string(k) + " KxMs_SIN\n";
  for (int k = 0; k < count; ++k) text += "t.Time -> s" + std::to_string(k) + ".In\n";
  for (int k = 0; k < count; ++k)
    text += (k % 50 == 0 ? "watch" : "") + std::string(" s") + std::to_string(k) + ".Out" +
            (k % 50 == 49 || k + 1 == count ? "\n" : "");
  hostsim::LoadedScene loaded;
  auto host = load(state, text, &loaded);
  if (!host) return;
  std::vector<std::optional<hostsim::Value>> values;
  for (auto _ : state) {
    for (int32_t frame = 1; frame <= 200; ++frame) {
      host->setFrame(frame);
      host->evaluate(loaded.watches, &values);
    }
  }
  if (values.size() != size_t(count) || !values.back()) state.SkipWithError("no value");
  perNode(state, count);
}

void loadChain(benchmark::State& state) {
  const int count = int(state.range(0));
  const std::string text = chainText(count);
  for (auto _ : state) {
    hostsim::LoadedScene loaded;
    auto host = load(state, text, &loaded);
    if (!host) return;
    const auto value = host->evaluate(loaded.watches.front());
    if (!value || value->v[0] != 0.5) {
      state.SkipWithError("wrong value at the end of the chain");
      return;
    }
  }
  perNode(state, count);
}

void checkChain(benchmark::State& state) {
  const int count = int(state.range(0));
  const std::string text = chainText(count);
  for (auto _ : state) {
    std::string saved;
    {
      hostsim::LoadedScene loaded;
      auto host = load(state, text, &loaded);
      if (!host) return;
      saved = hostsim::writeScene(hostsim::captureScene(*host, loaded));
    }
    hostsim::LoadedScene again;
    auto host = load(state, saved, &again);
    if (!host) return;
    const hostsim::Scene resaved = hostsim::captureScene(*host, again);
    if (!hostsim::compareScenes(again.scene, resaved).empty()) {
      state.SkipWithError("the scene does not survive a save and load");
      return;
    }
  }
  perNode(state, count);
}

}  // namespace

BENCHMARK(watched)->Name("scene/watched")->Arg(400)->Arg(3200)->Unit(benchmark::kMillisecond);
BENCHMARK(loadChain)
    ->Name("scene/load")
    ->Arg(50000)
    ->Arg(200000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(checkChain)
    ->Name("scene/check")
    ->Arg(50000)
    ->Arg(200000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(chain)
    ->Name("scene/chain")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(diamond)
    ->Name("scene/diamond")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
