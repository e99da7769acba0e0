// Writes the selftest's stored results (hostsim/selftest/kavrix-selftest.txt)
// from the built module, loaded by the stand-in host:
//   kavrix_selftest_data [OUTPUT]
// Every node type gets its inputs from fixed pools (special values, everyday
// values, each mathematics function's hard arguments) one input at a time,
// and a few mixed tuples; the nodes that are one correctly rounded operation
// are checked against GNU MPFR, the others store the Linux build's bits. The
// mathematics cases are tests/math/data/crmath-cases.txt (GNU MPFR), those
// of functions a node computes. The same module gives the same file.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hostsim/common/files.h"
#include "hostsim/reference/node_info.h"
#include "hostsim/selftest/run.h"
#include "hostsim/tool/cli.h"
#include "tests/math/mpfr/mpfr_reference.h"

#ifndef KAVRIX_SOURCE_DIR
#error "KAVRIX_SOURCE_DIR names the source tree"
#endif

namespace {

using hostsim::Value;
using kxmath::fromBits;

constexpr uint64_t kSeed = 0x73656c6674657374u;
constexpr int kMixed = 16;  // tuples drawn from every pool at once, per node type
// A block of another option setting takes every third pool value, and fewer
// mixed tuples.
constexpr size_t kVariantThinning = 3;
constexpr int kVariantMixed = 6;

int roundRef(mpfr_ptr r, mpfr_srcptr a, mpfr_rnd_t) {
  return mpfr_round(r, a);
}
int truncRef(mpfr_ptr r, mpfr_srcptr a, mpfr_rnd_t) {
  return mpfr_trunc(r, a);
}

// A node that is one correctly rounded operation of its input (not ATan2
// nor Pow, which give 0 wherever Y or the base is zero).
struct Exact {
  const char* server;
  const char* function;  // its name in tests/math/data, for the hard arguments
  kxmath::MpfrUnary unary;
  kxmath::MpfrBinary binary;
  const char* first;
  const char* second;
};

const Exact kExact[] = {
    {"KxMs_ACOS", "acos", mpfr_acos, nullptr, "In", nullptr},
    {"KxMs_ASIN", "asin", mpfr_asin, nullptr, "In", nullptr},
    {"KxMs_ATAN", "atan", mpfr_atan, nullptr, "In", nullptr},
    {"KxMs_SIN", "sin", mpfr_sin, nullptr, "In", nullptr},
    {"KxMs_COS", "cos", mpfr_cos, nullptr, "In", nullptr},
    {"KxMs_TAN", "tan", mpfr_tan, nullptr, "In", nullptr},
    {"KxMs_EXP", "exp", mpfr_exp, nullptr, "In", nullptr},
    {"KxMs_LOG", "log", mpfr_log, nullptr, "In", nullptr},
    {"KxMs_LOG2", "log2", mpfr_log2, nullptr, "In", nullptr},
    {"KxMs_LOG0", "log10", mpfr_log10, nullptr, "In", nullptr},
    {"KxMs_ERF", "erf", mpfr_erf, nullptr, "In", nullptr},
    {"KxMs_ROND", "round", roundRef, nullptr, "In", nullptr},
    {"KxMs_TRNC", "trunc", truncRef, nullptr, "In", nullptr},
    {"KxMs_SQRT", "sqrt", mpfr_sqrt, nullptr, "In", nullptr},
};

const Exact* exactNode(const std::string& server) {
  for (const auto& e : kExact)
    if (server == e.server) return &e;
  return nullptr;
}

// Node types whose results follow the host's time: their cases run at
// several frames and rates.
const std::set<std::string> kTimed = {"KxMs_TIME", "KxT_NOIS", "KxT_F2T"};
const std::pair<int32_t, double> kTimes[] = {
    {0, 24.0},    {1, 24.0},  {-7, 24.0},         {1000, 25.0},        {7, 30.0},
    {123, 29.97}, {48, 60.0}, {2147483647, 24.0}, {-2147483647, 24.0}, {5, 1e-3}};

std::vector<double> scalarPool() {
  std::vector<double> pool = kxmath::specialValues();
  const double more[] = {-2.0,   3.0,   -0.5, 0.1,  1.0 / 3.0, 2.5,    -2.5,  10.0,
                         -7.25,  100.0, 1e6,  1e22, M_PI,      M_PI_2, -M_PI, 710.0,
                         -746.0, 1e-8,  0.75, 42.0, 1e-300,    1e300,  -1e300};
  pool.insert(pool.end(), std::begin(more), std::end(more));
  return pool;
}

const int32_t kIntegers[] = {
    0, 1, -1, 2, -2, 3, 7, 255, 1000, -1000, 2147483647, -2147483647 - 1, 2147483646};

std::vector<Value> vectorPool(int32_t type) {
  const double inf = std::numeric_limits<double>::infinity();
  const double triples[][3] = {{0, 0, 0},
                               {-0.0, -0.0, -0.0},
                               {1, 0, 0},
                               {0, 1, 0},
                               {0, 0, 1},
                               {1, 1, 1},
                               {1, 2, 3},
                               {-1.5, 0.5, 2},
                               {3, 4, 0},
                               {0.1, 0.2, 0.3},
                               {1e-310, 0, 0},
                               {1e300, 1e300, 1e300},
                               {1e-200, 1e-200, 1e-200},
                               {inf, 0, 0},
                               {0, -inf, 1},
                               {fromBits(0x7ff8000000000000u), 1, 2},
                               {1, fromBits(0x7ff8000000001234u), 0},
                               {1.7976931348623157e308, 1.7976931348623157e308, 0},
                               {0.5, -0.25, 0.125},
                               {10, -20, 30},
                               {M_PI_2, M_PI_4, M_PI}};
  std::vector<Value> pool;
  for (const auto& t : triples) {
    Value v = Value::vector(t[0], t[1], t[2]);
    v.type = type;
    pool.push_back(v);
  }
  return pool;
}

Value baseValue(int32_t type, size_t index) {
  const double scalars[] = {0.75, 1.5, -2.25, 3.5, 0.3, -0.6, 2.0, 1.25};
  const double triples[][3] = {{1, 2, 3}, {-0.5, 1.5, 2.5}, {0.25, -3, 4}, {2, 0.5, -1}};
  if (type == KX_TYPE_INTEGER) return Value::integer(int32_t(index % 4));
  if (type == KX_TYPE_SCALAR) return Value::scalar(scalars[index % 8]);
  const auto& t = triples[index % 4];
  Value v = Value::vector(t[0], t[1], t[2]);
  v.type = type;
  return v;
}

// The hard arguments of tests/math/data/hard-arguments.txt, by function.
std::map<std::string, std::vector<std::pair<uint64_t, uint64_t>>> readHard(
    const std::string& path) {
  std::map<std::string, std::vector<std::pair<uint64_t, uint64_t>>> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string name, a, b;
    if (!(words >> name >> a)) continue;
    const uint64_t x = std::stoull(a, nullptr, 16);
    const uint64_t y = (words >> b) ? std::stoull(b, nullptr, 16) : 0;
    out[name].emplace_back(x, y);
  }
  return out;
}

