// Two-input scalar nodes, Abs, Sign, CopySign and Clamp.
#include <bit>
#include <cmath>

#include "core/instance.h"
#include "math/crmath/crmath.h"
#include "nodes/scalar/scalar_nodes.h"

namespace kavrix {

namespace {

constexpr uint64_t kSignBit = uint64_t(1) << 63;

double withSignBit(double v, bool set) {
  const auto bits = std::bit_cast<uint64_t>(v);
  return std::bit_cast<double>(set ? (bits | kSignBit) : (bits & ~kSignBit));
}

double flipSignBit(double v) {
  return std::bit_cast<double>(std::bit_cast<uint64_t>(v) ^ kSignBit);
}

// Input slots.
enum PairSlot { kA, kB, kPairInputs };  // In1/In2, In/Pow or X/Y

const char* const kPairNamesInPow[kPairInputs] = {"In", "Pow"};
const char* const kPairNamesXY[kPairInputs] = {"X", "Y"};
const char* const kPairNamesPlain[kPairInputs] = {"In1", "In2"};

const char* const* pairInputNames(uint32_t flags) {
  switch (flags & kFlagNamesField) {
    case kFlagNamesInPow:
      return kPairNamesInPow;
    case kFlagNamesXY:
      return kPairNamesXY;
    default:
      return kPairNamesPlain;
  }
}

const Colour& pairColour(uint32_t flags) {
  switch (flags & kFlagColourField) {
    case kFlagColourTrigonometric:
      return kColourTrigonometric;
    case kFlagColourArithmetic:
      return kColourArithmetic;
    default:
      return kColourFunction;
  }
}

enum NormalOutput { kNormalX, kNormalY };
enum AbsSlot { kAbsIn };  // Sign too
enum CopySignSlot { kMagnitude, kSignSource };
enum ClampSlot { kClampIn, kClampMin, kClampMax };

// The first integer of `extra`: Abs's choice, 0 "Abs +" or 1 "Abs -".
constexpr int kAbsChoice = 0;

constexpr Port kAbsPorts[] = {in(KX_TYPE_SCALAR, "In"), out(KX_TYPE_SCALAR, "Out")};
constexpr Port kCopySignPorts[] = {in(KX_TYPE_SCALAR, "In"), in(KX_TYPE_SCALAR, "Sign"),
                                   out(KX_TYPE_SCALAR, "Out")};
constexpr Port kClampPorts[] = {in(KX_TYPE_SCALAR, "In"), in(KX_TYPE_SCALAR, "Min"),
                                in(KX_TYPE_SCALAR, "Max"), out(KX_TYPE_SCALAR, "Out")};
constexpr Port kVectorClampPorts[] = {in(KX_TYPE_VECTOR, "In"), in(KX_TYPE_VECTOR, "Min"),
                                      in(KX_TYPE_VECTOR, "Max"), out(KX_TYPE_VECTOR, "Out")};

// The nodes whose layout does not depend on KindParam.
struct Layout {
  uint32_t persistMask;
  size_t firstOne;  // values[firstOne .. firstOne + oneCount - 1] start at 1.0
  size_t oneCount;
  const Colour* colour;
  const Port* ports;
  size_t portCount;
};

template <size_t N>
constexpr Layout layout(uint32_t persistMask, size_t firstOne, size_t oneCount,
                        const Colour& colour, const Port (&ports)[N]) {
  return {persistMask, firstOne, oneCount, &colour, ports, N};
}

// The vector Clamp keeps Min in values[0..2] and Max in values[3..5].
constexpr size_t kVectorMax = 3;
constexpr size_t kVector = 3;

constexpr Layout kAbsLayout = layout(kPersistInt1, 0, 0, kColourFunction, kAbsPorts);
constexpr Layout kSignLayout = layout(0, 0, 0, kColourFunction, kAbsPorts);
constexpr Layout kCopySignLayout =
    layout(persistValue(kMagnitude), 0, 0, kColourFunction, kCopySignPorts);
constexpr Layout kClampLayout = layout(persistValue(kClampMin) | persistValue(kClampMax), kClampMax,
                                       1, kColourFunction, kClampPorts);
constexpr Layout kVectorClampLayout =
    layout(persistFirstValues(2 * kVector), kVectorMax, kVector, kColourVector, kVectorClampPorts);

NodeInstance* createFixed(const Layout& layout, KxNodeID node, const char** errorSlot) {
  NodeInstance* inst = allocInstance(errorSlot);
  if (inst == nullptr) return nullptr;
  inst->persistMask = layout.persistMask;
  for (size_t i = 0; i < layout.oneCount; ++i) inst->values[layout.firstOne + i] = 1.0;
  attachNode(inst, node, *layout.colour, layout.ports, layout.portCount);
  return inst;
}

// A and B of a two-input node: stored defaults, replaced by connected inputs.
struct Pair {
  double a;
  double b;
};

Pair readPair(const NodeInstance* self, const HostCall* access) {
  double pair[kPairInputs];
  readScalarPair(access, self->inputs[kA], self->inputs[kB], self->values[kA], self->values[kB],
                 pair);
  return {pair[kA], pair[kB]};
}

template <typename Combine>
void evaluatePair(KxInstance inst, const HostCall* access, KxValueHandle value, Combine combine) {
  const Pair p = readPair(static_cast<const NodeInstance*>(inst), access);
  const double r = combine(p.a, p.b);
  setOutput(access, value, &r);
}

}  // namespace

int planarNormalize(double p[2]) {
  const double s = p[0] * p[0] + p[1] * p[1];
  if (!(s > 0.0)) return 1;
  const double r = 1.0 / cr::sqrt(s);
  p[0] = r * p[0];
  p[1] = r * p[1];
  return 0;
}

KX_CREATE(createScalarPair) {
  const auto flags = uint32_t(reinterpret_cast<uintptr_t>(kind));
  NodeInstance* inst = allocInstance(errorSlot);
  if (inst == nullptr) return nullptr;
  inst->persistMask = persistFirstValues(kPairInputs);
  switch (flags & kFlagDefaultsField) {
    case kFlagPairOnesFirst:
      inst->values[kA] = 1.0;
      break;
    case kFlagPairOnesSecond:
      inst->values[kB] = 1.0;
      break;
    case kFlagPairOnesBoth:
      inst->values[kA] = 1.0;
      inst->values[kB] = 1.0;
      break;
    default:
      break;
  }
  const char* const* names = pairInputNames(flags);
  if ((flags & kFlagPersistInt2) != 0) inst->persistMask |= kPersistInt2;

  const Port plain[] = {in(KX_TYPE_SCALAR, names[kA]), in(KX_TYPE_SCALAR, names[kB]),
                        out(KX_TYPE_SCALAR, "Out")};
  const Port planar[] = {in(KX_TYPE_SCALAR, names[kA]), in(KX_TYPE_SCALAR, names[kB]),
                         out(KX_TYPE_SCALAR, "X"), out(KX_TYPE_SCALAR, "Y")};
  if ((flags & kFlagPairOutputs) != 0) {
    attachNode(inst, node, pairColour(flags), planar);
  } else {
    attachNode(inst, node, pairColour(flags), plain);
  }
  return inst;
}

KX_CREATE(createClamp) {
  const bool scalar = reinterpret_cast<uintptr_t>(kind) == kClampScalar;
  return createFixed(scalar ? kClampLayout : kVectorClampLayout, node, errorSlot);
}

KX_CREATE(createAbs) {
  (void)kind;
  return createFixed(kAbsLayout, node, errorSlot);
}

KX_CREATE(createSign) {
  (void)kind;
  return createFixed(kSignLayout, node, errorSlot);
}

KX_CREATE(createCopySign) {
  (void)kind;
  return createFixed(kCopySignLayout, node, errorSlot);
}

KX_EVALUATE(evaluateAdd) {
  (void)requested;
  evaluatePair(inst, access, value, [](double a, double b) { return a + b; });
}

KX_EVALUATE(evaluateSubtract) {
  (void)requested;
  evaluatePair(inst, access, value, [](double a, double b) { return a - b; });
}

KX_EVALUATE(evaluateMulti) {
  (void)requested;
  evaluatePair(inst, access, value, [](double a, double b) { return a * b; });
}

KX_EVALUATE(evaluateDivide) {
  (void)requested;
  // A NaN divisor is not zero and divides.
  evaluatePair(inst, access, value, [](double a, double b) { return b == 0.0 ? 0.0 : a / b; });
}

KX_EVALUATE(evaluatePow) {
  (void)requested;
  evaluatePair(inst, access, value, [](double base, double exponent) {
    if (base == 0.0) return 0.0;
    if (exponent == 0.0) return 1.0;
    return cr::pow(base, exponent);
  });
}

KX_EVALUATE(evaluateATan2) {
  (void)requested;
  evaluatePair(inst, access, value,
               [](double x, double y) { return y == 0.0 ? 0.0 : cr::atan2(y, x); });
}

KX_EVALUATE(evaluateLength) {
  (void)requested;
  evaluatePair(inst, access, value, [](double x, double y) { return cr::sqrt(x * x + y * y); });
}

KX_EVALUATE(evaluateNormal) {
  const auto* self = static_cast<const NodeInstance*>(inst);
  double p[kPairInputs];
  readScalarPair(access, self->inputs[kA], self->inputs[kB], self->values[kA], self->values[kB], p);
  planarNormalize(p);  // a pair that cannot be normalised is given as read
  const double r = requested == self->outputs[kNormalX] ? p[kA] : p[kB];
  setOutput(access, value, &r);
}

KX_EVALUATE(evaluateAbs) {
  (void)requested;
  const auto* self = static_cast<const NodeInstance*>(inst);
  double v = 0.0;
  if (evaluateInput(self->inputs[kAbsIn], access, &v) != 0) {
    v = withSignBit(v, self->extra.i[kAbsChoice] != 0);
  }
  setOutput(access, value, &v);
}

KX_EVALUATE(evaluateSign) {
  (void)requested;
  const auto* self = static_cast<const NodeInstance*>(inst);
  double v = 0.0;
  if (evaluateInput(self->inputs[kAbsIn], access, &v) != 0) v = flipSignBit(v);
  setOutput(access, value, &v);
}

KX_EVALUATE(evaluateCopySign) {
  (void)requested;
  const auto* self = static_cast<const NodeInstance*>(inst);
  double m = inputOverDefault(access, self->inputs[kMagnitude], self->values[kMagnitude]);
  double s = 0.0;
  if (evaluateInput(self->inputs[kSignSource], access, &s) != 0) m = std::copysign(m, s);
  setOutput(access, value, &m);
}

KX_EVALUATE(evaluateClamp) {
  (void)requested;
  const auto* self = static_cast<const NodeInstance*>(inst);
  double x = 0.0;
  evaluateInput(self->inputs[kClampIn], access, &x);
  const double lo = inputOverDefault(access, self->inputs[kClampMin], self->values[kClampMin]);
  const double hi = inputOverDefault(access, self->inputs[kClampMax], self->values[kClampMax]);
  // Min first, Max last: with lo > hi the result is hi, and a NaN x gives lo.
  const double t = x > lo ? x : lo;
  const double r = t < hi ? t : hi;
  setOutput(access, value, &r);
}

}  // namespace kavrix
