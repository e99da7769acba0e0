// The same bits whatever floating-point state the host's thread is in: every
// node type evaluated, previewed, saved and loaded on threads with
// flush-to-zero and denormals-are-zero, with each directed rounding mode and
// with traps on, gives what it gives in the default state, and the host
// finds its own state again in every service call and on return.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/common/fp_state.h"
#include "panels/controls/node.h"
#include "panels/controls/vector.h"
#include "tests/catalogue.h"
#include "tests/kavrix_test.h"

namespace {

using hostsim::FpRun;
using hostsim::Host;
using hostsim::Node;
using hostsim::Output;
using hostsim::Value;

struct State {
  const char* name;
  uint32_t control;
};

// Invalid and divide-by-zero unmasked: the module's NaNs and infinities
// would trap if it computed in the host's state.
constexpr State kHostStates[] = {
    {"flush-to-zero and denormals-are-zero",
     hostsim::kFpDefault | hostsim::kFpFlushToZero | hostsim::kFpDenormalsAreZero},
    {"rounding down", hostsim::kFpDefault | hostsim::kFpRoundDown},
    {"rounding up", hostsim::kFpDefault | hostsim::kFpRoundUp},
    {"rounding toward zero", hostsim::kFpDefault | hostsim::kFpRoundToZero},
    {"invalid and divide-by-zero trapping", hostsim::kFpDefault & ~0x0280u},
};

void expectHostStateKept(const FpRun& run, const State& state) {
  EXPECT_EQ(run.after, state.control) << state.name << ": state not given back on return";
  EXPECT_GT(run.serviceCalls, 0u) << state.name;
  EXPECT_EQ(run.mismatches, 0u) << state.name << ": services called in another state";
}

// The value's bits as text, so that a difference names what changed.
std::string bits(const std::optional<Value>& value) {
  if (!value) return "none";
  std::string text = "type " + std::to_string(value->type) + " int " + std::to_string(value->i);
  for (double d : value->v) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    char word[24];
    std::snprintf(word, sizeof word, " %016llx", static_cast<unsigned long long>(u));
    text += word;
  }
  return text;
}

// Inputs that make rounding show: inexact everyday numbers, subnormals
// (which flush-to-zero and denormals-are-zero change) and larger ones.
Value inputValue(int32_t type, int set, size_t index) {
  const double k = double(index);
  double x = 0.0, y = 0.0, z = 0.0;
  switch (set) {
    case 0:
      x = 0.7 + 0.37 * k, y = -1.1 + 0.23 * k, z = 0.3 + 0.11 * k;
      break;
    case 1:
      x = 2.5e-309 * (k + 1.0), y = -7.0e-310 * (k + 2.0), z = 1.0e-308 * (k + 1.0);
      break;
    default:
      x = -3.1 + 1.7 * k, y = 12.34 - 2.9 * k, z = -0.61 * (k + 1.0);
      break;
  }
  switch (type) {
    case KX_TYPE_INTEGER:
      return Value::integer(int32_t((set + int(index)) % 3));
    case KX_TYPE_VECTOR:
      return Value::vector(x, y, z);
    case KX_TYPE_COLOR:
      return Value::color(x, y, z);
    default:
      return Value::scalar(x);
  }
}

// Every node type but the host-computed noise channel, each input fed by a
// host constant.
struct Graph {
  std::unique_ptr<Host> host;
  std::vector<Node*> nodes;
  std::vector<std::vector<Node*>> feeds;  // per node, per input
  std::vector<Output*> outputs;
  std::vector<std::string> names;  // server.output, per output
};

Graph everyNode() {
  Graph g;
  g.host = kxtest::openHost();
  for (const kxtest::NodeRow& row : kxtest::kNodeRows) {
    if (std::string(row.server) == "KxT_NOIS") continue;  // its noise is the host's
    Node* node = kxtest::make(*g.host, row.server);
    if (node == nullptr) continue;
    g.nodes.push_back(node);
    std::vector<Node*> feeds;
    for (const auto& input : node->inputs) {
      Node* source = g.host->createConstant(inputValue(input->type, 0, input->index));
      std::string error;
      EXPECT_TRUE(g.host->connect(source->outputs[0].get(), input.get(), &error)) << error;
      feeds.push_back(source);
    }
    g.feeds.push_back(std::move(feeds));
    for (const auto& output : node->outputs) {
      g.outputs.push_back(output.get());
      g.names.push_back(std::string(row.server) + "." + std::string(output->name));
    }
  }
  return g;
}

