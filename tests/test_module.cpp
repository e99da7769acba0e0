// The module as a host first sees it: descriptor, server table, activations.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/catalogue.h"
#include "tests/kavrix_test.h"

namespace {

using hostsim::Host;

using kxtest::kNodeRows;

// The record layouts are asserted where they are declared (host/host_api.h).

// The header words are written out, not taken from host/host_api.h: they are
// what a real host checks, and a slip in the header must not hide here.
TEST(Descriptor, HeaderWordsAndStartup) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  const KxModuleDescriptor& d = host->descriptor();
  EXPECT_EQ(d.sync, 0x04121994u);
  EXPECT_EQ(d.version, 3u);
  EXPECT_EQ(d.machine, 0x300u);
  EXPECT_EQ(d.reserved, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(host->startupValue()), 4u);
  EXPECT_NE(d.servers, nullptr);
}

// The published table on its own terms: the "NodeHandler" records with
// their tags in the catalogue's order, then the "NodeInterface" records
// without tags in the same order but for one span sorted by name, then four
// zero fields. The figures and tag codes are written out, not taken from the
// catalogue or host/host_api.h: hosts and saved scenes have seen them, and a
// new node type changes them here, on purpose.
TEST(ServerTable, PublishedTable) {
  EXPECT_EQ(kxtest::kNodeTypeCount, 89u);
  EXPECT_EQ(kxtest::kPanelCount, 63u);
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  const auto& servers = host->servers();
  ASSERT_EQ(servers.size(), 178u);
  const size_t count = kxtest::kNodeTypeCount;
  ASSERT_EQ(servers.size(), 2 * count);
  for (size_t i = 0; i < servers.size(); ++i) {
    const hostsim::ServerInfo& s = servers[i];
    const bool handler = i < count;
    const size_t n = handler ? i : i - count;
    SCOPED_TRACE("position " + std::to_string(i + 1));
    const size_t sorted = n - kxtest::kSortedFirst;
    const char* name = !handler && sorted < std::size(kxtest::kSortedInterfaces)
                           ? kxtest::kSortedInterfaces[sorted]
                           : kNodeRows[n].server;
    EXPECT_EQ(s.className, handler ? "NodeHandler" : "NodeInterface");
    EXPECT_EQ(s.name, name);
    EXPECT_EQ(s.hasTags, handler);
    EXPECT_EQ(host->descriptor().servers[i].tags != nullptr, handler);
    if (handler) {
      const std::vector<std::pair<uint32_t, std::string>> tags = {
          {0x0, kNodeRows[n].user}, {0x70000, kNodeRows[n].group}, {0x80000, "All"}};
      EXPECT_EQ(s.tags, tags);
    }
  }
  const KxServerRecord& end = host->descriptor().servers[2 * count];
  EXPECT_EQ(end.className, nullptr);
  EXPECT_EQ(end.serverName, nullptr);
  EXPECT_EQ(end.activate, nullptr);
  EXPECT_EQ(end.tags, nullptr);
}

// Sentinels show which slots an activation wrote.
void* const kSentinel = reinterpret_cast<void*>(uintptr_t{0x5A5A5A5A});

Host::HandlerSlots sentinelSlots() {
  Host::HandlerSlots slots;
  void* const s = kSentinel;
  slots.inst.priv = s;
  slots.inst.create = reinterpret_cast<KxCreateFunc>(s);
  slots.inst.destroy = reinterpret_cast<KxDestroyFunc>(s);
  slots.inst.copy = reinterpret_cast<KxCopyFunc>(s);
  slots.inst.load = reinterpret_cast<KxLoadFunc>(s);
  slots.inst.save = reinterpret_cast<KxSaveFunc>(s);
  slots.inst.describe = reinterpret_cast<KxDescribeFunc>(s);
  slots.rend.init = reinterpret_cast<KxRenderInitFunc>(s);
  slots.rend.cleanup = reinterpret_cast<KxRenderCleanupFunc>(s);
  slots.rend.newTime = reinterpret_cast<KxNewTimeFunc>(s);
  slots.handler.evaluate = reinterpret_cast<KxEvaluateFunc>(s);
  slots.handler.customPreview = reinterpret_cast<KxPreviewFunc>(s);
  slots.handler.flags = reinterpret_cast<KxFlagsFunc>(s);
  return slots;
}

