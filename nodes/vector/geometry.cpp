// Vector geometry: cross and dot products, the angle between directions, the
// rotation about an axis and the transformation by a frame.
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

constexpr Port kCrossPorts[] = {in(KX_TYPE_VECTOR, "In1"), in(KX_TYPE_VECTOR, "In2"),
                                out(KX_TYPE_VECTOR, "Out")};
constexpr Port kDotPorts[] = {in(KX_TYPE_VECTOR, "In1"), in(KX_TYPE_VECTOR, "In2"),
                              out(KX_TYPE_SCALAR, "Out")};
constexpr Port kRotatePorts[] = {in(KX_TYPE_VECTOR, "Vec"), in(KX_TYPE_VECTOR, "Axis"),
                                 in(KX_TYPE_SCALAR, "Rot"), out(KX_TYPE_VECTOR, "Out")};
constexpr Port kTransformPorts[] = {in(KX_TYPE_VECTOR, "Rgt"), in(KX_TYPE_VECTOR, "Up"),
                                    in(KX_TYPE_VECTOR, "Fwd"), in(KX_TYPE_VECTOR, "Vec"),
                                    out(KX_TYPE_VECTOR, "Out")};
constexpr Port kTransform4Ports[] = {in(KX_TYPE_VECTOR, "Rgt"), in(KX_TYPE_VECTOR, "Up"),
                                     in(KX_TYPE_VECTOR, "Fwd"), in(KX_TYPE_VECTOR, "Vec"),
                                     in(KX_TYPE_VECTOR, "In"),  out(KX_TYPE_VECTOR, "Out")};

enum PairSlot { kIn1, kIn2 };  // Cross, Dot, Angle
// Rotate creates "Vec", "Axis", "Rot", then moves "Axis" and "Rot" to slots
// 3 and 4, where its panel watches them.
enum RotateSlot { kRotateVec, kCreatedAxis, kCreatedAngle, kRotateAxis, kRotateAngle };
// Transform carries "Vec" by the rows Rgt, Up, Fwd; Transform4 carries "In"
// by those and the translation "Vec".
enum TransformSlot { kRgt, kUp, kFwd, kVec, kIn };
constexpr int kFrameRows = 3;
constexpr int kAffineRows = 4;

// The Normalize flag of Cross and Dot is the first integer of `extra`.
constexpr int kNormalizeInt = 0;

// Angle's defaults: In1 in values[0..2], In2 in values[3..5].
constexpr int kFirstStored = 0;
constexpr int kSecondStored = 3;

constexpr NodeShape kCross = shape(kColourVector, kCrossPorts, kPersistInt1);
constexpr NodeShape kDot = shape(kColourVector, kDotPorts, kPersistInt1);
constexpr NodeShape kAngle = shape(kColourVector, kDotPorts, persistFirstValues(6), kUnitZ, kUnitZ);
// Axis in values[0..2], rotation in degrees in `extra`.
constexpr int kAxisStored = 0;
constexpr NodeShape kRotate =
    shape(kColourVector, kRotatePorts, persistFirstValues(3) | kPersistValD, kUnitZ);
constexpr NodeShape kTransform = shape(kColourVector, kTransformPorts);
constexpr NodeShape kTransform4 = shape(kColourVector, kTransform4Ports);

double dot(const Vector3& a, const Vector3& b) {
  return (a.x * b.x + a.y * b.y) + a.z * b.z;
}

}  // namespace

KX_CREATE(createCross) {
  (void)kind;
  return createShaped(kCross, node, errorSlot);
}

KX_CREATE(createVectorDot) {
  (void)kind;
  return createShaped(kDot, node, errorSlot);
}

KX_CREATE(createVectorAngle) {
  (void)kind;
  return createShaped(kAngle, node, errorSlot);
}

KX_CREATE(createVectorRotate) {
  (void)kind;
  NodeInstance* inst = createShaped(kRotate, node, errorSlot);
  if (inst == nullptr) return nullptr;
  inst->inputs[kRotateAngle] = inst->inputs[kCreatedAngle];
  inst->inputs[kRotateAxis] = inst->inputs[kCreatedAxis];
  inst->inputs[kCreatedAxis] = nullptr;
  inst->inputs[kCreatedAngle] = nullptr;
  return inst;
}

KX_CREATE(createTransform) {
  const bool affine = reinterpret_cast<uintptr_t>(kind) != kTransformFrame;
  return createShaped(affine ? kTransform4 : kTransform, node, errorSlot);
}

