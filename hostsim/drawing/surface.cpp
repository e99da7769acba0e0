// Renders over a sphere or a plane: tiles handed out to worker threads, each
// with a Sampler of its own.
#include "hostsim/drawing/surface.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <numbers>
#include <system_error>
#include <thread>
#include <vector>

#include "math/crmath/crmath.h"

namespace hostsim {

bool surfaceSpot(SurfaceShape shape, double x, double y, SpotGeometry* spot) {
  if (shape == SurfaceShape::Plane) {
    *spot = SpotGeometry{{x, y, 0.0}, {0.0, 0.0, 1.0}, (x + 1.0) / 2.0, (y + 1.0) / 2.0};
    return true;
  }
  const double r2 = x * x + y * y;
  if (!(r2 <= 1.0)) return false;
  const double z = std::sqrt(1.0 - r2);
  *spot = SpotGeometry{{x, y, z},
                       {x, y, z},
                       // The module's own functions: the same angles in every build.
                       0.5 + kavrix::cr::atan2(x, z) / (2.0 * std::numbers::pi),
                       0.5 + kavrix::cr::asin(y) / std::numbers::pi};
  return true;
}

namespace {

constexpr int32_t kTile = 32;  // pixels a side

struct Job {
  Graph* host = nullptr;
  const Output* output = nullptr;
  SurfaceRenderOptions options;
  int components = 1;
  int32_t tilesAcross = 0;
  std::vector<uint32_t> order;  // tile numbers, in the order handed out
  std::atomic<size_t> next{0};
  Image* image = nullptr;
};

// A cache line each: the counts change with every sample.
struct alignas(64) Worker {
  Job* job = nullptr;
  SurfaceRenderStats stats;
  bool failed = false;
  bool reports = false;  // the calling thread's worker tells the progress
};

// What a pixel's samples add up to.
struct PixelSum {
  double channel[3] = {0.0, 0.0, 0.0};
  int hits = 0;
  bool nan = false;
};

double mapped(double value, double low, double high) {
  const double t = (value - low) / (high - low);
  return t > 1.0 ? 1.0 : t > 0.0 ? t : 0.0;
}

uint8_t byteOf(double share) {
  return uint8_t(share * 255.0 + 0.5);
}

void addSample(const Job& job, const Value& value, PixelSum* sum, SurfaceRenderStats* stats) {
  bool nan = false, inf = false;
  for (int c = 0; c < job.components; ++c) {
    const double v = value.v[c];
    if (std::isnan(v)) {
      nan = true;
    } else if (std::isinf(v)) {
      inf = true;
    } else {
      const double seen = v + 0.0;  // -0 as +0, so the range does not hang on the order
      if (!stats->anyFinite) {
        stats->lowest = stats->highest = seen;
        stats->anyFinite = true;
      } else {
        stats->lowest = std::min(stats->lowest, seen);
        stats->highest = std::max(stats->highest, seen);
      }
    }
  }
  if (nan) {
    ++stats->nanSamples;
    sum->nan = true;
    return;
  }
  if (inf) ++stats->infSamples;
  ++sum->hits;
  for (int c = 0; c < 3; ++c) {
    sum->channel[c] += mapped(value.v[job.components == 1 ? 0 : c], job.options.low,
                              job.options.high);
  }
}

Rgba colourOf(const PixelSum& sum, int samples) {
  if (sum.nan) return kNanMarker;
  if (sum.hits == 0) return Rgba{};
  const double hits = double(sum.hits);
  return Rgba{byteOf(sum.channel[0] / hits), byteOf(sum.channel[1] / hits),
              byteOf(sum.channel[2] / hits), byteOf(hits / double(samples))};
}

void renderTile(const Job& job, uint32_t tile, Sampler& sampler, SurfaceRenderStats* stats) {
  const SurfaceRenderOptions& o = job.options;
  const int32_t x0 = int32_t(tile % uint32_t(job.tilesAcross)) * kTile;
  const int32_t y0 = int32_t(tile / uint32_t(job.tilesAcross)) * kTile;
  const int32_t x1 = std::min(x0 + kTile, o.size), y1 = std::min(y0 + kTile, o.size);
  const double size = double(o.size);
  const int k = o.aa;
  SpotGeometry spot;
  Value value;
  for (int32_t py = y0; py < y1; ++py) {
    for (int32_t px = x0; px < x1; ++px) {
      PixelSum sum;
      for (int j = 0; j < k; ++j) {
        const double y = 1.0 - 2.0 * (double(py) + (double(j) + 0.5) / double(k)) / size;
        for (int i = 0; i < k; ++i) {
          const double x = 2.0 * (double(px) + (double(i) + 0.5) / double(k)) / size - 1.0;
          if (!surfaceSpot(o.shape, x, y, &spot)) continue;
          ++stats->samples;
          if (!sampler.sample(job.output, &spot, &value)) {
            if (sampler.hostFailed()) throw std::bad_alloc();  // the render fails
            ++stats->noValue;
            continue;
          }
          addSample(job, value, &sum, stats);
        }
      }
      job.image->pixels[size_t(py) * size_t(o.size) + size_t(px)] = colourOf(sum, k * k);
    }
  }
}

void work(void* argument) {
  auto* worker = static_cast<Worker*>(argument);
  Job& job = *worker->job;
  try {
    Sampler sampler(*job.host);
    for (size_t t = job.next.fetch_add(1); t < job.order.size(); t = job.next.fetch_add(1)) {
      if (worker->reports && job.options.progress != nullptr)
        job.options.progress(job.options.progressClosure, t, job.order.size());
      renderTile(job, job.order[t], sampler, &worker->stats);
    }
    worker->stats.evaluations = sampler.evaluations();
  } catch (...) {
    // Out of memory in the host's part of a sample: the other workers stop.
    worker->failed = true;
    job.next.store(job.order.size());
  }
}

void workDeep(Worker* worker) {
  Sampler::runDeep(*worker->job->host, work, worker);
}

// A fixed shuffle of the tiles: the same seed, the same order.
void shuffle(std::vector<uint32_t>* order, uint32_t seed) {
  uint64_t state = seed;
  for (size_t k = order->size(); k > 1; --k) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    std::swap((*order)[k - 1], (*order)[(state >> 33) % k]);
  }
}

bool checkOptions(const SurfaceRenderOptions& o, std::string* error) {
  if (o.size < 1 || o.size > kMaxRenderSize) {
    *error = "the size must be from 1 to " + std::to_string(kMaxRenderSize);
  } else if (o.threads < 1 || o.threads > kMaxRenderThreads) {
    *error = "the thread count must be from 1 to " + std::to_string(kMaxRenderThreads);
  } else if (o.aa < 1 || o.aa > kMaxRenderAa) {
    *error = "the samples a side must be from 1 to " + std::to_string(kMaxRenderAa);
  } else if (!std::isfinite(o.low) || !std::isfinite(o.high) || !(o.low < o.high) ||
             !std::isfinite(o.high - o.low)) {
    *error = "the range must be two finite numbers, the first below the second";
  } else {
    return true;
  }
  return false;
}

}  // namespace

