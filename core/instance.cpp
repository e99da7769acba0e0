#include "core/instance.h"

#include <cstdlib>
#ifdef _WIN32
#include <malloc.h>
#endif

namespace kavrix {

namespace {

void* alignedAllocate(size_t alignment, size_t size) {
#ifdef _WIN32
  return _aligned_malloc(size, alignment);
#else
  return std::aligned_alloc(alignment, size);
#endif
}

void alignedRelease(void* memory) {
#ifdef _WIN32
  _aligned_free(memory);
#else
  std::free(memory);
#endif
}

}  // namespace

NodeInstance* allocInstance(const char** errorSlot) {
  static_assert(sizeof(NodeInstance) % 16 == 0);
  void* memory = alignedAllocate(alignof(NodeInstance), sizeof(NodeInstance));
  if (memory == nullptr) {
    *errorSlot = kOutOfMemory;
    return nullptr;
  }
  std::memset(memory, 0, sizeof(NodeInstance));
  return static_cast<NodeInstance*>(memory);
}

void attachNode(NodeInstance* inst, KxNodeID node, const Colour& colour, const Port* ports,
                size_t count) {
  inst->node = node;
  hostServices.nodeFuncs->nodeColor(node, colour.rgb);
  hostServices.nodeFuncs->previewMode(node, KX_PREVIEW_NONE);
  int inputs = 0;
  int outputs = 0;
  for (size_t k = 0; k < count; ++k) {
    const Port& port = ports[k];
    if (port.direction == Port::In) {
      inst->inputs[inputs++] =
          hostServices.inputFuncs->create(node, port.type, port.name, inputEventToPanel);
    } else {
      inst->outputs[outputs++] = hostServices.outputFuncs->create(node, port.type, port.name);
    }
  }
}

int32_t inputEventToPanel(KxInstance inst, KxInputID input, int32_t event, int32_t type) {
  const auto* node = static_cast<const NodeInstance*>(inst);
  if (node != nullptr && node->panel != nullptr) {
    hostServices.panelFuncs->refresh(node->panel, input, event, type);
  }
  return KX_INPUT_EVENT_HANDLED;
}

void destroyInstance(KxInstance inst) {
  auto* node = static_cast<NodeInstance*>(inst);
  if (node == nullptr) return;
  if (node->panel != nullptr) hostServices.panelFuncs->destroy(node->panel);
  alignedRelease(node);
}

void readScalarPair(const HostCall* access, KxInputID first, KxInputID second, double firstDefault,
                    double secondDefault, double pair[2]) {
  pair[0] = inputOverDefault(access, first, firstDefault);
  pair[1] = inputOverDefault(access, second, secondDefault);
}

}  // namespace kavrix
