// render: one output shaded over a sphere or a plane, written as a PNG file.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "hostsim/common/text.h"
#include "hostsim/drawing/surface.h"
#include "hostsim/tool/cli.h"

namespace cli {

namespace {

// A whole number from `low` to `high`, or nothing.
std::optional<int32_t> boundedInt(const std::string& text, int32_t low, int32_t high) {
  int32_t value = 0;
  if (!hostsim::parseInt32(text, &value) || value < low || value > high) return std::nullopt;
  return value;
}

bool parseShape(const std::string& text, hostsim::SurfaceShape* shape) {
  if (text == "sphere") {
    *shape = hostsim::SurfaceShape::Sphere;
  } else if (text == "plane") {
    *shape = hostsim::SurfaceShape::Plane;
  } else {
    return false;
  }
  return true;
}

const char* shapeName(hostsim::SurfaceShape shape) {
  return shape == hostsim::SurfaceShape::Plane ? "plane" : "sphere";
}

std::string shortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The options of the command line into `options`; the usage error otherwise.
std::optional<std::string> renderOptions(const Args& args, hostsim::SurfaceRenderOptions* o) {
  if (args.has("--shape") && !parseShape(args.get("--shape"), &o->shape))
    return "unknown shape " + hostsim::inQuotes(args.get("--shape")) + " (sphere or plane)" +
           nearestWord(args.get("--shape"), {"sphere", "plane"});
  if (args.has("--size")) {
    const auto size = boundedInt(args.get("--size"), 1, hostsim::kMaxRenderSize);
    if (!size)
      return "bad size " + hostsim::inQuotes(args.get("--size")) + " (a whole number from 1 to " +
             std::to_string(hostsim::kMaxRenderSize) + ")";
    o->size = *size;
  }
  if (args.has("--threads")) {
    const auto threads = boundedInt(args.get("--threads"), 1, hostsim::kMaxRenderThreads);
    if (!threads)
      return "bad thread count " + hostsim::inQuotes(args.get("--threads")) + " (1 to " +
             std::to_string(hostsim::kMaxRenderThreads) + ")";
    o->threads = *threads;
  }
  if (args.has("--aa")) {
    const auto aa = boundedInt(args.get("--aa"), 1, hostsim::kMaxRenderAa);
    if (!aa)
      return "bad --aa " + hostsim::inQuotes(args.get("--aa")) + " (1 to " +
             std::to_string(hostsim::kMaxRenderAa) + " samples a side)";
    o->aa = *aa;
  }
  if (args.has("--range")) {
    const auto& words = args.values.at("--range");
    const std::string text = words[0] + " " + words[1];
    if (!hostsim::parseDouble(words[0], &o->low) || !hostsim::parseDouble(words[1], &o->high) ||
        !std::isfinite(o->low) || !std::isfinite(o->high) || !(o->low < o->high) ||
        !std::isfinite(o->high - o->low))
      return "bad range " + hostsim::inQuotes(text) + " (two finite numbers, LO below HI)";
  }
  return std::nullopt;
}

// Every core, as many as a render takes.
int defaultRenderThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return int(std::clamp<unsigned>(cores, 1u, unsigned(hostsim::kMaxRenderThreads)));
}

// Renders and writes the picture, with the summary line on standard error.
bool renderToFile(Session& session, const std::string& name, const hostsim::Output* output,
                  const hostsim::SurfaceRenderOptions& options, const std::string& path,
                  std::string* error) {
  hostsim::Image image;
  hostsim::SurfaceRenderStats stats;
  const auto start = std::chrono::steady_clock::now();
  if (!hostsim::renderSurface(*session.host, output, options, &image, &stats, error)) {
    *error = name + ": " + *error;
    return false;
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::string line = name + " on the " + shapeName(options.shape) + ": " +
                     std::to_string(stats.samples) + " samples, " +
                     std::to_string(stats.nanSamples) + " NaN, " +
                     std::to_string(stats.infSamples) + " infinite, ";
  if (stats.noValue != 0) line += std::to_string(stats.noValue) + " without a value, ";
  line += stats.anyFinite
              ? "values " + shortNumber(stats.lowest) + " to " + shortNumber(stats.highest)
              : std::string("no finite values");
  char time[64];
  std::snprintf(time, sizeof time, ", %.3f s on %d thread%s", took.count(), stats.threads,
                stats.threads == 1 ? "" : "s");
  std::cerr << line << time << "\n";
  return hostsim::writePng(image, path, error);
}

}  // namespace

int runRender(const std::string& exe, const Args& args) {
  if (args.positional.size() != 2) return usageError("render", "expects SCENE and NODE.OUTPUT");
  hostsim::SurfaceRenderOptions options;
  options.threads = defaultRenderThreads();
  if (auto wrong = renderOptions(args, &options)) return usageError("render", *wrong);
  int32_t frame = 0;
  if (args.has("--frame") && !hostsim::parseInt32(args.get("--frame"), &frame))
    return usageError("render", "bad frame " + hostsim::inQuotes(args.get("--frame")));

  const std::string path = args.get("--out", "render.png");
  if (auto wrong = pngNameProblem(path)) return usageError("render", *wrong);
  std::string error;
  if (!checkOutputFile(path, &error)) return runError(error);
  auto session = openScene(exe, args, args.positional[0], &error);
  if (!session) return runError(error);
  std::vector<std::pair<std::string, hostsim::Output*>> outs;
  if (!resolveOutputs(*session, {args.positional[1]}, &outs, &error))
    return usageError("render", error);
  const auto& [name, output] = outs.front();
  if (output->type == KX_TYPE_INTEGER)
    return usageError("render", "cannot render " + name +
                                    ", an integer (render takes a scalar, vector or colour)");
  if (!args.has("--frame")) frame = session->loaded.scene.firstFrame;
  noteFrameOutside(*session, frame);
  session->host->setFrame(frame);

  if (!renderToFile(*session, name, output, options, path, &error)) return runError(error);
  std::cout << "wrote " << path << " (" << options.size << "x" << options.size << ")\n";
  return kOk;
}

std::string renderFileName(const hostsim::SceneRender& render) {
  std::string name = "render-" + render.output.node + "-" + render.output.port;
  // Appended, not "-" + text: GCC 12's -O3 sees a false overlap (-Wrestrict).
  if (render.output.occurrence != 1)
    name.append("-").append(std::to_string(render.output.occurrence));
  for (size_t k = 7; k < name.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(name[k]);
    if (!std::isalnum(c) && c != '_' && c != '-') name[k] = '_';
  }
  return name + ".png";
}

bool writeRenders(Session& session, const std::string& dir, std::vector<std::string>* written,
                  std::string* error) {
  const auto& renders = session.loaded.scene.renders;
  for (size_t k = 0; k < renders.size(); ++k) {
    const hostsim::Output* output = session.loaded.renders[k];
    if (output == nullptr) continue;  // on a node the module refused
    hostsim::SurfaceRenderOptions options;
    options.threads = defaultRenderThreads();
    parseShape(renders[k].shape, &options.shape);
    const std::string path = (std::filesystem::path(dir) / renderFileName(renders[k])).string();
    if (!renderToFile(session, renders[k].output.text(), output, options, path, error))
      return false;
    written->push_back(path);
  }
  return true;
}

}  // namespace cli
