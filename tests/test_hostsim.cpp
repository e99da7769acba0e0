// The stand-in host, through the built module and small fixture modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <thread>

#include "tests/catalogue.h"
#include "tests/data/fixture_module.h"
#include "tests/kavrix_test.h"

namespace {

using hostsim::Block;
using hostsim::Blocks;
using hostsim::DrawCall;
using hostsim::Host;
using hostsim::HostOptions;
using hostsim::Node;
using hostsim::Value;

std::unique_ptr<Host> openFixture(const HostOptions& options = {}) {
  std::string error;
  auto host = Host::open(FIXTURE_MODULE_PATH, options, &error);
  EXPECT_TRUE(host) << error;
  return host;
}

const FxInstance& fx(const Node* node) {
  return *static_cast<const FxInstance*>(node->instance);
}

bool sameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

template <typename T>
T service(Host& host, const char* name) {
  void* answer = host.global()(name, 0);
  T typed;
  std::memcpy(&typed, &answer, sizeof typed);
  return typed;
}

// ---- Loading

TEST(HostLoading, ReadsTheModuleHeader) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  EXPECT_EQ(host->descriptor().sync, KX_MODULE_SYNC);
  EXPECT_EQ(host->descriptor().version, 3u);
  EXPECT_EQ(host->descriptor().machine, 0x300u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(host->startupValue()), 4u);
}

TEST(HostLoading, RefusesFilesThatAreNotModulesNamingFileAndFault) {
  const struct {
    std::string path;
    const char* fault;
  } cases[] = {
      {std::string(KAVRIX_SOURCE_DIR) + "/tests/data/no-such-module.so", "cannot open the file"},
      {FIXTURE_TEXT_PATH, "not a loadable library"},
      {FIXTURE_NO_DESCRIPTOR_PATH, "no exported _mod_descrip"},
      {FIXTURE_BAD_SYNC_PATH, "wrong sync word 0x04121995 (expected 0x04121994)"},
      {FIXTURE_BAD_VERSION_PATH, "wrong interface version 2 (expected 3)"},
      {FIXTURE_BAD_MACHINE_PATH, "wrong machine word 0x00000200 (expected 0x00000300)"},
      {FIXTURE_ENDLESS_TABLE_PATH, "no end record in the first 10000 server records"},
      {FIXTURE_NULL_NAME_PATH, "server record 1 has a null name"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(Host::open(c.path, {}, &error), nullptr) << c.path;
    EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
  }
}

TEST(HostLoading, EveryHostHasItsOwnServiceCache) {
  HostOptions refusing;
  refusing.refused = {KX_SERVICE_INPUT_FUNCS};
  auto refused = kxtest::openHost(refusing);
  auto first = kxtest::openHost();
  ASSERT_TRUE(refused && first);
  std::string error;
  EXPECT_EQ(refused->createNode("KxMs_SQRT", &error), nullptr);
  EXPECT_EQ(error, "KxMs_SQRT: \"NodeHandler\" activation returned 2");
  kxtest::make(*first, "KxMs_SQRT");
  const std::vector<std::string> nodeServices = {KX_SERVICE_NODE_FUNCS, KX_SERVICE_INPUT_FUNCS,
                                                 KX_SERVICE_OUTPUT_FUNCS,
                                                 KX_SERVICE_INSTANCE_UPDATE};
  EXPECT_EQ(first->serviceRequests(), nodeServices);
  auto second = kxtest::openHost();  // the first host's module copy cached its services
  kxtest::make(*second, "KxMs_SQRT");
  kxtest::make(*second, "KxMs_SQRT");
  EXPECT_EQ(second->serviceRequests(), nodeServices);
}

TEST(HostLoading, PoolOfEntryPointsIsBoundedAndReused) {
  std::vector<std::unique_ptr<Host>> hosts;
  std::set<KxGlobalFunc> globals;
  std::string error;
  for (;;) {
    auto host = Host::open(FIXTURE_MODULE_PATH, {}, &error);
    if (!host) break;
    globals.insert(host->global());
    hosts.push_back(std::move(host));
    ASSERT_LE(hosts.size(), 64u);
  }
  EXPECT_EQ(hosts.size(), 64u);
  EXPECT_EQ(globals.size(), 64u);
  EXPECT_EQ(error, "more than 64 hosts are open at once");
  hosts.pop_back();
  EXPECT_TRUE(Host::open(FIXTURE_MODULE_PATH, {}, &error)) << error;
}

// ---- The module's table

TEST(HostTable, ReadsAllRecordsWithClassesAndTags) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  const auto& servers = host->servers();
  ASSERT_EQ(servers.size(), 2 * kxtest::kNodeTypeCount);
  std::multiset<std::string> handlers, interfaces;
  for (size_t i = 0; i < servers.size(); ++i) {
    const auto& s = servers[i];
    EXPECT_EQ(s.position, i);
    EXPECT_NE(s.activate, nullptr) << s.name;
    if (i < kxtest::kNodeTypeCount) {
      EXPECT_EQ(s.className, "NodeHandler");
      ASSERT_EQ(s.tags.size(), 3u) << s.name;
      EXPECT_EQ(s.tags[0].first, KX_TAG_USER_NAME);
      EXPECT_EQ(s.tags[1].first, KX_TAG_GROUP);
      EXPECT_EQ(s.tags[2], std::make_pair(uint32_t(KX_TAG_ALL), std::string("All")));
      EXPECT_EQ(s.group.rfind("Kavrix", 0), 0u) << s.name;
      handlers.insert(s.name);
    } else {
      EXPECT_EQ(s.className, "NodeInterface");
      EXPECT_FALSE(s.hasTags) << s.name;
      interfaces.insert(s.name);
    }
  }
  EXPECT_EQ(handlers, interfaces);
  EXPECT_EQ(servers[0].name, "KxMs_EPSI");
  EXPECT_EQ(servers[0].userName, "Epsilon");
  EXPECT_EQ(servers[0].group, "Kavrix/Const");
  EXPECT_EQ(servers[25].name, "KxMs_DIV");
  EXPECT_EQ(servers[25].group, "Kavrix/Math/Scalar_");
  size_t k = kxtest::kNodeTypeCount + kxtest::kSortedFirst;
  for (const char* name : kxtest::kSortedInterfaces) EXPECT_EQ(servers[k++].name, name);
  ASSERT_NE(host->findServer("NodeInterface", "KxMs_SQRT"), nullptr);
  EXPECT_EQ(host->findServer("NodeHandler", "KxMs_NOPE"), nullptr);
}

