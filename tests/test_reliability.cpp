// Reliability through the stand-in host: every node type's whole lifetime
// without leaks, allocation failure in create, scenes that survive a refused
// node, family values in `extra` that no scene or panel can overwrite, and
// evaluation of shared node instances from many threads at once.
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "hostsim/scene/scene.h"
#include "panels/controls/node.h"
#include "tests/alloc_hooks.h"
#include "tests/kavrix_test.h"

namespace {

using hostsim::Block;
using hostsim::Host;
using hostsim::Node;
using hostsim::Value;

std::vector<std::string> nodeServers(const Host& host) {
  std::vector<std::string> names;
  for (const auto& server : host.servers())
    if (server.className == "NodeHandler") names.push_back(server.name);
  return names;
}

bool sameValue(const std::optional<Value>& a, const std::optional<Value>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return a->type == b->type && a->i == b->i && std::memcmp(a->v, b->v, sizeof a->v) == 0;
}

bool sameCalls(const std::vector<hostsim::DrawCall>& a, const std::vector<hostsim::DrawCall>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    const auto &x = a[k], &y = b[k];
    if (x.kind != y.kind || x.colour != y.colour || x.x != y.x || x.y != y.y || x.x2 != y.x2 ||
        x.y2 != y.y2 || x.text != y.text)
      return false;
  }
  return true;
}

// A block ID: its four characters, most significant first.
uint32_t blockId(const char* chars) {
  return (uint32_t(uint8_t(chars[0])) << 24) | (uint32_t(uint8_t(chars[1])) << 16) |
         (uint32_t(uint8_t(chars[2])) << 8) | uint32_t(uint8_t(chars[3]));
}

Block floats(const char* id, std::vector<float> numbers) {
  Block block;
  block.id = blockId(id);
  block.floats = std::move(numbers);
  return block;
}

Block ints(const char* id, std::vector<int32_t> numbers) {
  Block block;
  block.id = blockId(id);
  block.ints = true;
  block.intValues = std::move(numbers);
  return block;
}

// ---- Lifetime

// Create, panel, copy, save, load and destroy of every node type, twice
// over; under LeakSanitizer a record or panel left behind fails the run.
TEST(Lifetime, EveryNodeTypeReleasesWhatItMade) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  for (int round = 0; round < 2; ++round) {
    for (const std::string& server : nodeServers(*host)) {
      SCOPED_TRACE(server);
      Node* node = kxtest::make(*host, server.c_str());
      ASSERT_NE(node, nullptr);
      hostsim::Panel* panel = nullptr;
      host->openPanel(node, &panel);
      std::string error;
      Node* copy = host->copyNode(node, &error);
      ASSERT_NE(copy, nullptr) << error;
      host->openPanel(copy, nullptr);
      host->load(copy, host->save(node));
      host->save(copy);
      host->destroyNode(copy);
      host->destroyNode(node);
    }
    EXPECT_TRUE(host->nodes().empty());
    for (const auto& panel : host->panels()) EXPECT_TRUE(panel->destroyed);
  }
}

// ---- Allocation failure

TEST(AllocationFailure, EveryCreateReturnsNullWithErrAndNoHostCall) {
  if (!kxtest::alloc::available()) GTEST_SKIP() << "allocation hooks unavailable in this build";
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* bystander = kxtest::make(*host, "KxMs_ADD");
  for (const std::string& server : nodeServers(*host)) {
    SCOPED_TRACE(server);
    host->clearCallLog();
    std::string error;
    Node* node = nullptr;
    {
      kxtest::alloc::FailModuleAllocations failing;
      node = host->createNode(server, &error);
    }
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(error, server + ": create failed: err");
    EXPECT_TRUE(host->callLog().empty()) << host->callLog().front();
    EXPECT_EQ(host->nodes().size(), 1u);
    // Nothing is left broken: the next create works.
    Node* again = kxtest::make(*host, server.c_str());
    if (again != nullptr) host->destroyNode(again);
  }
  EXPECT_EQ(host->nodes().front().get(), bystander);
}

