#include "hostsim/drawing/canvas.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace hostsim {

namespace {

uint8_t byteOf(double share) {
  return uint8_t(std::clamp(share, 0.0, 1.0) * 255.0 + 0.5);
}

bool finite(Point p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// Twice the signed area; every shape the helpers make winds one way, so
// where the parts of one outline overlap they add up rather than cancel.
double twiceArea(const std::vector<Point>& contour) {
  double sum = 0;
  for (size_t i = 0, n = contour.size(); i < n; ++i) {
    const Point& a = contour[i];
    const Point& b = contour[(i + 1) % n];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}

void windPositive(std::vector<Point>* contour) {
  if (twiceArea(*contour) < 0) std::reverse(contour->begin(), contour->end());
}

// Corners of the circle around `centre`, wound positive: 16 for a radius up
// to 1.5 pixels, 32 up to 4, 64 beyond, halving each arc of a square in turn.
void circle(Point centre, double radius, std::vector<Point>* out) {
  const int rounds = radius <= 1.5 ? 2 : radius <= 4 ? 3 : 4;
  std::vector<Point> corners = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (int round = 0; round < rounds; ++round) {
    std::vector<Point> finer;
    finer.reserve(corners.size() * 2);
    for (size_t i = 0; i < corners.size(); ++i) {
      const Point a = corners[i], b = corners[(i + 1) % corners.size()];
      const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
      const double length = std::sqrt(mx * mx + my * my);
      finer.push_back(a);
      finer.push_back({mx / length, my / length});
    }
    corners = std::move(finer);
  }
  out->clear();
  for (const Point& p : corners) out->push_back({centre.x + p.x * radius, centre.y + p.y * radius});
  windPositive(out);
}

// The four corners around a segment, wound positive; false for a segment
// of no length.
bool quad(Point a, Point b, double width, double extend, Point corners[4]) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0)) return false;
  const double ux = dx / length, uy = dy / length;
  // The normal a quarter turn clockwise of the direction: the corners then
  // wind positive whichever way the segment runs.
  const double nx = uy * width / 2, ny = -ux * width / 2;
  const Point s{a.x - ux * extend, a.y - uy * extend}, e{b.x + ux * extend, b.y + uy * extend};
  corners[0] = {s.x + nx, s.y + ny};
  corners[1] = {e.x + nx, e.y + ny};
  corners[2] = {e.x - nx, e.y - ny};
  corners[3] = {s.x - nx, s.y - ny};
  return true;
}

// Whether the line turns at b: only then does a join add to it.
bool turns(Point a, Point b, Point c) {
  const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
  return ux * vy - uy * vx != 0 || ux * vx + uy * vy < 0;
}

// Areas cut off by the edges of one fill, a row of cells at a time: a cell
// holds how much the winding number changes across it, spread between it
// and its right neighbour by where the edge crosses; the running sum along
// a row is the share of each pixel covered.
}  // namespace

class Canvas::Coverage {
 public:
  Coverage(std::vector<double>* cells, int32_t x0, int32_t y0, int32_t width, int32_t height)
      : cells_(*cells), x0_(x0), y0_(y0), width_(width), height_(height) {
    cells_.assign(size_t(width + 1) * size_t(height), 0.0);
  }

  void edge(Point a, Point b) { edge(a.x - x0_, a.y - y0_, b.x - x0_, b.y - y0_); }
  void contour(const Point* corners, size_t n) {
    for (size_t i = 0; i < n; ++i) edge(corners[i], corners[(i + 1) % n]);
  }

  double at(int32_t column, int32_t row) const {
    return cells_[size_t(row) * size_t(width_ + 1) + size_t(column)];
  }

 private:
  // An edge in the cells' own coordinates.
  void edge(double x0, double y0, double x1, double y1) {
    if (y0 == y1) return;
    double direction = 1.0;
    if (y0 > y1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
      direction = -1.0;
    }
    if (y1 <= 0 || y0 >= height_) return;
    const double dxdy = (x1 - x0) / (y1 - y0);
    double ya = std::max(y0, 0.0);
    for (int32_t row = int32_t(std::floor(ya)); row < height_; ++row) {
      const double yb = std::min(y1, double(row) + 1.0);
      const double xa = ya == y0 ? x0 : x0 + (ya - y0) * dxdy;
      const double xb = yb == y1 ? x1 : x0 + (yb - y0) * dxdy;
      span(row, xa, xb, direction * (yb - ya));
      if (yb >= y1) break;
      ya = yb;
    }
  }

  void add(double* row, int32_t cell, double change, double across) {
    if (cell < 0) {
      row[0] += change;
    } else if (cell < width_) {
      row[cell] += change * (1.0 - across);
      row[cell + 1] += change * across;
    }
  }

