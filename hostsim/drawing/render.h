// Images of previews: replays the drawing calls a preview made onto a
// picture of the preview's size, for writing as PNG and for reading pixels.
// Drawn by the host's own drawing code (canvas.h, lettering.h), the same in
// every build, and written with the host's PNG writer (image.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/drawing/draw_call.h"
#include "hostsim/drawing/image.h"

namespace hostsim {

// Draws `calls` in order onto a transparent surface of width x height.
// Colour words are read as 0x01RRGGBB and drawn opaque. Boxes fill
// [x, x + width) x [y, y + height); lines are one pixel wide and include
// both end points; texts are set in DejaVu Sans Mono at 11 pixels with
// their top left corner at (x, y), so rows 13 pixels apart do not touch.
// False with `error` when the size is not positive or too large.
bool renderDrawCalls(const std::vector<DrawCall>& calls, int32_t width, int32_t height,
                     Image* image, std::string* error);

// Both steps at once: the preview's calls straight into a PNG file.
bool renderPreviewPng(const std::vector<DrawCall>& calls, int32_t width, int32_t height,
                      const std::string& path, std::string* error);

}  // namespace hostsim