// Whichever allocation of a create fails (the host's own, one inside a
// service callback or the module's record), no node is made and the host
// is as it was: the failure comes back as an error, or as std::bad_alloc
// from the host's own C++ code, never through the module.
TEST(AllocationFailure, AnyAllocationOfACreateFailsCleanly) {
  if (!kxtest::alloc::available()) GTEST_SKIP() << "allocation hooks unavailable in this build";
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  int thrown = 0, inCallbacks = 0, inModule = 0;
  for (const std::string& server : nodeServers(*host)) {
    SCOPED_TRACE(server);
    for (size_t n = 1;; ++n) {
      SCOPED_TRACE("failing allocation " + std::to_string(n));
      const uint64_t failures = host->serviceFailures();
      std::string error;
      Node* node = nullptr;
      bool threw = false, reached = false;
      {
        kxtest::alloc::FailNthAllocation failing(n);
        try {
          node = host->createNode(server, &error);
        } catch (const std::bad_alloc&) {
          threw = true;
        }
        reached = failing.reached();
      }
      if (!reached) {
        ASSERT_NE(node, nullptr) << error;
        host->destroyNode(node);
        break;
      }
      EXPECT_EQ(node, nullptr);
      EXPECT_TRUE(host->nodes().empty());
      thrown += threw;
      inCallbacks += host->serviceFailures() != failures;
      inModule += error == server + ": create failed: err";
    }
  }
  EXPECT_GT(thrown, 0);
  EXPECT_GT(inCallbacks, 0);
  EXPECT_GT(inModule, 0);
}

// Every refused node is reported with its line; the rest is built.
TEST(AllocationFailure, SceneReportsEachRefusedNodeAndKeepsTheRest) {
  if (!kxtest::alloc::available()) GTEST_SKIP() << "allocation hooks unavailable in this build";
  const char* text =
      "kavrix-scene 1\n"
      "const c scalar 0.25\n"
      "node a KxMs_SIN\n"
      "  block VAL0 float 0.5\n"
      "node b KxMs_COS\n"
      "c.Out -> a.In\n"
      "a.Out -> b.In\n"
      "watch a.Out c.Out\n";
  std::string error;
  auto scene = hostsim::parseScene(text, "oom.kxs", &error);
  ASSERT_TRUE(scene) << error;
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  hostsim::LoadedScene loaded;
  bool built = false;
  {
    kxtest::alloc::FailModuleAllocations failing;
    built = hostsim::buildScene(*host, *scene, &loaded, &error);
  }
  ASSERT_TRUE(built) << error;
  ASSERT_EQ(loaded.problems.size(), 2u);
  EXPECT_EQ(loaded.problems[0].rfind("oom.kxs:3: the module refused to make node \"a\"", 0), 0u)
      << loaded.problems[0];
  EXPECT_EQ(loaded.problems[1].rfind("oom.kxs:5: the module refused to make node \"b\"", 0), 0u)
      << loaded.problems[1];
  ASSERT_EQ(loaded.nodes.size(), 3u);
  EXPECT_NE(loaded.nodes[0], nullptr);
  EXPECT_EQ(loaded.nodes[1], nullptr);
  EXPECT_EQ(loaded.nodes[2], nullptr);
  ASSERT_EQ(loaded.watches.size(), 2u);
  EXPECT_EQ(loaded.watches[0], nullptr);
  ASSERT_NE(loaded.watches[1], nullptr);
  EXPECT_EQ(host->evaluate(loaded.watches[1])->v[0], 0.25);
  // Saved again, the refused node keeps what it was read with.
  const hostsim::Scene saved = hostsim::captureScene(*host, loaded);
  EXPECT_TRUE(hostsim::compareScenes(*scene, saved).empty());
}

// ---- Failing host services

// Makes each service call of `attempt` fail in turn, the first, then the
// second, and so on, until one attempt runs with none failing; `prepare`
// runs before each attempt, with nothing failing. `attempt` says whether it
// succeeded: it must fail exactly when one of its calls did. Returns how
// many of its calls were made to fail.
template <typename Prepare, typename Attempt>
int failEachServiceCall(Host& host, Prepare&& prepare, Attempt&& attempt) {
  for (uint64_t n = 1; n < 5000; ++n) {
    SCOPED_TRACE("failing service call " + std::to_string(n));
    prepare();
    const uint64_t failures = host.serviceFailures();
    host.failServiceCall(n);
    const bool succeeded = attempt();
    host.failServiceCall(0);
    const bool failed = host.serviceFailures() != failures;
    EXPECT_NE(succeeded, failed);
    if (!failed) return int(n - 1);
  }
  ADD_FAILURE() << "the attempt never ran without a failing call";
  return 0;
}

