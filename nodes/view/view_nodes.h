// View nodes: draw the values arriving at their inputs in the node preview.
#pragma once

#include <cstdint>

#include "callbacks.h"

namespace kavrix {

struct ViewInstance {
  KxPanelID panel;
  KxNodeID node;
  KxInputID inputs[7];
  int32_t showDegS;
  int32_t showDegV;
  int32_t showHex;
  int32_t viewType;  // 0 View, 1 ViewS, 2 ViewV, 3 ViewI
};

KX_CREATE(createView);
void destroyView(KxInstance inst);
KX_PREVIEW(previewView);
KX_PREVIEW(previewViewS);
KX_PREVIEW(previewViewV);
KX_PREVIEW(previewViewI);

}  // namespace kavrix
