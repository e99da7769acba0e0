// kavrix-host: the stand-in host as a command line tool.
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>
#include <streambuf>
#include <string>
#include <vector>

#include "hostsim/common/text.h"
#include "hostsim/drawing/plot.h"
#include "hostsim/tool/cli.h"
#include "hostsim/tool/version.h"

namespace {

// Standard output that keeps the reason of its first failed write: the
// C library's stream forgets it, and a failure must be reported with it.
class StandardOutput : public std::streambuf {
 public:
  StandardOutput() { setp(buffer_, buffer_ + sizeof buffer_); }
  int failure() const { return failure_; }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    const char* at = pbase();
    while (failure_ == 0 && at < pptr()) {
      const auto n = ::write(1, at, static_cast<unsigned>(pptr() - at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        failure_ = n < 0 ? errno : ENOSPC;
      else
        at += n;
    }
    setp(buffer_, buffer_ + sizeof buffer_);  // what could not be written is dropped
    return failure_ == 0;
  }

  char buffer_[1 << 16];
  int failure_ = 0;
};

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
  std::cout << "  help      a command's options: kavrix-host help COMMAND (or COMMAND -h)\n"
               "\n"
               "A SCENE of - is read from standard input; -o is short for --out.\n"
               "\n"
               "Options:\n"
               "  --module PATH  the module file (default: kavrix.so beside this tool)\n"
               "  -h, --help     this text; 'kavrix-host help COMMAND' for a command\n"
               "  --version      the tool's version and the version of the module file\n"
               "\n"
               "Exit status: 0 on success, 1 when a run fails, 2 on bad usage.\n";
}

const cli::Command* findCommand(const std::string& name) {
  for (const auto& command : cli::commands())
    if (name == command.name) return &command;
  return nullptr;
}

int unknownCommand(const std::string& name) {
  std::vector<std::string_view> names;
  for (const auto& command : cli::commands()) names.push_back(command.name);
  names.push_back("help");
  return cli::usageError(
      nullptr, "unknown command " + hostsim::inQuotes(name) + hostsim::suggestNearest(name, names));
}

// "help" and "help COMMAND".
int runHelp(const std::vector<std::string>& words) {
  if (words.empty()) {
    printHelp();
    return cli::kOk;
  }
  if (words.size() > 1) return cli::usageError("help", "takes one COMMAND");
  const cli::Command* command = findCommand(words[0]);
  if (!command) return unknownCommand(words[0]);
  std::cout << command->usage;
  return cli::kOk;
}

int runCommand(const std::string& exe, const std::vector<std::string>& words) {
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
      return cli::usageError(
          nullptr, "unknown option " + words[k] +
                       hostsim::suggestNearest(words[k], {"--module", "--help", "--version"}));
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
  if (name == "help") return runHelp({words.begin() + static_cast<long>(k) + 1, words.end()});
  const cli::Command* command = findCommand(name);
  if (!command) return unknownCommand(name);
  std::vector<std::string> rest = leading;
  rest.insert(rest.end(), words.begin() + static_cast<long>(k) + 1, words.end());
  cli::Args args;
  if (!cli::parseArgs(*command, rest, &args)) return cli::kUsage;
  if (args.has("--help")) {
    std::cout << command->usage;
    return cli::kOk;
  }
  int code = cli::kFailed;
  try {
    code = command->run(exe, args);
  } catch (const std::bad_alloc&) {
    // What was being built is gone with the stack, so there is room to
    // say so; files are replaced only once written whole, so none changed.
    const std::string what = args.positional.empty() ? "kavrix-host " + name : args.positional[0];
    std::cerr << what << ": does not fit in memory; nothing was written\n";
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  const std::string exe = argc > 0 ? argv[0] : "kavrix-host";
  static StandardOutput out;
  std::streambuf* const before = std::cout.rdbuf(&out);
  if (isatty(1)) std::cout << std::unitbuf;  // a terminal sees each line as it comes
  int code = runCommand(exe, words);
  // What standard output could not take is a failure, whatever the command
  // did: a script that sends it into a full disk must not see success.
  std::cout.flush();
  std::cout.rdbuf(before);
  if (out.failure() != 0) {
    std::cerr << "kavrix-host: standard output: " << std::strerror(out.failure()) << "\n";
    code = cli::kFailed;
  }
  return code;
}
