// doc: the node reference as HTML pages, made from the module itself.
#include <filesystem>
#include <iostream>

#include "hostsim/reference/reference.h"
#include "hostsim/tool/cli.h"

namespace cli {

int runDoc(const std::string& exe, const Args& args) {
  if (!args.positional.empty()) return usageError("doc", "takes no arguments besides its options");
  if (!args.has("--out")) return usageError("doc", "needs --out DIR");
  hostsim::ReferenceOptions options;
  options.outDir = args.get("--out");
  options.textDir = args.get("--text", (std::filesystem::path(options.outDir) / "text").string());
  std::string error;
  if (!checkOutputFolder(options.outDir, &error)) return runError(error);
  auto host = openHost(exe, args, &error);
  if (!host) return runError(error);
  OutputFolder folder;
  if (!folder.make(options.outDir, &error)) return runError(error);
  hostsim::ReferenceReport report;
  if (!hostsim::writeReference(*host, options, &report, &error)) return runError(error);
  folder.keep();
  for (const std::string& file : report.unusedTexts)
    std::cerr << file << ": note: names no node type of the module; not used\n";
  std::cout << "wrote " << options.outDir << ": index.html, style.css, " << report.pages
            << " node pages, " << report.panelPictures << " panel pictures, "
            << report.previewPictures << " preview pictures and " << report.behaviourPlots
            << " behaviour plots\n";
  return kOk;
}

}  // namespace cli