// A failed call while a node is made leaves it out, with an error; the node
// made once nothing fails is whole. Runs under the sanitizers too, whose
// leak checker sees any record the host or the module lost on the way.
TEST(ServiceFailure, ANodeMadeWhileACallFailsIsLeftOut) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  auto reference = kxtest::openHost();
  ASSERT_TRUE(reference);
  for (const std::string& server : nodeServers(*host)) {
    SCOPED_TRACE(server);
    const std::vector<std::string> whole = kxtest::createCalls(*reference, server.c_str());
    Node* made = nullptr;
    const int calls = failEachServiceCall(
        *host, [&] { host->clearCallLog(); },
        [&] {
          std::string error;
          const size_t before = host->nodes().size();
          made = host->createNode(server, &error);
          if (made == nullptr) {
            EXPECT_EQ(host->nodes().size(), before);
            EXPECT_EQ(error.rfind(server + ": ", 0), 0u) << error;
          }
          return made != nullptr;
        });
    EXPECT_GT(calls, 0);  // every create calls the host
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(host->callLog(), whole);
    host->destroyNode(made);
  }
}

// Later uses of a node: a failed one says so and leaves nothing behind that
// the next one sees; once nothing fails, the value, blocks or drawing come
// out as they did before.
TEST(ServiceFailure, SavesLoadsSamplesAndPreviewsFailCleanly) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* sine = kxtest::make(*host, "KxMs_SIN");
  Node* cosine = kxtest::make(*host, "KxMs_COS");
  Node* view = kxtest::make(*host, "KxT_VIEW");
  ASSERT_TRUE(sine && cosine && view);
  kxtest::feed(*host, sine, "In", Value::scalar(0.5));
  std::string error;
  ASSERT_TRUE(host->connect(sine, "Out", cosine, "In", &error)) << error;
  ASSERT_TRUE(host->connect(cosine, "Out", view, "Scalar", &error)) << error;
  const double expected = kxtest::scalarOut(*host, cosine);
  ASSERT_EQ(expected, std::cos(std::sin(0.5)));
  host->load(sine, {floats("VAL0", {0.25f})});
  const hostsim::Blocks blocks = host->save(sine);
  ASSERT_EQ(blocks.size(), 1u);
  const std::vector<hostsim::DrawCall> drawn = host->preview(view, 160, 80);
  ASSERT_FALSE(drawn.empty());

  struct Case {
    const char* name;
    std::function<bool()> attempt;
  };
  const Case cases[] = {
      {"save",
       [&] {
         std::string why;
         const hostsim::Blocks saved = host->save(sine, &why);
         if (why.empty()) return saved.size() == 1 && saved[0].floats == blocks[0].floats;
         EXPECT_TRUE(saved.empty());
         EXPECT_EQ(why, "KxMs_SIN: save failed: the host could not keep what it wrote");
         return false;
       }},
      {"load",
       [&] {
         std::string why;
         if (host->load(sine, blocks, &why)) return true;
         EXPECT_EQ(why, "KxMs_SIN: load failed: a host service failed during it");
         return false;
       }},
      {"evaluate",
       [&] {
         const auto value = host->evaluate(cosine, "Out");
         return value.has_value() && value->v[0] == expected;
       }},
      {"preview",
       [&] {
         std::string why;
         const auto calls = host->preview(view, 160, 80, &why);
         if (why.empty()) return sameCalls(calls, drawn);
         EXPECT_TRUE(calls.empty());
         EXPECT_EQ(why, "KxT_VIEW: preview failed: a host service failed during it");
         return false;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_GT(failEachServiceCall(
                  *host, [] {}, c.attempt),
              0);
  }
}

// A scene built while a call fails leaves out the node it was making, and
// one saved while a call fails keeps what that node was read with: either
// way the scene saved afterwards has lost nothing.
TEST(ServiceFailure, ScenesLeaveOutOrKeepWhatFailed) {
  const char* text =
      "kavrix-scene 1\n"
      "const c scalar 0.25\n"
      "node a KxMs_SIN\n"
      "  block VAL0 float 0.5\n"
      "node b KxMs_ADD\n"
      "  block VAL0 float 0\n"
      "  block VAL1 float 2\n"
      "c.Out -> a.In\n"
      "a.Out -> b.In1\n"
      "watch b.Out\n";
  std::string error;
  const auto scene = hostsim::parseScene(text, "s.kxs", &error);
  ASSERT_TRUE(scene) << error;
  std::unique_ptr<Host> host;
  hostsim::LoadedScene loaded;
  int leftOut = 0;
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE("failing service call " + std::to_string(n));
    host = kxtest::openHost();
    ASSERT_TRUE(host);
    host->failServiceCall(n);
    ASSERT_TRUE(hostsim::buildScene(*host, *scene, &loaded, &error)) << error;
    host->failServiceCall(0);
    const bool failed = host->serviceFailures() != 0;
    EXPECT_EQ(loaded.problems.size(), failed ? 1u : 0u);
    for (const auto& problem : loaded.problems)
      EXPECT_NE(problem.find("; left out with its connections and watches"), std::string::npos)
          << problem;
    EXPECT_TRUE(hostsim::compareScenes(*scene, hostsim::captureScene(*host, loaded)).empty());
    if (!failed) break;
    ++leftOut;
  }
  EXPECT_GT(leftOut, 0);
  ASSERT_EQ(kxtest::scalarOut(*host, loaded.node("b")), std::sin(0.25) + 2.0);
  int kept = failEachServiceCall(
      *host, [] {},
      [&] {
        std::vector<std::string> problems;
        const hostsim::Scene saved = hostsim::captureScene(*host, loaded, &problems);
        EXPECT_TRUE(hostsim::compareScenes(*scene, saved).empty());
        for (const auto& problem : problems)
          EXPECT_NE(problem.find(": could not save node "), std::string::npos) << problem;
        return problems.empty();
      });
  EXPECT_GT(kept, 0);
}