// ---- Services

TEST(HostServices, RefusingAnyNodeServiceFailsActivationWithTwo) {
  const char* services[] = {KX_SERVICE_NODE_FUNCS, KX_SERVICE_INPUT_FUNCS, KX_SERVICE_OUTPUT_FUNCS,
                            KX_SERVICE_INSTANCE_UPDATE};
  for (const char* name : services) {
    HostOptions options;
    options.refused = {name};
    auto host = kxtest::openHost(options);
    Host::HandlerSlots slots;
    EXPECT_EQ(host->activateHandler("KxMs_SQRT", slots), KX_ACTIVATE_NO_SERVICE) << name;
    EXPECT_EQ(host->serviceRequests().back(), name);
    host->allow(name);
    EXPECT_EQ(host->activateHandler("KxMs_SQRT", slots), KX_ACTIVATE_OK) << name;
    EXPECT_NE(slots.inst.create, nullptr);
    EXPECT_EQ(slots.handler.inst, &slots.inst);
    EXPECT_EQ(slots.handler.item, &slots.itemRecord);
  }
}

TEST(HostServices, AnswersByNameAndRecordsEveryRequest) {
  HostOptions options;
  options.systemId = 0x10000123u;
  options.framesPerSecond = 30.0;
  auto host = kxtest::openHost(options);
  KxGlobalFunc global = host->global();
  EXPECT_EQ(reinterpret_cast<uintptr_t>(global(KX_SERVICE_SYSTEM_ID, 0)), 0x10000123u);
  EXPECT_EQ(global("No Such Service", 0), nullptr);
  const auto* scene11 = static_cast<const KxSceneInfo*>(global(KX_SERVICE_SCENE_INFO_11, 0));
  const auto* scene4 = static_cast<const KxSceneInfo*>(global(KX_SERVICE_SCENE_INFO_4, 0));
  ASSERT_TRUE(scene11 && scene4);
  EXPECT_EQ(scene11->framesPerSecond, 30.0);
  EXPECT_EQ(scene4->framesPerSecond, 30.0);
  const auto* texture = static_cast<const KxTextureFuncs*>(global(KX_SERVICE_TEXTURE_FUNCS, 0));
  const double point[3] = {0.25, 1.5, -2.75};
  EXPECT_EQ(texture->noise(point), Host::noise(point));
  EXPECT_EQ(global(KX_SERVICE_INPUT_FUNCS, 0), global(KX_SERVICE_INPUT_FUNCS, 0));
  host->refuse(KX_SERVICE_XPANEL);
  EXPECT_EQ(global(KX_SERVICE_XPANEL, 0), nullptr);
  const std::vector<std::string> asked = {KX_SERVICE_SYSTEM_ID,     "No Such Service",
                                          KX_SERVICE_SCENE_INFO_11, KX_SERVICE_SCENE_INFO_4,
                                          KX_SERVICE_TEXTURE_FUNCS, KX_SERVICE_INPUT_FUNCS,
                                          KX_SERVICE_INPUT_FUNCS,   KX_SERVICE_XPANEL};
  EXPECT_EQ(host->serviceRequests(), asked);
}

