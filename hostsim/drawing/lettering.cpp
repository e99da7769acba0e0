/*
 * Turns UTF-8 text into measurements or into pixels blended onto a Canvas. Text is decoded one
 * code point at a time, and each is looked up by face, size and code in a cache that rasterises it
 * on first use. Measuring adds up the cached advances, while the two drawing directions share one
 * loop and differ in how they map a text pixel to the canvas. Measuring fills the cache too and
 * takes no lock, so two threads must not use one object at once.
 */
#include "hostsim/drawing/lettering.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "math/crmath/crmath.h"

// The font code's own mathematics as the host's: exact operations and
// square roots, and the module's correctly rounded functions where it wants
// more (only for shapes the host never asks for), so that no glyph depends on
// a C library.
#define STBTT_ifloor(x) (int(std::floor(x)))
#define STBTT_iceil(x) (int(std::ceil(x)))
#define STBTT_sqrt(x) std::sqrt(x)
#define STBTT_fabs(x) std::fabs(x)
#define STBTT_fmod(x, y) std::fmod(x, y)
#define STBTT_pow(x, y) kavrix::cr::pow(x, y)
#define STBTT_cos(x) kavrix::cr::cos(x)
#define STBTT_acos(x) kavrix::cr::acos(x)
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace hostsim {

extern const unsigned char kFontDejaVuSans[];
extern const unsigned char kFontDejaVuSansBold[];
extern const unsigned char kFontDejaVuSansMono[];

// Defined here so that the header needs no stb_truetype types. A face that is not ready draws
// nothing and measures as zero.
struct Lettering::Fonts {
  stbtt_fontinfo face[3];
  bool ready[3] = {false, false, false};
};

namespace {

// The next code point of UTF-8 text; a broken sequence reads as U+FFFD.
uint32_t nextCodepoint(std::string_view text, size_t* at) {
  const uint32_t lead = uint8_t(text[*at]);
  const int more = lead < 0x80             ? 0
                   : (lead & 0xE0) == 0xC0 ? 1
                   : (lead & 0xF0) == 0xE0 ? 2
                   : (lead & 0xF8) == 0xF0 ? 3
                                           : -1;
  // The lead byte is consumed before any return, so even a broken one moves the caller's loop on.
  ++*at;
  if (more < 0) return 0xFFFD;
  // Keeps the lead's payload bits. For the bytes C3 A9, more is 1, the mask is 0x1F and code
  // starts as 3; the loop then makes (3 << 6) | 0x29 = 0xE9.
  uint32_t code = lead & (more == 0 ? 0x7Fu : 0x7Fu >> (more + 1));
  for (int k = 0; k < more; ++k) {
    // The byte that breaks the sequence is not consumed but read next as a lead of its own: C3 41
    // gives U+FFFD and then "A".
    if (*at >= text.size() || (uint8_t(text[*at]) & 0xC0) != 0x80) return 0xFFFD;
    code = (code << 6) | (uint8_t(text[*at]) & 0x3Fu);
    ++*at;
  }
  return code;
}

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int32_t nearest(double v) {
  return int32_t(std::floor(v + 0.5));
}

}  // namespace

Lettering::Lettering() : fonts_(std::make_unique<Fonts>()) {
  const unsigned char* data[3] = {kFontDejaVuSans, kFontDejaVuSansBold, kFontDejaVuSansMono};
  for (int k = 0; k < 3; ++k) {
    fonts_->ready[k] = stbtt_InitFont(&fonts_->face[k], data[k], 0) != 0;
  }
}

// Defaulted here, where Fonts is complete, because unique_ptr needs the full type to delete it.
Lettering::~Lettering() = default;

const Lettering::Glyph& Lettering::glyph(Face face, double size, uint32_t codepoint) {
  const int f = int(face);
  const auto key = std::make_tuple(f, size, codepoint);
  const auto found = glyphs_.find(key);
  if (found != glyphs_.end()) return found->second;
  // The entry is made before the face is checked, so an empty glyph is cached as well. References
  // into a std::map stay valid as later glyphs are added.
  Glyph& g = glyphs_[key];
  if (!fonts_->ready[f]) return g;
  const stbtt_fontinfo* info = &fonts_->face[f];
  const float scale = stbtt_ScaleForMappingEmToPixels(info, float(size));
  const int index = stbtt_FindGlyphIndex(info, int(codepoint));
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(info, index, &advance, &bearing);
  g.advance = nearest(double(advance) * double(scale));
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(info, index, scale, scale, &x0, &y0, &x1, &y1);
  // A glyph without ink, such as a space, keeps an empty bitmap but still has its advance.
  if (x1 > x0 && y1 > y0) {
    g.width = x1 - x0;
    g.height = y1 - y0;
    g.left = x0;
    g.top = y0;
    g.coverage.assign(size_t(g.width) * size_t(g.height), 0);
    stbtt_MakeGlyphBitmap(info, g.coverage.data(), g.width, g.height, g.width, scale, scale, index);
  }
  return g;
}

// Calls place(x, y, share) for each pixel with ink, relative to the start of the baseline; y grows
// downwards, so rows above the baseline are negative.
template <typename Place>
void Lettering::set(Face face, double size, std::string_view text, Place place) {
  int32_t pen = 0;
  for (size_t at = 0; at < text.size();) {
    const Glyph& g = glyph(face, size, nextCodepoint(text, &at));
    for (int32_t j = 0; j < g.height; ++j) {
      for (int32_t i = 0; i < g.width; ++i) {
        const uint8_t c = g.coverage[size_t(j) * size_t(g.width) + size_t(i)];
        if (c != 0) place(pen + g.left + i, g.top + j, double(c) / 255.0);
      }
    }
    pen += g.advance;
  }
}

double Lettering::width(Face face, double size, std::string_view text) {
  double total = 0;
  for (size_t at = 0; at < text.size();)
    total += glyph(face, size, nextCodepoint(text, &at)).advance;
  return total;
}

double Lettering::ascent(Face face, double size) const {
  const int f = int(face);
  if (!fonts_->ready[f]) return 0;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&fonts_->face[f], &ascent, &descent, &gap);
  return nearest(double(ascent) *
                 double(stbtt_ScaleForMappingEmToPixels(&fonts_->face[f], float(size))));
}

double Lettering::descent(Face face, double size) const {
  const int f = int(face);
  if (!fonts_->ready[f]) return 0;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&fonts_->face[f], &ascent, &descent, &gap);
  // The font gives its descent as a negative number below the baseline, hence the sign change.
  return nearest(-double(descent) *
                 double(stbtt_ScaleForMappingEmToPixels(&fonts_->face[f], float(size))));
}

void Lettering::draw(Canvas& canvas, Face face, double size, std::string_view text, double x,
                     double y, Ink ink) {
  const int32_t ox = nearest(x), oy = nearest(y);
  set(face, size, text,
      [&](int32_t tx, int32_t ty, double share) { canvas.blend(ox + tx, oy + ty, share, ink); });
}

void Lettering::drawUpward(Canvas& canvas, Face face, double size, std::string_view text, double x,
                           double y, Ink ink) {
  const int32_t ox = nearest(x), oy = nearest(y);
  // Text-space pixel (tx, ty) lands on column ox + ty, row oy - tx - 1.
  set(face, size, text, [&](int32_t tx, int32_t ty, double share) {
    // The extra 1 puts the first text column just above the starting point: with oy = 100, tx = 0
    // lands on row 99.
    canvas.blend(ox + ty, oy - tx - 1, share, ink);
  });
}

}  // namespace hostsim