template <typename F>
bool untouched(F f) {
  return reinterpret_cast<void*>(f) == kSentinel;
}

// Every handler stores its KindParam: the number of its row, the host's
// global function (Time, Frm2Time), or a one-input function, a different
// one for each of those node types.
TEST(Activation, EveryHandlerStoresItsKindParam) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  std::vector<void*> functions;
  for (const kxtest::NodeRow& row : kNodeRows) {
    Host::HandlerSlots slots = sentinelSlots();
    ASSERT_EQ(host->activateHandler(row.server, slots), KX_ACTIVATE_OK) << row.server;
    if (row.kind == kxtest::kKindFunction) {
      EXPECT_NE(slots.inst.priv, nullptr) << row.server;
      EXPECT_EQ(std::count(functions.begin(), functions.end(), slots.inst.priv), 0) << row.server;
      functions.push_back(slots.inst.priv);
    } else if (row.kind == kxtest::kKindGlobal) {
      EXPECT_EQ(reinterpret_cast<KxGlobalFunc>(slots.inst.priv), host->global()) << row.server;
    } else {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(slots.inst.priv), row.kind) << row.server;
    }
  }
  EXPECT_EQ(functions.size(), kxtest::kFunctionCount);
}

TEST(Activation, CommonWiringFillsEverySlotButDescriptionAndItem) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Host::HandlerSlots slots = sentinelSlots();
  ASSERT_EQ(host->activateHandler("KxMs_ADD", slots), KX_ACTIVATE_OK);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(slots.inst.priv), kxtest::kind::kColourArith);
  EXPECT_FALSE(untouched(slots.inst.create));
  EXPECT_FALSE(untouched(slots.inst.destroy));
  EXPECT_FALSE(untouched(slots.inst.copy));
  EXPECT_TRUE(untouched(slots.inst.describe));
  EXPECT_EQ(slots.handler.item, &slots.itemRecord);
  EXPECT_EQ(slots.rend.init(nullptr, 0), nullptr);
  slots.rend.cleanup(nullptr);
  EXPECT_EQ(slots.rend.newTime(nullptr, 1, 0.5), nullptr);
  EXPECT_EQ(slots.handler.flags(nullptr), 0u);
  EXPECT_TRUE(untouched(slots.handler.customPreview));
  EXPECT_FALSE(untouched(slots.handler.evaluate));
}

// Every node type fills every slot its wiring owns: a slot left to the host's
// garbage would be called on the first render.
TEST(Activation, EveryNodeTypeFillsItsSlots) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  for (const kxtest::NodeRow& row : kNodeRows) {
    SCOPED_TRACE(row.server);
    const bool view = std::string_view(row.server).starts_with("KxT_VIEW");
    Host::HandlerSlots slots = sentinelSlots();
    ASSERT_EQ(host->activateHandler(row.server, slots), 0);
    EXPECT_FALSE(untouched(slots.inst.create));
    EXPECT_FALSE(untouched(slots.inst.destroy));
    EXPECT_FALSE(untouched(slots.inst.copy));
    EXPECT_FALSE(untouched(slots.inst.load));
    EXPECT_FALSE(untouched(slots.inst.save));
    EXPECT_TRUE(untouched(slots.inst.describe));
    EXPECT_FALSE(untouched(slots.rend.init));
    EXPECT_FALSE(untouched(slots.rend.cleanup));
    EXPECT_FALSE(untouched(slots.rend.newTime));
    EXPECT_EQ(untouched(slots.handler.flags), view);
    EXPECT_EQ(untouched(slots.handler.customPreview), !view);
    EXPECT_FALSE(untouched(slots.handler.evaluate));
    EXPECT_EQ(slots.handler.evaluate == nullptr, view);
    EXPECT_NE(slots.inst.create, nullptr);
    EXPECT_NE(slots.inst.copy, nullptr);
    EXPECT_NE(slots.inst.load, nullptr);
    EXPECT_NE(slots.inst.save, nullptr);
    EXPECT_NE(slots.rend.cleanup, nullptr);
    EXPECT_NE(slots.rend.newTime, nullptr);
  }
}

