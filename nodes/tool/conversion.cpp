// Colour and vector splitting, and joining a vector from components.
//
// Threads: evaluate runs on render threads, concurrently, and only reads the
// instance; create runs on the host's calling thread.
#include <cmath>

#include "core/instance.h"
#include "math/crmath/crmath.h"
#include "nodes/tool/tool_nodes.h"

namespace kavrix {

namespace {

// Output names of the splitting nodes, each list ended by null.
constexpr const char* kColourSummaryNames[] = {"R", "G", "B", "Max", "Min", "Luma", "Avg", nullptr};
constexpr const char* kVectorSummaryNames[] = {"X", "Y", "Z", "Max", "Min", "Len", "Avg", nullptr};
constexpr const char* kColourNames[] = {"R", "G", "B", nullptr};
constexpr const char* kVectorNames[] = {"X", "Y", "Z", nullptr};

enum SplitSlot { kSplitIn };
// Outputs of Col2rgb and Vec2xyz; ColToRGB and VecToXYZ have the first three.
enum SummaryOutput { kFirst, kSecond, kThird, kMax, kMin, kFifth, kAvg };
enum MakeVecSlot { kVecIn, kXIn };  // then "Y", "Z"

const char* const* splitNames(uintptr_t kind) {
  switch (kind) {
    case kVec2xyz:
      return kVectorSummaryNames;
    case kColToRGB:
      return kColourNames;
    case kVecToXYZ:
      return kVectorNames;
    default:
      return kColourSummaryNames;
  }
}

// Col2rgb and Vec2xyz differ only in output slot 5.
enum class Summary { Luma, Length };

void evaluateSummary(const NodeInstance* n, const HostCall* access, KxOutputID requested,
                     KxValueHandle value, Summary fifth) {
  double c[3] = {0.0, 0.0, 0.0};
  double result = 0.0;
  if (evaluateInput(n->inputs[kSplitIn], access, c) != 0) {
    const double c0 = c[0], c1 = c[1], c2 = c[2];
    const int slot = findOutput(n, requested, kAvg);
    switch (slot) {
      case kFirst:
      case kSecond:
      case kThird:
        result = c[slot];
        break;
      case kMax: {
        const double m = c0 > c1 ? c0 : c1;
        result = m > c2 ? m : c2;
        break;
      }
      case kMin: {
        const double m = c0 < c1 ? c0 : c1;
        result = m < c2 ? m : c2;
        break;
      }
      case kFifth:
        result = fifth == Summary::Luma ? (0.298912 * c0 + 0.586611 * c1) + 0.114478 * c2
                                        : cr::sqrt((c2 * c2 + c0 * c0) + c1 * c1);
        break;
      default:  // "Avg", and any request that matches no other output
        result = ((c0 + c1) + c2) * 0.3333333333333333;
        break;
    }
  }
  setOutput(access, value, &result);
}

}  // namespace

KX_CREATE(createSplit) {
  const auto splitKind = reinterpret_cast<uintptr_t>(kind);
  NodeInstance* inst = allocInstance(errorSlot);
  if (inst == nullptr) return nullptr;
  const bool vector = splitKind == kVec2xyz || splitKind == kVecToXYZ;
  const Port input[] = {vector ? in(KX_TYPE_VECTOR, "Vec") : in(KX_TYPE_COLOR, "Col")};
  attachNode(inst, node, kColourTool, input);
  const char* const* names = splitNames(splitKind);
  for (int k = 0; names[k] != nullptr; ++k) {
    inst->outputs[k] = hostServices.outputFuncs->create(node, KX_TYPE_SCALAR, names[k]);
  }
  return inst;
}

KX_EVALUATE(evaluateCol2rgb) {
  evaluateSummary(static_cast<const NodeInstance*>(inst), access, requested, value, Summary::Luma);
}

KX_EVALUATE(evaluateVec2xyz) {
  evaluateSummary(static_cast<const NodeInstance*>(inst), access, requested, value,
                  Summary::Length);
}

KX_EVALUATE(evaluateSplit3) {
  const auto* n = static_cast<const NodeInstance*>(inst);
  double c[3] = {0.0, 0.0, 0.0};
  double result = 0.0;
  if (evaluateInput(n->inputs[kSplitIn], access, c) != 0) {
    // A request for no known output is served as the last component.
    const int slot = findOutput(n, requested, kThird);
    result = c[slot < 0 ? kThird : slot];
  }
  setOutput(access, value, &result);
}

KX_CREATE(createMakeVec) {
  (void)kind;
  static constexpr Port kPorts[] = {in(KX_TYPE_VECTOR, "Vec"), in(KX_TYPE_SCALAR, "X"),
                                    in(KX_TYPE_SCALAR, "Y"), in(KX_TYPE_SCALAR, "Z"),
                                    out(KX_TYPE_VECTOR, "Out")};
  NodeInstance* inst = allocInstance(errorSlot);
  if (inst == nullptr) return nullptr;
  attachNode(inst, node, kColourTool, kPorts);
  return inst;
}

KX_EVALUATE(evaluateMakeVec) {
  (void)requested;
  const auto* n = static_cast<const NodeInstance*>(inst);
  double result[3] = {0.0, 0.0, 0.0};
  evaluateInput(n->inputs[kVecIn], access, result);
  for (int k = 0; k < 3; ++k) evaluateInput(n->inputs[kXIn + k], access, &result[k]);
  setOutput(access, value, result);
}

}  // namespace kavrix
