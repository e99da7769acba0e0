// Prints the bits of every mathematics function the nodes use, over a fixed
// set of inputs, so that two platforms' builds can be compared bit for bit.
// The nodes run in the built module, loaded by the stand-in host.
//   kavrix_math_table [--module PATH]
//       the table, one "name input1 input2 result" line each, in hex bits
//   kavrix_math_table [--module PATH] --compare FILE [--pending LIST]
//       this build's table against FILE's (CRLF line ends allowed); prints,
//       per function, how many results differ and by how many units in the
//       last place at most
// Exits 0 unless the module cannot be loaded or FILE holds other inputs,
// or, given LIST (math/crmath/from-c-library.txt), a function the module
// computes itself differs: its results are correctly rounded, so unique.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hostsim/host/host.h"
#include "math/crmath/crmath.h"

namespace {

uint64_t bitsOf(double x) {
  uint64_t b = 0;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

double fromBits(uint64_t b) {
  double x = 0.0;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// Distance in representable doubles; huge for NaN against a number.
uint64_t ulpDistance(uint64_t a, uint64_t b) {
  if (a == b) return 0;
  const double x = fromBits(a), y = fromBits(b);
  if (std::isnan(x) && std::isnan(y)) return 0;
  if (std::isnan(x) || std::isnan(y)) return UINT64_MAX;
  // Map the sign-magnitude order onto unsigned integers.
  auto ordered = [](uint64_t v) { return (v >> 63) ? ~v : v | (uint64_t{1} << 63); };
  const uint64_t p = ordered(a), q = ordered(b);
  return p > q ? p - q : q - p;
}

// A node with a scalar input `in1` (and `in2` for the two-input ones) and
// the output "Out". Without a server the function is the module's own,
// called directly. `uses` names the mathematics function the result rests
// on, if any.
struct Function {
  const char* name;
  const char* server;
  const char* in1;
  const char* in2;
  double lo, hi;    // sweep of the first input
  double lo2, hi2;  // sweep of the second
  const char* uses;
};

const Function kFunctions[] = {
    {"acos", "KxMs_ACOS", "In", nullptr, -1.0, 1.0, 0, 0, "acos"},
    {"asin", "KxMs_ASIN", "In", nullptr, -1.0, 1.0, 0, 0, "asin"},
    {"atan", "KxMs_ATAN", "In", nullptr, -40.0, 40.0, 0, 0, "atan"},
    {"cos", "KxMs_COS", "In", nullptr, -20.0, 20.0, 0, 0, "cos"},
    {"sin", "KxMs_SIN", "In", nullptr, -20.0, 20.0, 0, 0, "sin"},
    {"tan", "KxMs_TAN", "In", nullptr, -20.0, 20.0, 0, 0, "tan"},
    {"erf", "KxMs_ERF", "In", nullptr, -6.0, 6.0, 0, 0, "erf"},
    {"exp", "KxMs_EXP", "In", nullptr, -745.0, 709.0, 0, 0, "exp"},
    {"log", "KxMs_LOG", "In", nullptr, 0.0, 1000.0, 0, 0, "log"},
    {"log2", "KxMs_LOG2", "In", nullptr, 0.0, 1000.0, 0, 0, "log2"},
    {"log10", "KxMs_LOG0", "In", nullptr, 0.0, 1000.0, 0, 0, "log10"},
    {"round", "KxMs_ROND", "In", nullptr, -100.0, 100.0, 0, 0, "round"},
    {"sqrt", "KxMs_SQRT", "In", nullptr, 0.0, 1000.0, 0, 0, "sqrt"},
    {"trunc", "KxMs_TRNC", "In", nullptr, -100.0, 100.0, 0, 0, "trunc"},
    {"degrees", "KxMs_DEG", "In", nullptr, -20.0, 20.0, 0, 0, nullptr},
    {"radians", "KxMs_RAD", "In", nullptr, -720.0, 720.0, 0, 0, nullptr},
    {"g2p", "KxT_G2P", "In", nullptr, -0.5, 1.5, 0, 0, "pow"},
    {"pow", "KxMs_POW", "In", "Pow", 0.0, 20.0, -8.0, 8.0, "pow"},
    {"atan2", "KxMs_ATAN2", "Y", "X", -20.0, 20.0, -20.0, 20.0, "atan2"},
    // MapRange's wrap-around remainder.
    {"fmod", nullptr, nullptr, nullptr, -100.0, 100.0, -7.0, 7.0, "fmod"},
};

// Inputs every function meets: signed zeros, infinities, NaN, the edges of
// the domains and values that stress argument reduction.
const double kSpecial[] = {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           0.5,
                           -0.5,
                           2.5,
                           -2.5,
                           0.1,
                           1e-300,
                           -1e-300,
                           4.9e-324,
                           1e300,
                           -1e300,
                           1e22,
                           -1e22,
                           1e6,
                           710.0,
                           -746.0,
                           3.141592653589793,
                           1.5707963267948966,
                           1e-8,
                           INFINITY,
                           -INFINITY,
                           NAN};

constexpr int kSweep = 300;

struct Row {
  std::string name;
  uint64_t x, y, r;
};

// Each function's node, fed by host constants.
struct Probe {
  hostsim::Node* node = nullptr;
  hostsim::Node* first = nullptr;
  hostsim::Node* second = nullptr;
};

bool makeProbe(hostsim::Host& host, const Function& fn, Probe* probe) {
  std::string error;
  probe->node = host.createNode(fn.server, &error);
  if (probe->node == nullptr) {
    std::fprintf(stderr, "%s: %s\n", fn.server, error.c_str());
    return false;
  }
  probe->first = host.createConstant(hostsim::Value::scalar(0.0));
  if (!host.connect(probe->first, "Out", probe->node, fn.in1, &error)) {
    std::fprintf(stderr, "%s %s: %s\n", fn.server, fn.in1, error.c_str());
    return false;
  }
  if (fn.in2 != nullptr) {
    probe->second = host.createConstant(hostsim::Value::scalar(0.0));
    if (!host.connect(probe->second, "Out", probe->node, fn.in2, &error)) {
      std::fprintf(stderr, "%s %s: %s\n", fn.server, fn.in2, error.c_str());
      return false;
    }
  }
  return true;
}

bool table(hostsim::Host& host, std::vector<Row>* rows) {
  for (const Function& fn : kFunctions) {
    Probe probe;
    if (fn.server != nullptr && !makeProbe(host, fn, &probe)) return false;
    const bool two = fn.lo2 != fn.hi2;
    auto add = [&](double x, double y) {
      double r = 0.0;
      if (fn.server == nullptr) {
        r = kavrix::cr::fmod(x, y);
      } else {
        host.setConstant(probe.first, hostsim::Value::scalar(x));
        if (probe.second != nullptr) host.setConstant(probe.second, hostsim::Value::scalar(y));
        const auto value = host.evaluate(probe.node, "Out");
        r = value ? value->v[0] : NAN;
      }
      rows->push_back({fn.name, bitsOf(x), bitsOf(y), bitsOf(r)});
    };
    for (double s : kSpecial) add(s, two ? 1.5 : 0.0);
    if (two)
      for (double s : kSpecial) add(1.5, s);
    // A low-discrepancy sweep: the fractional parts of multiples of the
    // golden ratio, the same doubles on every platform.
    double u = 0.0, v = 0.0;
    for (int i = 0; i < kSweep; ++i) {
      u = u + 0.6180339887498949;
      u = u - std::floor(u);
      v = v + 0.7548776662466927;
      v = v - std::floor(v);
      const double x = fn.lo + (fn.hi - fn.lo) * u;
      const double y = two ? fn.lo2 + (fn.hi2 - fn.lo2) * v : 0.0;
      add(x, y);
    }
  }
  return true;
}

// The names in the list of functions still taken from the C library.
bool readPending(const char* path, std::set<std::string>* names) {
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return false;
  }
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string name;
    if (words >> name) names->insert(name);
  }
  return true;
}

// Whether a row's function may differ: it rests on the C library.
bool mayDiffer(const std::string& name, const std::set<std::string>& pending) {
  for (const Function& fn : kFunctions)
    if (name == fn.name) return fn.uses != nullptr && pending.count(fn.uses) != 0;
  return true;
}

int compare(const std::vector<Row>& mine, const char* path, const std::set<std::string>* pending) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return 2;
  }
  std::vector<Row> theirs;
  char name[32];
  uint64_t x = 0, y = 0, r = 0;
  while (std::fscanf(file, "%31s %" SCNx64 " %" SCNx64 " %" SCNx64, name, &x, &y, &r) == 4)
    theirs.push_back({name, x, y, r});
  std::fclose(file);
  if (theirs.size() != mine.size()) {
    std::fprintf(stderr, "%s: %zu rows, expected %zu\n", path, theirs.size(), mine.size());
    return 2;
  }
  struct Tally {
    int rows = 0, differ = 0;
    uint64_t worst = 0;
    double worstAt = 0.0;
  };
  std::map<std::string, Tally> tallies;
  std::vector<std::string> order;
  for (size_t i = 0; i < mine.size(); ++i) {
    const Row &a = mine[i], &b = theirs[i];
    if (a.name != b.name || a.x != b.x || a.y != b.y) {
      std::fprintf(stderr, "row %zu: inputs differ\n", i + 1);
      return 2;
    }
    if (tallies.find(a.name) == tallies.end()) order.push_back(a.name);
    Tally& t = tallies[a.name];
    ++t.rows;
    const uint64_t d = ulpDistance(a.r, b.r);
    if (d != 0) {
      ++t.differ;
      if (d > t.worst) {
        t.worst = d;
        t.worstAt = fromBits(a.x);
      }
    }
  }
  int status = 0;
  for (const std::string& n : order) {
    const Tally& t = tallies[n];
    if (t.differ != 0 && pending != nullptr && !mayDiffer(n, *pending)) {
      std::printf("%-8s differs, but the module computes it itself\n", n.c_str());
      status = 1;
    }
    if (t.differ == 0)
      std::printf("%-8s identical (%d inputs)\n", n.c_str(), t.rows);
    else if (t.worst == UINT64_MAX)
      std::printf("%-8s %d of %d differ, NaN against a number (first at x = %.17g)\n", n.c_str(),
                  t.differ, t.rows, t.worstAt);
    else if (t.worst > (uint64_t{1} << 32))
      std::printf("%-8s %d of %d differ, some by far more than rounding (at x = %.17g)\n",
                  n.c_str(), t.differ, t.rows, t.worstAt);
    else
      std::printf("%-8s %d of %d differ, at most %" PRIu64 " ulp (at x = %.17g)\n", n.c_str(),
                  t.differ, t.rows, t.worst, t.worstAt);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string module = KAVRIX_MODULE_PATH;
  const char* compareWith = nullptr;
  const char* pendingList = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--module") == 0 && i + 1 < argc) {
      module = argv[++i];
    } else if (std::strcmp(argv[i], "--compare") == 0 && i + 1 < argc) {
      compareWith = argv[++i];
    } else if (std::strcmp(argv[i], "--pending") == 0 && i + 1 < argc) {
      pendingList = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--module PATH] [--compare FILE [--pending LIST]]\n",
                   argv[0]);
      return 2;
    }
  }
  std::string error;
  auto host = hostsim::Host::open(module, {}, &error);
  if (!host) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  std::vector<Row> rows;
  if (!table(*host, &rows)) return 2;
  std::set<std::string> pending;
  if (pendingList != nullptr && !readPending(pendingList, &pending)) return 2;
  if (compareWith != nullptr)
    return compare(rows, compareWith, pendingList != nullptr ? &pending : nullptr);
  for (const Row& row : rows)
    std::printf("%s %016" PRIx64 " %016" PRIx64 " %016" PRIx64 "\n", row.name.c_str(), row.x, row.y,
                row.r);
  return 0;
}
