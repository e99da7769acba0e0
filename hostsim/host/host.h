// The stand-in host: loads a node module through its exported descriptor and
// plays the host's part of the binary contract in host/host_api.h.
//
// A Host is the graph (hostsim/graph/graph.h: the module, nodes,
// connections, time and evaluation) with the rooms above it tied on: option
// panels (hostsim/panels), previews (hostsim/drawing) and scene blocks
// (hostsim/scene). Each room offers its services to the graph when the host
// opens.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/drawing/draw_call.h"
#include "hostsim/graph/graph.h"
#include "hostsim/panels/panel.h"
#include "hostsim/scene/blocks.h"

namespace hostsim {

class Host : public Graph {
 public:
  // Loads the module file at `path`; null with `error` naming the file and
  // what is wrong when it is not a loadable module of this contract.
  static std::unique_ptr<Host> open(const std::string& path, const HostOptions& options,
                                    std::string* error);
  ~Host() override;

  // ---- Persistence (hostsim/scene/blocks.h)
  Blocks save(Node* node, std::string* error = nullptr);
  bool load(Node* node, const Blocks& blocks, std::string* error = nullptr);

  // ---- Panels (hostsim/panels/panel.h)
  int32_t openPanel(Node* node, Panel** panel);
  std::optional<Value> panelValue(Panel* panel, uint32_t id);
  int32_t panelEdit(Panel* panel, uint32_t id, const Value& value);
  const std::vector<std::unique_ptr<Panel>>& panels() const;
  // A long-lived host calls it between scenes.
  void releaseDestroyedPanels();

  // ---- Previews (hostsim/drawing/preview.h)
  std::vector<DrawCall> preview(Node* node, int32_t width, int32_t height,
                                std::string* error = nullptr);

 private:
  Host() = default;

  KxDrawFuncs drawFuncs_{};
  std::unique_ptr<PanelRoom> panels_;
};

}  // namespace hostsim