TEST(HostServices, SystemIdDecidesWhetherTimeAsksForSceneServices) {
  for (const uintptr_t id : {uintptr_t(0), uintptr_t(KX_SYSTEM_ID_NO_SCENE)}) {
    HostOptions options;
    options.systemId = id;
    auto host = kxtest::openHost(options);
    Host::HandlerSlots slots;
    EXPECT_EQ(host->activateHandler("KxMs_TIME", slots), 0);
    const auto& asked = host->serviceRequests();
    const bool scene =
        std::find(asked.begin(), asked.end(), KX_SERVICE_SCENE_INFO_11) != asked.end();
    const bool time = std::find(asked.begin(), asked.end(), KX_SERVICE_TIME_INFO) != asked.end();
    EXPECT_EQ(scene, id == 0);
    EXPECT_EQ(time, id == 0);
  }
}

// ---- Nodes

TEST(HostNodes, CreateRecordsColourPreviewModeAndPorts) {
  auto host = kxtest::openHost();
  Node* node = kxtest::make(*host, "KxMs_SQRT");
  ASSERT_TRUE(node);
  const std::vector<std::string> log = {"nodeColor 90 120 100", "previewMode 0", "inputCreate 2 In",
                                        "outputCreate 2 Out"};
  EXPECT_EQ(host->callLog(), log);
  EXPECT_TRUE(node->colourSet);
  EXPECT_EQ(node->colour[1], 120);
  ASSERT_EQ(node->inputs.size(), 1u);
  EXPECT_EQ(node->inputs[0]->type, KX_TYPE_SCALAR);
  EXPECT_NE(node->inputs[0]->event, nullptr);
  EXPECT_EQ(node->output("Out")->type, KX_TYPE_SCALAR);
  std::string error;
  EXPECT_EQ(host->createNode("KxMs_NOPE", &error), nullptr);
  EXPECT_EQ(error, "no \"NodeHandler\" server named KxMs_NOPE");
  EXPECT_EQ(host->nodes().size(), 1u);
}

// ---- Evaluation

TEST(HostEvaluation, PullsThroughChainsOfModuleNodes) {
  auto host = kxtest::openHost();
  Node* first = kxtest::make(*host, "KxMs_SQRT");
  Node* second = kxtest::make(*host, "KxMs_SQRT");
  kxtest::feed(*host, first, "In", Value::scalar(16.0));
  std::string error;
  ASSERT_TRUE(host->connect(first, "Out", second, "In", &error)) << error;
  EXPECT_EQ(kxtest::scalarOut(*host, second), 2.0);
  EXPECT_EQ(kxtest::scalarOut(*host, first), 4.0);

  Node* cosine = kxtest::make(*host, "KxMs_COS");
  EXPECT_EQ(kxtest::scalarOut(*host, cosine), 1.0);  // unconnected: cos of the default 0
  Node* degrees = kxtest::make(*host, "KxMs_DEG");
  kxtest::feed(*host, degrees, "In", Value::scalar(3.141592653589793));
  EXPECT_EQ(kxtest::scalarOut(*host, degrees), 180.0);
  EXPECT_FALSE(host->evaluate(degrees, "NoSuchOutput").has_value());
  // A request for an output the node never made still gets its value.
  int foreign = 0;
  const auto requested = host->evaluateRequest(second, &foreign, KX_TYPE_SCALAR);
  ASSERT_TRUE(requested.has_value());
  EXPECT_EQ(requested->v[0], 2.0);
}

TEST(HostEvaluation, EachOutputIsEvaluatedOncePerSample) {
  auto host = openFixture();
  // Thirty stacked diamonds: without the per-sample cache this is 2^30 calls.
  Node* bottom = host->createConstant(Value::scalar(1.0));
  Node* level = bottom;
  std::vector<Node*> sums;
  std::string error;
  for (int k = 0; k < 30; ++k) {
    Node* sum = kxtest::make(*host, "Fx_SUM");
    ASSERT_TRUE(host->connect(level, "Out", sum, "A", &error)) << error;
    ASSERT_TRUE(host->connect(level, "Out", sum, "B", &error)) << error;
    sums.push_back(sum);
    level = sum;
  }
  EXPECT_EQ(kxtest::scalarOut(*host, level), 1073741824.0);
  for (Node* sum : sums) EXPECT_EQ(sum->evaluateCount.load(), 1u);
  EXPECT_EQ(kxtest::scalarOut(*host, level), 1073741824.0);
  for (Node* sum : sums) EXPECT_EQ(sum->evaluateCount.load(), 2u);  // a new sample
}

