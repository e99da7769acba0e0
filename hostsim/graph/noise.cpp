// The host's noise: improved gradient noise over a fixed permutation table,
// mapped from [-1, 1] into [0, 1].
#include <array>
#include <cmath>
#include <cstdint>

#include "hostsim/common/fp_state.h"
#include "hostsim/graph/graph.h"

namespace hostsim {

namespace {

// The numbers 0..255 shuffled by a fixed linear congruential sequence, then
// repeated once so corner lookups never wrap.
constexpr std::array<uint8_t, 512> makePermutation() {
  std::array<uint8_t, 256> p{};
  for (int i = 0; i < 256; ++i) p[size_t(i)] = uint8_t(i);
  uint32_t state = 0x2545F491u;
  for (int i = 255; i > 0; --i) {
    state = state * 1664525u + 1013904223u;
    const int j = int((state >> 8) % uint32_t(i + 1));
    const uint8_t t = p[size_t(i)];
    p[size_t(i)] = p[size_t(j)];
    p[size_t(j)] = t;
  }
  std::array<uint8_t, 512> doubled{};
  for (int i = 0; i < 512; ++i) doubled[size_t(i)] = p[size_t(i & 255)];
  return doubled;
}

constexpr std::array<uint8_t, 512> kPermutation = makePermutation();

double fade(double t) {
  return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}
double lerp(double t, double a, double b) {
  return a + t * (b - a);
}

// The dot product with one of twelve cube-edge gradients.
double grad(int hash, double x, double y, double z) {
  const int h = hash & 15;
  const double u = h < 8 ? x : y;
  const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
  return ((h & 1) != 0 ? -u : u) + ((h & 2) != 0 ? -v : v);
}

// The lattice cell of `x` modulo 256, and the position inside the cell.
int cell(double x, double* fraction) {
  const double f = std::floor(x);
  *fraction = x - f;
  double m = std::fmod(f, 256.0);
  if (m < 0.0) m += 256.0;
  return int(m) & 255;
}

double signedNoise(double x, double y, double z) {
  const int X = cell(x, &x);
  const int Y = cell(y, &y);
  const int Z = cell(z, &z);
  const double u = fade(x);
  const double v = fade(y);
  const double w = fade(z);
  const auto& p = kPermutation;
  const int A = p[size_t(X)] + Y;
  const int AA = p[size_t(A)] + Z;
  const int AB = p[size_t(A + 1)] + Z;
  const int B = p[size_t(X + 1)] + Y;
  const int BA = p[size_t(B)] + Z;
  const int BB = p[size_t(B + 1)] + Z;
  const double x1 = x - 1.0;
  const double y1 = y - 1.0;
  const double z1 = z - 1.0;
  return lerp(
      w,
      lerp(v, lerp(u, grad(p[size_t(AA)], x, y, z), grad(p[size_t(BA)], x1, y, z)),
           lerp(u, grad(p[size_t(AB)], x, y1, z), grad(p[size_t(BB)], x1, y1, z))),
      lerp(v, lerp(u, grad(p[size_t(AA + 1)], x, y, z1), grad(p[size_t(BA + 1)], x1, y, z1)),
           lerp(u, grad(p[size_t(AB + 1)], x, y1, z1), grad(p[size_t(BB + 1)], x1, y1, z1))));
}

}  // namespace

double Graph::noise(const double point[3]) noexcept {
  noteFpStateInService();
  if (!std::isfinite(point[0]) || !std::isfinite(point[1]) || !std::isfinite(point[2])) {
    return 0.5;  // no cell to look up
  }
  const double n = (signedNoise(point[0], point[1], point[2]) + 1.0) * 0.5;
  return n < 0.0 ? 0.0 : (n > 1.0 ? 1.0 : n);
}

}  // namespace hostsim
