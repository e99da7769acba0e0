// check: a scene survives load, save, load.
#include <iostream>

#include "hostsim/tool/cli.h"

namespace cli {

namespace {

// The scene as its host saves it now, taking the session's scene records;
// false after printing each node that could not be saved.
bool saveTaking(Session& session, hostsim::Scene* scene, const hostsim::SavedBlocks& saved) {
  std::vector<std::string> problems;
  *scene = hostsim::captureScene(*session.host, std::move(session.loaded), &problems, saved);
  for (const auto& problem : problems) std::cerr << problem << "\n";
  return problems.empty();
}

// One scene: one line when it survives, unless `verbose`, which adds the
// notes on what saving changes. Saving changes only blocks, so the notes
// come from each node as it saves; at most one host and what it was built
// from are in memory at a time.
int checkScene(const std::string& exe, const Args& args, const std::string& path, bool verbose) {
  std::string error;
  auto first = openScene(exe, args, path, &error);
  if (!first) return runError(error);
  std::vector<std::string> notes;
  size_t noteCount = 0;
  hostsim::Scene saved;
  const bool savedAll =
      saveTaking(*first, &saved, [&](const hostsim::SceneNode& read, const hostsim::Blocks& b) {
        std::vector<std::string> lines = hostsim::blockChanges(read, b);
        noteCount += lines.size();
        if (verbose) notes.insert(notes.end(), lines.begin(), lines.end());
      });
  if (!savedAll) return kFailed;
  first.reset();  // its nodes are saved
  const std::string text = hostsim::writeScene(saved);
  const size_t nodeCount = saved.nodes.size(), connectionCount = saved.connections.size();

  // The saved text on a fresh host, as a later session would load it: first
  // what the text itself does not carry, then what the host saves of it.
  auto reread = hostsim::parseScene(text, path + " (as saved)", &error);
  if (!reread) return runError(error);
  std::vector<std::string> errors = hostsim::compareScenes(saved, *reread);
  saved = hostsim::Scene();
  Session second;
  second.host = openHost(exe, args, &error);
  if (!second.host) return runError(error);
  if (!hostsim::buildScene(*second.host, std::move(*reread), &second.loaded, &error))
    return runError(error);
  hostsim::Scene again;
  const bool savedAgain =
      saveTaking(second, &again, [&](const hostsim::SceneNode& read, const hostsim::Blocks& b) {
        std::vector<std::string> lines = hostsim::blockChanges(read, b);
        errors.insert(errors.end(), lines.begin(), lines.end());
      });
  if (!savedAgain) return kFailed;

  if (verbose)
    for (const auto& line : notes)
      std::cout << path << ": note: saving changes it: " << line << "\n";
  if (errors.empty() && hostsim::writeScene(again) != text)
    errors.push_back("the text of the second save differs from the first");
  for (const auto& line : errors)
    std::cerr << path << ": saved and loaded again, it differs: " << line << "\n";
  if (!errors.empty()) return kFailed;
  std::cout << path << ": ok: " << counted(nodeCount, "node") << ", "
            << counted(connectionCount, "connection") << " load, save and load back the same";
  if (!verbose && noteCount != 0)
    std::cout << " (saving changes " << counted(noteCount, "thing") << "; -v lists "
              << (noteCount == 1 ? "it" : "them") << ")";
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
