// Placeholder definitions until the family lands.
#include "view_nodes.h"

namespace kavrix {

KX_CREATE(createView) {
  (void)kind;
  (void)node;
  (void)errorSlot;
  return nullptr;
}

KX_PREVIEW(previewView) {
  (void)inst;
  (void)width;
  (void)height;
}

KX_PREVIEW(previewViewS) {
  (void)inst;
  (void)width;
  (void)height;
}

KX_PREVIEW(previewViewV) {
  (void)inst;
  (void)width;
  (void)height;
}

KX_PREVIEW(previewViewI) {
  (void)inst;
  (void)width;
  (void)height;
}

void destroyView(KxInstance inst) {
  (void)inst;
}

}  // namespace kavrix
