// Four-input folds and planar geometry.
#include <cmath>

#include "core/instance.h"
#include "math/crmath/crmath.h"
#include "nodes/scalar/scalar_nodes.h"

namespace kavrix {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// In1..In4 of the folds; A = (Ax, Ay) and B = (Bx, By) of the planar nodes.
enum QuadSlot { kIn1, kQuadInputs = 4 };
enum PlanarSlot { kAx, kAy, kBx, kBy };
// The options, the integers of `extra`: Dot's Normalize; Angle's and
// Angle2's Invert and Round.
enum DotOption { kNormalize };
enum AngleOption { kInvert, kRound };
// The scalar Angle reads X and Y as a pair.
enum AngleSlot { kX, kY, kAngleInputs };

constexpr Port kQuadPlainPorts[] = {in(KX_TYPE_SCALAR, "In1"), in(KX_TYPE_SCALAR, "In2"),
                                    in(KX_TYPE_SCALAR, "In3"), in(KX_TYPE_SCALAR, "In4"),
                                    out(KX_TYPE_SCALAR, "Out")};
constexpr Port kQuadPlanarPorts[] = {in(KX_TYPE_SCALAR, "Ax"), in(KX_TYPE_SCALAR, "Ay"),
                                     in(KX_TYPE_SCALAR, "Bx"), in(KX_TYPE_SCALAR, "By"),
                                     out(KX_TYPE_SCALAR, "Out")};

bool optionOn(int32_t option) {
  return option != 0;
}

// Folds In1..In4 left to right. "In1" is read over its default; the others
// fall back to theirs only when nothing was delivered.
template <typename Combine>
void evaluateFold(KxInstance inst, const HostCall* access, KxValueHandle value, Combine combine) {
  const auto* self = static_cast<const NodeInstance*>(inst);
  double acc = inputOverDefault(access, self->inputs[kIn1], self->values[kIn1]);
  for (int i = kIn1 + 1; i < kQuadInputs; ++i) {
    double scratch = 0.0;
    const double x =
        evaluateInput(self->inputs[i], access, &scratch) != 0 ? scratch : self->values[i];
    acc = combine(acc, x);
  }
  setOutput(access, value, &acc);
}

// A = (c[kAx], c[kAy]) and B = (c[kBx], c[kBy]), each over its stored default.
void readFour(const NodeInstance* self, const HostCall* access, double c[kQuadInputs]) {
  for (int i = 0; i < kQuadInputs; ++i) {
    c[i] = inputOverDefault(access, self->inputs[i], self->values[i]);
  }
}

}  // namespace

double orientAngle(double theta, double side, int32_t invert, int32_t fullTurn) {
  // A zero or NaN side never turns the angle.
  const bool turned = optionOn(invert) ? side < 0.0 : side > 0.0;
  if (!turned) return theta;
  return optionOn(fullTurn) ? kTwoPi - theta : -theta;
}

KX_CREATE(createScalarQuad) {
  const auto flags = uint32_t(reinterpret_cast<uintptr_t>(kind));
  NodeInstance* inst = allocInstance(errorSlot);
  if (inst == nullptr) return nullptr;
  inst->persistMask = persistFirstValues(kQuadInputs);
  switch (flags & kFlagDefaultsField) {
    case kFlagQuadOnesAll:
      for (int i = 0; i < kQuadInputs; ++i) inst->values[i] = 1.0;
      break;
    case kFlagQuadOnesX:
      inst->values[kAx] = 1.0;
      inst->values[kBx] = 1.0;
      break;
    default:
      break;
  }
  const bool planar = (flags & kFlagNamesField) == kFlagNamesXY;
  const Colour& colour =
      (flags & kFlagColourField) == kFlagColourArithmetic ? kColourArithmetic : kColourFunction;
  if ((flags & kFlagPersistInt1) != 0) {
    inst->persistMask |= kPersistInt1;
  } else if ((flags & kFlagPersistInt2) != 0) {
    inst->persistMask |= kPersistInt2;
  }
  if (planar) {
    attachNode(inst, node, colour, kQuadPlanarPorts);
  } else {
    attachNode(inst, node, colour, kQuadPlainPorts);
  }
  return inst;
}

KX_EVALUATE(evaluateAdd4) {
  (void)requested;
  evaluateFold(inst, access, value, [](double acc, double x) { return acc + x; });
}

KX_EVALUATE(evaluateSub4) {
  (void)requested;
  evaluateFold(inst, access, value, [](double acc, double x) { return acc - x; });
}

KX_EVALUATE(evaluateMul4) {
  (void)requested;
  evaluateFold(inst, access, value, [](double acc, double x) { return acc * x; });
}

KX_EVALUATE(evaluateMax4) {
  (void)requested;
  // Ties and NaN go to the later input.
  evaluateFold(inst, access, value, [](double acc, double x) { return acc > x ? acc : x; });
}

KX_EVALUATE(evaluateMin4) {
  (void)requested;
  // Ties and NaN keep the earlier value.
  evaluateFold(inst, access, value, [](double acc, double x) { return x < acc ? x : acc; });
}

KX_EVALUATE(evaluateDist) {
  (void)requested;
  double c[kQuadInputs];
  readFour(static_cast<const NodeInstance*>(inst), access, c);
  const double dx = c[kAx] - c[kBx];
  const double dy = c[kAy] - c[kBy];
  const double r = cr::sqrt(dx * dx + dy * dy);
  setOutput(access, value, &r);
}

KX_EVALUATE(evaluateDot) {
  (void)requested;
  const auto* self = static_cast<const NodeInstance*>(inst);
  double c[kQuadInputs];
  readFour(self, access, c);
  if (optionOn(self->extra.i[kNormalize])) {
    // A pair that cannot be normalised is used as read.
    planarNormalize(&c[kAx]);
    planarNormalize(&c[kBx]);
  }
  const double r = c[kAx] * c[kBx] + c[kAy] * c[kBy];
  setOutput(access, value, &r);
}

KX_EVALUATE(evaluateAngle) {
  (void)requested;
  const auto* self = static_cast<const NodeInstance*>(inst);
  double p[kAngleInputs];
  readScalarPair(access, self->inputs[kX], self->inputs[kY], self->values[kX], self->values[kY], p);
  double r = 0.0;
  if (planarNormalize(p) == 0) {
    r = orientAngle(cr::acos(p[kX]), p[kY], self->extra.i[kInvert], self->extra.i[kRound]);
  }
  setOutput(access, value, &r);
}

KX_EVALUATE(evaluateAngle2) {
  (void)requested;
  const auto* self = static_cast<const NodeInstance*>(inst);
  double c[kQuadInputs];
  readFour(self, access, c);
  const int failedA = planarNormalize(&c[kAx]);
  const int failedB = planarNormalize(&c[kBx]);
  double r = 0.0;
  if (failedA == 0 && failedB == 0) {
    // No clamp to [-1, 1]: a product rounded above 1 gives NaN.
    const double theta = cr::acos(c[kAx] * c[kBx] + c[kAy] * c[kBy]);
    const double side = c[kAy] * c[kBx] - c[kBy] * c[kAx];
    r = orientAngle(theta, side, self->extra.i[kInvert], self->extra.i[kRound]);
  }
  setOutput(access, value, &r);
}

}  // namespace kavrix
