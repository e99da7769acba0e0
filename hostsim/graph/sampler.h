// Many samples in a row on one thread, as a renderer takes them.
//
// A Sampler is one thread's evaluation state: its own value cache, its own
// counts of evaluate and service calls, and the surface geometry of the
// sample it is taking, which the host's `spot` nodes deliver. Nothing is
// shared between samplers but the host's graph, which must not change while
// they run. The counts reach the host's (Graph::serviceCalls) when the
// sampler goes.
#pragma once

#include <cstdint>
#include <memory>

#include "hostsim/graph/graph.h"

namespace hostsim {

// What the renderer knows of one sample of a surface.
struct SpotGeometry {
  double position[3] = {0.0, 0.0, 0.0};
  double normal[3] = {0.0, 0.0, 0.0};
  double u = 0.0;
  double v = 0.0;
};

class Sampler {
 public:
  explicit Sampler(Graph& host);
  ~Sampler();
  Sampler(const Sampler&) = delete;
  Sampler& operator=(const Sampler&) = delete;

  // One sample of `output` at `spot` (null: no surface, every spot output
  // 0). False, with `value` untouched, when the module did not set the
  // output or a host service failed during the sample.
  bool sample(const Output* output, const SpotGeometry* spot, Value* value);

  // Whether a sample has failed in the host's own part (out of memory), not
  // the module's: a renderer cannot tell such a sample from no value.
  bool hostFailed() const;

  // Calls of the module's evaluate made by this sampler.
  uint64_t evaluations() const;

  // Runs `body`, which makes samplers and samples, on a thread whose stack
  // holds the host's deepest chain: the calling thread, or for a graph of
  // more than 1000 nodes one with a large stack.
  static void runDeep(const Graph& host, void (*body)(void*), void* argument);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace hostsim
