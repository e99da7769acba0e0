// Running kavrix-host as a process, in a fresh folder per test.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hostsim/scene/scene.h"
#include "tests/kavrix_test.h"

namespace kxcli {

namespace fs = std::filesystem;

struct Result {
  int code = -1;
  std::string out, err;
};

inline std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string shellQuote(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A fenced block of the tool's documentation that starts with a command.
struct DocExample {
  std::vector<std::string> args;  // after the tool's name
  std::string output;             // standard output, then standard error
  bool prefixOnly = false;        // the block ends with "...": the output starts so
};

// Words split at spaces; double quotes keep spaces in a word.
inline std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::string word;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) out.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) out.push_back(word);
  return out;
}

inline std::vector<DocExample> docExamples(const std::string& markdown) {
  const std::string prompt = "$ build/kavrix-host ";
  std::vector<std::vector<std::string>> blocks;
  std::istringstream in(markdown);
  bool inBlock = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("```")) {
      inBlock = !inBlock;
      if (inBlock) blocks.emplace_back();
    } else if (inBlock) {
      blocks.back().push_back(line);
    }
  }
  std::vector<DocExample> examples;
  for (const auto& block : blocks) {
    if (block.empty() || !block.front().starts_with(prompt)) continue;
    DocExample example{words(block.front().substr(prompt.size())), "", false};
    for (size_t k = 1; k < block.size(); ++k) {
      example.prefixOnly = block[k] == "...";
      if (!example.prefixOnly) example.output += block[k] + "\n";
    }
    examples.push_back(std::move(example));
  }
  return examples;
}

// A fresh folder per test, removed afterwards.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kavrix-cli-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir_ = name.data();
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Runs the tool with `args`, in the folder `cwd` when one is given.
  // `limit` (a shell command such as "ulimit -v 150000") runs first;
  // standard output goes to `stdoutTo` when given (and is then not kept).
  Result run(const std::vector<std::string>& args, bool withModule = true,
             const fs::path& cwd = {}, const std::string& limit = {},
             const std::string& stdoutTo = {}) {
    std::string command = shellQuote(KAVRIX_HOST_TOOL);
    if (!limit.empty()) command = limit + " && exec " + command;
    if (!cwd.empty()) command = "cd " + shellQuote(cwd.string()) + " && " + command;
    if (withModule) command += " --module " + shellQuote(KAVRIX_MODULE_PATH);
    for (const auto& arg : args) command.append(" ").append(shellQuote(arg));
    fs::path out = dir_ / ".stdout", err = dir_ / ".stderr";
    command += " >" + shellQuote(stdoutTo.empty() ? out.string() : stdoutTo) + " 2>" +
               shellQuote(err.string()) + " <" +
               shellQuote(stdinFrom_.empty() ? std::string("/dev/null") : stdinFrom_);
    int status = std::system(command.c_str());
    Result result;
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (stdoutTo.empty()) result.out = slurp(out);
    result.err = slurp(err);
    fs::remove(out);
    fs::remove(err);
    return result;
  }

  std::string write(const std::string& name, const std::string& text) {
    fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  static std::string example(const std::string& name) {
    return std::string(KAVRIX_SOURCE_DIR) + "/examples/" + name;
  }

  // Skips when the module cannot make one of the scene's node types yet.
  void requireNodes(const std::string& path) {
    std::string error;
    auto scene = hostsim::readSceneFile(path, &error);
    ASSERT_TRUE(scene) << error;
    auto host = kxtest::openHost();
    ASSERT_TRUE(host);
    for (const auto& node : scene->nodes) {
      if (node.constant) continue;
      if (!host->createNode(node.server, &error))
        GTEST_SKIP() << node.server << " cannot be made yet: " << error;
    }
  }

  fs::path dir_;
  std::string stdinFrom_;  // what run() gives the tool's standard input, when set
};

}  // namespace kxcli