TEST(HostEvaluation, LongChainDoesNotOverflowTheStack) {
  auto host = kxtest::openHost();
  Node* upstream = host->createConstant(Value::scalar(1.0));
  std::vector<Node*> chain;
  std::string error;
  for (int k = 0; k < 100000; ++k) {
    Node* node = kxtest::make(*host, "KxMs_SQRT");
    ASSERT_TRUE(host->connect(upstream, "Out", node, "In", &error)) << error;
    chain.push_back(node);
    upstream = node;
  }
  EXPECT_EQ(kxtest::scalarOut(*host, upstream), 1.0);
  EXPECT_EQ(chain.front()->evaluateCount.load(), 1u);
  EXPECT_EQ(chain[50000]->evaluateCount.load(), 1u);
}

TEST(HostEvaluation, ConcurrentSamplesOnAnUnchangingGraph) {
  auto host = openFixture();
  Node* source = host->createConstant(Value::scalar(0.5));
  Node* echo = kxtest::make(*host, "Fx_ECHO_S");
  Node* sum = kxtest::make(*host, "Fx_SUM");
  std::string error;
  ASSERT_TRUE(host->connect(source, "Out", echo, "In", &error));
  ASSERT_TRUE(host->connect(echo, "Out", sum, "A", &error));
  ASSERT_TRUE(host->connect(echo, "Out", sum, "B", &error));
  constexpr int kThreads = 8, kSamples = 2000;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int k = 0; k < kSamples; ++k) {
        const auto value = host->evaluate(sum, "Out");
        if (!value || value->v[0] != 1.0) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(echo->evaluateCount.load(), uint64_t(kThreads * kSamples));
}

TEST(HostEvaluation, InputEvaluateWithAForeignRecordOrUnconnected) {
  auto host = openFixture();
  Node* echo = kxtest::make(*host, "Fx_ECHO_V");
  auto inputs = service<const KxInputFuncs*>(*host, KX_SERVICE_INPUT_FUNCS);
  unsigned char zeros[KX_NODAL_ACCESS_SIZE] = {};
  double destination[3] = {7.0, 8.0, 9.0};
  KxInputID in = echo->input("In");
  EXPECT_EQ(inputs->connected(in), 0);
  EXPECT_EQ(inputs->evaluate(in, zeros, destination), 0);
  EXPECT_EQ(destination[0], 7.0);
  EXPECT_EQ(destination[2], 9.0);
  kxtest::feed(*host, echo, "In", Value::vector(1.0, -2.0, 3.0));
  EXPECT_EQ(inputs->connected(in), 1);
  EXPECT_EQ(inputs->evaluate(in, zeros, destination), 1);
  EXPECT_EQ(destination[0], 1.0);
  EXPECT_EQ(destination[1], -2.0);
  EXPECT_EQ(destination[2], 3.0);
}

// ---- Connections

TEST(HostConnections, ConvertBetweenTypes) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const struct {
    Value from;
    const char* echo;
    Value expected;
  } cases[] = {
      {Value::scalar(2.5), "Fx_ECHO_V", Value::vector(2.5, 2.5, 2.5)},
      {Value::scalar(-0.0), "Fx_ECHO_C", Value::color(-0.0, -0.0, -0.0)},
      {Value::integer(-3), "Fx_ECHO_V", Value::vector(-3.0, -3.0, -3.0)},
      {Value::integer(7), "Fx_ECHO_S", Value::scalar(7.0)},
      {Value::scalar(-2.9), "Fx_ECHO_I", Value::integer(-2)},
      {Value::scalar(2.9), "Fx_ECHO_I", Value::integer(2)},
      {Value::scalar(1e10), "Fx_ECHO_I", Value::integer(2147483647)},
      {Value::scalar(-1e10), "Fx_ECHO_I", Value::integer(-2147483647 - 1)},
      {Value::scalar(2147483647.5), "Fx_ECHO_I", Value::integer(2147483647)},
      {Value::scalar(kNaN), "Fx_ECHO_I", Value::integer(0)},
      {Value::scalar(-kNaN), "Fx_ECHO_I", Value::integer(0)},
      {Value::color(0.1, 0.2, 0.3), "Fx_ECHO_V", Value::vector(0.1, 0.2, 0.3)},
      {Value::vector(-1.0, 0.0, 1.0), "Fx_ECHO_C", Value::color(-1.0, 0.0, 1.0)},
      {Value::scalar(-0.0), "Fx_ECHO_S", Value::scalar(-0.0)},
  };
  auto host = openFixture();
  for (const auto& c : cases) {
    Node* echo = kxtest::make(*host, c.echo);
    kxtest::feed(*host, echo, "In", c.from);
    const auto out = host->evaluate(echo, "Out");
    ASSERT_TRUE(out.has_value()) << c.echo;
    EXPECT_EQ(out->type, c.expected.type);
    if (c.expected.type == KX_TYPE_INTEGER) {
      EXPECT_EQ(out->i, c.expected.i) << c.from.v[0];
    } else {
      for (int k = 0; k < (c.expected.type == KX_TYPE_SCALAR ? 1 : 3); ++k) {
        EXPECT_TRUE(sameBits(out->v[k], c.expected.v[k])) << c.echo << " " << out->v[k];
      }
    }
  }
}

