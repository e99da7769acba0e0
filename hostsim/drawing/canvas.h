// The host's own drawing: anti-aliased shapes on a picture, with exact
// arithmetic and square roots only, so that every build draws the same bytes.
//
// Coordinates are in pixels from the picture's top left corner; pixel (i, j)
// covers [i, i + 1) x [j, j + 1). A shape covers a share of each pixel, found
// from the areas its outline cuts off (non-zero winding, shares above one
// counted as one), and its colour is laid over the pixel by that share.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "hostsim/drawing/image.h"

namespace hostsim {

struct Point {
  double x = 0, y = 0;
};

// A colour as bytes, with its opacity.
struct Ink {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

// A colour as shares of 0 to 1, as pictures name their colours.
struct Rgb {
  double r, g, b;
};

Ink inkOf(double r, double g, double b);
inline Ink inkOf(const Rgb& colour) {
  return inkOf(colour.r, colour.g, colour.b);
}

// Outlines, each closed; filled together, so that where they overlap the
// colour is laid on once.
struct Outline {
  std::vector<std::vector<Point>> contours;

  void add(std::vector<Point> contour) { contours.push_back(std::move(contour)); }
  void rectangle(double x, double y, double width, double height);
  // A quadrilateral around the segment, `width` across, its ends cut square
  // at the end points (or `extend` beyond them).
  void segment(Point a, Point b, double width, double extend = 0);
  // A polygon close to the circle at its size: 16 corners up to a radius of
  // 1.5 pixels, 32 up to 4, 64 beyond.
  void disc(Point centre, double radius);
};

class Canvas {
 public:
  Canvas(int32_t width, int32_t height, Rgba background);

  int32_t width() const { return image_.width; }
  int32_t height() const { return image_.height; }
  const Image& image() const { return image_; }
  Image take() { return std::move(image_); }

  // Drawing happens inside [x0, x1) x [y0, y1) of whole pixels only.
  void clip(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void unclip();

  void fill(const Outline& outline, Ink ink);
  void fillRectangle(double x, double y, double width, double height, Ink ink);
  // A rectangle's border, `lineWidth` across, centred on its edges.
  void strokeRectangle(double x, double y, double width, double height, double lineWidth, Ink ink);
  void line(Point a, Point b, double width, Ink ink);
  // A line through the points, `width` across, with round joins and butt
  // ends; in dashes of `on` pixels with gaps of `off` when on > 0.
  void polyline(const std::vector<Point>& points, double width, Ink ink, double on = 0,
                double off = 0);

  // Lays `ink` over pixel (x, y) by `share` (0 to 1); nothing outside the clip.
  void blend(int32_t x, int32_t y, double share, Ink ink);
  // Whole pixels, not smoothed: a filled rectangle and a line through pixel
  // centres that includes both end pixels.
  void setRectangle(int32_t x, int32_t y, int32_t width, int32_t height, Ink ink);
  void setLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Ink ink);

 private:
  class Coverage;
  // Fills what `edges` outline, inside [left, right] x [top, bottom].
  void fillArea(double left, double top, double right, double bottom, Ink ink,
                const std::function<void(Coverage&)>& edges);
  void strokePolyline(const std::vector<Point>& points, double width, Ink ink);

  Image image_;
  int32_t clipX0_ = 0, clipY0_ = 0, clipX1_ = 0, clipY1_ = 0;
  std::vector<double> cells_;  // scratch of fill()
};

}  // namespace hostsim