  // The part of an edge inside one row, from xa to xb, changing the winding
  // by `change` (its height, signed by its direction).
  void span(int32_t row, double xa, double xb, double change) {
    // Coordinates so far apart that their difference overflows cut nothing here.
    if (!std::isfinite(xa) || !std::isfinite(xb)) return;
    double* cells = &cells_[size_t(row) * size_t(width_ + 1)];
    if (xa > xb) std::swap(xa, xb);
    const double length = xb - xa;
    if (length == 0) {
      if (xa < 0) {
        cells[0] += change;
      } else if (xa < width_) {
        const double cell = std::floor(xa);
        add(cells, int32_t(cell), change, xa - cell);
      }
      return;
    }
    if (xa < 0) cells[0] += change * (std::min(xb, 0.0) - xa) / length;
    const double lo = std::max(xa, 0.0), hi = std::min(xb, double(width_));
    if (!(lo < hi)) return;
    const int32_t first = int32_t(std::floor(lo));
    const int32_t last = std::min(int32_t(std::ceil(hi)) - 1, width_ - 1);
    for (int32_t cell = first; cell <= last; ++cell) {
      const double u0 = std::max(lo, double(cell)), u1 = std::min(hi, double(cell) + 1.0);
      if (!(u0 < u1)) continue;
      add(cells, cell, change * (u1 - u0) / length, (u0 + u1) / 2 - double(cell));
    }
  }

  std::vector<double>& cells_;
  int32_t x0_, y0_, width_, height_;
};

Ink inkOf(double r, double g, double b) {
  return Ink{byteOf(r), byteOf(g), byteOf(b), 255};
}

void Outline::rectangle(double x, double y, double width, double height) {
  std::vector<Point> corners = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
  windPositive(&corners);
  add(std::move(corners));
}

void Outline::segment(Point a, Point b, double width, double extend) {
  Point corners[4];
  if (quad(a, b, width, extend, corners)) add({corners, corners + 4});
}

void Outline::disc(Point centre, double radius) {
  std::vector<Point> corners;
  circle(centre, radius, &corners);
  add(std::move(corners));
}

Canvas::Canvas(int32_t width, int32_t height, Rgba background) {
  image_.width = width;
  image_.height = height;
  image_.pixels.assign(size_t(width) * size_t(height), background);
  unclip();
}

void Canvas::clip(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  clipX0_ = std::clamp(x0, 0, image_.width);
  clipY0_ = std::clamp(y0, 0, image_.height);
  clipX1_ = std::clamp(x1, clipX0_, image_.width);
  clipY1_ = std::clamp(y1, clipY0_, image_.height);
}

void Canvas::unclip() {
  clip(0, 0, image_.width, image_.height);
}

void Canvas::blend(int32_t x, int32_t y, double share, Ink ink) {
  if (x < clipX0_ || x >= clipX1_ || y < clipY0_ || y >= clipY1_) return;
  const double a = std::min(share, 1.0) * double(ink.a) / 255.0;
  if (!(a > 0)) return;
  Rgba& p = image_.pixels[size_t(y) * size_t(image_.width) + size_t(x)];
  const double below = double(p.a) / 255.0 * (1.0 - a);
  const double total = a + below;
  auto mix = [&](uint8_t over, uint8_t under) {
    return uint8_t((double(over) * a + double(under) * below) / total + 0.5);
  };
  p = Rgba{mix(ink.r, p.r), mix(ink.g, p.g), mix(ink.b, p.b), byteOf(total)};
}

void Canvas::fill(const Outline& outline, Ink ink) {
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const auto& contour : outline.contours) {
    for (const Point& p : contour) {
      if (!finite(p)) return;  // no shape to speak of
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
  }
  fillArea(left, top, right, bottom, ink, [&](Coverage& coverage) {
    for (const auto& contour : outline.contours) coverage.contour(contour.data(), contour.size());
  });
}

void Canvas::fillArea(double left, double top, double right, double bottom, Ink ink,
                      const std::function<void(Coverage&)>& edges) {
  if (!(left <= right && top <= bottom)) return;
  // Only the pixels inside the clip; what lies left of it still counts.
  const int32_t x0 = clipX0_;
  const int32_t x1 = int32_t(std::clamp(std::ceil(right), double(clipX0_), double(clipX1_)));
  const int32_t y0 = int32_t(std::clamp(std::floor(top), double(clipY0_), double(clipY1_)));
  const int32_t y1 = int32_t(std::clamp(std::ceil(bottom), double(y0), double(clipY1_)));
  if (x1 <= x0 || y1 <= y0) return;
  Coverage coverage(&cells_, x0, y0, x1 - x0, y1 - y0);
  edges(coverage);
  const int32_t start = int32_t(std::clamp(std::floor(left), double(x0), double(x1)));
  for (int32_t row = 0; row < y1 - y0; ++row) {
    double winding = 0;
    for (int32_t column = 0; column < x1 - x0; ++column) {
      winding += coverage.at(column, row);
      if (column + x0 < start) continue;
      double share = std::fabs(winding);
      // Sums of many parts miss one or zero by a rounding or two.
      if (share > 1.0 - 1e-9) share = 1.0;
      if (share < 1e-9) continue;
      blend(column + x0, row + y0, share, ink);
    }
  }
}

