// The per-node record shared by every node type except the View nodes, and
// the steps every create callback follows.
//
// Threads: create, destroy, load, copy, panel set and new-time run on the
// host's calling thread [main-thread]; evaluate may run on many render
// threads at once [render-thread] and only reads the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/fp_state.h"
#include "host/host_api.h"
#include "host/services.h"
#include "math/kernel.h"

namespace kavrix {

using UnaryFunction = double (*)(double);

// One family-defined 8-byte slot: a double, two integers or a function.
union NodeExtra {
  double d;
  int32_t i[2];
  UnaryFunction fn;
};
static_assert(sizeof(NodeExtra) == 8);

inline constexpr int kMaxPorts = 7;
inline constexpr int kValueCount = 7;

struct alignas(16) NodeInstance {
  double values[kValueCount];
  NodeExtra extra;
  KxPanelID panel;
  KxNodeID node;
  KxInputID inputs[kMaxPorts];
  KxOutputID outputs[kMaxPorts];
  uint32_t persistMask;
  int32_t logic[3];
};
static_assert(sizeof(NodeInstance) == 208 && offsetof(NodeInstance, extra) == 56 &&
              offsetof(NodeInstance, panel) == 64 && offsetof(NodeInstance, inputs) == 80 &&
              offsetof(NodeInstance, persistMask) == 192 && offsetof(NodeInstance, logic) == 196);

// Bits of NodeInstance::persistMask.
enum PersistMask : uint32_t {
  kPersistValue0 = 0x01,  // bit i: values[i]
  kPersistValues = 0xFF,  // any of these: copy takes all seven values
  kPersistHostTime = 0x200,  // runtime mark of Time and Frm2Time: scene services offered
  kPersistInt1 = 0x10000,
  kPersistInt2 = 0x20000,
  kPersistValD = 0x40000,
  kPersistLogic = 0x80000,
};

// The bit of values[i].
constexpr uint32_t persistValue(int i) {
  return uint32_t(kPersistValue0) << i;
}

// The bits of values[0 .. count - 1].
constexpr uint32_t persistFirstValues(int count) {
  return (uint32_t(kPersistValue0) << count) - uint32_t(kPersistValue0);
}

// Whether `extra` holds settings (INT1, INT2 or VALD); otherwise it holds
// what the family keeps for itself (a function, an output count, a time),
// which neither a scene nor a panel may overwrite.
inline bool extraHoldsSettings(uint32_t persistMask) {
  return (persistMask & (kPersistInt1 | kPersistInt2 | kPersistValD)) != 0;
}

// Node colours handed to node-colour.
struct Colour {
  int32_t rgb[3];
};
inline constexpr Colour kColourConstant{{100, 32, 0}};
inline constexpr Colour kColourFunction{{90, 120, 100}};
inline constexpr Colour kColourTrigonometric{{120, 110, 64}};
inline constexpr Colour kColourArithmetic{{50, 100, 64}};
inline constexpr Colour kColourVector{{50, 120, 150}};
inline constexpr Colour kColourVectorArithmetic{{32, 90, 130}};
inline constexpr Colour kColourMatrix{{64, 80, 120}};
inline constexpr Colour kColourTool{{90, 90, 150}};
inline constexpr Colour kColourLogic{{110, 90, 150}};

// One input or output to create, in the node's creation order.
struct Port {
  enum Direction : uint8_t { In, Out } direction;
  int32_t type;
  const char* name;
};

inline constexpr Port in(int32_t type, const char* name) { return {Port::In, type, name}; }
inline constexpr Port out(int32_t type, const char* name) { return {Port::Out, type, name}; }

// The error text a create stores when memory runs out.
inline constexpr char kOutOfMemory[] = "err";

// A zeroed, 16-byte aligned record; null after storing kOutOfMemory in the slot.
NodeInstance* allocInstance(const char** errorSlot);

// The common create steps after the defaults: store the node, set its
// colour, preview mode none, then create the ports in order into inputs[]
// and outputs[].
void attachNode(NodeInstance* inst, KxNodeID node, const Colour& colour, const Port* ports,
                size_t count);

template <size_t N>
void attachNode(NodeInstance* inst, KxNodeID node, const Colour& colour, const Port (&ports)[N]) {
  attachNode(inst, node, colour, ports, N);
}

// [main-thread] Input-event callback of every NodeInstance input: refreshes an open panel.
int32_t inputEventToPanel(KxInstance inst, KxInputID input, int32_t event, int32_t type);

// [main-thread] Destroys the panel, if one was built, then releases the record.
void destroyInstance(KxInstance inst);

// ---- Input access during evaluate [render-thread]

// What an evaluate or a preview hands on to every call into the host: the
// host's nodal access and the host's floating-point state.
struct HostCall {
  void* access;
  HostFp fp;
};

inline const NodeInstance* nodeOf(KxInstance inst) {
  return static_cast<const NodeInstance*>(inst);
}

inline int32_t evaluateInput(KxInputID input, const HostCall* access, void* destination) {
  return access->fp.call(hostServices.inputFuncs->evaluate, input, access->access, destination);
}

inline bool inputConnected(HostFp fp, KxInputID input) {
  return fp.call(hostServices.inputFuncs->connected, input) != 0;
}
inline bool inputConnected(const HostCall* access, KxInputID input) {
  return inputConnected(access->fp, input);
}

inline void setOutput(const HostCall* access, KxValueHandle handle, const void* value) {
  access->fp.call(hostServices.outputFuncs->setValue, handle, value);
}

// ---- An input over its stored default, in the two forms the nodes publish
//
// Both give the stored default while the input is unconnected and the
// delivered value once it is; they differ in the host calls they make, which
// the host sees, and in what a connected input that delivers nothing gives.
// Which node reads which way is its published behaviour: keep each node on
// its form.

// Asked first: input-connected, and input-evaluate only when connected, into
// a zero (a connected input that delivers nothing gives 0). The one-input
// functions and MapRange read their inputs so; that is their published
// behaviour.
inline double inputAskedFirst(const HostCall* access, KxInputID input, double stored) {
  if (!inputConnected(access, input)) return stored;
  double delivered = 0.0;
  evaluateInput(input, access, &delivered);
  return delivered;
}

// Filled first: the stored default in place, then input-evaluate over it and
// no question about the connection (what the host delivers overwrites it).
// readScalarPair (the two-input scalar nodes, Angle, the Logic nodes), the
// four-input Dist, Dot and Angle2, the first input of the four-input folds,
// Clamp, CopySign's magnitude, Slerp's fraction, Frm2Time and NoisyChan
// read their inputs so; that too is their published behaviour.
template <typename T>
inline T inputOverDefault(const HostCall* access, KxInputID input, T stored) {
  evaluateInput(input, access, &stored);
  return stored;
}

// Both inputs over their defaults (filled first), the first one first.
void readScalarPair(const HostCall* access, KxInputID first, KxInputID second, double firstDefault,
                    double secondDefault, double pair[2]);

// The delivered vector, else the three stored doubles at `fallback`.
inline Vector3 readVectorOr(const HostCall* access, KxInputID input, const double* fallback) {
  Vector3 v{0.0, 0.0, 0.0};
  if (evaluateInput(input, access, &v) != 0) return v;
  Vector3 stored;
  std::memcpy(&stored, fallback, sizeof stored);
  return stored;
}

// Bit i set when inputs[first + i] is connected, asked in order.
inline int connectionMask(const HostCall* access, const NodeInstance* inst, int first, int count) {
  int mask = 0;
  for (int i = 0; i < count; ++i) {
    if (inputConnected(access, inst->inputs[first + i])) mask |= 1 << i;
  }
  return mask;
}

// Index of `requested` among the first `count` outputs, or -1.
inline int findOutput(const NodeInstance* inst, KxOutputID requested, int count) {
  for (int i = 0; i < count; ++i) {
    if (inst->outputs[i] == requested) return i;
  }
  return -1;
}

}  // namespace kavrix
