// The host's own drawing: the share of each pixel a shape covers, the
// union of a shape's parts, clipping, whole-pixel lines and text widths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/drawing/canvas.h"
#include "hostsim/drawing/lettering.h"

namespace {

using hostsim::Canvas;
using hostsim::Ink;
using hostsim::Outline;
using hostsim::Point;
using hostsim::Rgba;

constexpr Ink kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

// The red byte of each pixel of row y: white over black shows the share covered.
std::vector<int> row(const Canvas& canvas, int y) {
  std::vector<int> bytes;
  for (int x = 0; x < canvas.width(); ++x) bytes.push_back(canvas.image().at(x, y).r);
  return bytes;
}

int sum(const Canvas& canvas) {
  int total = 0;
  for (const Rgba& p : canvas.image().pixels) total += p.r;
  return total;
}

TEST(Drawing, ShapesCoverTheShareOfEachPixelTheyCut) {
  const struct {
    const char* what;
    void (*draw)(Canvas&);
    std::vector<int> row1;  // of a 6 x 3 picture
  } cases[] = {
      {"a rectangle on whole pixels",
       [](Canvas& c) { c.fillRectangle(1, 0, 3, 3, kWhite); }, {0, 255, 255, 255, 0, 0}},
      {"half pixels at both ends",
       [](Canvas& c) { c.fillRectangle(0.5, 0, 3, 3, kWhite); }, {128, 255, 255, 128, 0, 0}},
      {"a quarter of a pixel",
       [](Canvas& c) { c.fillRectangle(2.5, 1.5, 0.5, 0.5, kWhite); }, {0, 0, 64, 0, 0, 0}},
      {"from far left of the picture",
       [](Canvas& c) { c.fillRectangle(-1e6, 0, 1e6 + 1.5, 3, kWhite); }, {255, 128, 0, 0, 0, 0}},
      {"past the right edge",
       [](Canvas& c) { c.fillRectangle(4.5, 0, 1e9, 3, kWhite); }, {0, 0, 0, 0, 128, 255}},
      {"a one-pixel line through pixel centres",
       [](Canvas& c) { c.line({0, 1.5}, {6, 1.5}, 1, kWhite); }, {255, 255, 255, 255, 255, 255}},
      {"a line between two rows covers half of each",
       [](Canvas& c) { c.line({0, 1}, {6, 1}, 1, kWhite); }, {128, 128, 128, 128, 128, 128}},
      {"a border, hollow inside",
       [](Canvas& c) { c.strokeRectangle(0.5, 0.5, 5, 2, 1, kWhite); }, {255, 0, 0, 0, 0, 255}},
      // The parts of one outline overlap: their colour is laid on once.
      {"a line doubling back over itself",
       [](Canvas& c) { c.polyline({{0, 1.5}, {4, 1.5}, {1, 1.5}}, 1, kWhite); },
       {255, 255, 255, 255, 98, 0}},
      {"clipped to the middle columns",
       [](Canvas& c) {
         c.clip(2, 0, 4, 3);
         c.fillRectangle(0, 0, 6, 3, kWhite);
       },
       {0, 0, 255, 255, 0, 0}},
      {"dashes of two pixels",
       [](Canvas& c) { c.polyline({{0, 1.5}, {6, 1.5}}, 1, kWhite, 2, 1); },
       {255, 255, 0, 255, 255, 0}},
      {"a shape with a point at infinity draws nothing",
       [](Canvas& c) {
         Outline o;
         o.add({{0, 0}, {INFINITY, 0}, {0, 3}});
         c.fill(o, kWhite);
       },
       {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Canvas canvas(6, 3, kBlack);
    c.draw(canvas);
    EXPECT_EQ(row(canvas, 1), c.row1) << c.what;
  }
}

TEST(Drawing, ADiscCoversItsArea) {
  for (double radius : {0.6, 2.5, 9.0}) {
    Canvas canvas(24, 24, kBlack);
    Outline o;
    o.disc({12.3, 11.7}, radius);
    canvas.fill(o, kWhite);
    const double area = 3.141592653589793 * radius * radius;
    EXPECT_NEAR(sum(canvas) / 255.0, area, area * 0.01 + 0.05) << radius;
  }
}

TEST(Drawing, ColourLaysOverByItsShare) {
  // Half a pixel of red over opaque blue, and over nothing.
  Canvas opaque(1, 1, Rgba{0, 0, 255, 255}), clear(1, 1, Rgba{});
  for (Canvas* c : {&opaque, &clear}) c->blend(0, 0, 0.5, Ink{255, 0, 0, 255});
  EXPECT_EQ(opaque.image().at(0, 0), (Rgba{128, 0, 128, 255}));
  EXPECT_EQ(clear.image().at(0, 0), (Rgba{255, 0, 0, 128}));
}

TEST(Drawing, WholePixelLinesIncludeBothEndsAndStayInThePicture) {
  Canvas canvas(5, 3, kBlack);
  canvas.setLine(0, 0, 4, 2, kWhite);
  EXPECT_EQ(row(canvas, 0), (std::vector<int>{255, 0, 0, 0, 0}));
  EXPECT_EQ(row(canvas, 1), (std::vector<int>{0, 255, 255, 0, 0}));
  EXPECT_EQ(row(canvas, 2), (std::vector<int>{0, 0, 0, 255, 255}));
  // From one end of the coordinates to the other: only the picture's pixels are visited.
  Canvas wide(4, 4, kBlack);
  wide.setLine(INT32_MIN, 1, INT32_MAX, 1, kWhite);
  wide.setRectangle(-1000000000, 3, 1000000003, 1, kWhite);
  EXPECT_EQ(row(wide, 1), (std::vector<int>{255, 255, 255, 255}));
  EXPECT_EQ(row(wide, 3), (std::vector<int>{255, 255, 255, 0}));
}

TEST(Drawing, TextAdvancesByWholePixels) {
  hostsim::Lettering text;
  using hostsim::Face;
  // Every character of the monospaced face is as wide as any other.
  const double one = text.width(Face::Mono, 11, "0");
  EXPECT_GT(one, 0);
  EXPECT_EQ(text.width(Face::Mono, 11, "+0.291927"), 9 * one);
  EXPECT_EQ(text.width(Face::Mono, 11, "\xC3\xA9\xE2\x82\xAC"), 2 * one);  // two code points
  // A broken sequence is one replacement character, and nothing is read past the end.
  EXPECT_EQ(text.width(Face::Mono, 11, "\xE2\x82"), one);
  EXPECT_LT(text.width(Face::Sans, 12, "i"), text.width(Face::Sans, 12, "W"));
  EXPECT_GT(text.width(Face::SansBold, 12, "Logic"), text.width(Face::Sans, 12, "Logic"));
  EXPECT_EQ(text.ascent(Face::Mono, 11), 10);
}

}  // namespace
