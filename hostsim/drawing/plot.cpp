// Line charts, drawn by the host's own drawing code with the DejaVu fonts.
#include "hostsim/drawing/plot.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "hostsim/drawing/canvas.h"
#include "hostsim/drawing/lettering.h"

namespace hostsim {

namespace {

// Distinct on white and for the common colour-vision deficiencies.
constexpr Rgb kPalette[] = {
    {0.00, 0.45, 0.70}, {0.90, 0.62, 0.00}, {0.00, 0.62, 0.45}, {0.80, 0.47, 0.65},
    {0.34, 0.71, 0.91}, {0.84, 0.37, 0.00}, {0.50, 0.50, 0.50}, {0.94, 0.89, 0.26},
    {0.20, 0.20, 0.20}, {0.60, 0.30, 0.10},
};
constexpr double kDashOn = 6, kDashOff = 3;

Ink grey(double level) {
  return inkOf(level, level, level);
}

// 10 to the power k: exact up to 1e22, and one rounding below 1 down to
// 1e-22, as a product or quotient of exact powers.
double tenTo(int k) {
  double power = 1;
  for (int i = 0; i < (k < 0 ? -k : k); ++i) power *= 10;
  return k < 0 ? 1 / power : power;
}

// 1, 2 or 5 times a power of ten, not below `rough`.
double niceStep(double rough) {
  if (!(rough > 0) || !std::isfinite(rough)) return 1.0;
  int k = 0;
  while (k < 308 && tenTo(k + 1) <= rough) ++k;
  while (k > -300 && tenTo(k) > rough) --k;
  const double power = tenTo(k);
  const double fraction = rough / power;
  const double nice = fraction <= 1.0 ? 1.0 : fraction <= 2.0 ? 2.0 : fraction <= 5.0 ? 5.0 : 10.0;
  return nice * power;
}

struct Axis {
  double lo = 0, hi = 1, step = 0.2;
  // Where v falls between lo and hi, 0 to 1; halves keep huge spans finite.
  double at(double v) const { return (v / 2 - lo / 2) / (hi / 2 - lo / 2); }
};

Axis makeAxis(double lo, double hi, bool integral) {
  if (!(lo < hi)) {
    double pad = lo == 0 ? 1.0 : std::fabs(lo) * 0.1;
    lo -= pad;
    hi += pad;
  }
  Axis axis;
  double span = hi / 2 - lo / 2;
  axis.step = niceStep(span / 2.5);
  if (integral) axis.step = std::max(1.0, std::round(axis.step));
  axis.lo = std::floor(lo / axis.step) * axis.step;
  axis.hi = std::ceil(hi / axis.step) * axis.step;
  if (!std::isfinite(axis.lo)) axis.lo = lo;
  if (!std::isfinite(axis.hi)) axis.hi = hi;
  if (!(axis.lo < axis.hi)) {
    axis.lo = lo;
    axis.hi = hi;
  }
  return axis;
}

// Six significant digits, as "%.6g" writes them, but worked out exactly by
// the C++ library rather than by each platform's C library.
std::string tickText(double v, double step) {
  if (std::fabs(v) < step * 1e-9) v = 0;
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6);
  return std::string(text, result.ptr);
}

// The smallest and largest finite value of all series; 0 and 0 when none is.
void valueRange(const std::vector<PlotSeries>& series, double* lo, double* hi) {
  double ylo = INFINITY, yhi = -INFINITY;
  for (const auto& s : series)
    for (double v : s.values)
      if (std::isfinite(v)) {
        ylo = std::min(ylo, v);
        yhi = std::max(yhi, v);
      }
  if (!(ylo <= yhi)) ylo = yhi = 0;
  *lo = ylo;
  *hi = yhi;
}

// Where the chart goes on the picture, and its axes.
struct Frame {
  Axis xAxis, yAxis;
  double left = 0, top = 0, right = 0, bottom = 0, plotW = 0, plotH = 0;
  double px(double v) const { return left + xAxis.at(v) * plotW; }
  double py(double v) const { return bottom - yAxis.at(v) * plotH; }
};

// The axes from the data; the plot area between the tick labels on the left
// and the legend on the right, which is as wide as its longest name.
Frame layOut(Lettering& text, const std::vector<double>& x, const std::vector<PlotSeries>& series,
             const PlotOptions& options, int width, int height) {
  Frame frame;
  double ylo = 0, yhi = 0;
  valueRange(series, &ylo, &yhi);
  const double xlo = x.empty() ? 0 : x.front(), xhi = x.empty() ? 0 : x.back();
  frame.xAxis = makeAxis(xlo, xhi, true);
  frame.yAxis = makeAxis(ylo, yhi, false);
  const Axis& yAxis = frame.yAxis;

  double legendWidth = 0;
  for (const auto& s : series)
    legendWidth = std::max(legendWidth, text.width(Face::Sans, 12, s.name));
  legendWidth += 44;
  double tickWidth = 0;
  for (double v = yAxis.lo; v <= yAxis.hi + yAxis.step * 0.5; v += yAxis.step)
    tickWidth = std::max(tickWidth, text.width(Face::Sans, 12, tickText(v, yAxis.step)));

  frame.left = 34 + tickWidth + 8;
  frame.top = options.title.empty() ? 20 : 44;
  frame.right = width - legendWidth - 16;
  frame.bottom = height - 52;
  frame.plotW = std::max(10.0, frame.right - frame.left);
  frame.plotH = std::max(10.0, frame.bottom - frame.top);
  return frame;
}

// Grid lines with their tick labels, and the frame around the plot area.
void drawGrid(Canvas& canvas, Lettering& text, const Frame& f) {
  const Axis &xAxis = f.xAxis, &yAxis = f.yAxis;
  const Ink gridInk = grey(0.9), labelInk = grey(0.2);
  for (double v = yAxis.lo; v <= yAxis.hi + yAxis.step * 0.5; v += yAxis.step) {
    const double y = std::round(f.py(v)) + 0.5;
    canvas.line({f.left, y}, {f.left + f.plotW, y}, 1, gridInk);
    const std::string label = tickText(v, yAxis.step);
    text.draw(canvas, Face::Sans, 11, label, f.left - 6 - text.width(Face::Sans, 11, label), y + 4,
              labelInk);
  }
  for (double v = xAxis.lo; v <= xAxis.hi + xAxis.step * 0.5; v += xAxis.step) {
    const double xx = std::round(f.px(v)) + 0.5;
    canvas.line({xx, f.top}, {xx, f.bottom}, 1, gridInk);
    const std::string label = tickText(v, xAxis.step);
    text.draw(canvas, Face::Sans, 11, label, xx - text.width(Face::Sans, 11, label) / 2,
              f.bottom + 16, labelInk);
  }
  canvas.strokeRectangle(f.left + 0.5, f.top + 0.5, f.plotW, f.plotH, 1, labelInk);
}

// The axis labels, the y label turned upright, and the title in bold.
void drawLabels(Canvas& canvas, Lettering& text, const Frame& f, const PlotOptions& options,
                int height) {
  const Ink ink = grey(0.2);
  text.draw(canvas, Face::Sans, 13, options.xLabel,
            f.left + f.plotW / 2 - text.width(Face::Sans, 13, options.xLabel) / 2, height - 14,
            ink);
  text.drawUpward(canvas, Face::Sans, 13, options.yLabel, 20,
                  f.top + f.plotH / 2 + text.width(Face::Sans, 13, options.yLabel) / 2, ink);
  if (options.title.empty()) return;
  text.draw(canvas, Face::SansBold, 15, options.title,
            f.left + f.plotW / 2 - text.width(Face::SansBold, 15, options.title) / 2, 26, ink);
}

Ink seriesInk(size_t series) {
  return inkOf(kPalette[series % std::size(kPalette)]);
}

// Past the palette, the colours come round again dashed.
bool dashed(size_t series) {
  return series >= std::size(kPalette);
}

// One series' line, broken where a value is not finite; a finite value with
// no finite neighbour is a dot.
void drawSeries(Canvas& canvas, const Frame& f, const std::vector<double>& x,
                const std::vector<double>& values, size_t k) {
  const size_t n = std::min(values.size(), x.size());
  const Ink ink = seriesInk(k);
  Outline dots;
  std::vector<Point> run;
  auto endRun = [&] {
    if (run.size() > 1) canvas.polyline(run, 2, ink, dashed(k) ? kDashOn : 0, kDashOff);
    run.clear();
  };
  for (size_t i = 0; i < n; ++i) {
    if (!std::isfinite(values[i])) {
      endRun();
      continue;
    }
    const bool alone =
        (i == 0 || !std::isfinite(values[i - 1])) && (i + 1 >= n || !std::isfinite(values[i + 1]));
    if (alone) {
      endRun();
      dots.disc({f.px(x[i]), f.py(values[i])}, 2.5);
      continue;
    }
    run.push_back({f.px(x[i]), f.py(values[i])});
  }
  endRun();
  canvas.fill(dots, ink);
}

// Every series, clipped to the plot area.
void drawLines(Canvas& canvas, const Frame& f, const std::vector<double>& x,
               const std::vector<PlotSeries>& series) {
  canvas.clip(int32_t(f.left), int32_t(f.top), int32_t(f.left + f.plotW + 1),
              int32_t(f.top + f.plotH + 1));
  for (size_t k = 0; k < series.size(); ++k) drawSeries(canvas, f, x, series[k].values, k);
  canvas.unclip();
}

// A short line of each series' colour and dash, then its name.
void drawLegend(Canvas& canvas, Lettering& text, const Frame& f,
                const std::vector<PlotSeries>& series) {
  double ly = f.top + 8;
  for (size_t k = 0; k < series.size(); ++k) {
    const std::vector<Point> mark = {{f.right + 16, ly + 8}, {f.right + 36, ly + 8}};
    canvas.polyline(mark, 3, seriesInk(k), dashed(k) ? kDashOn : 0, kDashOff);
    text.draw(canvas, Face::Sans, 12, series[k].name, f.right + 42, ly + 12, grey(0.1));
    ly += 18;
  }
}

}  // namespace

bool writeLinePlot(const std::string& path, const std::vector<double>& x,
                   const std::vector<PlotSeries>& series, const PlotOptions& options,
                   std::string* error) {
  const int width = std::clamp(options.width, 200, 16384);
  const int height = std::clamp(options.height, 150, 16384);
  Canvas canvas(width, height, Rgba{255, 255, 255, 255});
  Lettering text;
  const Frame frame = layOut(text, x, series, options, width, height);
  drawGrid(canvas, text, frame);
  drawLabels(canvas, text, frame, options, height);
  drawLines(canvas, frame, x, series);
  drawLegend(canvas, text, frame, series);
  return writePng(canvas.image(), path, error);
}

}  // namespace hostsim