TEST(HostConnections, RefusesTripleIntoSingleTypes) {
  auto host = openFixture();
  const struct {
    Value from;
    const char* echo;
  } refused[] = {{Value::vector(1, 2, 3), "Fx_ECHO_S"},
                 {Value::color(1, 2, 3), "Fx_ECHO_I"},
                 {Value::vector(1, 2, 3), "Fx_ECHO_I"},
                 {Value::color(1, 2, 3), "Fx_ECHO_S"}};
  for (const auto& c : refused) {
    Node* echo = kxtest::make(*host, c.echo);
    Node* source = host->createConstant(c.from);
    std::string error;
    EXPECT_FALSE(host->connect(source, "Out", echo, "In", &error));
    EXPECT_NE(error.find("type mismatch"), std::string::npos) << error;
    EXPECT_EQ(echo->input("In")->source, nullptr);
    EXPECT_TRUE(host->inputEvents(echo->input("In")).empty());
  }
}

TEST(HostConnections, RefusesCycles) {
  auto host = kxtest::openHost();
  Node* a = kxtest::make(*host, "KxMs_SQRT");
  Node* b = kxtest::make(*host, "KxMs_SQRT");
  Node* c = kxtest::make(*host, "KxMs_SQRT");
  std::string error;
  ASSERT_TRUE(host->connect(a, "Out", b, "In", &error));
  ASSERT_TRUE(host->connect(b, "Out", c, "In", &error));
  EXPECT_FALSE(host->connect(c, "Out", a, "In", &error));
  EXPECT_NE(error.find("cycle"), std::string::npos) << error;
  EXPECT_FALSE(host->connect(a, "Out", a, "In", &error));
  EXPECT_EQ(a->input("In")->source, nullptr);
  EXPECT_TRUE(host->inputEvents(a->input("In")).empty());
  // Reconnecting b from a new source frees the loop c -> b.
  Node* d = kxtest::make(*host, "KxMs_SQRT");
  ASSERT_TRUE(host->connect(d, "Out", b, "In", &error));
  EXPECT_FALSE(host->connect(c, "Out", d, "In", &error));
  EXPECT_TRUE(host->connect(c, "Out", a, "In", &error)) << error;
}

TEST(HostConnections, InputEventsOnConnectReconnectDisconnectAndDestroy) {
  auto host = openFixture();
  Node* echo = kxtest::make(*host, "Fx_ECHO_I");
  Node* first = host->createConstant(Value::integer(1));
  Node* second = host->createConstant(Value::integer(2));
  hostsim::Input* in = echo->input("In");
  std::string error;
  ASSERT_TRUE(host->connect(first, "Out", echo, "In", &error));
  EXPECT_EQ(fx(echo).eventCount, 1);
  EXPECT_EQ(fx(echo).lastEvent, hostsim::kInputConnected);
  EXPECT_EQ(fx(echo).lastType, KX_TYPE_INTEGER);
  EXPECT_EQ(fx(echo).lastInput, in);
  ASSERT_TRUE(host->connect(second, "Out", echo, "In", &error));
  const std::vector<std::pair<int32_t, int32_t>> reconnected = {{1, 4}, {2, 4}, {1, 4}};
  EXPECT_EQ(host->inputEvents(in), reconnected);
  EXPECT_EQ(fx(echo).eventCount, 3);
  EXPECT_EQ(host->evaluate(echo, "Out")->i, 2);
  host->disconnect(in);
  EXPECT_EQ(fx(echo).lastEvent, hostsim::kInputDisconnected);
  EXPECT_EQ(fx(echo).eventCount, 4);
  EXPECT_EQ(host->evaluate(echo, "Out")->i, 0);
  host->disconnect(in);  // nothing to break
  EXPECT_EQ(fx(echo).eventCount, 4);

  ASSERT_TRUE(host->connect(first, "Out", echo, "In", &error));
  host->destroyNode(first);
  EXPECT_EQ(fx(echo).lastEvent, hostsim::kInputDisconnected);
  EXPECT_EQ(fx(echo).eventCount, 6);
  EXPECT_EQ(in->source, nullptr);
  EXPECT_EQ(host->nodes().size(), 2u);
}

