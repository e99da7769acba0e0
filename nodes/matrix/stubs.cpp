// Placeholder definitions until the family lands.
#include "matrix_nodes.h"

namespace kavrix {

KX_CREATE(createEuler2M) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_CREATE(createM2Euler) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_CREATE(createMatrixMulti) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_CREATE(createInvert) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_CREATE(createMatrixRotate) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_CREATE(createScale2M) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_CREATE(createSlerp) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_CREATE(createM2Scale) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_EVALUATE(evaluateEuler2M) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateM2Euler) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateMatrixMulti) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateInvert) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateInvert4) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateMatrixRotate) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateScale2M) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateSlerp) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

KX_EVALUATE(evaluateM2Scale) {
  (void)inst;
  (void)access;
  (void)requested;
  (void)value;
}

}  // namespace kavrix
