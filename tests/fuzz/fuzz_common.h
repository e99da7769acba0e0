// Shared parts of the fuzz targets: one stand-in host for the whole run,
// values chosen from the awkward corners of each type, and a check that
// reports a broken property the way a sanitizer reports a fault.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "hostsim/host/host.h"

namespace kxfuzz {

[[noreturn]] inline void fault(const char* what, const std::string& detail) {
  std::fprintf(stderr, "==kxfuzz== %s: %s\n", what, detail.c_str());
  std::abort();
}

#define KXFUZZ_REQUIRE(cond, detail)               \
  do {                                             \
    if (!(cond)) ::kxfuzz::fault(#cond, (detail)); \
  } while (0)

// Opening a host copies the module file: once per process.
inline hostsim::Host& host() {
  static std::unique_ptr<hostsim::Host> shared = [] {
    std::string error;
    auto opened = hostsim::Host::open(KAVRIX_MODULE_PATH, {}, &error);
    if (!opened) fault("cannot open the module", error);
    return opened;
  }();
  return *shared;
}

// Every node type of the server table, in table order.
inline const std::vector<std::string>& nodeServers() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const auto& server : host().servers())
      if (server.className == "NodeHandler") list.push_back(server.name);
    return list;
  }();
  return names;
}

inline const std::string& pickServer(FuzzedDataProvider& in) {
  const auto& names = nodeServers();
  return names[in.ConsumeIntegralInRange<size_t>(0, names.size() - 1)];
}

// Leaves the host as opened: no node, time 0 at 24 frames per second.
// Back to an empty host, logs and destroyed panels included, so that a long
// run's memory stays flat.
inline void clearHost(hostsim::Host& h) {
  while (!h.nodes().empty()) h.destroyNode(h.nodes().back().get());
  h.releaseDestroyedPanels();
  h.clearCallLog();
  h.clearServiceRequests();
  h.setFramesPerSecond(24.0);
  h.setFrame(0);
}

inline double pickDouble(FuzzedDataProvider& in) {
  static const double kSpecial[] = {
      0.0,
      -0.0,
      1.0,
      -1.0,
      0.5,
      3.141592653589793,
      std::numeric_limits<double>::quiet_NaN(),
      -std::numeric_limits<double>::quiet_NaN(),
      std::numeric_limits<double>::signaling_NaN(),
      HUGE_VAL,
      -HUGE_VAL,
      DBL_MIN,
      std::numeric_limits<double>::denorm_min(),
      -std::numeric_limits<double>::denorm_min(),
      DBL_MAX,
      -DBL_MAX,
      1e39,          // beyond the float range
      2147483648.0,  // just past the 32-bit range
      -2147483649.0,
      9.3e18,
      0x1p-52,
      1e-300,
  };
  if (in.ConsumeBool())
    return kSpecial[in.ConsumeIntegralInRange<size_t>(0, std::size(kSpecial) - 1)];
  const uint64_t bits = in.ConsumeIntegral<uint64_t>();
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline float pickFloat(FuzzedDataProvider& in) {
  static const float kSpecial[] = {
      0.0f,
      -0.0f,
      1.0f,
      -1.0f,
      0.1f,
      2.0f,
      3.0f,
      4.0f,
      std::numeric_limits<float>::quiet_NaN(),
      std::numeric_limits<float>::signaling_NaN(),
      HUGE_VALF,
      -HUGE_VALF,
      FLT_MAX,
      -FLT_MAX,
      FLT_MIN,
      std::numeric_limits<float>::denorm_min(),
      2147483648.0f,
      -2147483648.0f,
      16777217.0f,
  };
  if (in.ConsumeBool())
    return kSpecial[in.ConsumeIntegralInRange<size_t>(0, std::size(kSpecial) - 1)];
  const uint32_t bits = in.ConsumeIntegral<uint32_t>();
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline int32_t pickInt(FuzzedDataProvider& in) {
  static const int32_t kSpecial[] = {0, 1, -1, 2, 3, 4, 5, 6, 7, 255, 256, INT32_MAX, INT32_MIN};
  if (in.ConsumeBool())
    return kSpecial[in.ConsumeIntegralInRange<size_t>(0, std::size(kSpecial) - 1)];
  return in.ConsumeIntegral<int32_t>();
}

inline hostsim::Value pickValue(FuzzedDataProvider& in, int32_t type) {
  hostsim::Value value;
  value.type = type;
  if (type == KX_TYPE_INTEGER) {
    value.i = pickInt(in);
  } else {
    const int count = type == KX_TYPE_SCALAR ? 1 : 3;
    for (int k = 0; k < count; ++k) value.v[k] = pickDouble(in);
  }
  return value;
}

// Bit-for-bit equality of two results of the same type (NaN equals itself).
inline bool sameValue(const std::optional<hostsim::Value>& a,
                      const std::optional<hostsim::Value>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return a->type == b->type && a->i == b->i && std::memcmp(a->v, b->v, sizeof a->v) == 0;
}

inline bool sameBlocks(const hostsim::Blocks& a, const hostsim::Blocks& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    const auto &x = a[k], &y = b[k];
    if (x.id != y.id || x.ints != y.ints || x.intValues != y.intValues ||
        x.floats.size() != y.floats.size())
      return false;
    if (!x.floats.empty() &&
        std::memcmp(x.floats.data(), y.floats.data(), x.floats.size() * sizeof(float)) != 0)
      return false;
  }
  return true;
}

inline std::string blocksText(const hostsim::Blocks& blocks) {
  std::string text;
  for (const auto& block : blocks) {
    char head[32];
    std::snprintf(head, sizeof head, "[%08X %s", block.id, block.ints ? "int" : "float");
    text += head;
    for (int32_t n : block.intValues) text += " " + std::to_string(n);
    for (float f : block.floats) {
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      char number[16];
      std::snprintf(number, sizeof number, " %08X", bits);
      text += number;
    }
    text += "]";
  }
  return text;
}

}  // namespace kxfuzz
