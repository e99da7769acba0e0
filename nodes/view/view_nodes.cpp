#include "nodes/view/view_nodes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/instance.h"
#include "host/services.h"
#include "math/geometry.h"
#include "nodes/view/real_text.h"

namespace kavrix {

namespace {

// A preview switch is on only when it holds exactly 1.
constexpr int32_t kOn = 1;

// Colour words, 0x01RRGGBB.
constexpr uint32_t kBlack = 0x01000000;
constexpr uint32_t kLightGrey = 0x01B0B0B0;
constexpr uint32_t kRed = 0x01F02020;
constexpr uint32_t kYellow = 0x01F0F060;
constexpr uint32_t kBlue = 0x012020E0;
constexpr uint32_t kGreen = 0x0120F0A0;

struct ViewPort {
  int32_t type;
  const char* name;
};

constexpr ViewPort kViewPorts[] = {
    {KX_TYPE_COLOR, "Color"},   {KX_TYPE_INTEGER, "Integer"},
    {KX_TYPE_SCALAR, "Scalar"}, {KX_TYPE_VECTOR, "Vector"},
    {KX_TYPE_SCALAR, "X"},      {KX_TYPE_SCALAR, "Y"},
    {KX_TYPE_SCALAR, "Z"},      {0, nullptr},
};
constexpr ViewPort kViewSPorts[] = {
    {KX_TYPE_SCALAR, "Scalar"},
    {KX_TYPE_SCALAR, "Scalar"},
    {KX_TYPE_SCALAR, "Scalar"},
    {KX_TYPE_SCALAR, "Scalar"},
    {KX_TYPE_SCALAR, "Scalar"},
    {KX_TYPE_SCALAR, "Scalar"},
    {0, nullptr},
};
constexpr ViewPort kViewVPorts[] = {
    {KX_TYPE_VECTOR, "Vector"},
    {KX_TYPE_VECTOR, "Vector"},
    {0, nullptr},
};
constexpr ViewPort kViewIPorts[] = {
    {KX_TYPE_INTEGER, "Integer"},
    {KX_TYPE_INTEGER, "Integer"},
    {KX_TYPE_INTEGER, "Integer"},
    {KX_TYPE_INTEGER, "Integer"},
    {KX_TYPE_INTEGER, "Integer"},
    {KX_TYPE_INTEGER, "Integer"},
    {0, nullptr},
};
constexpr ViewPort kNoPorts[] = {{0, nullptr}};

// Indexed by viewType.
constexpr const ViewPort* kPortsByType[kViewTypeCount] = {kViewPorts, kViewSPorts, kViewVPorts,
                                                          kViewIPorts};

const ViewPort* portsOf(int32_t viewType) {
  if (viewType < kViewAll || viewType >= kViewTypeCount) return kNoPorts;
  return kPortsByType[viewType];
}

// Input slots of the View node, in kViewPorts order.
enum ViewSlot { kColourIn, kIntegerIn, kScalarIn, kVectorIn, kComponentsIn };
// ViewS and ViewI: two groups of three; ViewV: two vectors.
constexpr int kGroupSize = 3;
constexpr int kGroupedInputs = 2 * kGroupSize;
enum ViewVSlot { kFirstVectorIn, kSecondVectorIn };

// Room for every number text: a real needs at most 13 characters, an
// integer 11, the colour text is cut at 15.
constexpr size_t kTextCapacity = 32;
static_assert(kTextCapacity >= kRealTextLength);
constexpr size_t kColourTextCapacity = 16;

// Previews read only connected inputs, so an unconnected one leaves the
// destination as it was.
bool readConnected(KxInputID input, const HostCall* access, void* destination) {
  if (!inputConnected(access, input)) return false;
  evaluateInput(input, access, destination);
  return true;
}

// Magnitude through unsigned arithmetic: the most negative value has no
// positive counterpart.
void formatDecimal(char (&text)[kTextCapacity], int32_t value) {
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) magnitude = 0u - magnitude;
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10u);
    magnitude /= 10u;
  } while (magnitude != 0u);
  char* out = text;
  if (value < 0) *out++ = '-';
  while (count > 0) *out++ = digits[--count];
  *out = '\0';
}

void formatHex(char (&text)[kTextCapacity], int32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const uint32_t pattern = static_cast<uint32_t>(value);
  text[0] = '0';
  text[1] = 'x';
  for (int k = 0; k < 8; ++k) text[2 + k] = kDigits[(pattern >> (28 - 4 * k)) & 0xFu];
  text[10] = '\0';
}

