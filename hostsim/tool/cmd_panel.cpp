// panel: a node's option panel as text, with edits saved into the scene.
#include <iostream>
#include <optional>

#include "hostsim/drawing/panel_image.h"
#include "hostsim/drawing/render.h"
#include "hostsim/panels/panel_text.h"
#include "hostsim/common/text.h"
#include "hostsim/tool/cli.h"

namespace cli {

namespace {

// The named node's panel; otherwise the exit code the command ends with,
// having said why (no such node, a constant, a refused or missing panel).
std::optional<int> openNodePanel(const Args& args, const Session& session, const std::string& path,
                                 const std::string& name, hostsim::Node** node,
                                 hostsim::Panel** panel) {
  *node = session.loaded.node(name);
  if (!*node)
    return runError(path + ": no node " + hostsim::inQuotes(name) + " in the scene" +
                    nearestNode(session, name));
  const hostsim::SceneNode* sceneNode = session.loaded.sceneNode(*node);
  if (sceneNode->spot)
    return runError(path + ":" + std::to_string(sceneNode->line) + ": \"" + name +
                    "\" is a spot, the host's sample geometry; it has no panel");
  if (sceneNode->constant)
    return runError(path + ":" + std::to_string(sceneNode->line) + ": \"" + name +
                    "\" is a host constant; its value is on that line");
  const int32_t result = session.host->openPanel(*node, panel);
  if (result == hostsim::Host::kServiceFailed)
    return runError(path + ": the host could not make the panel of node \"" + name +
                    "\": a host service failed while it was made");
  if (result != 0)
    return runError(path + ": the module refused the panel of node \"" + name + "\" (result " +
                    std::to_string(result) + ")");
  if (*panel != nullptr) return std::nullopt;
  const bool saving = args.has("--save") || args.has("--in-place");
  if (args.has("--set") || args.has("--png") || saving)
    return runError(path + ": node \"" + name + "\" (" + std::string((*node)->server) +
                    ") has no option panel to " +
                    (args.has("--set") ? "edit"
                     : saving          ? "save"
                                       : "draw"));
  std::cout << name << " (" << (*node)->server << "): no option panel\n";
  return kOk;
}

// Draws the panel as it is now into the --png file.
int drawPanel(const Args& args, hostsim::Host& host, hostsim::Panel* panel,
              const std::string& title) {
  const std::string png = args.get("--png");
  std::string error;
  if (!hostsim::writePanelPng(hostsim::panelControls(host, panel), title, png, &error))
    return runError(error);
  std::cout << "wrote " << png << "\n";
  return kOk;
}

// Writes the scene as the nodes save it now, noting edits that changed nothing saved.
int saveEdited(const Args& args, const Session& session, const std::string& path,
               const std::string& name, const hostsim::Scene& before) {
  hostsim::Scene scene;
  if (!captureOrSay(session, &scene)) return kFailed;
  if (args.has("--set") && hostsim::compareScenes(before, scene).empty())
    std::cerr << path << ": note: the edits change nothing that node \"" << name
              << "\" saves with the scene\n";
  const std::string target = args.has("--in-place") ? path : args.get("--save");
  std::string error;
  if (!hostsim::writeSceneFile(target, scene, &error)) return runError(error);
  std::cout << "wrote " << target << "\n";
  return kOk;
}

}  // namespace

int runPanel(const std::string& exe, const Args& args) {
  if (args.positional.size() != 2) return usageError("panel", "expects SCENE and NODE");
  if (args.has("--save") && args.has("--in-place"))
    return usageError("panel", "give --save FILE or --in-place, not both");
  if (args.has("--in-place") && args.positional[0] == "-")
    return usageError("panel", "--in-place needs a scene file, not standard input");
  const bool saving = args.has("--save") || args.has("--in-place");
  const std::vector<std::string> edits =
      args.has("--set") ? args.values.at("--set") : std::vector<std::string>{};
  for (const auto& edit : edits)
    if (edit.find('=') == std::string::npos)
      return usageError("panel", "--set takes CONTROL=VALUE, not " + hostsim::inQuotes(edit));

  const std::string& path = args.positional[0];
  const std::string& name = args.positional[1];
  std::string error;
  if (args.has("--png")) {
    if (auto wrong = pngNameProblem(args.get("--png"))) return usageError("panel", *wrong);
    if (!checkOutputFile(args.get("--png"), &error)) return runError(error);
  }
  if (saving && !checkOutputFile(args.has("--in-place") ? path : args.get("--save"), &error))
    return runError(error);
  auto session = openScene(exe, args, path, &error);
  if (!session) return runError(error);
  hostsim::Node* node = nullptr;
  hostsim::Panel* panel = nullptr;
  if (auto code = openNodePanel(args, *session, path, name, &node, &panel)) return *code;

  hostsim::Scene before;
  if (saving && !captureOrSay(*session, &before)) return kFailed;
  for (const auto& edit : edits) {
    const size_t eq = edit.find('=');
    if (!hostsim::editPanel(*session->host, panel, edit.substr(0, eq), edit.substr(eq + 1), &error))
      return runError(path + ": node \"" + name + "\": " + error);
  }
  std::cout << name << " (" << node->server << ")\n" << hostsim::panelText(*session->host, panel);
  if (args.has("--png")) {
    const std::string title = name + " (" + std::string(node->server) + ")";
    if (const int code = drawPanel(args, *session->host, panel, title)) return code;
  }
  return saving ? saveEdited(args, *session, path, name, before) : kOk;
}

}  // namespace cli
