// render: one output shaded over a sphere or a plane, written as a PNG file.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
           hostsim::suggestNearest(args.get("--shape"), {"sphere", "plane"});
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

// Every core, as many as a render takes; KAVRIX_JOBS, when set, limits them
// as it limits every job count of the scripts on a shared machine.
int defaultRenderThreads() {
  unsigned cores = std::thread::hardware_concurrency();
  int32_t jobs = 0;
  if (const char* limit = std::getenv("KAVRIX_JOBS");
      limit != nullptr && hostsim::parseInt32(limit, &jobs) && jobs >= 1)
    cores = std::min(cores == 0 ? unsigned(jobs) : cores, unsigned(jobs));
  return int(std::clamp<unsigned>(cores, 1u, unsigned(hostsim::kMaxRenderThreads)));
}

std::string summaryOf(const std::string& name, hostsim::SurfaceShape shape,
                      const hostsim::SurfaceRenderStats& stats, double seconds,
                      const std::string& frames) {
  std::string line = name + " on the " + shapeName(shape) + frames + ": " +
                     std::to_string(stats.samples) + " samples, " +
                     std::to_string(stats.nanSamples) + " NaN, " +
                     std::to_string(stats.infSamples) + " infinite, ";
  if (stats.noValue != 0) line += std::to_string(stats.noValue) + " without a value, ";
  line += stats.anyFinite
              ? "values " + shortNumber(stats.lowest) + " to " + shortNumber(stats.highest)
              : std::string("no finite values");
  char time[64];
  std::snprintf(time, sizeof time, ", %.3f s on %d thread%s", seconds, stats.threads,
                stats.threads == 1 ? "" : "s");
  return line + time;
}

void tileProgress(void* closure, size_t started, size_t) {
  static_cast<Progress*>(closure)->step(int64_t(started));
}

constexpr std::chrono::milliseconds kRenderProgressDelay{1000};

// One picture: rendered, then written; the error names the output.
bool renderOne(Session& session, const std::string& name, const hostsim::Output* output,
               hostsim::SurfaceRenderOptions options, const std::string& path, bool progress,
               hostsim::SurfaceRenderStats* stats, std::string* error) {
  hostsim::Image image;
  const int64_t across = (options.size + 31) / 32;
  Progress bar(progress, across * across, "tiles", kRenderProgressDelay);
  if (progress) {
    options.progress = tileProgress;
    options.progressClosure = &bar;
  }
  if (!hostsim::renderSurface(*session.host, output, options, &image, stats, error)) {
    *error = name + ": " + *error;
    return false;
  }
  return hostsim::writePng(image, path, error);
}

// Frames first to last of `output`, each set on the host, rendered and written
// to `pattern` (its run of # numbered when `numbered`), under a bar over the
// frames (over the tiles for one), then one summary line on standard error.
// `written` counts the pictures written, also when one fails.
bool renderFrames(Session& session, const std::string& name, const hostsim::Output* output,
                  const hostsim::SurfaceRenderOptions& options, const std::string& pattern,
                  bool numbered, int32_t first, int32_t last, int64_t* written,
                  std::string* error) {
  const auto start = std::chrono::steady_clock::now();
  hostsim::SurfaceRenderStats total;
  const int64_t count = int64_t(last) - first + 1;
  Progress frames(count > 1, count, "frames", kRenderProgressDelay);
  *written = 0;
  for (int64_t f = first; f <= last; ++f) {
    session.host->setFrame(int32_t(f));
    const std::string path = numbered ? sequenceFileName(pattern, int32_t(f)) : pattern;
    hostsim::SurfaceRenderStats stats;
    if (!renderOne(session, name, output, options, path, count == 1, &stats, error)) return false;
    hostsim::addRenderStats(stats, &total);
    total.threads = stats.threads;
    ++*written;
    frames.step(*written);
  }
  frames.clear();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const std::string span =
      count == 1 ? std::string()
                 : ", frames " + std::to_string(first) + " to " + std::to_string(last);
  std::cerr << summaryOf(name, options.shape, total, took.count(), span) << "\n";
  return true;
}

// A scene without a spot node gives every sample the same value.
void noteRenderScene(const Session& session) {
  for (const auto& node : session.loaded.scene.nodes)
    if (node.spot) return;
  std::cerr << session.loaded.scene.file
            << ": note: the scene has no spot node, so nothing it computes depends on the "
               "surface and the picture is flat\n";
}

}  // namespace

std::string sequenceFileName(const std::string& pattern, int32_t frame) {
  const size_t folder = pattern.find_last_of("/\\");
  const size_t from = folder == std::string::npos ? 0 : folder + 1;
  const size_t end = pattern.rfind('#');
  if (end == std::string::npos || end < from) return pattern;
  size_t start = end;
  while (start > from && pattern[start - 1] == '#') --start;
  const size_t width = end - start + 1;
  const int64_t wide = frame;
  std::string digits = std::to_string(wide < 0 ? -wide : wide);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return pattern.substr(0, start) + (frame < 0 ? "-" : "") + digits + pattern.substr(end + 1);
}