void formatInteger(char (&text)[kTextCapacity], int32_t value, bool hex) {
  if (hex) {
    formatHex(text, value);
  } else {
    formatDecimal(text, value);
  }
}

// A component times 255, cut toward zero; beyond the 32-bit range it
// saturates and NaN gives 0, where a plain conversion would be undefined.
int32_t colourLevel(double component) {
  const double scaled = component * 255.0;
  if (std::isnan(scaled)) return 0;
  if (scaled >= 2147483648.0) return INT32_MAX;
  if (scaled <= -2147483649.0) return INT32_MIN;
  return static_cast<int32_t>(scaled);
}

// A level as "%03d" writes it: zeros after the sign up to a width of three.
char* appendLevel(char* out, int32_t level) {
  char digits[kTextCapacity];
  formatDecimal(digits, level);
  const char* d = digits;
  if (*d == '-') *out++ = *d++;
  for (size_t width = std::strlen(digits); width < 3; ++width) *out++ = '0';
  while (*d != '\0') *out++ = *d++;
  return out;
}

// "%03d : %03d : %03d", cut after the fifteenth character.
void formatColour(char (&text)[kColourTextCapacity], const double colour[3]) {
  char full[3 * 11 + 2 * 3 + 1];
  char* out = full;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      std::memcpy(out, " : ", 3);
      out += 3;
    }
    out = appendLevel(out, colourLevel(colour[k]));
  }
  *out = '\0';
  const size_t length = std::min(std::strlen(full), sizeof text - 1);
  std::memcpy(text, full, length);
  text[length] = '\0';
}

void toDegrees(double values[3]) {
  for (int k = 0; k < 3; ++k) values[k] = values[k] * kDegreesPerRadian;
}

void drawBox(HostFp fp, KxNodeID node, int32_t width, int32_t height) {
  fp.call(hostServices.drawFuncs->drawBox, node, kBlack, 0, 0, width, height);
}

void drawText(HostFp fp, KxNodeID node, const char* text, uint32_t colour, int32_t x, int32_t y) {
  fp.call(hostServices.drawFuncs->drawText, node, text, colour, x, y);
}

void drawGrey(HostFp fp, KxNodeID node, const char* text, int32_t y) {
  drawText(fp, node, text, kLightGrey, 0, y);
}

void drawRule(HostFp fp, KxNodeID node, uint32_t colour, int32_t y, int32_t width) {
  fp.call(hostServices.drawFuncs->drawLine, node, colour, 0, y, width, y);
}

void drawNumberGroups(HostFp fp, const ViewInstance* view, const double first[3],
                      const double second[3], uint32_t colour, int32_t width, int32_t height) {
  drawBox(fp, view->node, width, height);
  if (view->showDegS == kOn) drawText(fp, view->node, "*", colour, 72, 13);
  if (view->showDegV == kOn) drawText(fp, view->node, "*", colour, 72, 52);
  char text[kTextCapacity];
  for (int k = 0; k < 3; ++k) {
    formatReal(text, first[k]);
    drawGrey(fp, view->node, text, 13 * k);
  }
  for (int k = 0; k < 3; ++k) {
    formatReal(text, second[k]);
    drawGrey(fp, view->node, text, 39 + 13 * k);
  }
  drawRule(fp, view->node, colour, 37, width);
}

}  // namespace

KX_CREATE(createView) {
  auto* view = static_cast<ViewInstance*>(std::calloc(1, sizeof(ViewInstance)));
  if (view == nullptr) {
    *errorSlot = kOutOfMemory;
    return nullptr;
  }
  view->viewType = static_cast<int32_t>(reinterpret_cast<uintptr_t>(kind));
  view->node = node;
  hostServices.nodeFuncs->previewMode(node, KX_PREVIEW_CUSTOM);
  int slot = 0;
  for (const ViewPort* port = portsOf(view->viewType); port->name != nullptr; ++port) {
    view->inputs[slot++] =
        hostServices.inputFuncs->create(node, port->type, port->name, viewInputEvent);
  }
  return view;
}

void destroyView(KxInstance inst) {
  auto* view = static_cast<ViewInstance*>(inst);
  if (view == nullptr) return;
  if (view->panel != nullptr) hostServices.panelFuncs->destroy(view->panel);
  std::free(view);
}

int32_t viewInputEvent(KxInstance inst, KxInputID input, int32_t event, int32_t type) {
  (void)inst;
  (void)input;
  (void)event;
  (void)type;
  return KX_INPUT_EVENT_HANDLED;
}

