// kavrix-host: the stand-in host as a command line tool.
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "hostsim/common/text.h"
#include "hostsim/tool/cli.h"
#include "hostsim/tool/version.h"
#include "hostsim/drawing/plot.h"

namespace {

void printHelp() {
  std::cout << "Usage: kavrix-host [--module PATH] COMMAND [ARGS...]\n"
               "\n"
               "Loads the Kavrix node module into a stand-in host and works on scene files\n"
               "(see docs/scene-format.md).\n"
               "\n"
               "Commands:\n";
  for (const auto& command : cli::commands())
    std::cout << "  " << command.name << std::string(10 - std::string(command.name).size(), ' ')
              << command.summary << "\n";
  std::cout << "\n"
               "Options:\n"
               "  --module PATH  the module file (default: kavrix.so beside this tool)\n"
               "  --help         this text; 'kavrix-host COMMAND --help' for a command\n"
               "  --version      the tool's version and the version of the module file\n"
               "\n"
               "Exit status: 0 on success, 1 when a run fails, 2 on bad usage.\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  std::string exe = argc > 0 ? argv[0] : "kavrix-host";

  // Options before the command: --module, --help and --version.
  std::vector<std::string> leading;
  bool version = false;
  size_t k = 0;
  for (; k < words.size() && words[k].starts_with("-"); ++k) {
    if (words[k] == "--help" || words[k] == "-h") {
      printHelp();
      return cli::kOk;
    }
    if (words[k] == "--version") {
      version = true;
    } else if (words[k] == "--module") {
      if (k + 1 >= words.size()) return cli::usageError(nullptr, "option --module needs a value");
      leading.push_back(words[k]);
      leading.push_back(words[++k]);
    } else if (words[k].starts_with("--module=")) {
      leading.push_back(words[k]);
    } else {
      return cli::usageError(nullptr, "unknown option " + words[k]);
    }
  }
  if (version) {
    if (k < words.size()) return cli::usageError(nullptr, "--version takes no command");
    static const cli::Command kVersion{"--version", "", "", {}, cli::runVersion};
    cli::Args args;
    if (!cli::parseArgs(kVersion, leading, &args)) return cli::kUsage;
    return cli::runVersion(exe, args);
  }
  if (k >= words.size()) return cli::usageError(nullptr, "no command given");

  const std::string& name = words[k];
  for (const auto& command : cli::commands()) {
    if (name != command.name) continue;
    std::vector<std::string> rest = leading;
    rest.insert(rest.end(), words.begin() + static_cast<long>(k) + 1, words.end());
    cli::Args args;
    if (!cli::parseArgs(command, rest, &args)) return cli::kUsage;
    if (args.has("--help")) {
      std::cout << command.usage;
      return cli::kOk;
    }
    int code = cli::kFailed;
    try {
      code = command.run(exe, args);
    } catch (const std::bad_alloc&) {
      // What was being built is gone with the stack, so there is room to
      // say so; files are replaced only once written whole, so none changed.
      const std::string what = args.positional.empty() ? "kavrix-host " + name
                                                       : args.positional[0];
      std::cerr << what << ": does not fit in memory; nothing was written\n";
    }
    return code;
  }
  return cli::usageError(nullptr, "unknown command " + hostsim::inQuotes(name));
}
