// selftest: whether this machine computes the release's bits, checked
// against the stored results shipped beside the tool.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>

#include "hostsim/common/files.h"
#include "hostsim/common/numbers.h"
#include "hostsim/common/text.h"
#include "hostsim/selftest/run.h"
#include "hostsim/tool/cli.h"
#include "hostsim/tool/version.h"

namespace cli {

namespace {

// Carries out the selftest command: it settles the options and the two file paths, makes sure the
// stored results and the module carry the same version, runs the comparison and prints the outcome
// as text or as one JSON document. The checks go from cheap to dear, and a failed one ends the
// command before anything is compared. An Outcome gathers the results on the way, and both
// printers read from it. Exit status 3 keeps a check that could not run apart from one that ran
// and found differing bits.
constexpr int kCannotRun = 3;
// Limits both the --threads value and the default taken from the machine; the help text in
// commands.cpp states the same 256.
constexpr int kMaxThreads = 256;
// Looked for in the tool's own folder when --data is absent. The selftest help text spells the
// name out too, so the two must change together.
constexpr const char* kDataFile = "kavrix-selftest.txt";

// The message on standard error; with --json also as the document a
// dashboard reads.
int cannotRun(const std::string& message, bool json) {
  std::cerr << "kavrix-host selftest: " << message << "\n";
  // A --json reader still gets a well-formed document, told from a finished report by its "error"
  // key and the absence of counts.
  if (json) std::cout << "{\n  \"passed\": false,\n  \"error\": " << jsonString(message) << "\n}\n";
  return kCannotRun;
}

const char* yesNo(bool b) {
  return b ? "yes" : "no";
}

// Filled step by step in runSelftest: the paths first, the version once it has matched the data's,
// the report last. The printers are called after the run succeeded, so they may count on each
// field being set.
struct Outcome {
  std::string modulePath, dataPath, version;
  hostsim::ProcessorFeatures features;
  hostsim::SelftestReport report;
};

// Shared by the text report, as its last line, and by the JSON report, as "summary", so that the
// two agree.
std::string lastLine(const Outcome& o) {
  const auto& r = o.report;
  std::string line = "selftest: " + std::to_string(r.nodeTypes) + " node types, " +
                     std::to_string(r.cases) + " cases, " + std::to_string(r.differ) + " differ: ";
  // Zero differing cases is the same test that decides "passed" in the JSON and the exit status.
  line += r.differ == 0 ? "this machine computes the bits of "
                        : "this machine does not compute the bits of ";
  return line + o.version + " (fingerprint " + r.fingerprint + ")";
}

std::string differenceLine(const hostsim::SelftestDifference& d, const Outcome& o) {
  std::string line = d.what;
  if (!d.inputs.empty()) line += ", " + d.inputs;
  // The bound check comes first because the state indexes report.states below; an index past the
  // end just leaves the state out. The "node types" family is shown without a state as well.
  if (d.state < o.report.states.size() && d.family != "node types")
    line += ", " + std::string(d.state == 0 ? "in the " : "with ") + o.report.states[d.state] +
            (d.state == 0 ? " state" : "") +
            (d.otherStates == 0 ? ""
                                : " and " + std::to_string(d.otherStates) + " other state" +
                                      (d.otherStates == 1 ? "" : "s"));
  // A line of 0 means there is no data line to point at.
  return line + ": expected " + d.expected + ", got " + d.actual +
         (d.line != 0 ? " (data line " + std::to_string(d.line) + ")" : "");
}

void printText(const Outcome& o) {
  const auto& r = o.report;
  std::cout << "module: " << o.modulePath << " (" << o.version << ")\n"
            << "data: " << o.dataPath << "\n"
            << "processor: FMA " << yesNo(o.features.fma) << ", AVX " << yesNo(o.features.avx)
            << "; the module's rule picks its " << hostsim::moduleMathBuild(o.features)
            << " build of the mathematics functions\n"
            << "threads: " << r.threads << ", every case in " << r.states.size()
            << " floating-point states:";
  // The text before ends in a colon, so the first state needs a space and the later ones a comma.
  for (size_t k = 0; k < r.states.size(); ++k) std::cout << (k ? ", " : " ") << r.states[k];
  std::cout << "\n";
  for (const auto& f : r.families)
    std::cout << f.name << ": " << f.itemCount << " " << f.items << ", " << f.cases << " cases, "
              << f.differ << " differ\n";
  // The heading gives the full count from the report, while the lines come from the differences it
  // kept, which may be fewer.
  if (!r.differences.empty()) {
    std::cout << "the first differences, of " << r.differ << " cases that differ:\n";
    for (const auto& d : r.differences) std::cout << "  " << differenceLine(d, o) << "\n";
  }
  std::cout << lastLine(o) << "\n";
}

// Puts the whole document together in memory and sends it to standard output in one piece at the
// end.
void printJson(const Outcome& o) {
  const auto& r = o.report;
  std::ostringstream out;
  out << "{\n  \"module\": " << jsonString(o.modulePath)
      << ",\n  \"version\": " << jsonString(o.version) << ",\n  \"data\": " << jsonString(o.dataPath)
      << ",\n  \"processor\": {\"fma\": " << (o.features.fma ? "true" : "false")
      << ", \"avx\": " << (o.features.avx ? "true" : "false")
      << ", \"math_build\": " << jsonString(hostsim::moduleMathBuild(o.features))
      << "},\n  \"threads\": " << r.threads << ",\n  \"states\": [";
  for (size_t k = 0; k < r.states.size(); ++k) out << (k ? ", " : "") << jsonString(r.states[k]);
  out << "],\n  \"families\": [";
  for (size_t k = 0; k < r.families.size(); ++k) {
    const auto& f = r.families[k];
    // The family's own word for its items becomes the key of the count: items "functions" with
    // itemCount 12 gives "functions": 12. Readers therefore find a different key from family to
    // family.
    out << (k ? "," : "") << "\n    {\"name\": " << jsonString(f.name) << ", " << jsonString(f.items)
        << ": " << f.itemCount << ", \"cases\": " << f.cases << ", \"differ\": " << f.differ << "}";
  }
  out << "\n  ],\n  \"differences\": [";
  for (size_t k = 0; k < r.differences.size(); ++k) {
    const auto& d = r.differences[k];
    // A state index outside the list is written as an empty string rather than read past the end.
    out << (k ? "," : "") << "\n    {\"family\": " << jsonString(d.family)
        << ", \"what\": " << jsonString(d.what) << ", \"inputs\": " << jsonString(d.inputs)
        << ", \"state\": " << jsonString(d.state < r.states.size() ? r.states[d.state] : "")
        << ", \"other_states\": " << d.otherStates << ", \"expected\": " << jsonString(d.expected)
        << ", \"actual\": " << jsonString(d.actual) << ", \"line\": " << d.line << "}";
  }
  // The closing bracket goes on its own line after entries; with no differences the array is a
  // plain [].
  out << (r.differences.empty() ? "" : "\n  ") << "],\n  \"node_types\": " << r.nodeTypes
      << ",\n  \"cases\": " << r.cases << ",\n  \"differ\": " << r.differ

      << ",\n  \"passed\": " << (r.differ == 0 ? "true" : "false")
      << ",\n  \"fingerprint\": " << jsonString(r.fingerprint)
      << ",\n  \"summary\": " << jsonString(lastLine(o)) << "\n}\n";
  std::cout << out.str();
}

}  // namespace

// Bad words or a bad thread count end in usageError, a missing or unsuitable file in cannotRun;
// past those, the status depends on the differences alone.
int runSelftest(const std::string& exe, const Args& args) {
  if (!args.positional.empty()) return usageError("selftest", "takes no SCENE or other words");
  // hardware_concurrency may return 0 when the count is unknown, which the clamp turns into 1; a
  // machine with 384 threads gets 256.
  int threads = int(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1u, kMaxThreads));
  if (args.has("--threads")) {
    int32_t n = 0;
    if (!hostsim::parseInt32(args.get("--threads"), &n) || n < 1 || n > kMaxThreads)
      return usageError("selftest", "bad thread count " + hostsim::inQuotes(args.get("--threads")) +
                                        " (1 to " + std::to_string(kMaxThreads) + ")");
    threads = n;
  }
  const bool json = args.has("--json");
  Outcome o;
  // Follows --module when given. The default data path below is worked out from empty Args
  // instead, so checking a module elsewhere still uses the data beside the tool.
  o.modulePath = modulePath(exe, args);
  // The data file ships beside the tool, as the module does.
  o.dataPath =
      args.has("--data")
          ? args.get("--data")
          : (std::filesystem::path(modulePath(exe, Args{})).parent_path() / kDataFile).string();

