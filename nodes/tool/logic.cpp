// Logic nodes: compare scalars and route a "True" or "False" value; switch
// nodes: route one of two values per output by an integer.
//
// Threads: evaluate runs on render threads, concurrently, and only reads the
// instance; create runs on the host's calling thread.
#include <cmath>

#include "core/instance.h"
#include "math/kernel.h"
#include "nodes/tool/tool_nodes.h"

namespace kavrix {

namespace {

// Inputs: A1, B1 (then A2, B2), then the routes "True" and "False".
enum LogicSlot { kA1, kB1, kA2, kB2 };
constexpr int kOneComparisonRoutes = 2;                // "True" after A1, B1
constexpr int kTwoComparisonsRoutes = 4;               // "True" after A1, B1, A2, B2
enum LogicSetting { kCompare1, kCompare2, kCombine };  // logic[]
enum LogicOutput { kRouted };                          // then "Bool"
constexpr uintptr_t kLogicTypeBits = 3;

// Switch inputs: "Bool", then a "True"/"false" pair per output.
enum SwitchSlot { kSwitchBool, kFirstPair };
constexpr int kSwitchPairs = 3;

struct LogicLayout {
  uint32_t persistMask;
  int trueSlot;  // values[] slot of the "True" default, or -1
  const Port* ports;
  size_t portCount;
};

constexpr Port kLogic1Ports[] = {in(KX_TYPE_SCALAR, "A1"),   in(KX_TYPE_SCALAR, "B1"),
                                 in(KX_TYPE_SCALAR, "True"), in(KX_TYPE_SCALAR, "False"),
                                 out(KX_TYPE_SCALAR, "Out"), out(KX_TYPE_INTEGER, "Bool")};
constexpr Port kLogic2Ports[] = {in(KX_TYPE_SCALAR, "A1"),   in(KX_TYPE_SCALAR, "B1"),
                                 in(KX_TYPE_SCALAR, "A2"),   in(KX_TYPE_SCALAR, "B2"),
                                 in(KX_TYPE_SCALAR, "True"), in(KX_TYPE_SCALAR, "False"),
                                 out(KX_TYPE_SCALAR, "Out"), out(KX_TYPE_INTEGER, "Bool")};
constexpr Port kLogicV1Ports[] = {in(KX_TYPE_SCALAR, "A1"),   in(KX_TYPE_SCALAR, "B1"),
                                  in(KX_TYPE_VECTOR, "True"), in(KX_TYPE_VECTOR, "False"),
                                  out(KX_TYPE_VECTOR, "Out"), out(KX_TYPE_INTEGER, "Bool")};
constexpr Port kLogicV2Ports[] = {in(KX_TYPE_SCALAR, "A1"),   in(KX_TYPE_SCALAR, "B1"),
                                  in(KX_TYPE_SCALAR, "A2"),   in(KX_TYPE_SCALAR, "B2"),
                                  in(KX_TYPE_VECTOR, "True"), in(KX_TYPE_VECTOR, "False"),
                                  out(KX_TYPE_VECTOR, "Out"), out(KX_TYPE_INTEGER, "Bool")};

template <size_t N>
constexpr LogicLayout layout(uint32_t mask, int trueSlot, const Port (&ports)[N]) {
  return {mask, trueSlot, ports, N};
}

// By logic type: Logic1, Logic2, LogicV1, LogicV2.
constexpr LogicLayout kLogicLayouts[] = {
    layout(persistFirstValues(4) | kPersistLogic, kOneComparisonRoutes, kLogic1Ports),
    layout(persistFirstValues(6) | kPersistLogic, kTwoComparisonsRoutes, kLogic2Ports),
    layout(persistFirstValues(2) | kPersistLogic, -1, kLogicV1Ports),
    layout(persistFirstValues(4) | kPersistLogic, -1, kLogicV2Ports),
};

constexpr Port kSwitchScalarPorts[] = {in(KX_TYPE_INTEGER, "Bool"),  in(KX_TYPE_SCALAR, "True1"),
                                       in(KX_TYPE_SCALAR, "false1"), in(KX_TYPE_SCALAR, "True2"),
                                       in(KX_TYPE_SCALAR, "false2"), in(KX_TYPE_SCALAR, "True3"),
                                       in(KX_TYPE_SCALAR, "false3"), out(KX_TYPE_SCALAR, "out1"),
                                       out(KX_TYPE_SCALAR, "out2"),  out(KX_TYPE_SCALAR, "out3")};
constexpr Port kSwitchVectorPorts[] = {in(KX_TYPE_INTEGER, "Bool"),  in(KX_TYPE_VECTOR, "True1"),
                                       in(KX_TYPE_VECTOR, "false1"), in(KX_TYPE_VECTOR, "True2"),
                                       in(KX_TYPE_VECTOR, "false2"), in(KX_TYPE_VECTOR, "True3"),
                                       in(KX_TYPE_VECTOR, "false3"), out(KX_TYPE_VECTOR, "out1"),
                                       out(KX_TYPE_VECTOR, "out2"),  out(KX_TYPE_VECTOR, "out3")};

int32_t readComparison(const NodeInstance* n, const HostCall* access, int first, int32_t op) {
  double pair[2];
  readScalarPair(access, n->inputs[first], n->inputs[first + 1], n->values[first],
                 n->values[first + 1], pair);
  return compareValues(op, pair[0], pair[1]);
}

// The truth of the node's comparisons; `trueSlot` is where "True" sits
// ("False" follows it).
int32_t logicTruth(const NodeInstance* n, const HostCall* access, bool two, int* trueSlot) {
  const int32_t c1 = readComparison(n, access, kA1, n->logic[kCompare1]);
  if (!two) {
    *trueSlot = kOneComparisonRoutes;
    return c1;
  }
  const int32_t c2 = readComparison(n, access, kA2, n->logic[kCompare2]);
  *trueSlot = kTwoComparisonsRoutes;
  return combineTruths(n->logic[kCombine], c1, c2);
}

void evaluateScalarLogic(const NodeInstance* n, const HostCall* access, KxOutputID requested,
                         KxValueHandle value, bool two) {
  int trueSlot = 0;
  const int32_t c = logicTruth(n, access, two, &trueSlot);
  double routes[2];
  readScalarPair(access, n->inputs[trueSlot], n->inputs[trueSlot + 1], n->values[trueSlot],
                 n->values[trueSlot + 1], routes);
  if (requested == n->outputs[kRouted]) {
    const double result = c == 1 ? routes[0] : routes[1];
    setOutput(access, value, &result);
  } else {
    setOutput(access, value, &c);
  }
}

void evaluateVectorLogic(const NodeInstance* n, const HostCall* access, KxOutputID requested,
                         KxValueHandle value, bool two) {
  int trueSlot = 0;
  const int32_t c = logicTruth(n, access, two, &trueSlot);
  // Only the chosen input is evaluated.
  double v[3] = {0.0, 0.0, 0.0};
  evaluateInput(n->inputs[c == 1 ? trueSlot : trueSlot + 1], access, v);
  if (requested == n->outputs[kRouted]) {
    setOutput(access, value, v);
  } else {
    setOutput(access, value, &c);
  }
}

}  // namespace

int32_t compareValues(int32_t op, double a, double b) {
  // Every comparison with NaN is false, inequality included.
  switch (op) {
    case kCompareNotEqual:
      return std::fabs(a - b) > kZeroThreshold;
    case kCompareGreater:
      return a > b;
    case kCompareLess:
      return a < b;
    case kCompareGreaterEqual:
      return a >= b;
    case kCompareLessEqual:
      return a <= b;
    default:
      return std::fabs(a - b) <= kZeroThreshold;
  }
}

int32_t combineTruths(int32_t op, int32_t c1, int32_t c2) {
  const bool t1 = c1 != 0;
  const bool t2 = c2 != 0;
  switch (op) {
    case kCombineBothFalse:
      return !t1 && !t2;
    case kCombineTrueFalse:
      return t1 && !t2;
    case kCombineFalseTrue:
      return !t1 && t2;
    case kCombineEither:
      return t1 || t2;
    default:
      return t1 && t2;
  }
}

KX_CREATE(createLogic) {
  const LogicLayout& type = kLogicLayouts[reinterpret_cast<uintptr_t>(kind) & kLogicTypeBits];
  NodeInstance* inst = allocInstance(errorSlot);
  if (inst == nullptr) return nullptr;
  inst->persistMask = type.persistMask;
  if (type.trueSlot >= 0) inst->values[type.trueSlot] = 1.0;
  attachNode(inst, node, kColourLogic, type.ports, type.portCount);
  return inst;
}

KX_EVALUATE(evaluateLogic1) {
  evaluateScalarLogic(static_cast<const NodeInstance*>(inst), access, requested, value, false);
}

KX_EVALUATE(evaluateLogic2) {
  evaluateScalarLogic(static_cast<const NodeInstance*>(inst), access, requested, value, true);
}

KX_EVALUATE(evaluateLogicV1) {
  evaluateVectorLogic(static_cast<const NodeInstance*>(inst), access, requested, value, false);
}

KX_EVALUATE(evaluateLogicV2) {
  evaluateVectorLogic(static_cast<const NodeInstance*>(inst), access, requested, value, true);
}

KX_CREATE(createSwitch) {
  NodeInstance* inst = allocInstance(errorSlot);
  if (inst == nullptr) return nullptr;
  if (reinterpret_cast<uintptr_t>(kind) == kSwitchScalar) {
    attachNode(inst, node, kColourLogic, kSwitchScalarPorts);
  } else {
    attachNode(inst, node, kColourLogic, kSwitchVectorPorts);
  }
  return inst;
}

KX_EVALUATE(evaluateSwitch) {
  const auto* n = static_cast<const NodeInstance*>(inst);
  int32_t b = 0;
  evaluateInput(n->inputs[kSwitchBool], access, &b);
  // The pair's "True" input; its "false" input follows it. A request for no
  // known output is served by the last pair.
  const int found = findOutput(n, requested, kSwitchPairs - 1);
  const int pair = kFirstPair + 2 * (found >= 0 ? found : kSwitchPairs - 1);
  // Only the chosen input is evaluated; SwitchS's output takes the first double.
  double v[3] = {0.0, 0.0, 0.0};
  evaluateInput(n->inputs[b != 0 ? pair : pair + 1], access, v);
  setOutput(access, value, v);
}

}  // namespace kavrix