void feedSet(Graph& g, int set) {
  for (size_t n = 0; n < g.nodes.size(); ++n) {
    for (size_t k = 0; k < g.feeds[n].size(); ++k) {
      const auto& input = g.nodes[n]->inputs[k];
      g.host->setConstant(g.feeds[n][k], inputValue(input->type, set, input->index));
    }
  }
}

std::vector<std::optional<Value>> evaluateAll(Graph& g) {
  std::vector<std::optional<Value>> values;
  g.host->evaluate(g.outputs, &values);
  return values;
}

TEST(FpState, EveryNodeEvaluatesToTheDefaultStatesBits) {
  Graph g = everyNode();
  ASSERT_NE(g.host, nullptr);
  g.host->setFrame(7);
  for (int set = 0; set < 3; ++set) {
    feedSet(g, set);
    const auto expected = evaluateAll(g);
    for (const State& state : kHostStates) {
      std::vector<std::optional<Value>> seen;
      expectHostStateKept(hostsim::runInFpState(state.control, [&] { seen = evaluateAll(g); }),
                          state);
      ASSERT_EQ(seen.size(), expected.size());
      for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(bits(seen[i]), bits(expected[i]))
            << g.names[i] << ", inputs " << set << ", " << state.name;
      }
    }
  }
}

// More than a thousand nodes: the host moves each sample to its large-stack
// thread, in the caller's state.
TEST(FpState, DeepChainsKeepTheDefaultStatesBits) {
  auto host = kxtest::openHost();
  Node* previous = host->createConstant(Value::scalar(0.1));
  for (int k = 0; k < 1001; ++k) {
    Node* add = kxtest::make(*host, "KxMs_ADD");
    ASSERT_NE(add, nullptr);
    std::string error;
    ASSERT_TRUE(host->connect(previous, "Out", add, "In1", &error)) << error;
    kxtest::feed(*host, add, "In2", Value::scalar(k % 2 == 0 ? 3.0e-310 : 0.7));
    previous = add;
  }
  const auto expected = host->evaluate(previous, "Out");
  for (const State& state : kHostStates) {
    std::optional<Value> seen;
    expectHostStateKept(
        hostsim::runInFpState(state.control, [&] { seen = host->evaluate(previous, "Out"); }),
        state);
    EXPECT_EQ(bits(seen), bits(expected)) << state.name;
  }
}

// The noise channel's arithmetic is the module's, its noise the host's:
// both stay in their own state when the host's noise does not depend on it.
TEST(FpState, NoiseIsCalledInTheHostsState) {
  auto host = kxtest::openHost();
  Node* noise = kxtest::make(*host, "KxT_NOIS");
  ASSERT_NE(noise, nullptr);
  for (const State& state : kHostStates) {
    expectHostStateKept(
        hostsim::runInFpState(state.control, [&] { (void)host->evaluate(noise, "Out"); }), state);
  }
}

bool sameDrawing(const std::vector<hostsim::DrawCall>& a, const std::vector<hostsim::DrawCall>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].colour != b[i].colour || a[i].x != b[i].x ||
        a[i].y != b[i].y || a[i].x2 != b[i].x2 || a[i].y2 != b[i].y2 || a[i].text != b[i].text)
      return false;
  }
  return true;
}

TEST(FpState, PreviewsDrawWhatTheyDrawInTheDefaultState) {
  for (const char* server : {"KxT_VIEW", "KxT_VIEWI", "KxT_VIEWS", "KxT_VIEWV"}) {
    auto host = kxtest::openHost();
    Node* view = kxtest::make(*host, server);
    ASSERT_NE(view, nullptr);
    for (const auto& input : view->inputs) {
      Node* source = host->createConstant(inputValue(input->type, 2, input->index));
      std::string error;
      ASSERT_TRUE(host->connect(source->outputs[0].get(), input.get(), &error)) << error;
    }
    const auto expected = host->preview(view, 120, 80);
    ASSERT_FALSE(expected.empty()) << server;
    for (const State& state : kHostStates) {
      std::vector<hostsim::DrawCall> seen;
      expectHostStateKept(
          hostsim::runInFpState(state.control, [&] { seen = host->preview(view, 120, 80); }),
          state);
      EXPECT_TRUE(sameDrawing(seen, expected)) << server << ", " << state.name;
    }
  }
}