// A panel made while a call fails is never handed over. The module keeps
// what it made, so that node's panel stays unusable; a panel it had not
// made yet is made whole on the next try.
TEST(ServiceFailure, APanelMadeWhileACallFailsIsNeverHandedOver) {
  auto reference = kxtest::openHost();
  ASSERT_TRUE(reference);
  hostsim::Panel* whole = nullptr;
  ASSERT_EQ(reference->openPanel(kxtest::make(*reference, "KxMs_ADD"), &whole), KX_ACTIVATE_OK);
  ASSERT_NE(whole, nullptr);

  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = nullptr;
  int madeOnRetry = 0, unusable = 0;
  failEachServiceCall(
      *host,
      [&] {
        if (node != nullptr) host->destroyNode(node);
        node = kxtest::make(*host, "KxMs_ADD");
      },
      [&] {
        hostsim::Panel* panel = nullptr;
        const int32_t result = host->openPanel(node, &panel);
        if (result != Host::kServiceFailed)
          return result == 0 && panel != nullptr &&
                 panel->controls.size() == whole->controls.size() &&
                 panel->hints.size() == whole->hints.size();
        EXPECT_EQ(panel, nullptr);
        hostsim::Panel* again = nullptr;
        if (host->openPanel(node, &again) == Host::kServiceFailed) {
          ++unusable;
        } else if (again != nullptr && again->controls.size() == whole->controls.size()) {
          ++madeOnRetry;
        }
        return false;
      });
  EXPECT_GT(madeOnRetry, 0);
  EXPECT_GT(unusable, 0);
}