TEST(Activation, PersistenceVariantsAreSharedCallbacks) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  auto slotsOf = [&](const char* server) {
    Host::HandlerSlots slots = sentinelSlots();
    EXPECT_EQ(host->activateHandler(server, slots), KX_ACTIVATE_OK) << server;
    return slots;
  };
  const auto add = slotsOf("KxMs_ADD"), sqrt = slotsOf("KxMs_SQRT");
  const auto sign = slotsOf("KxMs_SIGN"), g2p = slotsOf("KxT_G2P");
  const auto vadd = slotsOf("KxMv_ADD"), slerp = slotsOf("KxT_SLPMT");
  EXPECT_EQ(add.inst.load, sqrt.inst.load);
  EXPECT_EQ(add.inst.save, sqrt.inst.save);
  EXPECT_EQ(add.inst.copy, vadd.inst.copy);  // vector-default copies generically
  EXPECT_NE(add.inst.load, vadd.inst.load);
  EXPECT_EQ(vadd.inst.save, slerp.inst.save);
  EXPECT_EQ(sign.inst.load, g2p.inst.load);
  EXPECT_NE(sign.inst.load, add.inst.load);
  EXPECT_EQ(sign.inst.copy(nullptr, nullptr), nullptr);  // the none variant touches nothing
  EXPECT_EQ(add.inst.destroy, vadd.inst.destroy);
}

TEST(Activation, OneInputWiringUsesTheFunctionAsKindParam) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Host::HandlerSlots sqrt = sentinelSlots(), log = sentinelSlots(), cos = sentinelSlots(),
                     sin = sentinelSlots(), g2p = sentinelSlots();
  ASSERT_EQ(host->activateHandler("KxMs_SQRT", sqrt), KX_ACTIVATE_OK);
  ASSERT_EQ(host->activateHandler("KxMs_LOG", log), KX_ACTIVATE_OK);
  ASSERT_EQ(host->activateHandler("KxMs_COS", cos), KX_ACTIVATE_OK);
  ASSERT_EQ(host->activateHandler("KxMs_SIN", sin), KX_ACTIVATE_OK);
  ASSERT_EQ(host->activateHandler("KxT_G2P", g2p), KX_ACTIVATE_OK);
  EXPECT_NE(sqrt.inst.priv, log.inst.priv);
  auto fn = [](const Host::HandlerSlots& s) {
    return reinterpret_cast<double (*)(double)>(s.inst.priv);
  };
  EXPECT_EQ(fn(sqrt)(9.0), 3.0);
  EXPECT_EQ(fn(g2p)(0.5), 128.0);
  EXPECT_EQ(sqrt.inst.create, log.inst.create);
  EXPECT_EQ(sqrt.inst.create, g2p.inst.create);  // G2P shares the one-input create
  EXPECT_EQ(cos.inst.create, sin.inst.create);   // the trigonometric create
  EXPECT_NE(cos.inst.create, sqrt.inst.create);
  EXPECT_EQ(sqrt.handler.evaluate, g2p.handler.evaluate);
}

TEST(Activation, NodeServicesAreAskedOnceInOrderAndRetriedAfterARefusal) {
  hostsim::HostOptions options;
  options.refused = {KX_SERVICE_INSTANCE_UPDATE};
  auto host = kxtest::openHost(options);
  ASSERT_TRUE(host);
  Host::HandlerSlots slots = sentinelSlots();
  EXPECT_EQ(host->activateHandler("KxMs_SQRT", slots), KX_ACTIVATE_NO_SERVICE);
  EXPECT_EQ(host->serviceRequests(),
            (std::vector<std::string>{KX_SERVICE_NODE_FUNCS, KX_SERVICE_INPUT_FUNCS,
                                      KX_SERVICE_OUTPUT_FUNCS, KX_SERVICE_INSTANCE_UPDATE}));
  EXPECT_TRUE(untouched(slots.inst.create));
  EXPECT_TRUE(untouched(slots.inst.priv));
  host->allow(KX_SERVICE_INSTANCE_UPDATE);
  host->clearServiceRequests();
  EXPECT_EQ(host->activateHandler("KxMs_SQRT", slots), KX_ACTIVATE_OK);
  EXPECT_EQ(host->serviceRequests(), std::vector<std::string>{KX_SERVICE_INSTANCE_UPDATE});
  host->clearServiceRequests();
  EXPECT_EQ(host->activateHandler("KxMs_ADD", slots), KX_ACTIVATE_OK);
  EXPECT_TRUE(host->serviceRequests().empty());
}