std::string familyOf(const hostsim::ServerInfo& server, const hostsim::Node& node) {
  if (node.outputs.empty() && node.handler.customPreview != nullptr) return "view";
  if (server.group.find("Matrix") != std::string::npos) return "matrix";
  if (server.name.starts_with("KxMs_")) return "scalar";
  if (server.name.starts_with("KxMv_")) return "vector";
  return "tool";
}

double uniform(std::mt19937_64& rng, double lo, double hi) {
  return lo + (hi - lo) * (double(rng() >> 11) * 0x1p-53);
}

Value drawValue(std::mt19937_64& rng, int32_t type, const std::vector<double>& scalars,
                const std::vector<Value>& vectors) {
  const bool fromPool = rng() % 2 == 0;
  if (type == KX_TYPE_INTEGER)
    return Value::integer(fromPool ? kIntegers[rng() % std::size(kIntegers)]
                                   : int32_t(int64_t(rng() % 201) - 100));
  if (type == KX_TYPE_SCALAR)
    return Value::scalar(fromPool ? scalars[rng() % scalars.size()] : uniform(rng, -10, 10));
  if (fromPool) {
    Value v = vectors[rng() % vectors.size()];
    v.type = type;
    return v;
  }
  // One draw a statement: the order of a call's arguments is the compiler's.
  const double x = uniform(rng, -10, 10);
  const double y = uniform(rng, -10, 10);
  const double z = uniform(rng, -10, 10);
  Value v = Value::vector(x, y, z);
  v.type = type;
  return v;
}