TEST(HostNodes, DestroyBreaksBothSidesAndCallsDestroy) {
  auto host = kxtest::openHost();
  Node* source = host->createConstant(Value::scalar(81.0));
  Node* middle = kxtest::make(*host, "KxMs_SQRT");
  Node* last = kxtest::make(*host, "KxMs_SQRT");
  std::string error;
  ASSERT_TRUE(host->connect(source, "Out", middle, "In", &error));
  ASSERT_TRUE(host->connect(middle, "Out", last, "In", &error));
  EXPECT_EQ(kxtest::scalarOut(*host, last), 3.0);
  host->destroyNode(middle);
  EXPECT_TRUE(source->outputs[0]->feedsNothing());
  EXPECT_EQ(last->input("In")->source, nullptr);
  EXPECT_EQ(host->inputEvents(last->input("In")).back().first, hostsim::kInputDisconnected);
  EXPECT_EQ(kxtest::scalarOut(*host, last), 0.0);
  EXPECT_EQ(host->nodes().size(), 2u);
}

// ---- Persistence

TEST(HostPersistence, OneInputDefaultTravelsAsTheNearestFloat) {
  auto host = kxtest::openHost();
  Node* node = kxtest::make(*host, "KxMs_SQRT");
  Block block;
  block.id = 0x56414C30u;  // VAL0
  block.floats = {0.1f};
  host->load(node, {block});
  EXPECT_TRUE(sameBits(kxtest::scalarOut(*host, node), std::sqrt(double(0.1f))));
  const Blocks saved = host->save(node);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].id, 0x56414C30u);
  EXPECT_EQ(saved[0].token, "val0");
  EXPECT_FALSE(saved[0].ints);
  ASSERT_EQ(saved[0].floats.size(), 1u);
  EXPECT_EQ(saved[0].floats[0], 0.1f);

  std::string error;
  Node* copy = host->copyNode(node, &error);
  ASSERT_NE(copy, nullptr) << error;
  EXPECT_NE(copy->instance, node->instance);
  EXPECT_TRUE(sameBits(kxtest::scalarOut(*host, copy), std::sqrt(double(0.1f))));
  EXPECT_EQ(host->save(copy)[0].floats, saved[0].floats);

  Block ints;  // numbers written as ints read back as floats
  ints.id = 0x56414C30u;
  ints.ints = true;
  ints.intValues = {9};
  host->load(copy, {ints});
  EXPECT_EQ(kxtest::scalarOut(*host, copy), 3.0);
}

TEST(HostPersistence, LoadStateFindsReadsAndLeavesBlocks) {
  auto host = openFixture();
  Node* node = kxtest::make(*host, "Fx_STORE");
  const uint32_t kFloats = FX_BLOCK('F', 'L', 'T', 'S');
  const uint32_t kInts = FX_BLOCK('I', 'N', 'T', 'S');
  const uint32_t kPart = FX_BLOCK('P', 'A', 'R', 'T');
  Blocks blocks(5);
  blocks[0].id = FX_BLOCK('S', 'K', 'I', 'P');
  blocks[0].floats = {1.0f};
  blocks[1].id = kPart;  // left without end-block after one of three
  blocks[1].floats = {4.0f, 5.0f, 6.0f};
  blocks[2].id = kFloats;  // five floats, of which four are read as ints
  blocks[2].floats = {1.9f, -1.9f, 3e9f, std::numeric_limits<float>::quiet_NaN(), 5.0f};
  blocks[3].id = kInts;
  blocks[3].ints = true;
  blocks[3].intValues = {16777217, -2};
  blocks[4].id = kFloats;
  host->load(node, blocks);
  const FxInstance& self = fx(node);
  ASSERT_EQ(self.foundCount, 4);
  EXPECT_EQ(self.found[0], kPart);
  EXPECT_EQ(self.found[1], kFloats);
  EXPECT_EQ(self.found[2], kInts);
  EXPECT_EQ(self.found[3], kFloats);
  ASSERT_EQ(self.readCount, 4);
  EXPECT_EQ(self.readCounts[0], 1);
  EXPECT_EQ(self.readCounts[1], 4);
  EXPECT_EQ(self.readCounts[2], 2);
  EXPECT_EQ(self.readCounts[3], 0);
  EXPECT_EQ(self.ints[0], 1);
  EXPECT_EQ(self.ints[1], -1);
  EXPECT_EQ(self.ints[2], 2147483647);
  EXPECT_EQ(self.ints[3], 0);
  EXPECT_EQ(self.floats[0], 16777216.0f);
  EXPECT_EQ(self.floats[1], -2.0f);

  const Blocks saved = host->save(node);
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].token, "floats");
  EXPECT_EQ(saved[0].floats, (std::vector<float>{1.5f, -2.5f}));
  EXPECT_TRUE(saved[1].ints);
  EXPECT_EQ(saved[1].token, "ints");
  EXPECT_EQ(saved[1].intValues, (std::vector<int32_t>{3, -4}));
}

