// preview: what every View node draws at a frame.
#include <filesystem>
#include <iostream>

#include "hostsim/common/text.h"
#include "hostsim/drawing/render.h"
#include "hostsim/tool/cli.h"

namespace cli {

namespace {

std::string callText(const hostsim::DrawCall& call) {
  switch (call.kind) {
    case hostsim::DrawCall::Box:
      return "box " + hostsim::hexWord(call.colour) + " " + std::to_string(call.x) + " " +
             std::to_string(call.y) + " " + std::to_string(call.x2) + " " + std::to_string(call.y2);
    case hostsim::DrawCall::Line:
      return "line " + hostsim::hexWord(call.colour) + " " + std::to_string(call.x) + " " +
             std::to_string(call.y) + " " + std::to_string(call.x2) + " " + std::to_string(call.y2);
    case hostsim::DrawCall::Text:
      return "text " + hostsim::hexWord(call.colour) + " " + std::to_string(call.x) + " " +
             std::to_string(call.y) + " \"" + call.text + "\"";
  }
  return "";
}

bool parseSize(const std::string& text, int* width, int* height) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  int32_t w = 0, h = 0;
  if (!hostsim::parseInt32(text.substr(0, x), &w) || !hostsim::parseInt32(text.substr(x + 1), &h))
    return false;
  if (w < 1 || h < 1 || w > 4096 || h > 4096) return false;
  *width = w;
  *height = h;
  return true;
}

}  // namespace

std::vector<size_t> previewNodes(const Session& session) {
  std::vector<size_t> found;
  for (size_t k = 0; k < session.loaded.nodes.size(); ++k)
    if (session.loaded.nodes[k] && session.loaded.nodes[k]->handler.customPreview)
      found.push_back(k);
  return found;
}

int runPreview(const std::string& exe, const Args& args) {
  if (args.positional.size() != 1) return usageError("preview", "expects one SCENE file");
  bool calls = args.has("--calls");
  if (!calls && !args.has("--out")) return usageError("preview", "needs --out DIR or --calls");
  if (calls && args.has("--out"))
    return usageError("preview", "give --out DIR or --calls, not both");
  int width = kPreviewWidth, height = kPreviewHeight;
  if (args.has("--size") && !parseSize(args.get("--size"), &width, &height))
    return usageError("preview",
                      "bad size " + hostsim::inQuotes(args.get("--size")) + " (expected WxH, 1 to 4096 each)");
  int32_t frame = 0;
  if (args.has("--frame") && !hostsim::parseInt32(args.get("--frame"), &frame))
    return usageError("preview", "bad frame " + hostsim::inQuotes(args.get("--frame")));
  std::string error;
  if (!calls && !checkOutputFolder(args.get("--out"), &error)) return runError(error);
  auto session = openScene(exe, args, args.positional[0], &error);
  if (!session) return runError(error);
  if (!args.has("--frame")) frame = session->loaded.scene.firstFrame;
  noteFrameOutside(*session, frame);
  session->host->setFrame(frame);

  auto views = previewNodes(*session);
  if (views.empty()) {
    std::cerr << args.positional[0] << ": note: the scene has no View node"
              << (calls ? "" : "; nothing was written") << "\n";
    return kOk;
  }
  if (calls) {
    for (size_t k : views) {
      const auto& node = session->loaded.scene.nodes[k];
      std::cout << "preview " << node.name << " (" << node.server << ") at frame " << frame << ", "
                << width << "x" << height << "\n";
      const auto drawn = session->host->preview(session->loaded.nodes[k], width, height, &error);
      if (!error.empty()) return runError(error);
      for (const auto& call : drawn) std::cout << "  " << callText(call) << "\n";
    }
    return kOk;
  }
  const std::string dir = args.get("--out");
  OutputFolder folder;
  if (!folder.make(dir, &error)) return runError(error);
  std::vector<std::string> written;
  if (!writePreviews(*session, dir, "", width, height, &written, &error)) return runError(error);
  folder.keep();
  for (const auto& file : written) std::cout << "wrote " << file << "\n";
  return kOk;
}

bool writePreviews(Session& session, const std::string& dir, const std::string& prefix, int width,
                   int height, std::vector<std::string>* written, std::string* error) {
  for (size_t k : previewNodes(session)) {
    std::string path =
        (std::filesystem::path(dir) / (prefix + session.loaded.scene.nodes[k].name + ".png"))
            .string();
    auto calls = session.host->preview(session.loaded.nodes[k], width, height, error);
    if (!error->empty()) return false;
    if (!hostsim::renderPreviewPng(calls, width, height, path, error)) return false;
    written->push_back(path);
  }
  return true;
}

}  // namespace cli