std::vector<Value> poolOf(int32_t type, const std::vector<double>& scalars) {
  std::vector<Value> pool;
  if (type == KX_TYPE_SCALAR) {
    for (double x : scalars) pool.push_back(Value::scalar(x));
  } else if (type == KX_TYPE_INTEGER) {
    for (int32_t n : kIntegers) pool.push_back(Value::integer(n));
  } else {
    pool = vectorPool(type);
  }
  return pool;
}

// The cases of one block: the base tuple, each input in turn through its
// pool (every `thin`-th value), the inputs of one type all alike, `mixed`
// tuples drawn from every pool, the
// node with nothing connected, and for a timed node the host's times.
void fillCases(hostsim::NodeBlock* block, const std::vector<double>& scalars, bool exact,
               bool timed, size_t thin, int mixed, std::mt19937_64& rng) {
  std::vector<std::vector<Value>> tuples;
  std::vector<Value> base;
  for (size_t k = 0; k < block->inputs.size(); ++k)
    base.push_back(baseValue(block->inputs[k].type, k));
  tuples.push_back(base);
  for (size_t k = 0; k < block->inputs.size(); ++k) {
    const int32_t type = block->inputs[k].type;
    const std::vector<Value> pool = poolOf(type, scalars);
    // Past the fourth input of a node with many, every third value: the
    // switches' many alike inputs need no full pool each.
    const size_t step = (k >= 4 ? 3 : 1) * thin;
    for (size_t p = 0; p < pool.size(); p += step) {
      tuples.push_back(base);
      tuples.back()[k] = pool[p];
    }
  }
  // Every input of a type at once to each value of its pool: equal inputs
  // are the edges of many nodes (a range of no width, A == B, a cross
  // product of parallel vectors, atan2 at the origin).
  for (const int32_t type : {KX_TYPE_SCALAR, KX_TYPE_INTEGER, KX_TYPE_VECTOR, KX_TYPE_COLOR}) {
    size_t alike = 0;
    for (const auto& input : block->inputs) alike += input.type == type;
    if (alike < 2) continue;
    const std::vector<Value> pool = poolOf(type, scalars);
    for (size_t p = 0; p < pool.size(); p += thin) {
      tuples.push_back(base);
      for (size_t k = 0; k < block->inputs.size(); ++k)
        if (block->inputs[k].type == type) tuples.back()[k] = pool[p];
    }
  }
  const std::vector<Value> vectors = vectorPool(KX_TYPE_VECTOR);
  if (!block->inputs.empty())
    for (int m = 0; m < mixed; ++m) {
      std::vector<Value> tuple;
      for (const auto& input : block->inputs)
        tuple.push_back(drawValue(rng, input.type, scalars, vectors));
      tuples.push_back(tuple);
    }
  auto add = [&](const std::vector<Value>* inputs, int32_t frame, double fps) {
    hostsim::NodeCase c;
    c.frame = frame;
    c.fps = fps;
    c.bare = inputs == nullptr;
    if (inputs != nullptr) c.inputs = *inputs;
    c.outputs.resize(block->outputs.size());
    block->cases.push_back(std::move(c));
  };
  // Nothing connected: the node's own values (not for the MPFR-checked
  // nodes, whose own values the generator does not read).
  if (!exact && !timed) add(nullptr, 0, 24.0);
  if (timed) {
    for (const auto& [frame, fps] : kTimes) {
      add(nullptr, frame, fps);
      if (!base.empty()) add(&base, frame, fps);  // for a node with inputs
    }
  }
  if (!base.empty())
    for (const auto& tuple : tuples) add(&tuple, timed ? 3 : 0, 24.0);
}

