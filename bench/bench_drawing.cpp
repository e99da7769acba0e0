// The host's own drawing: what a chart's line, text and a preview cost to
// draw, without the PNG encoding. Run by hand: build/bench/kavrix_bench_drawing.
//
// Benchmarks:
//   "drawing/chart/<N>": a 960 x 540 chart's line of N points (a zigzag that
//     turns at every point, so every join is drawn), on a white picture;
//     per_point is the time per point.
//   "drawing/text/<N>": N characters of DejaVu Sans at 12 pixels, the glyphs
//     already set once (as every picture after its first text does).
//   "drawing/preview": a View node's calls (a box, four lines, six texts)
//     replayed onto its 128 x 80 preview.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "hostsim/drawing/canvas.h"
#include "hostsim/drawing/lettering.h"
#include "hostsim/drawing/render.h"

namespace {

using namespace hostsim;

void chart(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<Point> points;
  for (int i = 0; i < n; ++i) points.push_back({60.0 + 800.0 * i / n, i % 2 ? 100.0 : 400.0});
  for (auto _ : state) {
    Canvas canvas(960, 540, Rgba{255, 255, 255, 255});
    canvas.polyline(points, 2, inkOf(0, 0.45, 0.7));
    benchmark::DoNotOptimize(canvas.image().pixels.data());
  }
  state.counters["per_point"] =
      benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                        benchmark::Counter::kInvert);
}
BENCHMARK(chart)->Name("drawing/chart")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void text(benchmark::State& state) {
  const std::string line(size_t(state.range(0)), 'x');
  Lettering lettering;
  Canvas canvas(1024, 32, Rgba{255, 255, 255, 255});
  lettering.draw(canvas, Face::Sans, 12, line, 0, 20, Ink{});
  for (auto _ : state) {
    lettering.draw(canvas, Face::Sans, 12, line, 0, 20, Ink{});
    benchmark::DoNotOptimize(canvas.image().pixels.data());
  }
}
BENCHMARK(text)->Name("drawing/text")->Arg(100)->Unit(benchmark::kMicrosecond);

void preview(benchmark::State& state) {
  std::vector<DrawCall> calls = {{DrawCall::Box, 0x01000000, 0, 0, 128, 80, {}}};
  for (int k = 0; k < 4; ++k)
    calls.push_back({DrawCall::Line, 0x01F02020, 0, 11 + 13 * k, 127, 11 + 13 * k, {}});
  for (int k = 0; k < 6; ++k)
    calls.push_back({DrawCall::Text, 0x01B0B0B0, 0, 13 * k, 0, 0, "+0.291927"});
  Image image;
  std::string error;
  for (auto _ : state) {
    renderDrawCalls(calls, 128, 80, &image, &error);
    benchmark::DoNotOptimize(image.pixels.data());
  }
}
BENCHMARK(preview)->Name("drawing/preview")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