void Canvas::strokePolyline(const std::vector<Point>& points, double width, Ink ink) {
  // Its parts go straight to the coverage, not through an outline: a chart's
  // line may have millions of points.
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const Point& p : points) {
    if (!finite(p)) return;
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  const double half = width / 2;
  fillArea(left - half, top - half, right + half, bottom + half, ink, [&](Coverage& coverage) {
    std::vector<Point> join;
    Point corners[4];
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      if (quad(points[i], points[i + 1], width, 0, corners)) coverage.contour(corners, 4);
      if (i > 0 && turns(points[i - 1], points[i], points[i + 1])) {
        circle(points[i], half, &join);
        coverage.contour(join.data(), join.size());
      }
    }
  });
}

void Canvas::fillRectangle(double x, double y, double width, double height, Ink ink) {
  Outline outline;
  outline.rectangle(x, y, width, height);
  fill(outline, ink);
}

void Canvas::strokeRectangle(double x, double y, double width, double height, double lineWidth,
                             Ink ink) {
  const double h = lineWidth / 2;
  Outline outline;
  outline.rectangle(x - h, y - h, width + lineWidth, height + lineWidth);
  if (width > lineWidth && height > lineWidth) {
    // The inside, wound the other way: a hole.
    std::vector<Point> inside = {{x + h, y + h},
                                 {x + h, y + height - h},
                                 {x + width - h, y + height - h},
                                 {x + width - h, y + h}};
    if (twiceArea(inside) > 0) std::reverse(inside.begin(), inside.end());
    outline.add(std::move(inside));
  }
  fill(outline, ink);
}

void Canvas::line(Point a, Point b, double width, Ink ink) {
  Outline outline;
  outline.segment(a, b, width);
  fill(outline, ink);
}

void Canvas::polyline(const std::vector<Point>& points, double width, Ink ink, double on,
                      double off) {
  if (!(on > 0)) {
    strokePolyline(points, width, ink);
    return;
  }
  // Dashes along the line, measured from its start.
  std::vector<Point> dash;
  bool drawing = true;
  double left = on;  // of the current dash or gap
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    Point a = points[i];
    const Point b = points[i + 1];
    if (drawing && dash.empty()) dash.push_back(a);
    double dx = b.x - a.x, dy = b.y - a.y;
    double length = std::sqrt(dx * dx + dy * dy);
    while (length > left) {
      const double t = left / length;
      const Point cut{a.x + dx * t, a.y + dy * t};
      if (drawing) {
        dash.push_back(cut);
        strokePolyline(dash, width, ink);
        dash.clear();
      } else {
        dash.push_back(cut);
      }
      drawing = !drawing;
      a = cut;
      dx = b.x - a.x;
      dy = b.y - a.y;
      length -= left;
      left = drawing ? on : off;
    }
    left -= length;
    if (drawing) dash.push_back(b);
  }
  if (drawing && dash.size() > 1) strokePolyline(dash, width, ink);
}

void Canvas::setRectangle(int32_t x, int32_t y, int32_t width, int32_t height, Ink ink) {
  const int64_t xEnd = std::min<int64_t>(int64_t(x) + width, clipX1_);
  const int64_t yEnd = std::min<int64_t>(int64_t(y) + height, clipY1_);
  for (int64_t py = std::max(y, clipY0_); py < yEnd; ++py) {
    for (int64_t px = std::max(x, clipX0_); px < xEnd; ++px)
      blend(int32_t(px), int32_t(py), 1.0, ink);
  }
}

void Canvas::setLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Ink ink) {
  // Steps along the longer axis, the other rounded to the nearest pixel;
  // only the steps that can land inside the picture are taken.
  using Wide = __int128;
  const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  const int64_t steps = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
  if (steps == 0) {
    blend(x1, y1, 1.0, ink);
    return;
  }
  auto nearest = [steps](int64_t from, int64_t delta, int64_t k) {
    const Wide top = Wide(2) * delta * k + steps, bottom = Wide(2) * steps;
    Wide q = top / bottom;
    if (top % bottom != 0 && top < 0) --q;
    return int64_t(from + q);
  };
  // Where the longer axis enters and leaves the picture, with a pixel to spare.
  const bool alongX = (dx < 0 ? -dx : dx) == steps;
  const int64_t from = alongX ? x1 : y1, delta = alongX ? dx : dy;
  const int64_t size = alongX ? image_.width : image_.height;
  int64_t first = 0, last = steps;
  if (delta > 0) {
    first = std::max<int64_t>(first, -from - 1);
    last = std::min<int64_t>(last, size - from + 1);
  } else {
    first = std::max<int64_t>(first, from - size - 1);
    last = std::min<int64_t>(last, from + 1);
  }
  for (int64_t k = first; k <= last; ++k) {
    const int64_t px = nearest(x1, dx, k), py = nearest(y1, dy, k);
    if (px >= 0 && px < image_.width && py >= 0 && py < image_.height)
      blend(int32_t(px), int32_t(py), 1.0, ink);
  }
}

}  // namespace hostsim