bool makeBlocks(hostsim::Host& host, std::vector<hostsim::NodeBlock>* blocks) {
  const auto hard =
      readHard(std::string(KAVRIX_SOURCE_DIR) + "/tests/math/data/hard-arguments.txt");
  std::mt19937_64 rng(kSeed);
  for (const auto& server : host.servers()) {
    if (server.className != "NodeHandler") continue;
    std::string error;
    hostsim::Node* node = host.createNode(server.name, &error);
    if (node == nullptr) {
      std::fprintf(stderr, "%s: %s\n", server.name.c_str(), error.c_str());
      return false;
    }
    hostsim::NodeBlock block;
    block.server = server.name;
    block.family = familyOf(server, *node);
    const Exact* exact = exactNode(server.name);
    block.source = exact != nullptr ? "mpfr" : "linux";
    for (const auto& input : node->inputs)
      block.inputs.push_back({std::string(input->name), input->type});
    for (const auto& output : node->outputs)
      block.outputs.push_back({std::string(output->name), output->type});
    for (const auto* ports : {&block.inputs, &block.outputs})
      for (const auto& port : *ports)
        if (port.name.find(' ') != std::string::npos) {
          std::fprintf(stderr, "%s: a port name with a space\n", server.name.c_str());
          return false;
        }
    if (block.family == "view") {
      block.preview = true;
      block.width = cli::kPreviewWidth;
      block.height = cli::kPreviewHeight;
    }

    std::vector<double> scalars = scalarPool();
    if (exact != nullptr && exact->second == nullptr && hard.count(exact->function))
      for (const auto& [x, y] : hard.at(exact->function)) scalars.push_back(fromBits(x));
    const bool timed = kTimed.count(server.name) != 0;
    fillCases(&block, scalars, exact != nullptr, timed, 1, kMixed, rng);

    // One block more for each other item of each choice and each switch the
    // panel holds beside the inputs' defaults, with fewer inputs.
    hostsim::NodeTypeInfo info;
    if (!hostsim::describeNodeType(host, server, &info, &error)) {
      std::fprintf(stderr, "%s: %s\n", server.name.c_str(), error.c_str());
      return false;
    }
    std::vector<hostsim::NodeBlock> variants;
    for (const auto& control : info.controls) {
      const auto& view = control.view;
      if (view.inputDefault || !view.value || view.value->type != KX_TYPE_INTEGER) continue;
      std::vector<int32_t> values;
      if (view.cls == "iBoolean") {
        values.push_back(view.value->i == 0 ? 1 : 0);
      } else {
        for (int32_t k = 0; k < int32_t(view.choices.size()); ++k)
          if (k != view.value->i) values.push_back(k);
      }
      for (int32_t value : values) {
        hostsim::NodeBlock variant = block;
        variant.cases.clear();
        variant.settings = {{view.id, value}};
        fillCases(&variant, scalars, exact != nullptr, timed, kVariantThinning, kVariantMixed, rng);
        variants.push_back(std::move(variant));
      }
    }
    blocks->push_back(std::move(block));
    for (auto& variant : variants) blocks->push_back(std::move(variant));
  }
  return true;
}

bool readMath(hostsim::SelftestData* data) {
  const std::string path = std::string(KAVRIX_SOURCE_DIR) + "/tests/math/data/crmath-cases.txt";
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name;
    std::vector<std::string> hex;
    words >> name;
    for (std::string w; words >> w;) hex.push_back(w);
    const hostsim::MathNode* node = hostsim::mathNode(name);
    if (node == nullptr) continue;  // computed by no node on its own (fmod)
    const size_t args = node->second != nullptr ? 2 : 1;
    if (hex.size() != args + 1) {
      std::fprintf(stderr, "%s: bad line %s\n", path.c_str(), line.c_str());
      return false;
    }
    hostsim::MathCase m;
    m.function = name;
    // ATan2 gives 0 wherever Y is zero, and Pow wherever the base is: no
    // cases of theirs there.
    if ((name == "atan2" || name == "pow") && (std::stoull(hex[0], nullptr, 16) << 1) == 0)
      continue;
    m.x = std::stoull(hex[0], nullptr, 16);
    m.y = args == 2 ? std::stoull(hex[1], nullptr, 16) : 0;
    m.result = std::stoull(hex[args], nullptr, 16);
    data->math.push_back(m);
  }
  return true;
}