  std::string bytes, reason;
  // With an error code, exists returns false instead of throwing, so a path that cannot be
  // examined is reported as having no data.
  std::error_code ec;
  if (!std::filesystem::exists(o.dataPath, ec))
    return cannotRun(o.dataPath + ": no selftest data there" +
                         (args.has("--data") ? "" : " (it ships beside the tool)"),
                     json);
  if (!hostsim::readWholeFile(o.dataPath, &bytes, &reason))
    return cannotRun(o.dataPath + ": cannot read: " + reason, json);
  hostsim::SelftestData data;
  std::string error;
  // Must come before the module is looked at, since the checks below compare with data.version and
  // name it in their messages.
  if (!hostsim::parseSelftestData(bytes, o.dataPath, &data, &error)) return cannotRun(error, json);

  // Two outcomes are kept apart: a false return is a failure with its own message, while success
  // with an empty optional means the file holds no version.
  std::optional<std::string> version;
  if (!readModuleVersion(o.modulePath, &version, &error))
    return cannotRun(error + (args.has("--module") ? "" : " (name one with --module PATH)"), json);
  if (!version)
    return cannotRun(
        o.modulePath + ": no Kavrix version in this file, the data is for " + data.version, json);
  // The versions must be equal as text. Results stored for another release could differ on a sound
  // machine, so the command stops here instead of counting differences.
  if (*version != data.version)
    return cannotRun(o.dataPath + ": made for " + data.version + ", but the module is " + *version +
                         " (" + o.modulePath + ")",
                     json);
  o.version = *version;
  // Taken for the report; the run below is not given them.
  o.features = hostsim::processorFeatures();

  hostsim::SelftestOptions options;
  options.threads = threads;
  // False means the check could not be carried out. Differing bits are no failure here: they come
  // back in report.differ and set the exit status at the end.
  if (!hostsim::runSelftest(o.modulePath, data, options, &o.report, &error))
    return cannotRun(error, json);
  if (json) {
    printJson(o);
  } else {
    printText(o);
  }
  return o.report.differ == 0 ? kOk : kFailed;
}

}  // namespace cli
