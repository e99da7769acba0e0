// Prints the bits of every mathematics function the nodes use, over a fixed
// set of inputs, so that two platforms' builds can be compared bit for bit:
//   kavrix_math_table                 the table, one "name input result" line each
//   kavrix_math_table --compare FILE  this build's table against FILE's (which
//                                     may have CRLF line ends); prints, per
//                                     function, how many results differ and by
//                                     how many units in the last place at most
// Exits 0 unless FILE cannot be read or holds other inputs.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "scalar_nodes.h"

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

struct Function {
  const char* name;
  double (*f)(double, double);  // second argument only for the two-input ones
  double lo, hi;                // sweep of the first argument
  double lo2, hi2;              // sweep of the second, or equal for none
};

double pow2(double x, double y) {
  return std::pow(x, y);
}
double atan2yx(double y, double x) {
  return std::atan2(y, x);
}
double fmodxy(double x, double y) {
  return std::fmod(x, y);
}

#define KX_UNARY(fn) [](double x, double) { return kavrix::fn(x); }

const Function kFunctions[] = {
    {"acos", KX_UNARY(arcCos), -1.0, 1.0, 0, 0},
    {"asin", KX_UNARY(arcSin), -1.0, 1.0, 0, 0},
    {"atan", KX_UNARY(arcTan), -40.0, 40.0, 0, 0},
    {"cos", KX_UNARY(cosine), -20.0, 20.0, 0, 0},
    {"sin", KX_UNARY(sine), -20.0, 20.0, 0, 0},
    {"tan", KX_UNARY(tangent), -20.0, 20.0, 0, 0},
    {"erf", KX_UNARY(errorFunction), -6.0, 6.0, 0, 0},
    {"exp", KX_UNARY(exponential), -745.0, 709.0, 0, 0},
    {"log", KX_UNARY(naturalLog), 0.0, 1000.0, 0, 0},
    {"log2", KX_UNARY(log2Of), 0.0, 1000.0, 0, 0},
    {"log10", KX_UNARY(log10Of), 0.0, 1000.0, 0, 0},
    {"round", KX_UNARY(roundHalfAway), -100.0, 100.0, 0, 0},
    {"sqrt", KX_UNARY(squareRoot), 0.0, 1000.0, 0, 0},
    {"trunc", KX_UNARY(truncate), -100.0, 100.0, 0, 0},
    {"degrees", KX_UNARY(radiansToDegrees), -20.0, 20.0, 0, 0},
    {"radians", KX_UNARY(degreesToRadians), -720.0, 720.0, 0, 0},
    {"g2p", KX_UNARY(g2pCurve), -0.5, 1.5, 0, 0},
    {"pow", pow2, 0.0, 20.0, -8.0, 8.0},
    {"atan2", atan2yx, -20.0, 20.0, -20.0, 20.0},
    {"fmod", fmodxy, -100.0, 100.0, -7.0, 7.0},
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

std::vector<Row> table() {
  std::vector<Row> rows;
  for (const Function& fn : kFunctions) {
    const bool two = fn.lo2 != fn.hi2;
    auto add = [&](double x, double y) {
      rows.push_back({fn.name, bitsOf(x), bitsOf(y), bitsOf(fn.f(x, y))});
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
  return rows;
}

int compare(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return 2;
  }
  const std::vector<Row> mine = table();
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
  for (const std::string& n : order) {
    const Tally& t = tallies[n];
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
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--compare") == 0) return compare(argv[2]);
  if (argc != 1) {
    std::fprintf(stderr, "usage: %s [--compare FILE]\n", argv[0]);
    return 2;
  }
  for (const Row& row : table())
    std::printf("%s %016" PRIx64 " %016" PRIx64 " %016" PRIx64 "\n", row.name.c_str(), row.x, row.y,
                row.r);
  return 0;
}