// The MPFR result of an exactly rounded node, as the module must give it.
uint64_t mpfrBits(const Exact& e, const hostsim::NodeBlock& block, const hostsim::NodeCase& c) {
  auto input = [&](const char* name) {
    for (size_t k = 0; k < block.inputs.size(); ++k)
      if (block.inputs[k].name == name) return c.inputs[k].v[0];
    return 0.0;
  };
  const double x = input(e.first);
  if (e.unary != nullptr) return kxmath::expectedBits(kxmath::mpfrReference(e.unary, x), x);
  const double y = input(e.second);
  return kxmath::expectedBits(kxmath::mpfrReference(e.binary, x, y), x, y);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string source = KAVRIX_SOURCE_DIR;
  const std::string outPath = argc > 1 ? argv[1] : source + "/hostsim/selftest/kavrix-selftest.txt";
  std::string error;
  hostsim::HostOptions options;
  options.record = false;
  auto host = hostsim::Host::open(KAVRIX_MODULE_PATH, options, &error);
  if (!host) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  hostsim::SelftestData data;
  data.file = outPath;
  data.version = "Kavrix " KAVRIX_VERSION;
  data.comments = {
      "# The stored results of kavrix-host selftest, written by kavrix_selftest_data",
      "# (tests/tools/make_selftest_data.cpp). Do not edit: regenerate, and say in",
      "# CHANGELOG.md which node's bits changed and why.",
      "# Node cases: \"node SERVER FAMILY SOURCE\", its ports, then one case a line,",
      "# the inputs' bits = the outputs' bits (- for no value; a case \"-\" connects",
      "# no input). SOURCE mpfr: the results are GNU MPFR's correctly rounded ones;",
      "# linux: the Linux build's, for nodes made of several operations in doubles.",
      "# Mathematics cases: tests/math/data/crmath-cases.txt (GNU MPFR).",
  };
  if (!makeBlocks(*host, &data.nodes) || !readMath(&data)) return 2;
  std::string scene;
  std::string reason;
  if (!hostsim::readWholeFile(source + "/examples/pattern.kxs", &scene, &reason)) {
    std::fprintf(stderr, "examples/pattern.kxs: %s\n", reason.c_str());
    return 2;
  }
  data.scene = scene;
  for (const char* shape : {"plane", "sphere"}) {
    hostsim::RenderCase r;
    r.output = "colour.Out";
    r.shape = shape;
    r.size = 32;
    data.renders.push_back(r);
  }

  hostsim::SelftestOptions run;
  run.threads = 4;
  run.states = {hostsim::fpStates().front()};
  hostsim::SelftestReport report;
  if (!hostsim::runSelftest(KAVRIX_MODULE_PATH, data, run, &report, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  // The module's results, except where they must be MPFR's.
  int wrong = 0;
  for (size_t b = 0; b < data.nodes.size(); ++b) {
    auto& block = data.nodes[b];
    const Exact* exact = exactNode(block.server);
    for (size_t k = 0; k < block.cases.size(); ++k) {
      auto& c = block.cases[k];
      c = report.actual.nodes[b].cases[k];
      if (hostsim::anyNaN(block)) {
        // Any NaN matches there: one stored NaN keeps the file the same for
        // every compiler's build.
        for (auto& output : c.outputs)
          if (output && output->type != KX_TYPE_INTEGER)
            for (double& x : output->v)
              if (x != x) x = fromBits(hostsim::kCanonicalNaN);
      }
      if (exact == nullptr) continue;
      const uint64_t want = mpfrBits(*exact, block, c);
      uint64_t got = 0;
      if (c.outputs[0]) std::memcpy(&got, &c.outputs[0]->v[0], sizeof got);
      if (!c.outputs[0] || got != want) {
        if (++wrong <= 10)
          std::fprintf(stderr, "%s: case %zu gives %016" PRIx64 ", GNU MPFR %016" PRIx64 "\n",
                       block.server.c_str(), k + 1, got, want);
      }
    }
  }
  for (size_t k = 0; k < data.math.size(); ++k)
    if (report.actual.math[k].result != data.math[k].result && ++wrong <= 10)
      std::fprintf(stderr,
                   "%s %016" PRIx64 ": the module gives %016" PRIx64 ", stored %016" PRIx64 "\n",
                   data.math[k].function.c_str(), data.math[k].x, report.actual.math[k].result,
                   data.math[k].result);
  if (wrong != 0) {
    std::fprintf(stderr, "%d results differ from GNU MPFR's: nothing written\n", wrong);
    return 1;
  }
  data.renders = report.actual.renders;
  data.fingerprint = hostsim::fingerprintOf(data);
  if (!hostsim::writeFileAtomically(outPath, hostsim::writeSelftestData(data), &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  std::printf("wrote %s: fingerprint %s\n", outPath.c_str(), data.fingerprint.c_str());
  return 0;
}