// Saving rounds doubles to floats, loading widens subnormal floats: both
// are what the thread's state changes.
struct Persisted {
  const char* server;
  uint32_t control;
  Value edit;
};
constexpr double kNoFloat = 0.1;  // between two floats, nearer the upper
const Persisted kPersisted[] = {
    {"KxMs_SIN", kavrix::valueControl(0), Value::scalar(kNoFloat)},
    {"KxMv_ANGL", kavrix::kControlFirstVector, Value::vector(kNoFloat, -kNoFloat, 1.0 / 3.0)},
};

TEST(FpState, SaveAndLoadKeepTheDefaultStatesBits) {
  for (const Persisted& p : kPersisted) {
    auto host = kxtest::openHost();
    Node* node = kxtest::make(*host, p.server);
    ASSERT_NE(node, nullptr);
    hostsim::Panel* panel = kxtest::openPanel(*host, node);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(host->panelEdit(panel, p.control, p.edit), KX_PANEL_SET_STORED);
    const hostsim::Blocks saved = host->save(node);
    ASSERT_FALSE(saved.empty()) << p.server;
    hostsim::Blocks subnormal = saved;
    for (hostsim::Block& block : subnormal) {
      for (float& f : block.floats) f = 1.0e-40f;
    }
    host->load(node, subnormal);
    const hostsim::Blocks reloaded = host->save(node);

    for (const State& state : kHostStates) {
      hostsim::Blocks seenSave;
      hostsim::Blocks seenReload;
      Node* copy = kxtest::make(*host, p.server);
      ASSERT_NE(copy, nullptr);
      host->panelEdit(kxtest::openPanel(*host, copy), p.control, p.edit);
      expectHostStateKept(hostsim::runInFpState(state.control,
                                                [&] {
                                                  seenSave = host->save(copy);
                                                  host->load(copy, subnormal);
                                                  seenReload = host->save(copy);
                                                }),
                          state);
      ASSERT_EQ(seenSave.size(), saved.size());
      ASSERT_EQ(seenReload.size(), reloaded.size());
      for (size_t b = 0; b < saved.size(); ++b) {
        EXPECT_TRUE(hostsim::sameBlock(seenSave[b], saved[b]))
            << p.server << " save, block " << b << ", " << state.name;
      }
      for (size_t b = 0; b < reloaded.size(); ++b) {
        EXPECT_TRUE(hostsim::sameBlock(seenReload[b], reloaded[b]))
            << p.server << " load, block " << b << ", " << state.name;
      }
    }
  }
}

// Create, connect, panels, copy, new-time and destroy: whether a callback
// switches or not, the host finds its own state in every service call it
// gets and after every callback.
TEST(FpState, EveryOtherCallbackLeavesTheHostsState) {
  auto host = kxtest::openHost();
  for (const State& state : kHostStates) {
    expectHostStateKept(
        hostsim::runInFpState(state.control,
                              [&] {
                                for (const kxtest::NodeRow& row : kxtest::kNodeRows) {
                                  Node* node = kxtest::make(*host, row.server);
                                  if (node == nullptr) continue;
                                  hostsim::Panel* panel = nullptr;
                                  host->openPanel(node, &panel);
                                  if (panel != nullptr) {
                                    (void)host->panelValue(panel, kavrix::valueControl(0));
                                    host->panelEdit(panel, kavrix::valueControl(0),
                                                    Value::scalar(kNoFloat));
                                  }
                                  if (!node->inputs.empty()) {
                                    kxtest::feed(*host, node, std::string(node->inputs[0]->name).c_str(),
                                                 inputValue(node->inputs[0]->type, 0, 0));
                                  }
                                  std::string error;
                                  Node* copy = host->copyNode(node, &error);
                                  host->setFrame(host->timeInfo().frame + 1);
                                  if (copy != nullptr) host->destroyNode(copy);
                                  host->destroyNode(node);
                                }
                              }),
        state);
  }
}

}  // namespace
