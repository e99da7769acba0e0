// Placeholder definitions until the family lands.
#include "scalar_nodes.h"

namespace kavrix {

KX_CREATE(createConstant) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_EVALUATE(evaluateConstant) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_CREATE(createTime) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_EVALUATE(evaluateTime) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_NEW_TIME(timeNewTime) {
  (void)inst;
  (void)frame;
  (void)time;
  return nullptr;
}

KX_CREATE(createFrm2Time) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_EVALUATE(evaluateFrm2Time) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_CREATE(createScalarPair) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_CREATE(createClamp) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_CREATE(createAbs) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_CREATE(createSign) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_CREATE(createCopySign) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_EVALUATE(evaluateAdd) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateSubtract) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateMulti) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateDivide) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluatePow) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateATan2) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateLength) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateNormal) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateAbs) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateSign) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateCopySign) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateClamp) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_CREATE(createScalarQuad) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_EVALUATE(evaluateAdd4) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateSub4) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateMul4) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateMax4) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateMin4) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateDist) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateDot) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateAngle) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateAngle2) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

}  // namespace kavrix
