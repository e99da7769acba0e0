// Placeholder definitions until the family lands.
#include "tool_nodes.h"

namespace kavrix {

KX_CREATE(createSplit) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_CREATE(createMakeVec) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_EVALUATE(evaluateCol2rgb) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateVec2xyz) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateSplit3) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateMakeVec) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_CREATE(createMapRange) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_EVALUATE(evaluateMapRange) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_CREATE(createNoisyChan) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_EVALUATE(evaluateNoisyChan) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_NEW_TIME(noisyChanNewTime) {
  (void)inst;
  (void)frame;
  (void)time;
  return nullptr;
}

KX_CREATE(createLogic) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_EVALUATE(evaluateLogic1) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateLogic2) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateLogicV1) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateLogicV2) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_CREATE(createSwitch) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_EVALUATE(evaluateSwitch) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

}  // namespace kavrix
