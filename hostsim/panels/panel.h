// The host's record of one option panel made through "LWXPanel".
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "host/host_api.h"
#include "hostsim/graph/records.h"

namespace hostsim {

// A parsed hint item handed to panel-hint.
struct HintItem {
  uint32_t tag = 0;
  std::vector<uintptr_t> args;  // argument words; list tags without their closing 0
  bool known = true;            // false: a tag this host does not know, where parsing stopped
};

struct Panel {
  Graph* host = nullptr;
  int32_t kind = 0;
  std::vector<KxPanelControl> controls;  // copied, without the closing entry
  std::vector<KxPanelData> data;         // copied, without the closing entry
  KxPanelGetFunc get = nullptr;
  KxPanelSetFunc set = nullptr;
  std::vector<std::vector<HintItem>> hints;  // one entry per panel-hint call
  std::vector<uint32_t> hintIds;             // the id passed with each call
  KxInstance bound = nullptr;
  std::map<uint32_t, void*> dataSlots;  // panel-set-data by id
  // Every panel-refresh call, with the input event it passes on.
  struct Refresh {
    KxInputID input;
    int32_t event;
    int32_t type;
    bool operator==(const Refresh&) const = default;
  };
  std::vector<Refresh> refreshes;
  bool destroyed = false;
  bool incomplete = false;  // a service call failed while it was being made
  KxPanelChangedFunc changeNotify = nullptr;  // from the 0x3d000f01 hint
};

// The panels made on one graph and the "LWXPanel" service that makes them.
// Panel-create carries no host handle: the room binds its own entry point
// for the graph's entry slot.
class PanelRoom {
 public:
  // Offers "LWXPanel" on `graph`. The room must outlive the graph's nodes:
  // their destroy callbacks may still reach their panels.
  explicit PanelRoom(Graph& graph);
  ~PanelRoom();
  PanelRoom(const PanelRoom&) = delete;
  PanelRoom& operator=(const PanelRoom&) = delete;

  // Activates the node's "NodeInterface" server; returns its result and the
  // panel it handed over (or null); Graph::kServiceFailed, with no panel,
  // when a host service failed while the panel was being made.
  int32_t open(Node* node, Panel** panel);
  const std::vector<std::unique_ptr<Panel>>& panels() const { return panels_; }
  // Drops the records of destroyed panels, kept until then for inspection.
  void releaseDestroyed();

  KxPanelID create(int32_t kind, const KxPanelControl* controls);  // panel-create's body
  Graph& graph() const { return graph_; }

 private:
  Panel* find(KxPanelID id) const;

  Graph& graph_;
  int slot_;  // the graph's entry slot when the room was made
  KxPanelFuncs funcs_{};
  std::vector<std::unique_ptr<Panel>> panels_;
};

// Reads a control through the panel's get callback: nothing when it
// answers null (the control is ghosted) or the panel is not `graph`'s.
std::optional<Value> panelValue(const Graph& graph, Panel* panel, uint32_t id);
// Writes through set, then fires the change notification (event 1) as the
// panel service would on an edit. Returns set's result (0 for a panel that
// is not `graph`'s).
int32_t panelEdit(const Graph& graph, Panel* panel, uint32_t id, const Value& value);

}  // namespace hostsim