int runRender(const std::string& exe, const Args& args) {
  if (args.positional.size() != 2) return usageError("render", "expects SCENE and NODE.OUTPUT");
  hostsim::SurfaceRenderOptions options;
  options.threads = defaultRenderThreads();
  if (auto wrong = renderOptions(args, &options)) return usageError("render", *wrong);
  if (args.has("--frame") && args.has("--frames"))
    return usageError("render", "give --frame F or --frames A:B, not both");
  int32_t frame = 0, first = 0, last = 0;
  if (args.has("--frame") && !hostsim::parseInt32(args.get("--frame"), &frame))
    return usageError("render", "bad frame " + hostsim::inQuotes(args.get("--frame")));
  if (args.has("--frames") && !parseFrameRange(args.get("--frames"), &first, &last))
    return usageError("render", "bad frame range " + hostsim::inQuotes(args.get("--frames")) +
                                    " (expected A:B with A <= B)");
  const bool sequence = args.has("--frames");
  const std::string pattern = args.get("--out", "render.png");
  if (sequence && first != last &&
      std::filesystem::path(pattern).filename().string().find('#') == std::string::npos)
    return usageError("render", "--frames " + args.get("--frames") +
                                    " writes a picture a frame: give --out a run of # for the "
                                    "frame number (NAME.####.png)");
  if (auto wrong = pngNameProblem(pattern)) return usageError("render", *wrong);
  std::string error;
  const std::string firstPath = sequence ? sequenceFileName(pattern, first) : pattern;
  if (!checkOutputFile(firstPath, &error)) return runError(error);
  auto session = openScene(exe, args, args.positional[0], &error);
  if (!session) return runError(error);
  std::vector<std::pair<std::string, hostsim::Output*>> outs;
  if (!resolveOutputs(*session, {args.positional[1]}, &outs, &error))
    return usageError("render", error);
  const auto& [name, output] = outs.front();
  if (output->type == KX_TYPE_INTEGER)
    return usageError("render", "cannot render " + name +
                                    ", an integer (render takes a scalar, vector or colour)");
  const hostsim::Scene& scene = session->loaded.scene;
  if (!sequence) {
    first = last = args.has("--frame") ? frame : scene.firstFrame;
    if (args.has("--frame")) noteFrameOutside(*session, frame);
  } else if (first < scene.firstFrame || last > scene.lastFrame) {
    noteFrameOutside(*session, first < scene.firstFrame ? first : last);
  }
  noteRenderScene(*session);

  const int64_t count = int64_t(last) - first + 1;
  int64_t written = 0;
  if (!renderFrames(*session, name, output, options, pattern, sequence, first, last, &written,
                    &error)) {
    if (count == 1) return runError(error);
    return runError(args.positional[0] + ": frame " + std::to_string(first + written) + ": " +
                    error + " (" + counted(size_t(written), "frame") + " written before it)");
  }
  const std::string size = std::to_string(options.size) + "x" + std::to_string(options.size);
  if (count == 1)
    std::cout << "wrote " << firstPath << " (" << size << ")\n";
  else
    std::cout << "wrote " << firstPath << " to " << sequenceFileName(pattern, last) << " ("
              << counted(size_t(count), "frame") << ", " << size << ")\n";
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

bool writeRenders(Session& session, const std::string& dir, int32_t frame,
                  std::vector<std::string>* written, std::string* error) {
  const auto& renders = session.loaded.scene.renders;
  if (!renders.empty()) noteRenderScene(session);
  for (size_t k = 0; k < renders.size(); ++k) {
    const hostsim::Output* output = session.loaded.renders[k];
    if (output == nullptr) continue;  // on a node the module refused
    const hostsim::SceneRender& render = renders[k];
    hostsim::SurfaceRenderOptions options;
    options.threads = defaultRenderThreads();
    parseShape(render.shape, &options.shape);
    std::string name = renderFileName(render);
    if (render.hasFrames) name.insert(name.size() - 4, ".####");
    const std::string pattern = (std::filesystem::path(dir) / name).string();
    const int32_t first = render.hasFrames ? render.firstFrame : frame;
    const int32_t last = render.hasFrames ? render.lastFrame : frame;
    int64_t pictures = 0;
    if (!renderFrames(session, render.output.text(), output, options, pattern, render.hasFrames,
                      first, last, &pictures, error))
      return false;
    if (first == last)
      written->push_back(sequenceFileName(pattern, first) + " (render at frame " +
                         std::to_string(first) + ")");
    else
      written->push_back(sequenceFileName(pattern, first) + " to " +
                         sequenceFileName(pattern, last) + " (render of frames " +
                         std::to_string(first) + " to " + std::to_string(last) + ")");
  }
  if (!renders.empty()) session.host->setFrame(frame);
  return true;
}

}  // namespace cli
