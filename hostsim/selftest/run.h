// Running the selftest: the stored cases on worker threads, each with its
// own host and private copy of the module, every case in every
// floating-point state of fpStates(); then the file's scene rendered.
// NoisyChan's noise is the selftest host's own, a hash of the point, the
// same in every state; the host's time is set in the default state.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "hostsim/selftest/data.h"
#include "hostsim/selftest/machine.h"

namespace hostsim {

struct SelftestOptions {
  int threads = 1;
  std::vector<FpState> states = fpStates();
  size_t reportLimit = 10;  // differences kept for the report
};

struct SelftestDifference {
  int line = 0;            // of the data file
  size_t state = 0;        // the first state it shows in
  size_t otherStates = 0;  // further states with the same actual bits
  std::string family;
  std::string what;    // "Sin (KxMs_SIN) output Out", "sin", "render colour.Out on the plane"
  std::string inputs;  // "In=3ff0000000000000", or the time and inputs
  std::string expected, actual;
};

struct SelftestFamily {
  std::string name;   // "scalar nodes", "previews", "mathematics", "render"
  std::string items;  // "node types", "functions", "pictures"
  size_t itemCount = 0;
  size_t cases = 0;
  size_t differ = 0;  // cases that differ in some state
};

struct SelftestReport {
  std::vector<SelftestFamily> families;
  std::vector<SelftestDifference> differences;  // the first ones, in the file's order
  size_t differ = 0;                            // cases that differ in some state
  size_t cases = 0;
  size_t nodeTypes = 0;
  int threads = 0;
  std::vector<std::string> states;
  std::string fingerprint;  // of the results in the default state
  SelftestData actual;      // the data with this module's results in the default state
};

// False with `error` when the check cannot run: the module does not load on
// some worker, or the scene does not build.
bool runSelftest(const std::string& modulePath, const SelftestData& data,
                 const SelftestOptions& options, SelftestReport* report, std::string* error);

}  // namespace hostsim