// ---- Time and noise

TEST(HostTime, NewTimeReachesNodesWhenTheFrameChanges) {
  auto host = openFixture();
  Node* first = kxtest::make(*host, "Fx_STORE");
  Node* second = kxtest::make(*host, "Fx_STORE");
  host->setFrame(0);  // already there
  EXPECT_EQ(fx(first).newTimeCount, 0);
  host->setFrame(48);
  EXPECT_EQ(fx(first).newTimeCount, 1);
  EXPECT_EQ(fx(second).lastFrame, 48);
  EXPECT_EQ(fx(second).lastTime, 2.0);
  EXPECT_EQ(host->timeInfo().frame, 48);
  EXPECT_EQ(host->timeInfo().time, 2.0);
  EXPECT_EQ(kxtest::scalarOut(*host, first, "Time"), 2.0);
  host->setFrame(48);
  EXPECT_EQ(fx(first).newTimeCount, 1);
  host->setFramesPerSecond(25.0);
  host->setFrame(10);
  EXPECT_EQ(fx(first).lastTime, 0.4);
  EXPECT_EQ(service<const KxSceneInfo*>(*host, KX_SERVICE_SCENE_INFO_4)->framesPerSecond, 25.0);
}

TEST(HostNoise, DeterministicInRangeAndHalfOnTheLattice) {
  double low = 1.0, high = 0.0;
  for (int i = 0; i < 2000; ++i) {
    const double p[3] = {i * 0.137 - 50.0, i * 0.071 + 3.3, -i * 0.029};
    const double n = Host::noise(p);
    EXPECT_EQ(n, Host::noise(p));
    ASSERT_GE(n, 0.0);
    ASSERT_LE(n, 1.0);
    low = std::min(low, n);
    high = std::max(high, n);
  }
  EXPECT_LT(low, 0.3);
  EXPECT_GT(high, 0.7);
  const double lattice[3] = {3.0, -7.0, 12.0};
  EXPECT_EQ(Host::noise(lattice), 0.5);
  const double bad[3] = {std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0};
  EXPECT_EQ(Host::noise(bad), 0.5);
}

// ---- Panels

TEST(HostPanels, RecordsThePanelAndDrivesGetAndSet) {
  auto host = openFixture();
  Node* sum = kxtest::make(*host, "Fx_SUM");
  hostsim::Panel* panel = nullptr;
  ASSERT_EQ(host->openPanel(sum, &panel), KX_ACTIVATE_OK);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(host->panels().back().get(), panel);
  EXPECT_EQ(panel->kind, KX_PANEL_KIND);
  ASSERT_EQ(panel->controls.size(), 4u);
  EXPECT_STREQ(panel->controls[2].kind, "iChoice");
  ASSERT_EQ(panel->data.size(), 4u);
  EXPECT_EQ(panel->bound, sum->instance);
  EXPECT_EQ(panel->dataSlots.at(0), sum->instance);

  ASSERT_EQ(panel->hints.size(), 2u);
  EXPECT_EQ(panel->hintIds, (std::vector<uint32_t>{0, 0}));
  const auto& first = panel->hints[0];
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[0].tag, KX_HINT_CHANGE_NOTIFY);
  EXPECT_NE(panel->changeNotify, nullptr);
  EXPECT_EQ(first[1].tag, KX_HINT_INPUT_DEFAULT);
  EXPECT_EQ(first[1].args, (std::vector<uintptr_t>{0x8001, 1}));
  EXPECT_EQ(first[2].tag, KX_HINT_CHOICE_ITEMS);
  ASSERT_EQ(first[2].args.size(), 3u);
  EXPECT_STREQ(reinterpret_cast<const char* const*>(first[2].args[1])[1], "Two");
  EXPECT_EQ(first[3].tag, KX_HINT_SIDE_BY_SIDE);
  EXPECT_EQ(first[3].args, (std::vector<uintptr_t>{0x8001}));
  const auto& second = panel->hints[1];
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].tag, KX_HINT_NO_EFFECT);
  EXPECT_EQ(second[0].args, (std::vector<uintptr_t>{0x8004}));
  EXPECT_EQ(second[1].tag, 0x12345678u);
  EXPECT_FALSE(second[1].known);

  hostsim::Panel* again = nullptr;
  ASSERT_EQ(host->openPanel(sum, &again), KX_ACTIVATE_OK);
  EXPECT_EQ(again, panel);
  EXPECT_EQ(host->panels().size(), 1u);

  EXPECT_EQ(host->panelEdit(panel, 0x8002, Value::scalar(0.25)), KX_PANEL_SET_STORED);
  EXPECT_EQ(host->instanceUpdateCount(), 1);
  EXPECT_EQ(host->callLog().back(), "instanceUpdate NodeHandler");
  EXPECT_EQ(host->panelEdit(panel, 0x8003, Value::integer(1)), KX_PANEL_SET_STORED);
  EXPECT_EQ(host->panelValue(panel, 0x8003)->i, 1);
  EXPECT_EQ(host->panelEdit(panel, 0x8004, Value::vector(1, 2, 3)), KX_PANEL_SET_STORED);
  EXPECT_EQ(host->panelValue(panel, 0x8004)->v[2], 3.0);
  EXPECT_EQ(host->panelEdit(panel, 0x8099, Value::scalar(1)), KX_PANEL_SET_REFUSED);
  EXPECT_EQ(host->panelValue(panel, 0x8099), std::nullopt);
  EXPECT_EQ(kxtest::scalarOut(*host, sum), 0.25);

  const size_t refreshes = panel->refreshes.size();
  EXPECT_EQ(host->panelValue(panel, 0x8001)->v[0], 0.0);
  Node* source = kxtest::feed(*host, sum, "A", Value::scalar(2.0));
  EXPECT_EQ(panel->refreshes.size(), refreshes + 1);
  EXPECT_EQ(host->panelValue(panel, 0x8001), std::nullopt);  // ghosted
  EXPECT_EQ(kxtest::scalarOut(*host, sum), 2.25);
  host->destroyNode(source);
  EXPECT_EQ(host->panelValue(panel, 0x8001)->v[0], 0.0);

  host->destroyNode(sum);
  EXPECT_TRUE(panel->destroyed);
}

