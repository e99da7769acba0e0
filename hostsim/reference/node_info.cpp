#include "hostsim/reference/node_info.h"

#include <limits>

#include "hostsim/common/text.h"
#include "hostsim/graph/node_names.h"
#include "hostsim/scene/scene.h"

namespace hostsim {

namespace {

const Block* findBlock(const Blocks& blocks, uint32_t id) {
  for (const Block& block : blocks) {
    if (block.id == id) return &block;
  }
  return nullptr;
}

// The ids of blocks added, dropped or changed from `before` to `after`, in
// the order the module writes them.
std::vector<uint32_t> changedBlocks(const Blocks& before, const Blocks& after) {
  std::vector<uint32_t> ids;
  for (const Block& block : after) {
    const Block* old = findBlock(before, block.id);
    if (old == nullptr || !sameBlock(*old, block)) ids.push_back(block.id);
  }
  for (const Block& block : before) {
    if (findBlock(after, block.id) == nullptr) ids.push_back(block.id);
  }
  return ids;
}

bool isChoice(const std::string& cls) {
  return cls == "iChoice" || cls == "iPopChoice";
}

// A value for the control that differs from its value on a new node, and
// survives a trip through a 32-bit float.
Value probeValue(const PanelControlView& view) {
  const Value was = view.value.value_or(Value{});
  if (view.dataType == "float3") {
    return was.v[0] == 0.25 ? Value::vector(0.75, 0.5, 0.25) : Value::vector(0.25, 0.5, 0.75);
  }
  if (view.dataType == "integer") {
    if (view.cls == "iBoolean") return Value::integer(was.i == 1 ? 0 : 1);
    if (isChoice(view.cls) && view.choices.size() > 1) {
      return Value::integer(int32_t((size_t(std::max(was.i, 0)) + 1) % view.choices.size()));
    }
    return Value::integer(was.i == std::numeric_limits<int32_t>::max() ? was.i - 1 : was.i + 1);
  }
  return Value::scalar(was.v[0] == 0.25 ? 0.75 : 0.25);
}

Value zeroOf(int32_t type) {
  Value value;
  value.type = type;
  return value;
}

// The ports, what a new node delivers, its blocks and its panel as it opens.
bool readNewNode(Host& host, const ServerInfo& handler, NodeTypeInfo* info, std::string* error) {
  Node* node = host.createNode(handler.name, error);
  if (node == nullptr) return false;
  for (const auto& input : node->inputs) info->inputs.push_back({std::string(input->name), input->type, {}, {}});
  for (const auto& output : node->outputs) {
    info->outputs.push_back({std::string(output->name), output->type, host.evaluate(output.get())});
  }
  info->ownPreview = node->handler.customPreview != nullptr;
  info->saved = host.save(node);
  Panel* panel = nullptr;
  info->panelResult = host.openPanel(node, &panel);
  info->hasPanel = panel != nullptr;
  if (panel != nullptr) {
    for (PanelControlView& view : panelControls(host, panel)) {
      info->controls.push_back({std::move(view), {}, {}});
    }
    // A control ghosted by exactly one input holds that input's default.
    for (size_t k = 0; k < node->inputs.size(); ++k) {
      Node* source = host.createConstant(zeroOf(node->inputs[k]->type));
      if (!host.connect(source->outputs.front().get(), node->inputs[k].get(), error)) return false;
      const std::vector<PanelControlView> connected = panelControls(host, panel);
      for (size_t c = 0; c < info->controls.size() && c < connected.size(); ++c) {
        if (info->controls[c].view.value && !connected[c].value) {
          info->controls[c].watched.push_back(k);
        }
      }
      host.destroyNode(source);
    }
  }
  host.destroyNode(node);
  for (size_t c = 0; c < info->controls.size(); ++c) {
    const ControlInfo& control = info->controls[c];
    if (control.watched.size() != 1) continue;
    InputInfo& input = info->inputs[control.watched.front()];
    if (input.control) continue;
    input.control = c;
    input.defaultValue = control.view.value;
  }
  return true;
}

}  // namespace

bool describeNodeType(Host& host, const ServerInfo& handler, NodeTypeInfo* info,
                      std::string* error) {
  *info = NodeTypeInfo{};
  info->handler = &handler;
  info->interface = host.findServer("NodeInterface", handler.name);
  const size_t nodesBefore = host.nodes().size();
  bool ok = readNewNode(host, handler, info, error);
  // Which blocks carry each control: edit it on a node of its own and save.
  for (size_t c = 0; ok && c < info->controls.size(); ++c) {
    ControlInfo& control = info->controls[c];
    Node* node = host.createNode(handler.name, error);
    ok = node != nullptr;
    Panel* panel = nullptr;
    if (ok) host.openPanel(node, &panel);
    if (panel != nullptr) {
      host.panelEdit(panel, control.view.id, probeValue(control.view));
      control.saved = changedBlocks(info->saved, host.save(node));
    }
    host.destroyNode(node);
  }
  // The nodes made here go, also after a failure, so a long run stays small.
  while (host.nodes().size() > nodesBefore) host.destroyNode(host.nodes().back().get());
  host.releaseDestroyedPanels();
  return ok;
}

std::string portName(const std::vector<InputInfo>& inputs, size_t index) {
  const std::string& name = inputs[index].name;
  int occurrence = 0, count = 0;
  for (size_t k = 0; k < inputs.size(); ++k) {
    if (inputs[k].name != name) continue;
    ++count;
    if (k <= index) ++occurrence;
  }
  return count > 1 ? name + "#" + std::to_string(occurrence) : name;
}

std::string shownValue(const Value& value) {
  if (value.type == KX_TYPE_INTEGER) return std::to_string(value.i);
  if (value.type == KX_TYPE_SCALAR) return formatDouble(value.v[0]);
  std::string text = "(";
  text.append(formatDouble(value.v[0])).append(", ").append(formatDouble(value.v[1]));
  return text.append(", ").append(formatDouble(value.v[2])).append(")");
}

namespace {

std::string padded(const std::string& text, size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

std::string recordLine(const ServerInfo& server) {
  std::string line = "  #" + padded(std::to_string(server.position + 1), 4) +
                     padded(server.className, 14) + server.name;
  if (server.tags.empty()) return line + ", no tags\n";
  for (size_t k = 0; k < server.tags.size(); ++k) {
    line += std::string(k == 0 ? ", tags " : ", ") + hexWord(server.tags[k].first, 5) + " " +
            inQuotes(server.tags[k].second);
  }
  return line + "\n";
}

std::string controlLine(const NodeTypeInfo& info, const ControlInfo& control) {
  const PanelControlView& view = control.view;
  char id[16];
  std::snprintf(id, sizeof id, "0x%04X", view.id);
  std::string line =
      std::string("  ") + id + "  \"" + readableLabel(view.label) + "\"  " + view.cls;
  if (view.value) line += " = " + shownValue(*view.value);
  if (!view.choices.empty()) {
    line += ", items";
    for (size_t k = 0; k < view.choices.size(); ++k) {
      const bool chosen = view.value && view.value->i >= 0 && size_t(view.value->i) == k;
      line += std::string(k == 0 ? " " : " | ") + (chosen ? "[" : "") + view.choices[k] +
              (chosen ? "]" : "");
    }
  }
  for (size_t k = 0; k < control.watched.size(); ++k) {
    line += (k == 0 ? "; ghosted while " : " or ") + portName(info.inputs, control.watched[k]);
  }
  if (!control.watched.empty()) line += " is connected";
  if (control.saved.empty()) line += "; not saved";
  for (size_t k = 0; k < control.saved.size(); ++k) {
    line += (k == 0 ? "; saved in " : ", ") + blockIdText(control.saved[k]);
  }
  if (view.noEffect) line += "; marked as having no effect";
  if (view.beside) line += "; beside the next";
  line += "\n";
  if (view.groupEnd) line += "  --\n";
  return line;
}

}  // namespace

std::string nodeTypeText(const NodeTypeInfo& info) {
  const ServerInfo& handler = *info.handler;
  std::string out =
      handler.userName + " (" + handler.name + "), in the menu as " + menuName(handler) + "\n";
  out += "server records\n" + recordLine(handler);
  if (info.interface != nullptr) out += recordLine(*info.interface);
  size_t width = 0;
  for (size_t k = 0; k < info.inputs.size(); ++k) {
    width = std::max(width, portName(info.inputs, k).size() + 3);
  }
  for (const OutputInfo& output : info.outputs) width = std::max(width, output.name.size() + 3);
  out += info.inputs.empty() ? "inputs: none\n" : "inputs\n";
  for (size_t k = 0; k < info.inputs.size(); ++k) {
    const InputInfo& input = info.inputs[k];
    out += "  " + padded(portName(info.inputs, k), width) + padded(typeName(input.type), 9);
    if (input.defaultValue) {
      out += "default " + shownValue(*input.defaultValue) + " (panel " +
             hexWord(info.controls[*input.control].view.id, 4) + ")";
    } else {
      out += "no default on the panel";
    }
    out += "\n";
  }
  out += info.outputs.empty() ? "outputs: none\n" : "outputs\n";
  for (const OutputInfo& output : info.outputs) {
    out += "  " + padded(output.name, width) + padded(typeName(output.type), 9) +
           (output.value ? "a new node gives " + shownValue(*output.value) : "gives nothing") +
           "\n";
  }
  if (info.ownPreview) out += "draws its own preview\n";
  if (!info.hasPanel) {
    out += info.panelResult == 0
               ? "option panel: none\n"
               : "option panel: refused (result " + std::to_string(info.panelResult) + ")\n";
  } else {
    out += "option panel\n";
    for (const ControlInfo& control : info.controls) out += controlLine(info, control);
  }
  out += info.saved.empty() ? "saves: nothing\n" : "saves\n";
  for (const Block& block : info.saved) out += "  " + blockText(block) + "\n";
  return out;
}

}  // namespace hostsim