KX_PREVIEW(previewView) {
  const auto* view = static_cast<const ViewInstance*>(inst);
  alignas(16) unsigned char nodalAccess[KX_NODAL_ACCESS_SIZE] = {};
  const HostCall call{nodalAccess, fp};
  const HostCall* access = &call;
  char text[kTextCapacity];

  drawBox(fp, view->node, width, height);

  double colour[3] = {0.0, 0.0, 0.0};
  if (readConnected(view->inputs[kColourIn], access, colour)) {
    char colourText[kColourTextCapacity];
    formatColour(colourText, colour);
    drawGrey(fp, view->node, colourText, 0);
  } else {
    drawGrey(fp, view->node, "000 : 000 : 000", 0);
  }

  // An unconnected integer formats as 0: "0", or "0x00000000" in hex.
  int32_t integer = 0;
  readConnected(view->inputs[kIntegerIn], access, &integer);
  formatInteger(text, integer, view->showHex == kOn);
  drawGrey(fp, view->node, text, 13);

  double scalar = 0.0;
  if (readConnected(view->inputs[kScalarIn], access, &scalar)) {
    if (view->showDegS == kOn) scalar = scalar * kDegreesPerRadian;
    formatReal(text, scalar);
    drawGrey(fp, view->node, text, 26);
  } else {
    drawGrey(fp, view->node, "+0.000000", 26);
  }

  double vector[3] = {0.0, 0.0, 0.0};
  readConnected(view->inputs[kVectorIn], access, vector);
  for (int k = 0; k < 3; ++k) readConnected(view->inputs[kComponentsIn + k], access, &vector[k]);
  if (view->showDegV == kOn) toDegrees(vector);
  static constexpr int32_t kVectorRows[3] = {39, 51, 63};
  for (int k = 0; k < 3; ++k) {
    formatReal(text, vector[k]);
    drawGrey(fp, view->node, text, kVectorRows[k]);
  }

  if (view->showDegS == kOn) drawText(fp, view->node, "*", kBlue, 72, 26);
  if (view->showDegV == kOn) drawText(fp, view->node, "*", kGreen, 72, 51);

  drawRule(fp, view->node, kRed, 11, width);
  drawRule(fp, view->node, kYellow, 24, width);
  drawRule(fp, view->node, kBlue, 37, width);
  drawRule(fp, view->node, kGreen, 74, width);
}

KX_PREVIEW(previewViewS) {
  const auto* view = static_cast<const ViewInstance*>(inst);
  alignas(16) unsigned char nodalAccess[KX_NODAL_ACCESS_SIZE] = {};
  const HostCall call{nodalAccess, fp};
  const HostCall* access = &call;
  double groups[2][kGroupSize] = {};
  for (int k = 0; k < kGroupedInputs; ++k) {
    readConnected(view->inputs[k], access, &groups[k / kGroupSize][k % kGroupSize]);
  }
  if (view->showDegS == kOn) toDegrees(groups[0]);
  if (view->showDegV == kOn) toDegrees(groups[1]);
  drawNumberGroups(fp, view, groups[0], groups[1], kBlue, width, height);
}

KX_PREVIEW(previewViewV) {
  const auto* view = static_cast<const ViewInstance*>(inst);
  alignas(16) unsigned char nodalAccess[KX_NODAL_ACCESS_SIZE] = {};
  const HostCall call{nodalAccess, fp};
  const HostCall* access = &call;
  double groups[2][kGroupSize] = {};
  readConnected(view->inputs[kFirstVectorIn], access, groups[0]);
  if (view->showDegS == kOn) toDegrees(groups[0]);
  readConnected(view->inputs[kSecondVectorIn], access, groups[1]);
  if (view->showDegV == kOn) toDegrees(groups[1]);
  drawNumberGroups(fp, view, groups[0], groups[1], kGreen, width, height);
}

KX_PREVIEW(previewViewI) {
  const auto* view = static_cast<const ViewInstance*>(inst);
  alignas(16) unsigned char nodalAccess[KX_NODAL_ACCESS_SIZE] = {};
  const HostCall call{nodalAccess, fp};
  const HostCall* access = &call;
  int32_t integers[kGroupedInputs] = {};
  for (int k = 0; k < kGroupedInputs; ++k) readConnected(view->inputs[k], access, &integers[k]);
  drawBox(fp, view->node, width, height);
  drawRule(fp, view->node, kYellow, 37, width);
  char text[kTextCapacity];
  for (int k = 0; k < kGroupedInputs; ++k) {
    formatInteger(text, integers[k], view->showHex == kOn);
    drawGrey(fp, view->node, text, 13 * k);
  }
}

}  // namespace kavrix
