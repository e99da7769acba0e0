// Source nodes: Epsilon and PI (KindParam 0 and 1), Time and Frm2Time.
#include <cstring>

#include "core/instance.h"
#include "nodes/scalar/scalar_nodes.h"

namespace kavrix {

namespace {

// Epsilon and PI keep their output count in the first integer of `extra`;
// Frm2Time keeps there the default of its input "Frm".
constexpr int32_t kConstantOutputCount = 4;
constexpr int kOutputCountInt = 0;
constexpr int kFrameDefaultInt = 0;

enum TimeOutput { kTimeOut, kFrameOut, kFpsOut, kSpfOut, kTimeOutputs };
enum Frm2TimeSlot { kFrameIn };

struct ConstantSet {
  double values[4];
  Port ports[4];
  size_t count;
};

constexpr ConstantSet kEpsilon{
    {0x1p-52, 0x1p-23, 0.0, 0.0},
    {out(KX_TYPE_SCALAR, "Double"), out(KX_TYPE_SCALAR, "Float")},
    2,
};

constexpr ConstantSet kPiSet{
    {3.141592653589793, 6.283185307179586, 1.5707963267948966, 0.7853981633974483},
    {out(KX_TYPE_SCALAR, "PI"), out(KX_TYPE_SCALAR, "2PI"), out(KX_TYPE_SCALAR, "PI/2"),
     out(KX_TYPE_SCALAR, "PI/4")},
    4,
};

constexpr Port kTimePorts[] = {
    out(KX_TYPE_SCALAR, "Time"),
    out(KX_TYPE_INTEGER, "Frame"),
    out(KX_TYPE_SCALAR, "FPS"),
    out(KX_TYPE_SCALAR, "SPF"),
};

constexpr Port kFrm2TimePorts[] = {in(KX_TYPE_INTEGER, "Frm"), out(KX_TYPE_SCALAR, "Time")};

// What the Time node's new-time leaves in the storage of values[0..1].
struct ReceivedTime {
  double time;
  int32_t frame;
  int32_t received;  // 1 once new-time has run
};
static_assert(sizeof(ReceivedTime) == 2 * sizeof(double));

ReceivedTime receivedTime(const NodeInstance* inst) {
  ReceivedTime received;
  std::memcpy(&received, inst->values, sizeof received);
  return received;
}

constexpr int32_t kFrameLimit = 8388607;

}  // namespace

KX_CREATE(createConstant) {
  NodeInstance* inst = allocInstance(errorSlot);
  if (inst == nullptr) return nullptr;
  const bool pi = reinterpret_cast<uintptr_t>(kind) != kConstantEpsilon;
  const ConstantSet& set = pi ? kPiSet : kEpsilon;
  for (size_t i = 0; i < set.count; ++i) inst->values[i] = set.values[i];
  inst->extra.i[kOutputCountInt] = kConstantOutputCount;
  attachNode(inst, node, kColourConstant, set.ports, set.count);
  return inst;
}

KX_EVALUATE(evaluateConstant) {
  (void)access;
  const auto* self = static_cast<const NodeInstance*>(inst);
  // Epsilon's outputs[2..3] are null and match no request.
  for (int32_t i = 0; i < self->extra.i[kOutputCountInt]; ++i) {
    if (self->outputs[i] == requested) {
      setOutput(access, value, &self->values[i]);
      return;
    }
  }
}

KX_CREATE(createTime) {
  NodeInstance* inst = allocInstance(errorSlot);
  if (inst == nullptr) return nullptr;
  if (hostOffersSceneServices(reinterpret_cast<KxGlobalFunc>(kind))) {
    inst->persistMask = kPersistHostTime;
  }
  attachNode(inst, node, kColourConstant, kTimePorts);
  return inst;
}

KX_NEW_TIME(timeNewTime) {
  const ReceivedTime received{time, frame, 1};
  std::memcpy(static_cast<NodeInstance*>(inst)->values, &received, sizeof received);
  return nullptr;
}

KX_EVALUATE(evaluateTime) {
  (void)access;
  const auto* self = static_cast<const NodeInstance*>(inst);
  const int index = findOutput(self, requested, kTimeOutputs);
  if (index < 0) return;
  unsigned char result[8] = {};
  if ((self->persistMask & kPersistHostTime) != 0) {
    const ReceivedTime received = receivedTime(self);
    const bool useReceived = received.received != 0;
    double number = 0.0;
    switch (index) {
      case kTimeOut:
        number = useReceived ? received.time : hostServices.timeInfo->time;
        std::memcpy(result, &number, sizeof number);
        break;
      case kFrameOut: {
        const int32_t frame = useReceived ? received.frame : hostServices.timeInfo->frame;
        std::memcpy(result, &frame, sizeof frame);
        break;
      }
      case kFpsOut:
        number = hostServices.sceneInfo->framesPerSecond;
        std::memcpy(result, &number, sizeof number);
        break;
      default:  // kSpfOut
        number = 1.0 / hostServices.sceneInfo->framesPerSecond;
        std::memcpy(result, &number, sizeof number);
        break;
    }
  }
  setOutput(access, value, result);
}

KX_CREATE(createFrm2Time) {
  NodeInstance* inst = allocInstance(errorSlot);
  if (inst == nullptr) return nullptr;
  inst->persistMask = kPersistInt1;
  if (hostOffersSceneServices(reinterpret_cast<KxGlobalFunc>(kind))) {
    inst->persistMask |= kPersistHostTime;
  }
  attachNode(inst, node, kColourFunction, kFrm2TimePorts);
  return inst;
}

KX_EVALUATE(evaluateFrm2Time) {
  (void)requested;
  const auto* self = static_cast<const NodeInstance*>(inst);
  int32_t frame = inputOverDefault(access, self->inputs[kFrameIn], self->extra.i[kFrameDefaultInt]);
  if (frame > kFrameLimit) frame = kFrameLimit;
  if (frame < -kFrameLimit) frame = -kFrameLimit;
  double seconds = 0.0;
  if ((self->persistMask & kPersistHostTime) != 0) {
    seconds = double(frame) / hostServices.sceneInfo->framesPerSecond;
  }
  setOutput(access, value, &seconds);
}

}  // namespace kavrix
