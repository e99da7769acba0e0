// A node type as the module makes it, read back through the stand-in host:
// its server records, ports, panel and saved blocks. `kavrix-host node`
// prints it and the node reference is made from it. Everything here runs on
// the calling thread and leaves the host without the nodes it made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/host/host.h"
#include "hostsim/panels/panel_text.h"

namespace hostsim {

struct InputInfo {
  std::string name;
  int32_t type = 0;
  std::optional<size_t> control;      // index of the panel control holding its default
  std::optional<Value> defaultValue;  // that control's value on a new node
};

struct OutputInfo {
  std::string name;
  int32_t type = 0;
  std::optional<Value> value;  // what a new node with nothing connected delivers
};

struct ControlInfo {
  PanelControlView view;        // on a new node
  std::vector<size_t> watched;  // inputs whose connection ghosts it
  std::vector<uint32_t> saved;  // blocks that change when it is edited; none: not saved
};

struct NodeTypeInfo {
  const ServerInfo* handler = nullptr;    // the "NodeHandler" record
  const ServerInfo* interface = nullptr;  // the "NodeInterface" record, or null
  std::vector<InputInfo> inputs;
  std::vector<OutputInfo> outputs;
  int32_t panelResult = 0;  // of the "NodeInterface" activation
  bool hasPanel = false;
  std::vector<ControlInfo> controls;
  Blocks saved;             // what a new node's save writes
  bool ownPreview = false;  // draws its own preview
};

// Makes nodes of the type to find out: one left alone, one with each input
// connected in turn (the panel controls it ghosts hold its default), and one
// per panel control, edited and saved (the blocks that change carry it).
// False with `error` when the module refuses to make the node.
bool describeNodeType(Host& host, const ServerInfo& handler, NodeTypeInfo* info,
                      std::string* error);

// An input or output named so that it can be told apart: "Scalar#2" for the
// second of several inputs named "Scalar", as scene files write it.
std::string portName(const std::vector<InputInfo>& inputs, size_t index);

// "0.5"; "(1, 0.5, 0)" for a vector or colour; "-1" for an integer.
std::string shownValue(const Value& value);

// The whole description as `kavrix-host node` prints it.
std::string nodeTypeText(const NodeTypeInfo& info);

}  // namespace hostsim
