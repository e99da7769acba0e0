// Renders on the stand-in host: the host's cost per node and sample, and
// how renders scale with threads.
//
// The scene: a spot's U feeds "In1" of the first of a chain of Add nodes,
// each Add feeds "In1" of the next, rendered over the plane (every pixel a
// sample, one sample a pixel). Before timing, the value at one pixel is
// checked against U plus the chain's defaults.
//
// Benchmarks:
//   "render/chain/<N>": a 128 x 128 render on one thread of a chain of N
//     Adds; ns_per_node is the time per sample and node, to set beside the
//     module's own Add evaluate (bench_evaluate "module/KxMs_ADD").
//   "render/threads/<T>": a 512 x 512 render of a chain of 100 Adds on T
//     threads, wall time; the speed-up is the time on one thread over this.
//     process_cpu_ms is the CPU time of all threads per render.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "hostsim/drawing/surface.h"
#include "hostsim/host/host.h"

namespace {

struct Chain {
  std::unique_ptr<hostsim::Host> host;
  hostsim::Output* sink = nullptr;
};

std::unique_ptr<Chain> build(int count, std::string* error) {
  auto chain = std::make_unique<Chain>();
  chain->host = hostsim::Host::open(KAVRIX_MODULE_PATH, {}, error);
  if (!chain->host) return nullptr;
  hostsim::Host& host = *chain->host;
  hostsim::Node* previous = host.createSpot();
  const char* output = "U";
  for (int i = 0; i < count; ++i) {
    hostsim::Node* node = host.createNode("KxMs_ADD", error);
    if (node == nullptr || !host.connect(previous, output, node, "In1", error)) return nullptr;
    previous = node;
    output = "Out";
  }
  chain->sink = previous->output(output);
  return chain;
}

Chain* chainOf(int count) {
  static std::map<int, std::unique_ptr<Chain>> chains;
  auto& slot = chains[count];
  if (!slot) {
    std::string error;
    slot = build(count, &error);
    if (!slot) std::fprintf(stderr, "chain of %d nodes: %s\n", count, error.c_str());
  }
  return slot.get();
}

// One render; false when the picture is not what the chain computes: the
// Adds' second inputs are 0, so the plane's grey is U, rising to the right.
bool render(Chain& chain, int size, int threads, hostsim::SurfaceRenderStats* stats) {
  hostsim::SurfaceRenderOptions options;
  options.shape = hostsim::SurfaceShape::Plane;
  options.size = size;
  options.threads = threads;
  hostsim::Image image;
  std::string error;
  if (!hostsim::renderSurface(*chain.host, chain.sink, options, &image, stats, &error)) {
    return false;
  }
  const hostsim::Rgba left = image.at(0, size / 2), right = image.at(size - 1, size / 2);
  return stats->nanSamples == 0 && stats->noValue == 0 && left.r < 2 && right.r > 253;
}

void chainRender(benchmark::State& state) {
  const int count = int(state.range(0));
  constexpr int kSize = 128;
  Chain* chain = chainOf(count);
  hostsim::SurfaceRenderStats stats;
  if (chain == nullptr || !render(*chain, kSize, 1, &stats)) {
    state.SkipWithError("the chain did not render as it should");
    return;
  }
  for (auto _ : state) render(*chain, kSize, 1, &stats);
  if (stats.evaluations != uint64_t(count) * kSize * kSize) {
    state.SkipWithError("a node was evaluated other than once per sample");
  }
  state.counters["ns_per_node"] =
      benchmark::Counter(double(count) * kSize * kSize,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void threadRender(benchmark::State& state) {
  const int threads = int(state.range(0));
  Chain* chain = chainOf(100);
  hostsim::SurfaceRenderStats stats;
  if (chain == nullptr || !render(*chain, 512, threads, &stats)) {
    state.SkipWithError("the chain did not render as it should");
    return;
  }
  // The CPU time of every thread of the process: when it stays flat as the
  // threads grow, a shortfall in speed-up is cores taken by other work, not
  // contention between the threads.
  const std::clock_t before = std::clock();
  for (auto _ : state) render(*chain, 512, threads, &stats);
  const double cpu = double(std::clock() - before) / CLOCKS_PER_SEC;
  state.counters["threads"] = threads;
  state.counters["process_cpu_ms"] = 1e3 * cpu / double(state.iterations());
}

void threadCounts(benchmark::internal::Benchmark* b) {
  const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
  for (int t : {1, 2, 4, 8, 15}) {
    if (t <= cores) b->Arg(t);
  }
  if (cores != 1 && cores != 2 && cores != 4 && cores != 8 && cores != 15) b->Arg(cores);
}

}  // namespace

// Wall time: a chain of 1000 runs on the large-stack thread.
BENCHMARK(chainRender)
    ->Name("render/chain")
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(threadRender)
    ->Name("render/threads")
    ->Apply(threadCounts)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