TEST(HostPanels, OldInterfaceVersionAndNodesWithoutPanel) {
  HostOptions options;
  options.interfaceVersion = KX_INTERFACE_VERSION_MIN - 1;
  auto old = openFixture(options);
  Node* sum = kxtest::make(*old, "Fx_SUM");
  hostsim::Panel* panel = nullptr;
  EXPECT_EQ(old->openPanel(sum, &panel), KX_ACTIVATE_BAD_VERSION);
  EXPECT_EQ(panel, nullptr);
  EXPECT_TRUE(old->panels().empty());

  auto host = openFixture();
  Node* echo = kxtest::make(*host, "Fx_ECHO_S");
  EXPECT_EQ(host->openPanel(echo, &panel), KX_ACTIVATE_OK);
  EXPECT_EQ(panel, nullptr);
}

// ---- Previews

TEST(HostPreview, RecordsDrawingCalls) {
  auto host = openFixture();
  Node* view = kxtest::make(*host, "Fx_PREVIEW");
  EXPECT_EQ(view->previewMode, 1);
  kxtest::feed(*host, view, "In", Value::scalar(1.5));
  const std::vector<DrawCall> calls = host->preview(view, 120, 80);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, DrawCall::Box);
  EXPECT_EQ(calls[0].colour, 0x01000000u);
  EXPECT_EQ(calls[0].x2, 120);
  EXPECT_EQ(calls[0].y2, 80);
  EXPECT_EQ(calls[1].kind, DrawCall::Text);
  EXPECT_EQ(calls[1].text, "+1.50000");
  EXPECT_EQ(calls[1].y, 13);
  EXPECT_EQ(calls[2].kind, DrawCall::Line);
  EXPECT_EQ(calls[2].x2, 120);
  EXPECT_EQ(calls[2].y2, 37);
  Node* echo = kxtest::make(*host, "Fx_ECHO_S");
  EXPECT_TRUE(host->preview(echo, 10, 10).empty());  // no custom preview
}

// A long-lived host (a fuzzer, an editing session) reuses the cache slots of
// destroyed nodes, so its per-sample caches stay the size of its graph.
TEST(HostEvaluation, DestroyedNodesGiveTheirCacheSlotsBack) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  size_t highest = 0;
  for (int round = 0; round < 50; ++round) {
    hostsim::Node* node = kxtest::make(*host, "KxMs_SQRT");
    hostsim::Node* source = kxtest::feed(*host, node, "In", hostsim::Value::scalar(4.0));
    EXPECT_EQ(kxtest::scalarOut(*host, node), 2.0);
    highest = std::max({highest, node->outputs[0]->slot, source->outputs[0]->slot});
    host->destroyNode(node);
    host->destroyNode(source);
  }
  EXPECT_LT(highest, 2u);
}

}  // namespace
