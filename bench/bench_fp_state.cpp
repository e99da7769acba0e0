// The floating-point state guard alone: one evaluate entry around a body
// that does nothing, against calling that body directly, on a thread in the
// default state (the guard reads MXCSR and compares) and on one with
// flush-to-zero set (it switches there and back). Also one call into the
// host through the host's state against the plain call.
//
// Benchmarks: "read-state" (one read of MXCSR), "entry/direct" (the body
// through a pointer), "entry/plain" (an entry of the same shape without the
// guard), "entry/guarded", "entry/guarded-switching", "host-call/direct",
// "host-call/guarded", "host-call/guarded-switching".
#include <benchmark/benchmark.h>

#include <cstdint>

#include "host/fp_state.h"
#include "module/entries.h"

namespace {

[[gnu::noinline]] void emptyBody(KxInstance inst, const kavrix::HostCall* call, KxOutputID,
                                 KxValueHandle) {
  benchmark::DoNotOptimize(inst);
  benchmark::DoNotOptimize(call);
}

[[gnu::noinline]] int32_t hostService(KxInputID input, void* access, void* destination) {
  benchmark::DoNotOptimize(input);
  benchmark::DoNotOptimize(access);
  benchmark::DoNotOptimize(destination);
  return 1;
}

constexpr uint32_t kFlushToZero = kavrix::kFpDefaultControl | 0x8000u;

// The thread in `control` for the benchmark's loop, the default state after.
class ThreadState {
 public:
  explicit ThreadState(uint32_t control) { kavrix::writeFpControl(control); }
  ~ThreadState() { kavrix::writeFpControl(kavrix::kFpDefaultControl); }
};

// The entry's shape without the guard: the extra call level alone.
template <kavrix::EvaluateBody Body>
void plainEntry(KxInstance inst, void* access, KxOutputID requested, KxValueHandle value) {
  const kavrix::HostCall call{access, kavrix::HostFp{kavrix::kFpDefaultControl}};
  Body(inst, &call, requested, value);
}

void readState(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kavrix::readFpState());
}

void entryPlain(benchmark::State& state) {
  KxEvaluateFunc volatile entry = plainEntry<emptyBody>;
  int instance = 0;
  for (auto _ : state) entry(&instance, nullptr, nullptr, nullptr);
}

void entryDirect(benchmark::State& state) {
  void (*volatile body)(KxInstance, const kavrix::HostCall*, KxOutputID, KxValueHandle) =
      emptyBody;
  int instance = 0;
  for (auto _ : state) {
    const kavrix::HostCall call{nullptr, kavrix::HostFp{kavrix::kFpDefaultControl}};
    body(&instance, &call, nullptr, nullptr);
  }
}

void entryGuarded(benchmark::State& state, uint32_t control) {
  KxEvaluateFunc volatile entry = kavrix::evaluateEntry<emptyBody>;
  int instance = 0;
  ThreadState thread(control);
  for (auto _ : state) entry(&instance, nullptr, nullptr, nullptr);
}

void hostCallDirect(benchmark::State& state) {
  int32_t (*volatile service)(KxInputID, void*, void*) = hostService;
  double destination = 0.0;
  for (auto _ : state) benchmark::DoNotOptimize(service(nullptr, nullptr, &destination));
}

void hostCallGuarded(benchmark::State& state, uint32_t host) {
  int32_t (*volatile service)(KxInputID, void*, void*) = hostService;
  double destination = 0.0;
  const kavrix::HostFp fp{host};
  for (auto _ : state) benchmark::DoNotOptimize(fp.call(service, nullptr, nullptr, &destination));
}

BENCHMARK(readState)->Name("read-state");
BENCHMARK(entryDirect)->Name("entry/direct");
BENCHMARK(entryPlain)->Name("entry/plain");
BENCHMARK_CAPTURE(entryGuarded, default, kavrix::kFpDefaultControl)->Name("entry/guarded");
BENCHMARK_CAPTURE(entryGuarded, ftz, kFlushToZero)->Name("entry/guarded-switching");
BENCHMARK(hostCallDirect)->Name("host-call/direct");
BENCHMARK_CAPTURE(hostCallGuarded, default, kavrix::kFpDefaultControl)->Name("host-call/guarded");
BENCHMARK_CAPTURE(hostCallGuarded, ftz, kFlushToZero)->Name("host-call/guarded-switching");

}  // namespace

BENCHMARK_MAIN();
