// panel: a node's option panel as text, with edits saved into the scene.
#include <iostream>

#include "cli.h"

namespace cli {

int runPanel(const std::string& exe, const Args& args) {
  if (args.positional.size() != 2) return usageError("panel", "expects SCENE and NODE");
  if (args.has("--save") && args.has("--in-place"))
    return usageError("panel", "give --save FILE or --in-place, not both");
  std::string error;
  auto session = openScene(exe, args, args.positional[0], &error);
  if (!session) return runError(error);
  return runError("panel: not available yet");
}

}  // namespace cli