// A connected input whose evaluation fails: the node reads what a failed
// evaluation leaves, zeros, where it reads the connection over its stored
// default, and keeps the stored default where the default is filled in first.
TEST(ServiceFailure, AConnectedInputThatFailsReadsAsEachFamilyDefines) {
  using Feeds = std::vector<std::pair<const char*, Value>>;
  const struct {
    const char* server;
    const char* failing;
    Value fed;
    std::vector<Block> settings;
    Feeds others;
    Value expected;
    size_t output = 0;  // the output `expected` is of
  } cases[] = {
      {"KxMs_SIN", "In", Value::scalar(0.5), {floats("VAL0", {0.25f})}, {}, Value::scalar(0.0)},
      {"KxMs_ADD", "In1", Value::scalar(3), {floats("VAL0", {5})}, {}, Value::scalar(5.0)},
      {"KxMv_RAD", "In", Value::vector(1, 2, 3), {}, {}, Value::vector(0, 0, 0)},
      {"KxT_E2Mat", "Rot", Value::vector(1, 1, 1), {}, {}, Value::vector(1, 0, 0)},
      // A turn about x alone leaves the first row as it is.
      {"KxT_E2Mat", "Rot", Value::vector(1, 1, 1), {}, {}, Value::vector(0, 1, 0), 1},
      {"KxT_QRMAT", "Rot", Value::scalar(1), {floats("VALD", {90})}, {}, Value::vector(1, 0, 0)},
      {"KxT_MAPR", "In", Value::scalar(0.75), {floats("VAL0", {0.5f})}, {}, Value::scalar(0.0)},
      {"KxT_SWCHS",
       "Bool",
       Value::integer(1),
       {},
       {{"True1", Value::scalar(5)}, {"false1", Value::scalar(7)}},
       Value::scalar(7)},
  };
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    Node* node = kxtest::make(*host, c.server);
    ASSERT_NE(node, nullptr);
    if (!c.settings.empty()) {
      ASSERT_TRUE(host->load(node, c.settings));
    }
    for (const auto& [name, value] : c.others) kxtest::feed(*host, node, name, value);
    kxtest::feed(*host, node, c.failing, c.fed);
    node->input(c.failing)->failsEvaluation = true;
    const auto got = host->evaluate(node, node->outputs[c.output]->name);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(std::memcmp(got->v, c.expected.v, sizeof got->v), 0)
        << got->v[0] << " " << got->v[1] << " " << got->v[2];
  }
}

// ---- Values a family keeps in `extra`

// The one-input nodes keep their function there, Epsilon and PI their
// output count: blocks and panel controls of `extra` must not reach them.
TEST(FamilyValues, ScenesAndPanelsCannotOverwriteThem) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  const hostsim::Blocks hostile = {ints("INT1", {0x7FFFFFFF}), ints("INT2", {-1, -1}),
                                   floats("VALD", {2.5f}), floats("VAL0", {9.0f})};

  Node* root = kxtest::make(*host, "KxMs_SQRT");
  host->load(root, hostile);
  EXPECT_EQ(kxtest::scalarOut(*host, root), 3.0);
  ASSERT_EQ(host->save(root).size(), 1u);  // VAL0 only

  hostsim::Panel* panel = nullptr;
  ASSERT_EQ(host->openPanel(root, &panel), KX_ACTIVATE_OK);
  ASSERT_NE(panel, nullptr);
  double bytes[3] = {1.0, 2.0, 3.0};
  for (uint32_t id : {kavrix::kControlOption0, kavrix::kControlOption1, kavrix::kControlInputInt0,
                      kavrix::kControlInputInt1, kavrix::kControlExtraValue}) {
    EXPECT_EQ(panel->get(panel->bound, id), nullptr) << std::hex << id;
    EXPECT_EQ(panel->set(panel->bound, id, bytes), KX_PANEL_SET_REFUSED) << std::hex << id;
  }
  EXPECT_EQ(kxtest::scalarOut(*host, root), 3.0);

  Node* pi = kxtest::make(*host, "KxMs_PI");
  host->load(pi, hostile);
  EXPECT_EQ(kxtest::scalarOut(*host, pi, "PI/4"), 0.7853981633974483);
  EXPECT_FALSE(host->evaluateRequest(pi, nullptr, KX_TYPE_SCALAR).has_value());

  // Where `extra` holds a setting, it still loads.
  Node* frames = kxtest::make(*host, "KxT_F2T");
  host->load(frames, {ints("INT1", {48})});
  const hostsim::Blocks saved = host->save(frames);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].intValues, std::vector<int32_t>{48});
}

// ---- Concurrent evaluation

