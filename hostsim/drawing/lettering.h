// Text on the host's pictures: the DejaVu fonts built into the tool, set by
// stb_truetype without hinting. Each glyph sits on whole pixels and advances
// by a whole number of pixels, so rows of text keep to the pixel grid and a
// text's width is a whole number too.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>
#include <vector>

#include "hostsim/drawing/canvas.h"

namespace hostsim {

enum class Face { Sans, SansBold, Mono };

class Lettering {
 public:
  Lettering();
  ~Lettering();
  Lettering(const Lettering&) = delete;
  Lettering& operator=(const Lettering&) = delete;

  // Sizes are the em in pixels. Ascent and descent (below the baseline,
  // positive) are rounded to whole pixels.
  double width(Face face, double size, std::string_view text);
  double ascent(Face face, double size) const;
  double descent(Face face, double size) const;

  // The text's baseline starts at (x, y), rounded to the nearest pixel.
  void draw(Canvas& canvas, Face face, double size, std::string_view text, double x, double y,
            Ink ink);
  // Turned a quarter turn counter-clockwise: the baseline runs up from (x, y).
  void drawUpward(Canvas& canvas, Face face, double size, std::string_view text, double x, double y,
                  Ink ink);

 private:
  struct Glyph {
    int32_t width = 0, height = 0, left = 0, top = 0;  // bitmap and its offset from the pen
    int32_t advance = 0;
    std::vector<uint8_t> coverage;
  };
  const Glyph& glyph(Face face, double size, uint32_t codepoint);
  template <typename Place>
  void set(Face face, double size, std::string_view text, Place place);

  struct Fonts;
  std::unique_ptr<Fonts> fonts_;
  std::map<std::tuple<int, double, uint32_t>, Glyph> glyphs_;
};

}  // namespace hostsim
