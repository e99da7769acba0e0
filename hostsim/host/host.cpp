// The host: the graph with its panels, previews and scene blocks.
#include "hostsim/host/host.h"

#include "hostsim/drawing/preview.h"

namespace hostsim {

std::unique_ptr<Host> Host::open(const std::string& path, const HostOptions& options,
                                 std::string* error) {
  std::unique_ptr<Host> host(new Host());
  if (!host->start(path, options, error)) return nullptr;
  host->drawFuncs_ = drawFuncs();
  host->offerService(KX_SERVICE_DRAW_FUNCS, &host->drawFuncs_);
  host->panels_ = std::make_unique<PanelRoom>(*host);
  return host;
}

// The nodes go first: their destroy callbacks may still reach the panels.
Host::~Host() {
  close();
}

Blocks Host::save(Node* node, std::string* error) {
  return saveBlocks(*this, node, error);
}

bool Host::load(Node* node, const Blocks& blocks, std::string* error) {
  return loadBlocks(*this, node, blocks, error);
}

int32_t Host::openPanel(Node* node, Panel** panel) {
  return panels_->open(node, panel);
}

std::optional<Value> Host::panelValue(Panel* panel, uint32_t id) {
  return hostsim::panelValue(*this, panel, id);
}

int32_t Host::panelEdit(Panel* panel, uint32_t id, const Value& value) {
  return hostsim::panelEdit(*this, panel, id, value);
}

const std::vector<std::unique_ptr<Panel>>& Host::panels() const {
  return panels_->panels();
}

void Host::releaseDestroyedPanels() {
  panels_->releaseDestroyed();
}

std::vector<DrawCall> Host::preview(Node* node, int32_t width, int32_t height, std::string* error) {
  return recordPreview(*this, node, width, height, error);
}

}  // namespace hostsim
