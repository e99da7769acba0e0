// Vector arithmetic: component-wise pairs, clamp, sign and angle units, and
// the whole-vector Normal, Length, Dist, Add Norm and Sub Norm.
//
// Threads: creates run on the host's calling thread; evaluates run on render
// threads concurrently and only read the instance.
#include <cmath>

#include "core/instance.h"
#include "core/node_shape.h"
#include "math/crmath/crmath.h"
#include "math/geometry.h"
#include "nodes/vector/vector_nodes.h"

namespace kavrix {

namespace {

// Each stored vector takes three values: the first at values[0..2], the
// second at values[3..5].
constexpr int kFirstStored = 0;
constexpr int kSecondStored = 3;
constexpr uint32_t kTwoStoredVectors = persistFirstValues(6);

enum PairSlot { kIn1, kIn2 };
enum OneSlot { kIn };
enum ClampSlot { kClampIn, kClampMin, kClampMax };
// Normal: input i belongs to output i.
constexpr int kNormalPairs = 3;
constexpr int kSumInputs = 4;  // Add Norm and Sub Norm

constexpr Port kPairPorts[] = {in(KX_TYPE_VECTOR, "In1"), in(KX_TYPE_VECTOR, "In2"),
                               out(KX_TYPE_VECTOR, "Out")};
constexpr Port kOneVectorPorts[] = {in(KX_TYPE_VECTOR, "In"), out(KX_TYPE_VECTOR, "Out")};
// Interleaved: each output belongs to the input created just before it.
constexpr Port kNormalPorts[] = {in(KX_TYPE_VECTOR, "In1"), out(KX_TYPE_VECTOR, "out1"),
                                 in(KX_TYPE_VECTOR, "In2"), out(KX_TYPE_VECTOR, "out2"),
                                 in(KX_TYPE_VECTOR, "In3"), out(KX_TYPE_VECTOR, "out3")};
constexpr Port kLengthPorts[] = {in(KX_TYPE_VECTOR, "In"), out(KX_TYPE_SCALAR, "Out")};
constexpr Port kDistPorts[] = {in(KX_TYPE_VECTOR, "In1"), in(KX_TYPE_VECTOR, "In2"),
                               out(KX_TYPE_SCALAR, "Out")};
constexpr Port kFourVectorPorts[] = {in(KX_TYPE_VECTOR, "In1"), in(KX_TYPE_VECTOR, "In2"),
                                     in(KX_TYPE_VECTOR, "In3"), in(KX_TYPE_VECTOR, "In4"),
                                     out(KX_TYPE_VECTOR, "Out")};

constexpr NodeShape kPairZero = shape(kColourVectorArithmetic, kPairPorts, kTwoStoredVectors);
constexpr NodeShape kPairOne =
    shape(kColourVectorArithmetic, kPairPorts, kTwoStoredVectors, {1.0, 1.0, 1.0}, {1.0, 1.0, 1.0});
constexpr NodeShape kOneVector = shape(kColourVector, kOneVectorPorts);
constexpr NodeShape kNormal = shape(kColourVector, kNormalPorts);
constexpr NodeShape kLength = shape(kColourVector, kLengthPorts);
constexpr NodeShape kDist = shape(kColourVector, kDistPorts);
constexpr NodeShape kFourVector = shape(kColourVector, kFourVectorPorts);

using PairOp = Vector3 (*)(const Vector3& a, const Vector3& b);

// "In1" over values[0..2] and "In2" over values[3..5], then one result.
void evaluatePair(KxInstance instance, const HostCall* access, KxValueHandle value, PairOp op) {
  const NodeInstance* inst = nodeOf(instance);
  const Vector3 a = readVectorOr(access, inst->inputs[kIn1], &inst->values[kFirstStored]);
  const Vector3 b = readVectorOr(access, inst->inputs[kIn2], &inst->values[kSecondStored]);
  const Vector3 result = op(a, b);
  setOutput(access, value, &result);
}

double quotient(double a, double b) {
  return (b == 0.0 || b != b) ? 0.0 : a / b;
}

// "In" read as delivered; an input that delivers nothing leaves (0, 0, 0).
void evaluateScaled(KxInstance instance, const HostCall* access, KxValueHandle value,
                    double factor) {
  const NodeInstance* inst = nodeOf(instance);
  Vector3 v{0.0, 0.0, 0.0};
  if (evaluateInput(inst->inputs[kIn], access, &v) != 0) {
    v = {v.x * factor, v.y * factor, v.z * factor};
  }
  setOutput(access, value, &v);
}

}  // namespace

KX_CREATE(createVectorPair) {
  const bool ones = reinterpret_cast<uintptr_t>(kind) != kPairDefaultsZero;
  return createShaped(ones ? kPairOne : kPairZero, node, errorSlot);
}

KX_CREATE(createOneVector) {
  (void)kind;
  return createShaped(kOneVector, node, errorSlot);
}

KX_CREATE(createVectorNormal) {
  (void)kind;
  return createShaped(kNormal, node, errorSlot);
}

KX_CREATE(createVectorLength) {
  (void)kind;
  return createShaped(kLength, node, errorSlot);
}

KX_CREATE(createVectorDist) {
  (void)kind;
  return createShaped(kDist, node, errorSlot);
}

KX_CREATE(createFourVector) {
  (void)kind;
  return createShaped(kFourVector, node, errorSlot);
}

KX_EVALUATE(evaluateVectorAdd) {
  (void)requested;
  evaluatePair(inst, access, value, [](const Vector3& a, const Vector3& b) {
    return Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
  });
}

KX_EVALUATE(evaluateVectorSubtract) {
  (void)requested;
  evaluatePair(inst, access, value, [](const Vector3& a, const Vector3& b) {
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
  });
}

KX_EVALUATE(evaluateVectorMulti) {
  (void)requested;
  evaluatePair(inst, access, value, [](const Vector3& a, const Vector3& b) {
    return Vector3{a.x * b.x, a.y * b.y, a.z * b.z};
  });
}

KX_EVALUATE(evaluateVectorDivide) {
  (void)requested;
  evaluatePair(inst, access, value, [](const Vector3& a, const Vector3& b) {
    return Vector3{quotient(a.x, b.x), quotient(a.y, b.y), quotient(a.z, b.z)};
  });
}

// The z comparison runs the other way round: it decides ties of signed zeros
// and NaN differently from x and y.
KX_EVALUATE(evaluateVectorMax) {
  (void)requested;
  evaluatePair(inst, access, value, [](const Vector3& a, const Vector3& b) {
    return Vector3{b.x > a.x ? b.x : a.x, b.y > a.y ? b.y : a.y, a.z > b.z ? a.z : b.z};
  });
}

KX_EVALUATE(evaluateVectorMin) {
  (void)requested;
  evaluatePair(inst, access, value, [](const Vector3& a, const Vector3& b) {
    return Vector3{b.x < a.x ? b.x : a.x, b.y < a.y ? b.y : a.y, a.z < b.z ? a.z : b.z};
  });
}

// Min first, then Max: Max wins when the bounds cross.
KX_EVALUATE(evaluateVectorClamp) {
  (void)requested;
  const NodeInstance* node = nodeOf(inst);
  Vector3 v{0.0, 0.0, 0.0};
  evaluateInput(node->inputs[kClampIn], access, &v);
  const Vector3 lo = readVectorOr(access, node->inputs[kClampMin], &node->values[kFirstStored]);
  const Vector3 hi = readVectorOr(access, node->inputs[kClampMax], &node->values[kSecondStored]);
  const double in[3] = {v.x, v.y, v.z};
  const double low[3] = {lo.x, lo.y, lo.z};
  const double high[3] = {hi.x, hi.y, hi.z};
  double result[3];
  for (int i = 0; i < 3; ++i) {
    const double t = in[i] > low[i] ? in[i] : low[i];
    result[i] = t < high[i] ? t : high[i];
  }
  setOutput(access, value, result);
}

KX_EVALUATE(evaluateVectorSign) {
  (void)requested;
  const NodeInstance* node = nodeOf(inst);
  Vector3 v{0.0, 0.0, 0.0};
  if (evaluateInput(node->inputs[kIn], access, &v) != 0) v = {-v.x, -v.y, -v.z};
  setOutput(access, value, &v);
}

KX_EVALUATE(evaluateVectorRadian) {
  (void)requested;
  evaluateScaled(inst, access, value, kRadiansPerDegree);
}

KX_EVALUATE(evaluateVectorDegree) {
  (void)requested;
  evaluateScaled(inst, access, value, kDegreesPerRadian);
}

KX_EVALUATE(evaluateVectorNormal) {
  const NodeInstance* node = nodeOf(inst);
  // A request for no known output is served as the last.
  const int found = findOutput(node, requested, kNormalPairs - 1);
  const int k = found >= 0 ? found : kNormalPairs - 1;
  Vector3 v{0.0, 0.0, 0.0};
  if (evaluateInput(node->inputs[k], access, &v) != 0) vecNormalize(&v, &v);
  setOutput(access, value, &v);
}

KX_EVALUATE(evaluateVectorLength) {
  (void)requested;
  const NodeInstance* node = nodeOf(inst);
  double result = 0.0;
  Vector3 v{0.0, 0.0, 0.0};
  if (evaluateInput(node->inputs[kIn], access, &v) != 0 && vecSignificantMask(&v) != 0) {
    result = cr::sqrt(squaredLengthZXY(v));
  }
  setOutput(access, value, &result);
}

KX_EVALUATE(evaluateVectorDist) {
  (void)requested;
  const NodeInstance* node = nodeOf(inst);
  Vector3 a{0.0, 0.0, 0.0};
  Vector3 b{0.0, 0.0, 0.0};
  evaluateInput(node->inputs[kIn1], access, &a);
  evaluateInput(node->inputs[kIn2], access, &b);
  const Vector3 d{b.x - a.x, b.y - a.y, b.z - a.z};
  const double s = squaredLengthZXY(d);
  const double result = s > 0.0 ? cr::sqrt(s) : 0.0;
  setOutput(access, value, &result);
}

KX_EVALUATE(evaluateAddNorm) {
  (void)requested;
  const NodeInstance* node = nodeOf(inst);
  Vector3 sum{0.0, 0.0, 0.0};
  bool delivered = false;
  for (int i = 0; i < kSumInputs; ++i) {
    Vector3 scratch{0.0, 0.0, 0.0};
    if (evaluateInput(node->inputs[i], access, &scratch) != 0) {
      sum = {sum.x + scratch.x, sum.y + scratch.y, sum.z + scratch.z};
      delivered = true;
    }
  }
  if (delivered) vecNormalize(&sum, &sum);
  setOutput(access, value, &sum);
}

// The first delivering input minus every later one.
KX_EVALUATE(evaluateSubNorm) {
  (void)requested;
  const NodeInstance* node = nodeOf(inst);
  Vector3 acc{0.0, 0.0, 0.0};
  bool started = false;
  for (int i = 0; i < kSumInputs; ++i) {
    if (!started) {
      started = evaluateInput(node->inputs[i], access, &acc) != 0;
      continue;
    }
    Vector3 scratch{0.0, 0.0, 0.0};
    if (evaluateInput(node->inputs[i], access, &scratch) != 0) {
      acc = {acc.x - scratch.x, acc.y - scratch.y, acc.z - scratch.z};
    }
  }
  if (started) vecNormalize(&acc, &acc);
  setOutput(access, value, &acc);
}

}  // namespace kavrix