KX_EVALUATE(evaluateCross) {
  (void)requested;
  const NodeInstance* node = nodeOf(inst);
  Vector3 result{0.0, 0.0, 0.0};
  Vector3 a{0.0, 0.0, 0.0};
  Vector3 b{0.0, 0.0, 0.0};
  const bool hasA = evaluateInput(node->inputs[kIn1], access, &a) != 0;
  const bool hasB = evaluateInput(node->inputs[kIn2], access, &b) != 0;
  if (hasA && hasB && (vecSignificantMask(&a) != 0 || vecSignificantMask(&b) != 0)) {
    if (node->extra.i[kNormalizeInt] != 0) {
      vecNormalize(&a, &a);
      vecNormalize(&b, &b);
    }
    result = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  setOutput(access, value, &result);
}

KX_EVALUATE(evaluateVectorDot) {
  (void)requested;
  const NodeInstance* node = nodeOf(inst);
  double result = 0.0;
  Vector3 a{0.0, 0.0, 0.0};
  Vector3 b{0.0, 0.0, 0.0};
  const bool hasA = evaluateInput(node->inputs[kIn1], access, &a) != 0;
  const bool hasB = evaluateInput(node->inputs[kIn2], access, &b) != 0;
  if (hasA && hasB) {
    if (node->extra.i[kNormalizeInt] != 0) {
      vecNormalize(&a, &a);
      vecNormalize(&b, &b);
    }
    result = dot(a, b);
  }
  setOutput(access, value, &result);
}

KX_EVALUATE(evaluateVectorAngle) {
  (void)requested;
  const NodeInstance* node = nodeOf(inst);
  const Vector3 a = readVectorOr(access, node->inputs[kIn1], &node->values[kFirstStored]);
  const Vector3 b = readVectorOr(access, node->inputs[kIn2], &node->values[kSecondStored]);
  double result = 0.0;
  if (vecSignificantMask(&a) != 0 && vecSignificantMask(&b) != 0) {
    Vector3 ua = a;
    Vector3 ub = b;
    vecNormalize(&ua, &a);
    vecNormalize(&ub, &b);
    // Not clamped, as in the planar Angle nodes: a dot that rounds past 1
    // gives NaN.
    result = cr::acos(dot(ua, ub));
  }
  setOutput(access, value, &result);
}

KX_EVALUATE(evaluateVectorRotate) {
  (void)requested;
  const NodeInstance* node = nodeOf(inst);
  Vector3 v{0.0, 0.0, 0.0};
  if (evaluateInput(node->inputs[kRotateVec], access, &v) != 0) {
    const Vector3 stored =
        readVectorOr(access, node->inputs[kRotateAxis], &node->values[kAxisStored]);
    Vector3 axis;
    if (vecNormalize(&axis, &stored) == 0) {
      double angle = 0.0;
      if (evaluateInput(node->inputs[kRotateAngle], access, &angle) == 0) {
        angle = rotationRadians(node->extra.d);
      }
      if (angle != 0.0) {
        Quaternion q;
        quatFromAxisAngle(&q, &axis, angle);
        quatRotateVector(&v, &v, &q);
      }
    }
  }
  setOutput(access, value, &v);
}

KX_EVALUATE(evaluateTransform) {
  (void)requested;
  const NodeInstance* node = nodeOf(inst);
  Vector3 v = kUnitZ;
  evaluateInput(node->inputs[kVec], access, &v);
  const int mask = connectionMask(access, node, kRgt, kFrameRows);
  if (mask != 0) {
    Matrix3 m;
    mat3Identity(&m);
    for (int row = 0; row < kFrameRows; ++row) {
      if (mask & (1 << row)) evaluateInput(node->inputs[row], access, &m.m[kFrameRows * row]);
    }
    mat3TransformVector(&v, &v, &m);
  }
  setOutput(access, value, &v);
}

KX_EVALUATE(evaluateTransform4) {
  (void)requested;
  const NodeInstance* node = nodeOf(inst);
  Vector3 v = kUnitZ;
  evaluateInput(node->inputs[kIn], access, &v);
  const int mask = connectionMask(access, node, kRgt, kAffineRows);
  if (mask != 0) {
    Matrix4 m;
    mat4Identity(&m);
    for (int row = 0; row < kAffineRows; ++row) {
      if (mask & (1 << row)) evaluateInput(node->inputs[row], access, &m.m[kAffineRows * row]);
    }
    mat4TransformPoint(&v, &v, &m);
  }
  setOutput(access, value, &v);
}

}  // namespace kavrix
