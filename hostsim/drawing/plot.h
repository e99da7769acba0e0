// Line charts of node outputs over frames, written as PNG files; the same
// bytes from every build.
#pragma once

#include <string>
#include <vector>

namespace hostsim {

struct PlotSeries {
  std::string name;            // shown in the legend
  std::vector<double> values;  // one per x; a NaN or infinity leaves a gap
};

struct PlotOptions {
  int width = 960;
  int height = 540;
  std::string title;
  std::string xLabel = "frame";
  std::string yLabel = "value";
};

// Draws the series against `x` (ascending) with axes, tick labels, axis
// labels and a legend, and writes the PNG file in one piece. False with
// `error` naming the file and the reason.
bool writeLinePlot(const std::string& path, const std::vector<double>& x,
                   const std::vector<PlotSeries>& series, const PlotOptions& options,
                   std::string* error);

}  // namespace hostsim
