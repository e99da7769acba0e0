// The module's mathematics functions against their stored correctly rounded
// results (tests/math/data/crmath-cases.txt, written with GNU MPFR), in
// every build: the same bits on Linux and on Windows. Several threads check
// every case at once, each with the x87 unit in another precision-control
// state, which functions computed in SSE2 registers cannot notice.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "math/crmath/crmath.h"
#include "math/crmath/isa.h"

namespace {

namespace cr = kavrix::cr;

// The functions whose own implementation is complete and used by every
// caller. Each of the others is listed in math/crmath/from-c-library.txt;
// a function moves from there to here when it lands.
struct Complete {
  const char* name;
  double (*unary)(double);
  double (*binary)(double, double);
};
const Complete kComplete[] = {
    {"round", cr::round, nullptr},
    {"trunc", cr::trunc, nullptr},
    {"fmod", nullptr, cr::fmod},
    {"sqrt", cr::sqrt, nullptr},
    {"erf", cr::erf, nullptr},
    {"sin", cr::sin, nullptr},
    {"cos", cr::cos, nullptr},
    {"tan", cr::tan, nullptr},
    {"atan", cr::atan, nullptr},
    {"atan2", nullptr, cr::atan2},
    {"asin", cr::asin, nullptr},
    {"acos", cr::acos, nullptr},
    {"exp", cr::exp, nullptr},
    {"log", cr::log, nullptr},
    {"log2", cr::log2, nullptr},
    {"log10", cr::log10, nullptr},
    {"pow", nullptr, cr::pow},
};

const char* const kAllFunctions[] = {"acos", "asin", "atan",  "atan2", "sin", "cos",
                                     "tan",  "exp",  "log",   "log2",  "log10", "pow",
                                     "erf",  "round", "trunc", "fmod", "sqrt"};

std::string sourcePath(const char* relative) {
  return std::string(KAVRIX_SOURCE_DIR) + "/" + relative;
}

std::set<std::string> stillFromCLibrary() {
  std::set<std::string> names;
  std::ifstream file(sourcePath("math/crmath/from-c-library.txt"));
  EXPECT_TRUE(file.good()) << "cannot read from-c-library.txt";
  std::string line;
  while (std::getline(file, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string name;
    if (words >> name) names.insert(name);
  }
  return names;
}

struct Case {
  const Complete* fn;
  uint64_t x, y, want;
};

std::vector<Case> storedCases(std::vector<std::string>* skipped) {
  std::vector<Case> cases;
  std::ifstream file(sourcePath("tests/math/data/crmath-cases.txt"));
  EXPECT_TRUE(file.good()) << "cannot read crmath-cases.txt";
  std::set<std::string> seen;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    char name[32];
    uint64_t a = 0, b = 0, c = 0;
    const int n = std::sscanf(line.c_str(), "%31s %" SCNx64 " %" SCNx64 " %" SCNx64, name, &a,
                              &b, &c);
    const Complete* fn = nullptr;
    for (const Complete& f : kComplete)
      if (std::strcmp(f.name, name) == 0) fn = &f;
    if (fn == nullptr) {
      if (seen.insert(name).second) skipped->push_back(name);
      continue;
    }
    const int expected = fn->unary != nullptr ? 3 : 4;
    EXPECT_EQ(n, expected) << "malformed line: " << line;
    if (n != expected) continue;
    cases.push_back(n == 3 ? Case{fn, a, 0, b} : Case{fn, a, b, c});
  }
  return cases;
}

double fromBits(uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

uint64_t bitsOf(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// The x87 precision-control field (bits 8 and 9 of the control word):
// 0 for 24 bits, 2 for 53, 3 for 64.
uint16_t x87ControlWord() {
  uint16_t word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}

void setX87Precision(uint16_t field) {
  uint16_t word = static_cast<uint16_t>((x87ControlWord() & ~0x0300u) | (field << 8));
  __asm__ volatile("fldcw %0" : : "m"(word));
}

std::string describe(const Case& c, uint64_t got) {
  char text[160];
  if (c.fn->unary != nullptr)
    std::snprintf(text, sizeof text, "%s(%016" PRIx64 ") = %016" PRIx64 ", want %016" PRIx64,
                  c.fn->name, c.x, got, c.want);
  else
    std::snprintf(text, sizeof text,
                  "%s(%016" PRIx64 ", %016" PRIx64 ") = %016" PRIx64 ", want %016" PRIx64,
                  c.fn->name, c.x, c.y, got, c.want);
  return text;
}

TEST(StoredResults, EveryFunctionIsCheckedOrStillFromTheCLibrary) {
  const std::set<std::string> pending = stillFromCLibrary();
  for (const char* name : kAllFunctions) {
    bool complete = false;
    for (const Complete& f : kComplete) complete = complete || std::strcmp(f.name, name) == 0;
    EXPECT_NE(complete, pending.count(name) == 1)
        << name << (complete ? " is checked here but still listed in from-c-library.txt"
                             : " is neither checked here nor listed in from-c-library.txt");
  }
  for (const std::string& name : pending) {
    bool known = false;
    for (const char* f : kAllFunctions) known = known || name == f;
    EXPECT_TRUE(known) << "from-c-library.txt lists an unknown function " << name;
  }
}

// The trigonometric functions, the exponentials, logarithms, pow and erf
// are built for two instruction sets, and the processor picks one at each
// call: each build, called directly, must give the stored bits (the FMA one
// where the processor has FMA).
TEST(StoredResults, SameBitsFromEachInstructionSetsBuild) {
  std::vector<std::string> skipped;
  const std::vector<Case> cases = storedCases(&skipped);
  struct Build {
    const char* name;
    const cr::isa::Trig* trig;
    const cr::isa::ExpLog* expLog;
  };
  std::vector<Build> builds = {{"sse2", &cr::isa::kSse2, &cr::isa::kExpLogSse2}};
  if (cr::isa::fmaUsable())
    builds.push_back({"fma", &cr::isa::kFma, &cr::isa::kExpLogFma});
  else
    std::printf("no FMA on this processor: only the baseline build is checked\n");
  for (const Build& b : builds) {
    const cr::isa::Trig& t = *b.trig;
    const cr::isa::ExpLog& e = *b.expLog;
    const Complete fns[] = {{"sin", t.sin, nullptr},   {"cos", t.cos, nullptr},
                            {"tan", t.tan, nullptr},   {"atan", t.atan, nullptr},
                            {"asin", t.asin, nullptr}, {"acos", t.acos, nullptr},
                            {"atan2", nullptr, t.atan2}, {"exp", e.exp, nullptr},
                            {"log", e.log, nullptr},   {"log2", e.log2, nullptr},
                            {"log10", e.log10, nullptr}, {"erf", e.erf, nullptr},
                            {"pow", nullptr, e.pow}};
    size_t checked = 0;
    std::string bad;
    for (const Case& c : cases)
      for (const Complete& f : fns) {
        if (std::strcmp(f.name, c.fn->name) != 0) continue;
        const double r = f.unary != nullptr ? f.unary(fromBits(c.x)) : f.binary(fromBits(c.x), fromBits(c.y));
        ++checked;
        if (bitsOf(r) != c.want) bad += describe(c, bitsOf(r)) + "\n";
      }
    // sincos gives the stored bits of both, from its one reduction.
    for (const Case& c : cases) {
      const bool sine = std::strcmp(c.fn->name, "sin") == 0;
      if (!sine && std::strcmp(c.fn->name, "cos") != 0) continue;
      const cr::SinCos r = t.sincos(fromBits(c.x));
      const double got = sine ? r.sin : r.cos;
      if (bitsOf(got) != c.want) bad += std::string("sincos: ") + describe(c, bitsOf(got)) + "\n";
    }
    EXPECT_GE(checked, std::size(fns) * 200u) << b.name;
    EXPECT_TRUE(bad.empty()) << b.name << ":\n" << bad;
  }
}

TEST(StoredResults, SameBitsOnEveryThreadAndX87Precision) {
  std::vector<std::string> skipped;
  const std::vector<Case> cases = storedCases(&skipped);
  for (const Complete& f : kComplete) {
    size_t count = 0;
    for (const Case& c : cases) count += c.fn == &f;
    EXPECT_GE(count, 200u) << "too few stored cases of " << f.name;
  }
  // -1 leaves the thread's control word as it starts.
  const int precisions[] = {-1, 0, 2, 3};
  constexpr size_t kShown = 5;
  struct Outcome {
    std::vector<std::string> bad;
    uint16_t before = 0, after = 0;
  };
  std::vector<Outcome> outcomes(std::size(precisions));
  std::vector<std::thread> threads;
  for (size_t t = 0; t < std::size(precisions); ++t) {
    threads.emplace_back([&, t] {
      Outcome& out = outcomes[t];
      if (precisions[t] >= 0) setX87Precision(static_cast<uint16_t>(precisions[t]));
      out.before = x87ControlWord();
      for (const Case& c : cases) {
        const double r = c.fn->unary != nullptr ? c.fn->unary(fromBits(c.x))
                                                : c.fn->binary(fromBits(c.x), fromBits(c.y));
        if (bitsOf(r) != c.want && out.bad.size() < kShown) out.bad.push_back(describe(c, bitsOf(r)));
      }
      out.after = x87ControlWord();
    });
  }
  for (std::thread& t : threads) t.join();
  for (size_t t = 0; t < outcomes.size(); ++t) {
    const Outcome& out = outcomes[t];
    std::string text;
    for (const std::string& line : out.bad) text += line + "\n";
    EXPECT_TRUE(out.bad.empty()) << "x87 control word " << std::hex << out.before << ":\n" << text;
    EXPECT_EQ(out.before, out.after) << "a function changed the x87 control word";
    if (precisions[t] >= 0) {
      EXPECT_EQ((out.before >> 8) & 3, precisions[t]);
    }
  }
  if (!skipped.empty()) {
    std::string names;
    for (const std::string& s : skipped) names += " " + s;
    std::printf("stored results not checked yet (from the C library):%s\n", names.c_str());
  }
}

}  // namespace
