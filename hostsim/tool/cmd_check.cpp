// check: a scene survives load, save, load.
#include <iostream>

#include "hostsim/tool/cli.h"

namespace cli {

namespace {

// One scene: one line when it survives, unless `verbose`, which adds the
// notes on what saving changes.
int checkScene(const std::string& exe, const Args& args, const std::string& path, bool verbose) {
  std::string error;
  auto first = openScene(exe, args, path, &error);
  if (!first) return runError(error);
  hostsim::Scene saved;
  if (!captureOrSay(*first, &saved)) return kFailed;
  std::string text = hostsim::writeScene(saved);
  first->host.reset();  // its nodes are saved: only one host need be in memory at a time

  // The saved text on a fresh host, as a later session would load it.
  auto reread = hostsim::parseScene(text, path + " (as saved)", &error);
  if (!reread) return runError(error);
  Session second;
  second.host = openHost(exe, args, &error);
  if (!second.host) return runError(error);
  if (!hostsim::buildScene(*second.host, std::move(*reread), &second.loaded, &error))
    return runError(error);
  hostsim::Scene again;
  if (!captureOrSay(second, &again)) return kFailed;

  const auto notes = hostsim::compareScenes(first->loaded.scene, saved);
  if (verbose)
    for (const auto& line : notes) std::cout << path << ": note: saving changes it: " << line << "\n";
  auto errors = hostsim::compareScenes(saved, again);
  if (errors.empty() && hostsim::writeScene(again) != text)
    errors.push_back("the text of the second save differs from the first");
  for (const auto& line : errors)
    std::cerr << path << ": saved and loaded again, it differs: " << line << "\n";
  if (!errors.empty()) return kFailed;
  std::cout << path << ": ok: " << counted(saved.nodes.size(), "node") << ", "
            << counted(saved.connections.size(), "connection")
            << " load, save and load back the same";
  if (!verbose && !notes.empty())
    std::cout << " (saving changes " << counted(notes.size(), "thing")
              << "; -v lists " << (notes.size() == 1 ? "it" : "them") << ")";
  std::cout << "\n";
  return kOk;
}

}  // namespace

int runCheck(const std::string& exe, const Args& args) {
  if (args.positional.empty()) return usageError("check", "expects one or more SCENE files");
  const bool verbose = args.has("-v") || args.has("--verbose");
  int result = kOk;
  for (const auto& path : args.positional) {
    const int code = checkScene(exe, args, path, verbose);
    if (code != kOk) result = code;
  }
  return result;
}

}  // namespace cli
