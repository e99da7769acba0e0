// Replays recorded drawing calls onto a picture of the preview's size.
#include "hostsim/drawing/canvas.h"
#include "hostsim/drawing/lettering.h"
#include "hostsim/drawing/render.h"

namespace hostsim {

namespace {

constexpr double kFontSize = 11.0;

Ink inkOfWord(uint32_t colour) {
  return Ink{uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), 255};
}

}  // namespace

bool renderDrawCalls(const std::vector<DrawCall>& calls, int32_t width, int32_t height,
                     Image* image, std::string* error) {
  if (width <= 0 || height <= 0) {
    if (error != nullptr) *error = "an image needs a positive width and height";
    return false;
  }
  if (int64_t(width) * height > int64_t(1) << 28) {
    if (error != nullptr)
      *error = "an image of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels is too large";
    return false;
  }
  Canvas canvas(width, height, Rgba{});
  Lettering lettering;
  // Rows of text on whole pixels: the baseline a whole ascent below the top.
  const double ascent = lettering.ascent(Face::Mono, kFontSize);
  for (const DrawCall& call : calls) {
    const Ink ink = inkOfWord(call.colour);
    switch (call.kind) {
      case DrawCall::Box:
        canvas.setRectangle(call.x, call.y, call.x2, call.y2, ink);
        break;
      case DrawCall::Line:
        canvas.setLine(call.x, call.y, call.x2, call.y2, ink);
        break;
      case DrawCall::Text:
        lettering.draw(canvas, Face::Mono, kFontSize, call.text, call.x, double(call.y) + ascent,
                       ink);
        break;
    }
  }
  *image = canvas.take();
  return true;
}

bool renderPreviewPng(const std::vector<DrawCall>& calls, int32_t width, int32_t height,
                      const std::string& path, std::string* error) {
  Image image;
  return renderDrawCalls(calls, width, height, &image, error) && writePng(image, path, error);
}

}  // namespace hostsim
