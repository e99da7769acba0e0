// Time per call of the module's mathematics functions against the C
// library's, over each function's everyday domain, in two measures:
//   throughput: independent calls over an array of arguments, their
//     results summed, so calls overlap as far as the processor allows;
//   latency: each call's argument is the next element plus 0 times the
//     previous result, so every call waits for the one before (as in a
//     chain of nodes).
// Every function is called through a pointer read from a volatile, so none
// is inlined or folded and each call costs the same. Functions with a build
// per instruction set are also measured in their baseline (SSE2) build; the
// module's own entry takes the build the processor selects.
// The run name is "math/<row>/<side>/<measure>", side one of module,
// baseline, glibc, measure one of throughput, latency; the label holds the
// domain. One iteration makes kArguments calls: the items, whose rate (per
// second of CPU time) gives the time per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "math/crmath/crmath.h"
#include "math/crmath/isa.h"

namespace {

namespace cr = kavrix::cr;

using Unary = double (*)(double);
using Binary = double (*)(double, double);

enum class Spread { kUniform, kLogUniform };

struct Domain {
  double lo, hi;    // first argument in [lo, hi]
  double lo2, hi2;  // second, uniform, for two-argument functions
  Spread spread;
  const char* text;
};

// One row per function and domain: the row's name ("function" or
// "function.case"), the module's function, its baseline build (null when
// it has one build only), the C library's, the domain.
struct Row {
  const char* name;
  Unary crUnary, baseUnary, cUnary;
  Binary crBinary, baseBinary, cBinary;
  Domain domain;
};

double cRound(double x) { return std::round(x); }
double cTrunc(double x) { return std::trunc(x); }
double cSqrt(double x) { return std::sqrt(x); }
double cFmod(double x, double y) { return std::fmod(x, y); }
double cErf(double x) { return std::erf(x); }
double cSin(double x) { return std::sin(x); }
double cCos(double x) { return std::cos(x); }
double cTan(double x) { return std::tan(x); }
// sincos's two results, summed alike on every side.
double crSinCos(double x) {
  const cr::SinCos r = cr::sincos(x);
  return r.sin + r.cos;
}
double baseSinCos(double x) {
  const cr::SinCos r = cr::isa::kSse2.sincos(x);
  return r.sin + r.cos;
}
double cSinCos(double x) {
  double s, c;
  ::sincos(x, &s, &c);
  return s + c;
}
double cAtan(double x) { return std::atan(x); }
double cAsin(double x) { return std::asin(x); }
double cAcos(double x) { return std::acos(x); }
double cAtan2(double y, double x) { return std::atan2(y, x); }
double cExp(double x) { return std::exp(x); }
double cLog(double x) { return std::log(x); }
double cLog2(double x) { return std::log2(x); }
double cLog10(double x) { return std::log10(x); }
double cPow(double x, double y) { return std::pow(x, y); }

constexpr Spread kU = Spread::kUniform;
constexpr Spread kLog = Spread::kLogUniform;

std::vector<Row> rows() {
  const cr::isa::Trig& t = cr::isa::kSse2;
  const cr::isa::ExpLog& e = cr::isa::kExpLogSse2;
  return {
      {"round", cr::round, nullptr, cRound, nullptr, nullptr, nullptr,
       {-100, 100, 0, 0, kU, "[-100, 100]"}},
      {"trunc", cr::trunc, nullptr, cTrunc, nullptr, nullptr, nullptr,
       {-100, 100, 0, 0, kU, "[-100, 100]"}},
      {"sqrt", cr::sqrt, nullptr, cSqrt, nullptr, nullptr, nullptr, {0, 1e6, 0, 0, kU, "[0, 1e6]"}},
      {"fmod", nullptr, nullptr, nullptr, cr::fmod, nullptr, cFmod,
       {-100, 100, -7, 7, kU, "x in [-100, 100], y in [-7, 7]"}},
      {"sin", cr::sin, t.sin, cSin, nullptr, nullptr, nullptr, {-10, 10, 0, 0, kU, "[-10, 10]"}},
      {"sin.wide", cr::sin, t.sin, cSin, nullptr, nullptr, nullptr,
       {-1e6, 1e6, 0, 0, kU, "[-1e6, 1e6]"}},
      {"cos", cr::cos, t.cos, cCos, nullptr, nullptr, nullptr, {-10, 10, 0, 0, kU, "[-10, 10]"}},
      {"sincos", crSinCos, baseSinCos, cSinCos, nullptr, nullptr, nullptr,
       {-10, 10, 0, 0, kU, "[-10, 10]"}},
      {"tan", cr::tan, t.tan, cTan, nullptr, nullptr, nullptr, {-10, 10, 0, 0, kU, "[-10, 10]"}},
      {"asin", cr::asin, t.asin, cAsin, nullptr, nullptr, nullptr, {-1, 1, 0, 0, kU, "[-1, 1]"}},
      {"acos", cr::acos, t.acos, cAcos, nullptr, nullptr, nullptr, {-1, 1, 0, 0, kU, "[-1, 1]"}},
      {"atan", cr::atan, t.atan, cAtan, nullptr, nullptr, nullptr,
       {-100, 100, 0, 0, kU, "[-100, 100]"}},
      {"atan2", nullptr, nullptr, nullptr, cr::atan2, t.atan2, cAtan2,
       {-10, 10, -10, 10, kU, "y, x in [-10, 10]"}},
      {"exp", cr::exp, e.exp, cExp, nullptr, nullptr, nullptr,
       {-700, 700, 0, 0, kU, "[-700, 700]"}},
      {"exp.near", cr::exp, e.exp, cExp, nullptr, nullptr, nullptr, {-5, 5, 0, 0, kU, "[-5, 5]"}},
      {"log", cr::log, e.log, cLog, nullptr, nullptr, nullptr,
       {1e-6, 1e6, 0, 0, kLog, "[1e-6, 1e6], log-uniform"}},
      {"log2", cr::log2, e.log2, cLog2, nullptr, nullptr, nullptr,
       {1e-6, 1e6, 0, 0, kLog, "[1e-6, 1e6], log-uniform"}},
      {"log10", cr::log10, e.log10, cLog10, nullptr, nullptr, nullptr,
       {1e-6, 1e6, 0, 0, kLog, "[1e-6, 1e6], log-uniform"}},
      {"erf", cr::erf, e.erf, cErf, nullptr, nullptr, nullptr, {-6, 6, 0, 0, kU, "[-6, 6]"}},
      {"pow", nullptr, nullptr, nullptr, cr::pow, e.pow, cPow,
       {0, 100, -20, 20, kU, "x in (0, 100], y in [-20, 20]"}},
  };
}

constexpr size_t kArguments = 16384;

std::vector<double> arguments(double lo, double hi, Spread spread, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::vector<double> out(kArguments);
  if (spread == Spread::kLogUniform) {
    std::uniform_real_distribution<double> pick(std::log(lo), std::log(hi));
    for (double& x : out) x = std::exp(pick(rng));
  } else {
    std::uniform_real_distribution<double> pick(lo, hi);
    for (double& x : out) x = pick(rng);
  }
  return out;
}

template <bool kLatency>
void runUnary(benchmark::State& state, Unary f, const std::vector<double>& xs) {
  Unary volatile call = f;  // read once per run: the call stays indirect
  const Unary g = call;
  const double* x = xs.data();
  for (auto _ : state) {
    double sum = 0.0;
    double previous = 0.0;
    for (size_t i = 0; i < kArguments; ++i) {
      if constexpr (kLatency) {
        previous = g(x[i] + 0.0 * previous);
      } else {
        sum += g(x[i]);
      }
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(previous);
  }
}

template <bool kLatency>
void runBinary(benchmark::State& state, Binary f, const std::vector<double>& xs,
               const std::vector<double>& ys) {
  Binary volatile call = f;
  const Binary g = call;
  const double* x = xs.data();
  const double* y = ys.data();
  for (auto _ : state) {
    double sum = 0.0;
    double previous = 0.0;
    for (size_t i = 0; i < kArguments; ++i) {
      if constexpr (kLatency) {
        previous = g(x[i] + 0.0 * previous, y[i]);
      } else {
        sum += g(x[i], y[i]);
      }
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(previous);
  }
}

void registerRows() {
  unsigned seed = 1;
  for (const Row& row : rows()) {
    const Domain d = row.domain;
    const auto xs = arguments(d.lo, d.hi, d.spread, seed++);
    const auto ys = arguments(d.lo2, d.hi2, Spread::kUniform, seed++);
    struct Side {
      const char* name;
      Unary unary;
      Binary binary;
    };
    const Side sides[] = {{"module", row.crUnary, row.crBinary},
                          {"baseline", row.baseUnary, row.baseBinary},
                          {"glibc", row.cUnary, row.cBinary}};
    for (const Side& side : sides) {
      if (side.unary == nullptr && side.binary == nullptr) continue;
      for (const bool latency : {false, true}) {
        const std::string name = std::string("math/") + row.name + "/" + side.name +
                                 (latency ? "/latency" : "/throughput");
        benchmark::internal::Benchmark* b = nullptr;
        const Unary f = side.unary;
        const Binary g = side.binary;
        b = benchmark::RegisterBenchmark(
            name.c_str(), [f, g, latency, xs, ys, d](benchmark::State& s) {
              if (f != nullptr) {
                latency ? runUnary<true>(s, f, xs) : runUnary<false>(s, f, xs);
              } else {
                latency ? runBinary<true>(s, g, xs, ys) : runBinary<false>(s, g, xs, ys);
              }
              s.SetLabel(d.text);
              s.SetItemsProcessed(s.iterations() * static_cast<int64_t>(kArguments));
            });
        b->Unit(benchmark::kMicrosecond);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  registerRows();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
