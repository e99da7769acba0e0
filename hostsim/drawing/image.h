// Pictures as straight RGBA pixels, and the one PNG writer of every picture
// the host writes: previews, charts, panels and renders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostsim {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};
static_assert(sizeof(Rgba) == 4, "the PNG writer reads pixels as RGBA bytes");

// Straight (not premultiplied) RGBA pixels, row by row from the top left.
struct Image {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<Rgba> pixels;

  Rgba at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Encodes the image as an 8-bit RGBA PNG (the same bytes on every platform)
// and writes it over `path` in one piece. False with `error`: an empty image,
// "PATH: cannot write PNG: REASON" or "PATH: cannot write: REASON".
bool writePng(const Image& image, const std::string& path, std::string* error);

// The PNG file's bytes; false with `error`: the image is empty or too
// large, or "out of memory".
bool encodePng(const Image& image, std::string* png, std::string* error);

}  // namespace hostsim
