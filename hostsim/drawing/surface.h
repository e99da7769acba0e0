// Renders: one output evaluated once per sample over a surface, as the
// host's renderer would shade it, and drawn as a picture.
//
// The picture spans [-1, 1] in x and y, y up, with samples at pixel centres
// (or on a K x K grid inside each pixel). Sphere: the unit sphere seen
// orthographically along -Z; where (x, y) is on it, Position = Normal =
// (x, y, sqrt(1 - x^2 - y^2)), U = 0.5 + atan2(x, z) / (2 pi) (longitude
// from +Z toward +X) and V = 0.5 + asin(y) / pi (latitude); elsewhere the
// picture is transparent. Plane: the square z = 0 facing the viewer,
// Position (x, y, 0), Normal (0, 0, 1), U = (x + 1) / 2, V = (y + 1) / 2.
//
// Values map linearly from [low, high] to 0..255 and clamp, infinities too;
// a scalar is grey, a vector or colour one channel per component. A pixel
// averages the colours of its samples on the surface, and its alpha is the
// share of its samples on the surface. A pixel with a NaN sample is opaque
// magenta (kNanMarker); a sample the module delivers nothing for counts as
// off the surface.
//
// Each pixel is worked out by one thread with its own Sampler, so the
// picture is the same for any thread count and tile order.
#pragma once

#include <cstdint>
#include <string>

#include "hostsim/drawing/image.h"
#include "hostsim/graph/graph.h"
#include "hostsim/graph/sampler.h"

namespace hostsim {

enum class SurfaceShape { Sphere, Plane };

inline constexpr Rgba kNanMarker{255, 0, 255, 255};
inline constexpr int32_t kMaxRenderSize = 16384;
inline constexpr int kMaxRenderThreads = 256;
inline constexpr int kMaxRenderAa = 16;

// The geometry of the shape at picture point (x, y); false off the surface.
bool surfaceSpot(SurfaceShape shape, double x, double y, SpotGeometry* spot);

struct SurfaceRenderOptions {
  SurfaceShape shape = SurfaceShape::Sphere;
  int32_t size = 256;  // width and height in pixels
  int threads = 1;
  int aa = 1;  // samples a side in each pixel
  double low = 0.0, high = 1.0;
  // The order the tiles are handed out in: 0 in rows from the top, another
  // number a shuffle seeded by it.
  uint32_t tileOrder = 0;
  // Told on the calling thread as tiles are handed out: how many of how
  // many have started. May be null.
  void (*progress)(void* closure, size_t started, size_t tiles) = nullptr;
  void* progressClosure = nullptr;
};

struct SurfaceRenderStats {
  uint64_t samples = 0;      // on the surface
  uint64_t nanSamples = 0;   // with a NaN in some component
  uint64_t infSamples = 0;   // with an infinity and no NaN
  uint64_t noValue = 0;      // the module delivered nothing
  uint64_t evaluations = 0;  // calls of the module's evaluate
  bool anyFinite = false;
  double lowest = 0.0, highest = 0.0;  // of the finite components seen
  int threads = 0;                     // that ran
};

// `part`'s counts added to `total`'s, and its finite values to their range;
// `threads` stays as it is.
void addRenderStats(const SurfaceRenderStats& part, SurfaceRenderStats* total);

// Renders `output` (scalar, vector or colour) of a host whose graph does not
// change meanwhile. False with `error` on bad options or output.
bool renderSurface(Graph& host, const Output* output, const SurfaceRenderOptions& options,
                   Image* image, SurfaceRenderStats* stats, std::string* error);

}  // namespace hostsim
