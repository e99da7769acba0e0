// A text view of an option panel made through the stand-in host's panel
// service, and edits of its controls from text: what kavrix-host shows and
// accepts. Everything here runs on the calling thread, through the public
// graph and panel API only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/graph/graph.h"
#include "hostsim/panels/panel.h"

namespace hostsim {

// A label as the user reads it: the byte 3 that introduces a layout suffix
// shown as a space ("Normalize\3(g:55)" reads "Normalize (g:55)"), other
// control bytes as \xNN.
std::string readableLabel(std::string_view label);

// One control as the panel shows it, in control-table order.
struct PanelControlView {
  uint32_t id = 0;
  std::string label;           // as passed, byte 3 included
  std::string cls;             // control class: "float", "iBoolean", ...
  std::string dataType;        // from the data description: "float", "float3", "integer", "percent"
  std::optional<Value> value;  // empty: get answered null, the control is ghosted
  std::vector<std::string> choices;  // item labels of a choice control
  bool inputDefault = false;         // hinted as the default of a node input
  bool noEffect = false;             // hinted as having no effect
  std::optional<uint32_t> beside;    // the next control, shown side by side with this one
  bool groupEnd = false;             // a group of controls ends after this one
};

std::vector<PanelControlView> panelControls(Graph& host, Panel* panel);

// One line per control: ID, label, class, value or "ghosted", choice items
// with the chosen one in brackets, and the hints; "--" after a group's end.
std::string panelText(Graph& host, Panel* panel);

// The control named by `key`: an ID ("0x8001" or "32769") or a label, whole
// ("Normalize (g:55)", or as passed) or up to its byte 3 ("Normalize").
// Null with `error` when no control or more than one matches.
const KxPanelControl* findPanelControl(const Panel& panel, std::string_view key,
                                       std::string* error);

// Parses `text` by the control's data type: a number for "float" and
// "percent"; three numbers for "float3" ("1, 2, 3" or "1 2 3"); a 32-bit
// integer for "integer", also "on"/"off" for a switch and an item label for a
// choice, whose index must name an item.
std::optional<Value> parsePanelValue(const Panel& panel, const KxPanelControl& control,
                                     std::string_view text, std::string* error);

// Finds the control, parses the value and edits it through the host (set,
// then the change notification). False with `error` on an unknown control, a
// bad value or a value the node refused.
bool editPanel(Graph& host, Panel* panel, std::string_view key, std::string_view text,
               std::string* error);

}  // namespace hostsim