TEST(Activation, LogicWiringWritesItsKindBeforeTheServices) {
  hostsim::HostOptions options;
  options.refused = {KX_SERVICE_NODE_FUNCS};
  auto host = kxtest::openHost(options);
  ASSERT_TRUE(host);
  const char* servers[] = {"KxT_LGC1", "KxT_LGC2", "KxT_LGC1V", "KxT_LGC2V"};
  for (uintptr_t type = 0; type < 4; ++type) {
    Host::HandlerSlots slots = sentinelSlots();
    EXPECT_EQ(host->activateHandler(servers[type], slots), KX_ACTIVATE_NO_SERVICE);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(slots.inst.priv), type);
    EXPECT_FALSE(untouched(slots.inst.create));
    EXPECT_FALSE(untouched(slots.handler.evaluate));
    EXPECT_TRUE(untouched(slots.inst.destroy));
    EXPECT_TRUE(untouched(slots.inst.load));
  }
  host->allow(KX_SERVICE_NODE_FUNCS);
  Host::HandlerSlots slots = sentinelSlots();
  EXPECT_EQ(host->activateHandler("KxT_LGC2V", slots), KX_ACTIVATE_OK);
  EXPECT_FALSE(untouched(slots.inst.load));
  EXPECT_EQ(slots.handler.flags(nullptr), 0u);
}

TEST(Activation, MissingDrawServiceRefusesOnlyTheViewNodes) {
  hostsim::HostOptions options;
  options.refused = {KX_SERVICE_DRAW_FUNCS};
  auto host = kxtest::openHost(options);
  ASSERT_TRUE(host);
  for (size_t i = 0; i < kxtest::kNodeTypeCount; ++i) {
    Host::HandlerSlots slots = sentinelSlots();
    const std::string server = kNodeRows[i].server;
    const bool view = server.rfind("KxT_VIEW", 0) == 0;
    EXPECT_EQ(host->activateHandler(server, slots), view ? KX_ACTIVATE_NO_SERVICE : KX_ACTIVATE_OK)
        << server;
    if (view) {
      EXPECT_TRUE(untouched(slots.inst.create)) << server;
    }
  }
}

TEST(Activation, ViewWiringLeavesEvaluateNullAndFlagsAlone) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  const std::pair<const char*, uintptr_t> views[] = {
      {"KxT_VIEW", 0}, {"KxT_VIEWI", 3}, {"KxT_VIEWS", 1}, {"KxT_VIEWV", 2}};
  Host::HandlerSlots common = sentinelSlots();
  ASSERT_EQ(host->activateHandler("KxMs_SQRT", common), KX_ACTIVATE_OK);
  for (const auto& [server, type] : views) {
    Host::HandlerSlots slots = sentinelSlots();
    ASSERT_EQ(host->activateHandler(server, slots), KX_ACTIVATE_OK) << server;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(slots.inst.priv), type);
    EXPECT_EQ(slots.handler.evaluate, nullptr);
    EXPECT_TRUE(untouched(slots.handler.flags));
    EXPECT_FALSE(untouched(slots.handler.customPreview));
    EXPECT_NE(slots.inst.destroy, common.inst.destroy);
    EXPECT_EQ(slots.rend.init(nullptr, 0), nullptr);
    EXPECT_EQ(slots.inst.save(nullptr, nullptr), nullptr);
  }
  EXPECT_EQ(host->serviceRequests().front(), KX_SERVICE_NODE_FUNCS);
}

