// MapRange: linear range mapping with a mode for each end of the target.
// NoisyChan: host noise sampled along a line that advances with scene time.
//
// Threads: evaluate runs on render threads, concurrently, and only reads the
// instance; create and new-time run on the host's calling thread.
#include <cmath>
#include <limits>

#include "core/instance.h"
#include "math/crmath/crmath.h"
#include "math/kernel.h"
#include "nodes/tool/tool_nodes.h"

namespace kavrix {

namespace {

enum MapRangeSlot { kIn, kSt, kEd, kMapSt, kMapEd, kMapRangeInputs };
enum EndMode : int32_t { kLinear = 0, kConstant = 1, kRepeat = 2 };  // anything else: reflect
// The modes of the ends that hold mapSt and mapEd: the integers of `extra`.
enum MapRangeOption { kMapStMode, kMapEdMode };

constexpr Port kMapRangePorts[] = {in(KX_TYPE_SCALAR, "In"),    in(KX_TYPE_SCALAR, "St"),
                                   in(KX_TYPE_SCALAR, "Ed"),    in(KX_TYPE_SCALAR, "mapSt"),
                                   in(KX_TYPE_SCALAR, "mapEd"), out(KX_TYPE_SCALAR, "Out")};
constexpr double kMapRangeDefaults[kMapRangeInputs] = {0.0, 0.0, 1.0, 0.0, 1.0};

enum NoiseSlot { kOffset, kScale, kSpeed, kPhase, kShift, kNoiseInputs };

constexpr Port kNoisyChanPorts[] = {in(KX_TYPE_SCALAR, "Offset"), in(KX_TYPE_SCALAR, "Scale"),
                                    in(KX_TYPE_SCALAR, "Speed"),  in(KX_TYPE_SCALAR, "Phase"),
                                    in(KX_TYPE_SCALAR, "Shift"),  out(KX_TYPE_SCALAR, "Out")};
constexpr double kNoisyChanDefaults[kNoiseInputs] = {0.0, 1.0, 1.0, 0.0, 0.0};

// Whether the reflection count trunc(q), as a 32-bit integer, is odd. The
// plain conversion is undefined for NaN and beyond the 32-bit range, so it
// saturates (NaN as 0); |n| and n share their parity, and the low bit of a
// two's-complement integer gives it for either sign.
bool truncatesOdd(double q) {
  const double t = cr::trunc(q);
  int32_t n = 0;
  if (t >= 2147483647.0) {
    n = std::numeric_limits<int32_t>::max();
  } else if (t <= -2147483648.0) {
    n = std::numeric_limits<int32_t>::min();
  } else if (t == t) {
    n = static_cast<int32_t>(t);
  }
  return (n & 1) != 0;
}

}  // namespace

double mapRange(const double v[5], int32_t mapStMode, int32_t mapEdMode) {
  const double in = v[kIn], st = v[kSt], ed = v[kEd], mapSt = v[kMapSt], mapEd = v[kMapEd];
  if (std::fabs(ed - st) <= kZeroThreshold) return in;
  if (std::fabs(mapEd - mapSt) <= kZeroThreshold) return mapSt;
  const double r = ((mapEd - mapSt) / (ed - st)) * (in - st) + mapSt;
  // The modes follow the ends, not the direction of the interval.
  const bool rising = mapEd > mapSt;
  const double lo = rising ? mapSt : mapEd;
  const double hi = rising ? mapEd : mapSt;
  const int32_t loMode = rising ? mapStMode : mapEdMode;
  const int32_t hiMode = rising ? mapEdMode : mapStMode;
  const double d = mapEd - mapSt;
  if (r < lo) {
    const double g = cr::fmod(r - lo, d);  // g <= 0
    switch (loMode) {
      case kLinear:
        return r;
      case kConstant:
        return lo;
      case kRepeat:
        return hi + g;
      default:
        return truncatesOdd((r - lo) / d) ? hi + g : lo - g;
    }
  }
  if (r > hi) {
    const double g = cr::fmod(r - hi, d);  // g >= 0
    switch (hiMode) {
      case kLinear:
        return r;
      case kConstant:
        return hi;
      case kRepeat:
        return lo + g;
      default:
        return truncatesOdd((r - hi) / d) ? lo + g : hi - g;
    }
  }
  return r;
}

KX_CREATE(createMapRange) {
  (void)kind;
  NodeInstance* inst = allocInstance(errorSlot);
  if (inst == nullptr) return nullptr;
  for (int k = 0; k < kMapRangeInputs; ++k) inst->values[k] = kMapRangeDefaults[k];
  inst->extra.i[kMapStMode] = kLinear;
  inst->extra.i[kMapEdMode] = kLinear;
  inst->persistMask = persistFirstValues(kMapRangeInputs) | kPersistInt2;
  attachNode(inst, node, kColourTool, kMapRangePorts);
  return inst;
}

KX_EVALUATE(evaluateMapRange) {
  (void)requested;
  const auto* n = static_cast<const NodeInstance*>(inst);
  double v[kMapRangeInputs];
  for (int k = 0; k < kMapRangeInputs; ++k) {
    v[k] = inputAskedFirst(access, n->inputs[k], n->values[k]);
  }
  const double result = mapRange(v, n->extra.i[kMapStMode], n->extra.i[kMapEdMode]);
  setOutput(access, value, &result);
}

KX_CREATE(createNoisyChan) {
  (void)kind;
  NodeInstance* inst = allocInstance(errorSlot);
  if (inst == nullptr) return nullptr;
  for (int k = 0; k < kNoiseInputs; ++k) inst->values[k] = kNoisyChanDefaults[k];
  inst->extra.d = 0.0;
  inst->persistMask = persistFirstValues(kNoiseInputs);
  attachNode(inst, node, kColourTool, kNoisyChanPorts);
  return inst;
}

KX_EVALUATE(evaluateNoisyChan) {
  (void)requested;
  const auto* n = static_cast<const NodeInstance*>(inst);
  double v[kNoiseInputs];
  for (int k = 0; k < kNoiseInputs; ++k) {
    v[k] = inputOverDefault(access, n->inputs[k], n->values[k]);
  }
  const double t = n->extra.d;
  // Ten units along the first axis per second at speed 1.
  const double position[3] = {((t - v[kShift]) * v[kSpeed]) * 10.0, v[kPhase], 20.0};
  const double noise = access->fp.call(hostServices.textureFuncs->noise, position);
  const double result = (noise - 0.5) * v[kScale] + v[kOffset];
  setOutput(access, value, &result);
}

// Host's calling thread; evaluation reads whichever time was stored last.
KX_NEW_TIME(noisyChanNewTime) {
  (void)frame;
  static_cast<NodeInstance*>(inst)->extra.d = time;
  return nullptr;
}

}  // namespace kavrix