// Awkward inputs for every type, cycled through deterministically.
Value inputValue(int32_t type, std::mt19937& random) {
  static const double kReals[] = {0.0,
                                  -0.0,
                                  1.0,
                                  -2.5,
                                  0.1,
                                  3.141592653589793,
                                  1e300,
                                  -1e-310,
                                  std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
  static const int32_t kIntegers[] = {0, 1, -1, 2, 3, 7, INT32_MAX, INT32_MIN};
  auto real = [&] { return kReals[random() % std::size(kReals)]; };
  switch (type) {
    case KX_TYPE_INTEGER:
      return Value::integer(kIntegers[random() % std::size(kIntegers)]);
    case KX_TYPE_SCALAR:
      return Value::scalar(real());
    case KX_TYPE_COLOR:
      return Value::color(real(), real(), real());
    default:
      return Value::vector(real(), real(), real());
  }
}

// One graph over every node type: each input is left open, fed by a host
// constant or fed by an output of an earlier module node.
struct Graph {
  std::vector<Node*> nodes;
  std::vector<hostsim::Output*> outputs;
  std::vector<Node*> views;
};

Graph buildGraph(Host& host, unsigned seed) {
  std::mt19937 random(seed);
  Graph graph;
  std::vector<hostsim::Output*> earlier;
  for (const std::string& server : nodeServers(host)) {
    Node* node = kxtest::make(host, server.c_str());
    if (node == nullptr) continue;
    graph.nodes.push_back(node);
    for (const auto& input : node->inputs) {
      const unsigned choice = random() % 5;
      if (choice == 0) continue;
      std::string error;
      if (choice >= 3 && !earlier.empty()) {
        hostsim::Output* from = earlier[random() % earlier.size()];
        if (hostsim::convertible(from->type, input->type) &&
            host.connect(from, input.get(), &error))
          continue;
      }
      Node* source = host.createConstant(inputValue(input->type, random));
      EXPECT_TRUE(host.connect(source->outputs[0].get(), input.get(), &error)) << error;
    }
    for (const auto& output : node->outputs) {
      graph.outputs.push_back(output.get());
      earlier.push_back(output.get());
    }
    if (node->handler.customPreview != nullptr) graph.views.push_back(node);
  }
  return graph;
}

TEST(ConcurrentEvaluation, EightThreadsSeeTheSerialResults) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const Graph graph = buildGraph(*host, seed);
    ASSERT_FALSE(graph.outputs.empty());
    // Panel switches and time are set before, never during, the run.
    for (Node* view : graph.views) {
      hostsim::Panel* panel = nullptr;
      ASSERT_EQ(host->openPanel(view, &panel), KX_ACTIVATE_OK);
      ASSERT_NE(panel, nullptr);
      for (uint32_t id : {0x8001u, 0x8002u, 0x8003u})
        host->panelEdit(panel, id, Value::integer(int32_t((seed + id) & 1)));
    }
    host->setFrame(int32_t(seed * 7));

    std::vector<std::optional<Value>> serial;
    for (hostsim::Output* output : graph.outputs) serial.push_back(host->evaluate(output));
    std::vector<std::vector<hostsim::DrawCall>> serialPreviews;
    for (Node* view : graph.views) serialPreviews.push_back(host->preview(view, 160, 80));

    constexpr int kThreads = 8;
    constexpr int kRounds = 6;
    std::atomic<int> mismatches{0};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        ready.fetch_add(1);
        while (ready.load() < kThreads) std::this_thread::yield();
        const size_t count = graph.outputs.size();
        for (int round = 0; round < kRounds; ++round) {
          for (size_t k = 0; k < count; ++k) {
            const size_t at = (k + size_t(t) * 37) % count;  // each thread in its own order
            if (!sameValue(host->evaluate(graph.outputs[at]), serial[at])) mismatches.fetch_add(1);
          }
          for (size_t k = 0; k < graph.views.size(); ++k)
            if (!sameCalls(host->preview(graph.views[k], 160, 80), serialPreviews[k]))
              mismatches.fetch_add(1);
        }
      });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    while (!host->nodes().empty()) host->destroyNode(host->nodes().back().get());
  }
}

}  // namespace
