// One-input function nodes: KindParam is the function, copied into `extra`.
#include <cmath>

#include "core/instance.h"
#include "math/crmath/crmath.h"
#include "math/geometry.h"
#include "nodes/scalar/scalar_nodes.h"

namespace kavrix {

namespace {

enum UnarySlot { kIn };
constexpr Port kUnaryPorts[] = {in(KX_TYPE_SCALAR, "In"), out(KX_TYPE_SCALAR, "Out")};

NodeInstance* createUnary(void* kind, KxNodeID node, const char** errorSlot,
                          const Colour& colour) {
  NodeInstance* inst = allocInstance(errorSlot);
  if (inst == nullptr) return nullptr;
  inst->extra.fn = reinterpret_cast<UnaryFunction>(kind);
  inst->persistMask = persistValue(kIn);
  attachNode(inst, node, colour, kUnaryPorts);
  return inst;
}

}  // namespace

KX_CREATE(createOneInput) { return createUnary(kind, node, errorSlot, kColourFunction); }

KX_CREATE(createTrigonometric) {
  return createUnary(kind, node, errorSlot, kColourTrigonometric);
}

KX_EVALUATE(evaluateOneInput) {
  (void)requested;
  const auto* self = static_cast<const NodeInstance*>(inst);
  const double x = inputAskedFirst(access, self->inputs[kIn], self->values[kIn]);
  const double r = self->extra.fn(x);
  setOutput(access, value, &r);
}

double arcCos(double x) { return cr::acos(x); }
double arcSin(double x) { return cr::asin(x); }
double arcTan(double x) { return cr::atan(x); }
double cosine(double x) { return cr::cos(x); }
double sine(double x) { return cr::sin(x); }
double tangent(double x) { return cr::tan(x); }
double errorFunction(double x) { return cr::erf(x); }
double exponential(double x) { return cr::exp(x); }
double naturalLog(double x) { return cr::log(x); }
double log2Of(double x) { return cr::log2(x); }
double log10Of(double x) { return cr::log10(x); }
double roundHalfAway(double x) { return cr::round(x); }
double squareRoot(double x) { return cr::sqrt(x); }
double truncate(double x) { return cr::trunc(x); }
double radiansToDegrees(double x) { return (x * 180.0) / kPi; }
double degreesToRadians(double x) { return (x * kPi) / 180.0; }

double g2pCurve(double x) {
  double t = 0.0 > x ? 0.0 : x;  // a NaN passes the first test...
  t = t < 1.0 ? t : 1.0;         // ...and becomes 1 here
  const double e = t * 10.0 + 2.0;
  return cr::pow(2.0, e);
}

}  // namespace kavrix
