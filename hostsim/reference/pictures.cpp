// The reference's pictures: option panels, and the View nodes' previews
// drawn from example scenes.
#include <filesystem>

#include "hostsim/drawing/panel_image.h"
#include "hostsim/drawing/render.h"
#include "hostsim/reference/reference.h"
#include "hostsim/reference/unchanged.h"
#include "hostsim/scene/scene.h"

namespace hostsim {

namespace {

struct ExampleScene {
  const char* server;
  const char* text;
};

// Each feeds most inputs with values whose text shows the node's formats:
// a colour, a negative integer, multiples of pi for the degree switches.
constexpr ExampleScene kExamples[] = {
    {"KxT_VIEW",
     "kavrix-scene 1\n"
     "node pi KxMs_PI\n"
     "const tint colour 1 0.5 0\n"
     "const count integer -1\n"
     "const axis vector 0 1 0\n"
     "node view KxT_VIEW\n"
     "tint.Out -> view.Color\n"
     "count.Out -> view.Integer\n"
     "pi.PI -> view.Scalar\n"
     "axis.Out -> view.Vector\n"
     "pi.PI/2 -> view.Z\n"},
    {"KxT_VIEWS",
     "kavrix-scene 1\n"
     "node pi KxMs_PI\n"
     "const half scalar 0.5\n"
     "node view KxT_VIEWS\n"
     "pi.PI -> view.Scalar#1\n"
     "pi.PI/2 -> view.Scalar#2\n"
     "pi.PI/4 -> view.Scalar#3\n"
     "pi.2PI -> view.Scalar#4\n"
     "half.Out -> view.Scalar#5\n"},
    {"KxT_VIEWV",
     "kavrix-scene 1\n"
     "const axis vector 0 1 0\n"
     "const turn vector 3.141592653589793 -1.5707963267948966 0.25\n"
     "node view KxT_VIEWV\n"
     "axis.Out -> view.Vector#1\n"
     "turn.Out -> view.Vector#2\n"},
    {"KxT_VIEWI",
     "kavrix-scene 1\n"
     "const minus integer -1\n"
     "const byte integer 255\n"
     "const most integer 2147483647\n"
     "node view KxT_VIEWI\n"
     "minus.Out -> view.Integer#1\n"
     "byte.Out -> view.Integer#2\n"
     "most.Out -> view.Integer#3\n"},
};

std::string inFolder(const std::string& dir, const std::string& file) {
  return (std::filesystem::path(dir) / file).string();
}

bool drawPreview(Host& host, Node* node, const std::string& path, std::string* error) {
  const std::vector<DrawCall> calls =
      host.preview(node, kReferencePreviewWidth, kReferencePreviewHeight);
  return drawIfChanged(
      path,
      [&](const std::string& to, std::string* why) {
        return renderPreviewPng(calls, kReferencePreviewWidth, kReferencePreviewHeight, to, why);
      },
      error);
}

}  // namespace

std::string panelPicture(const NodeTypeInfo& info) {
  return "img/" + info.handler->name + "-panel.png";
}

bool writePanelPicture(const NodeTypeInfo& info, const std::string& outDir, std::string* error) {
  std::vector<PanelControlView> controls;
  for (const ControlInfo& control : info.controls) controls.push_back(control.view);
  const std::string title = info.handler->userName + " (" + info.handler->name + ")";
  return drawIfChanged(
      inFolder(outDir, panelPicture(info)),
      [&](const std::string& to, std::string* why) {
        return writePanelPng(controls, title, to, why);
      },
      error);
}

bool writePreviewPictures(Host& host, const NodeTypeInfo& info, const std::string& outDir,
                          PreviewExample* example, std::string* error) {
  const std::string& server = info.handler->name;
  const ExampleScene* found = nullptr;
  for (const ExampleScene& candidate : kExamples) {
    if (server == candidate.server) found = &candidate;
  }
  if (found == nullptr) {
    *error = server + " draws its own preview, but the reference has no example scene for it";
    return false;
  }
  *example = PreviewExample{};
  example->scene = found->text;
  example->plain = "img/" + server + "-preview.png";
  example->switched = "img/" + server + "-preview-switched.png";

  const size_t nodesBefore = host.nodes().size();
  LoadedScene loaded;
  auto scene = parseScene(example->scene, "the example of " + server, error);
  bool ok = scene && buildScene(host, *scene, &loaded, error);
  Node* node = ok ? loaded.node("view") : nullptr;
  ok = ok && node != nullptr && drawPreview(host, node, inFolder(outDir, example->plain), error);
  Panel* panel = nullptr;
  if (ok) host.openPanel(node, &panel);
  for (const PanelControlView& view : panelControls(host, panel)) {
    if (view.cls != "iBoolean") continue;
    host.panelEdit(panel, view.id, Value::integer(1));
    example->switches.push_back(view.label.substr(0, view.label.find('\3')));
  }
  ok = ok && drawPreview(host, node, inFolder(outDir, example->switched), error);
  while (host.nodes().size() > nodesBefore) host.destroyNode(host.nodes().back().get());
  host.releaseDestroyedPanels();
  return ok;
}

}  // namespace hostsim