TEST(Activation, TimeAndFrm2TimeAskForSceneServicesOnlyWhenOffered) {
  struct Case {
    uintptr_t systemId;
    std::vector<const char*> order;  // servers activated in order
    std::vector<std::string> requests;
  } cases[] = {
      {0, {"KxMs_TIME"}, {KX_SERVICE_SYSTEM_ID, KX_SERVICE_SCENE_INFO_11, KX_SERVICE_TIME_INFO}},
      {0,
       {"KxT_F2T", "KxMs_TIME"},
       {KX_SERVICE_SYSTEM_ID, KX_SERVICE_SCENE_INFO_4, KX_SERVICE_SYSTEM_ID, KX_SERVICE_TIME_INFO}},
      {0,
       {"KxMs_TIME", "KxT_F2T"},
       {KX_SERVICE_SYSTEM_ID, KX_SERVICE_SCENE_INFO_11, KX_SERVICE_TIME_INFO,
        KX_SERVICE_SYSTEM_ID}},
      {KX_SYSTEM_ID_NO_SCENE,
       {"KxMs_TIME", "KxT_F2T"},
       {KX_SERVICE_SYSTEM_ID, KX_SERVICE_SYSTEM_ID}},
      {0x1FFFFFFF, {"KxT_F2T"}, {KX_SERVICE_SYSTEM_ID}},
  };
  for (const Case& c : cases) {
    hostsim::HostOptions options;
    options.systemId = c.systemId;
    auto host = kxtest::openHost(options);
    ASSERT_TRUE(host);
    Host::HandlerSlots warm = sentinelSlots();
    ASSERT_EQ(host->activateHandler("KxMs_SQRT", warm), KX_ACTIVATE_OK);
    host->clearServiceRequests();
    for (const char* server : c.order) {
      Host::HandlerSlots slots = sentinelSlots();
      EXPECT_EQ(host->activateHandler(server, slots), KX_ACTIVATE_OK) << server;
      EXPECT_EQ(reinterpret_cast<KxGlobalFunc>(slots.inst.priv), host->global());
    }
    EXPECT_EQ(host->serviceRequests(), c.requests) << c.order.front() << " " << c.systemId;
  }
}

TEST(Activation, RefusedSceneServicesFailTimeButLeaveTheCommonSlots) {
  hostsim::HostOptions options;
  options.refused = {KX_SERVICE_TIME_INFO};
  auto host = kxtest::openHost(options);
  ASSERT_TRUE(host);
  Host::HandlerSlots slots = sentinelSlots();
  EXPECT_EQ(host->activateHandler("KxMs_TIME", slots), KX_ACTIVATE_NO_SERVICE);
  EXPECT_FALSE(untouched(slots.inst.destroy));
  EXPECT_TRUE(untouched(slots.inst.create));
  Host::HandlerSlots f2t = sentinelSlots();
  EXPECT_EQ(host->activateHandler("KxT_F2T", f2t),
            KX_ACTIVATE_OK);  // the scene slot was filled already

  hostsim::HostOptions noTexture;
  noTexture.refused = {KX_SERVICE_TEXTURE_FUNCS};
  auto other = kxtest::openHost(noTexture);
  ASSERT_TRUE(other);
  Host::HandlerSlots noise = sentinelSlots();
  EXPECT_EQ(other->activateHandler("KxT_NOIS", noise), KX_ACTIVATE_NO_SERVICE);
  Host::HandlerSlots time = sentinelSlots();
  EXPECT_EQ(other->activateHandler("KxMs_TIME", time), KX_ACTIVATE_OK);
  EXPECT_NE(time.rend.newTime, noise.rend.newTime);
}

TEST(Activation, HandlerVersionIsNotLookedAt) {
  hostsim::HostOptions options;
  options.handlerVersion = 0;
  auto host = kxtest::openHost(options);
  ASSERT_TRUE(host);
  Host::HandlerSlots slots = sentinelSlots();
  EXPECT_EQ(host->activateHandler("KxMs_EXP", slots), KX_ACTIVATE_OK);
}

}  // namespace
