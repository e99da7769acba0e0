// The node reference: HTML pages made from the module itself, one per node
// type and an index by menu group, with pictures of the option panels and
// of the View nodes' previews, and the hand-written text of each node type
// merged in. `kavrix-host doc` writes it; docs/nodes/ holds it.
#pragma once

#include <string>
#include <vector>

#include "hostsim/drawing/plot.h"
#include "hostsim/host/host.h"
#include "hostsim/reference/node_info.h"

namespace hostsim {

struct ReferenceOptions {
  std::string outDir;   // pages and style.css here, pictures in its img/
  std::string textDir;  // one SERVER.txt per node type
};

struct ReferenceReport {
  size_t pages = 0;  // node pages, the index not counted
  size_t panelPictures = 0;
  size_t previewPictures = 0;
  size_t behaviourPlots = 0;
  std::vector<std::string> unusedTexts;  // text files that name no node type
};

// Writes the whole reference. False with `error` when a node type cannot be
// made, a text is missing or faulty (every such file named, one a line), or
// a file cannot be written; nothing is written when a text is at fault.
bool writeReference(Host& host, const ReferenceOptions& options, ReferenceReport* report,
                    std::string* error);

// ---- Pictures, as the pages name them (relative to the output folder).

inline constexpr int kReferencePreviewWidth = 128;
inline constexpr int kReferencePreviewHeight = 80;

std::string panelPicture(const NodeTypeInfo& info);  // "img/KxMs_SIN-panel.png"

// The example a View node type's preview pictures are drawn from: a scene
// that feeds the node, and the panel switches the second picture turns on.
struct PreviewExample {
  std::string scene;                  // scene file text
  std::vector<std::string> switches;  // labels, as shown
  std::string plain, switched;        // the two pictures
};

// Draws the panel picture of a node type that has a panel.
bool writePanelPicture(const NodeTypeInfo& info, const std::string& outDir, std::string* error);

// For a node type that draws its own preview: builds its example scene on
// the host, draws the preview as it is and with every panel switch on, and
// removes the example's nodes again. False with `error` when there is no
// example for the type or a picture cannot be drawn.
bool writePreviewPictures(Host& host, const NodeTypeInfo& info, const std::string& outDir,
                          PreviewExample* example, std::string* error);

// ---- Behaviour: how the output follows an input.

// A node type with a scalar input and a scalar output gets a plot of the
// output against that input, over a range that shows its character, with
// other values where a new node's would hide it (the caption names them).
struct BehaviourPlot {
  std::string picture;  // "img/KxMs_SIN-plot.png"
  std::string input;    // along the horizontal axis
  std::string caption;  // plain text; empty when the plot needs no words
};

bool hasBehaviourPlot(const NodeTypeInfo& info);
std::string behaviourPicture(const NodeTypeInfo& info);

// The plot's curves: one series per output and curve, sampled along x.
struct BehaviourSamples {
  std::string input, caption;
  std::vector<std::string> outputs;
  std::vector<double> x;
  std::vector<PlotSeries> series;  // named as the legend shows them
};

// Makes nodes of the type on the host, samples the plot's curves and
// removes the nodes again.
bool sampleBehaviour(Host& host, const NodeTypeInfo& info, BehaviourSamples* samples,
                     std::string* error);

// Samples the curves and draws the plot. False with `error` when the module
// refuses a node, a connection or a setting, or the picture cannot be written.
bool writeBehaviourPlot(Host& host, const NodeTypeInfo& info, const std::string& outDir,
                        BehaviourPlot* plot, std::string* error);

}  // namespace hostsim