void addRenderStats(const SurfaceRenderStats& part, SurfaceRenderStats* total) {
  total->samples += part.samples;
  total->nanSamples += part.nanSamples;
  total->infSamples += part.infSamples;
  total->noValue += part.noValue;
  total->evaluations += part.evaluations;
  if (!part.anyFinite) return;
  if (!total->anyFinite) {
    total->lowest = part.lowest;
    total->highest = part.highest;
    total->anyFinite = true;
    return;
  }
  total->lowest = std::min(total->lowest, part.lowest);
  total->highest = std::max(total->highest, part.highest);
}

bool renderSurface(Graph& host, const Output* output, const SurfaceRenderOptions& options,
                   Image* image, SurfaceRenderStats* stats, std::string* error) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  if (!checkOptions(options, error)) return false;
  if (output == nullptr || output->node == nullptr || output->node->host != &host) {
    *error = "no such output on this host";
    return false;
  }
  if (output->type != KX_TYPE_SCALAR && output->type != KX_TYPE_VECTOR &&
      output->type != KX_TYPE_COLOR) {
    *error = "output " + std::string(output->name) + " is not a scalar, vector or colour";
    return false;
  }
  Job job;
  job.host = &host;
  job.output = output;
  job.options = options;
  job.components = output->type == KX_TYPE_SCALAR ? 1 : 3;
  job.tilesAcross = (options.size + kTile - 1) / kTile;
  const size_t tiles = size_t(job.tilesAcross) * size_t(job.tilesAcross);
  const size_t count = std::min(size_t(options.threads), tiles);
  std::vector<Worker> workers;
  std::vector<std::thread> threads;
  try {
    job.order.resize(tiles);
    image->pixels.assign(size_t(options.size) * size_t(options.size), Rgba{});
    workers.resize(count);
    threads.reserve(count - 1);
  } catch (const std::bad_alloc&) {
    *image = Image{};
    *error = "out of memory for a picture of " + std::to_string(options.size) + " x " +
             std::to_string(options.size) + " pixels";
    return false;
  }
  for (size_t t = 0; t < tiles; ++t) job.order[t] = uint32_t(t);
  if (options.tileOrder != 0) shuffle(&job.order, options.tileOrder);
  image->width = image->height = options.size;
  job.image = image;
  for (Worker& worker : workers) worker.job = &job;
  workers[0].reports = true;
  try {
    for (size_t k = 1; k < count; ++k) threads.emplace_back(workDeep, &workers[k]);
  } catch (const std::system_error&) {
    // The threads made share the tiles among them.
  } catch (const std::bad_alloc&) {
    // Likewise.
  }
  workDeep(&workers[0]);
  for (std::thread& thread : threads) thread.join();

  *stats = SurfaceRenderStats{};
  stats->threads = int(threads.size() + 1);
  for (const Worker& worker : workers) {
    if (worker.failed) {
      *image = Image{};
      *error = "out of memory while rendering";
      return false;
    }
    addRenderStats(worker.stats, stats);
  }
  return true;
}

}  // namespace hostsim
