// Placeholder definitions until the family lands.
#include "vector_nodes.h"

namespace kavrix {

KX_CREATE(createVectorPair) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_CREATE(createOneVector) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_CREATE(createVectorNormal) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_CREATE(createVectorLength) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_CREATE(createVectorDist) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_CREATE(createFourVector) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_EVALUATE(evaluateVectorAdd) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateVectorSubtract) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateVectorMulti) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateVectorDivide) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateVectorMax) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateVectorMin) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateVectorClamp) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateVectorSign) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateVectorRadian) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateVectorDegree) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateVectorNormal) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateVectorLength) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateVectorDist) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateAddNorm) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateSubNorm) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_CREATE(createCross) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_CREATE(createVectorDot) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_CREATE(createVectorAngle) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_CREATE(createVectorRotate) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_CREATE(createTransform) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_EVALUATE(evaluateCross) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateVectorDot) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateVectorAngle) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateVectorRotate) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateTransform) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateTransform4) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

}  // namespace kavrix
