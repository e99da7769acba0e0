// Option panels through the stand-in host: activation results, every node
// type's panel against its tables, ghosting that follows connections, sets,
// change notification and the panel's lifetime.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "panels/controls/node.h"
#include "tests/catalogue.h"
#include "tests/kavrix_test.h"

namespace {

using hostsim::Host;
using hostsim::HostOptions;
using hostsim::Node;
using hostsim::Panel;
using hostsim::Value;

int countRequests(const Host& host, const std::string& name) {
  const auto& asked = host.serviceRequests();
  return int(std::count(asked.begin(), asked.end(), name));
}

using kxtest::openPanel;

// The node types that have a panel, with what it must be.
std::vector<std::pair<const kxtest::NodeRow*, const kxtest::ExpectedPanel*>> panelRows() {
  std::vector<std::pair<const kxtest::NodeRow*, const kxtest::ExpectedPanel*>> rows;
  for (const kxtest::NodeRow& row : kxtest::kNodeRows) {
    if (*row.panel == '\0') continue;
    const kxtest::ExpectedPanel* want = kxtest::findExpectedPanel(row.panel);
    EXPECT_NE(want, nullptr) << row.panel;
    if (want != nullptr) rows.emplace_back(&row, want);
  }
  return rows;
}

Value valueOfType(int32_t type, double x) {
  switch (type) {
    case KX_TYPE_VECTOR:
      return Value::vector(x, x + 1, x + 2);
    case KX_TYPE_COLOR:
      return Value::color(x, x, x);
    case KX_TYPE_INTEGER:
      return Value::integer(int32_t(x));
    default:
      return Value::scalar(x);
  }
}

bool sameValue(const Value& a, const Value& b) {
  return a.type == b.type && std::memcmp(a.v, b.v, sizeof a.v) == 0 && a.i == b.i;
}

// ---- Activation

// The versions are written out, not taken from KX_INTERFACE_VERSION_MIN: 3
// and below are refused as hosts have seen it.
TEST(PanelActivation, InterfaceVersionThreeOrLowerGivesOneAndTouchesNothing) {
  for (int32_t version : {3, 2, 0, -1}) {
    HostOptions options;
    options.interfaceVersion = version;
    auto host = kxtest::openHost(options);
    for (const char* server : {"KxMs_SQRT", "KxMs_EPSI", "KxT_VIEW"}) {
      int marker = 0;
      KxNodeInterface record{&marker, &marker, &marker, &marker};
      EXPECT_EQ(host->activateInterface(server, record), KX_ACTIVATE_BAD_VERSION)
          << server << " " << version;
      EXPECT_EQ(record.inst, &marker);
      EXPECT_EQ(record.panel, &marker);
      EXPECT_EQ(record.options, &marker);
      EXPECT_EQ(record.command, &marker);
    }
    EXPECT_EQ(countRequests(*host, "LWXPanel"), 0);
  }
}

TEST(PanelActivation, RefusedPanelServiceGivesTwoAndIsAskedAgain) {
  HostOptions options;
  options.refused = {"LWXPanel"};
  auto host = kxtest::openHost(options);
  Node* node = kxtest::make(*host, "KxMs_SQRT");
  ASSERT_NE(node, nullptr);
  Panel* panel = nullptr;
  EXPECT_EQ(host->openPanel(node, &panel), KX_ACTIVATE_NO_SERVICE);
  EXPECT_EQ(panel, nullptr);
  EXPECT_EQ(host->openPanel(node, &panel), KX_ACTIVATE_NO_SERVICE);
  EXPECT_EQ(countRequests(*host, "LWXPanel"), 2);
  EXPECT_TRUE(host->panels().empty());

  host->allow("LWXPanel");
  EXPECT_EQ(host->openPanel(node, &panel), KX_ACTIVATE_OK);
  EXPECT_NE(panel, nullptr);
  EXPECT_EQ(countRequests(*host, "LWXPanel"), 3);
  // Cached from now on.
  EXPECT_EQ(host->openPanel(node, &panel), KX_ACTIVATE_OK);
  EXPECT_EQ(countRequests(*host, "LWXPanel"), 3);
}

TEST(PanelActivation, NodeTypesWithoutPanelGiveZeroAndThreeNullSlots) {
  auto host = kxtest::openHost();
  size_t count = 0;
  for (const kxtest::NodeRow& row : kxtest::kNodeRows) {
    if (*row.panel != '\0') continue;
    ++count;
    int marker = 0;
    KxNodeInterface record{&marker, &marker, &marker, &marker};
    EXPECT_EQ(host->activateInterface(row.server, record), KX_ACTIVATE_OK) << row.server;
    EXPECT_EQ(record.inst, &marker) << row.server;
    EXPECT_EQ(record.panel, nullptr) << row.server;
    EXPECT_EQ(record.options, nullptr) << row.server;
    EXPECT_EQ(record.command, nullptr) << row.server;
  }
  EXPECT_EQ(count, kxtest::kNodeTypeCount - kxtest::kPanelCount);
  EXPECT_EQ(countRequests(*host, "LWXPanel"), 0);
  EXPECT_TRUE(host->panels().empty());
}

TEST(PanelActivation, NodeTypesWithPanelGiveZeroAPanelAndNullOptionsAndCommand) {
  auto host = kxtest::openHost();
  for (const kxtest::NodeRow& row : kxtest::kNodeRows) {
    if (*row.panel == '\0') continue;
    Node* node = kxtest::make(*host, row.server);
    ASSERT_NE(node, nullptr) << row.server;
    int marker = 0;
    KxNodeInterface record{node->instance, &marker, &marker, &marker};
    EXPECT_EQ(host->activateInterface(row.server, record), 0) << row.server;
    EXPECT_EQ(record.inst, node->instance) << row.server;
    EXPECT_NE(record.panel, &marker) << row.server;
    EXPECT_NE(record.panel, nullptr) << row.server;
    EXPECT_EQ(record.options, nullptr) << row.server;
    EXPECT_EQ(record.command, nullptr) << row.server;
  }
}

TEST(PanelActivation, OpeningTwiceGivesTheSamePanel) {
  auto host = kxtest::openHost();
  Node* node = kxtest::make(*host, "KxMs_SQRT");
  ASSERT_NE(node, nullptr);
  Panel* first = openPanel(*host, node);
  Panel* second = openPanel(*host, node);
  EXPECT_EQ(first, second);
  EXPECT_EQ(host->panels().size(), 1u);
}

// ---- Every node type's panel against the catalogue

// The host's parsed hint items turned back into the words that were passed.
kxtest::SeenPanel seen(const Panel& panel) {
  kxtest::SeenPanel out{panel.kind, panel.controls, panel.data, panel.get, panel.set,
                        {},         panel.hintIds};
  for (const auto& items : panel.hints) {
    std::vector<uintptr_t> words;
    for (const hostsim::HintItem& item : items) {
      words.push_back(item.tag);
      words.insert(words.end(), item.args.begin(), item.args.end());
      if (item.tag == KX_HINT_SIDE_BY_SIDE || item.tag == KX_HINT_GROUP_END) words.push_back(0);
    }
    words.push_back(0);
    out.hints.push_back(words);
  }
  return out;
}

// Every panel hands over its tables and hint words, is bound to its
// instance and shares one change notification; panels of one get/set form
// share its pair, and no two forms share one.
TEST(PanelCatalogue, EveryNodeTypeShowsItsOwnPanel) {
  auto host = kxtest::openHost();
  const auto rows = panelRows();
  EXPECT_EQ(rows.size(), kxtest::kPanelCount);
  uintptr_t notify = 0;
  std::map<kxtest::GetSet, std::pair<KxPanelGetFunc, KxPanelSetFunc>> forms;
  for (const auto& [row, want] : rows) {
    SCOPED_TRACE(row->server);
    Node* node = kxtest::make(*host, row->server);
    if (node == nullptr) continue;
    Panel* panel = openPanel(*host, node);
    if (panel == nullptr) continue;
    if (notify == 0) notify = reinterpret_cast<uintptr_t>(panel->changeNotify);
    EXPECT_NE(notify, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(panel->changeNotify), notify);
    kxtest::expectPanel(seen(*panel), *want, notify);
    EXPECT_EQ(panel->bound, node->instance);
    ASSERT_EQ(panel->dataSlots.count(0), 1u);
    EXPECT_EQ(panel->dataSlots.at(0), node->instance);
    const auto pair = std::make_pair(panel->get, panel->set);
    const auto [known, added] = forms.emplace(want->getSet, pair);
    EXPECT_EQ(known->second, pair) << "one get/set pair per form";
  }
  EXPECT_EQ(forms.size(), 6u);
  std::map<KxPanelGetFunc, int> getters;
  for (const auto& [form, pair] : forms) ++getters[pair.first];
  EXPECT_EQ(getters.size(), forms.size()) << "no two forms share a get callback";
}

// ---- Ghosting

// Connecting a watched input ghosts exactly its control; disconnecting brings
// back the stored value unchanged. Controls that watch nothing stay readable
// with every input connected.
TEST(PanelGhosting, FollowsConnectionOfTheWatchedInput) {
  for (const auto& [row, want] : panelRows()) {
    SCOPED_TRACE(row->server);
    auto host = kxtest::openHost();
    Node* node = kxtest::make(*host, row->server);
    if (node == nullptr) continue;
    Panel* panel = openPanel(*host, node);
    if (panel == nullptr) continue;
    ASSERT_EQ(panel->controls.size(), want->rows.size());
    std::vector<Value> before;
    for (const KxPanelControl& control : panel->controls) {
      auto value = host->panelValue(panel, control.id);
      ASSERT_TRUE(value.has_value()) << std::hex << control.id;
      before.push_back(*value);
    }
    for (size_t c = 0; c < want->rows.size(); ++c) {
      const std::string& watched = want->rows[c].watched;
      if (watched.empty()) continue;
      hostsim::Input* input = node->input(watched);
      ASSERT_NE(input, nullptr) << watched;
      Node* source = host->createConstant(valueOfType(input->type, 7.0));
      const size_t refreshes = panel->refreshes.size();
      std::string error;
      ASSERT_TRUE(host->connect(source, "Out", node, watched, &error)) << error;
      ASSERT_GT(panel->refreshes.size(), refreshes) << "refresh on connection";
      const auto& events = host->inputEvents(input);
      ASSERT_FALSE(events.empty());
      EXPECT_EQ(panel->refreshes.back(),
                (Panel::Refresh{input, events.back().first, events.back().second}));
      EXPECT_EQ(events.back().first, hostsim::kInputConnected);
      for (size_t k = 0; k < panel->controls.size(); ++k) {
        const bool ghosted = !host->panelValue(panel, panel->controls[k].id).has_value();
        EXPECT_EQ(ghosted, k == c)
            << watched << " connected, control " << std::hex << panel->controls[k].id;
      }
      const size_t connected = panel->refreshes.size();
      host->disconnect(input);
      ASSERT_GT(panel->refreshes.size(), connected) << "refresh on disconnection";
      EXPECT_EQ(panel->refreshes.back(), (Panel::Refresh{input, hostsim::kInputDisconnected,
                                                         host->inputEvents(input).back().second}));
      auto after = host->panelValue(panel, panel->controls[c].id);
      ASSERT_TRUE(after.has_value());
      EXPECT_TRUE(sameValue(*after, before[c])) << watched;
    }
    for (const auto& input : node->inputs) {
      Node* source = host->createConstant(valueOfType(input->type, 3.0));
      std::string error;
      host->connect(source->outputs[0].get(), input.get(), &error);
    }
    for (size_t c = 0; c < want->rows.size(); ++c) {
      const bool ghosted = !host->panelValue(panel, panel->controls[c].id).has_value();
      EXPECT_EQ(ghosted, !want->rows[c].watched.empty()) << std::hex << panel->controls[c].id;
    }
  }
}

// ---- Sets, gets and the change notification

// A set stores whatever the connection, the node evaluates what was stored,
// and the panel reads it back once the input is free again.
TEST(PanelSet, StoresWhateverTheConnection) {
  kxtest::Opened o = kxtest::openPanelOf("KxMs_SQRT");
  ASSERT_NE(o.panel, nullptr);
  EXPECT_EQ(o.host->panelEdit(o.panel, kavrix::kControlValue0, Value::scalar(2.25)),
            KX_PANEL_SET_STORED);
  EXPECT_EQ(kxtest::scalarOut(*o.host, o.node), 1.5);
  auto shown = o.host->panelValue(o.panel, kavrix::kControlValue0);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->v[0], 2.25);

  kxtest::feed(*o.host, o.node, "In", Value::scalar(9.0));
  EXPECT_FALSE(o.host->panelValue(o.panel, kavrix::kControlValue0).has_value());
  EXPECT_EQ(o.host->panelEdit(o.panel, kavrix::kControlValue0, Value::scalar(0.25)),
            KX_PANEL_SET_STORED);
  EXPECT_EQ(kxtest::scalarOut(*o.host, o.node), 3.0);
  o.host->disconnect(o.node->input("In"));
  shown = o.host->panelValue(o.panel, kavrix::kControlValue0);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->v[0], 0.25);
  EXPECT_EQ(kxtest::scalarOut(*o.host, o.node), 0.5);
}

// An id of the shared numbering whose input the node never created reads
// its field without asking the host about a null input.
TEST(PanelGet, UnwatchedSlotReadsItsFieldWithoutAskingAboutANullInput) {
  kxtest::Opened o = kxtest::openPanelOf("KxMs_SQRT");
  ASSERT_NE(o.panel, nullptr);
  const auto* fields = static_cast<const char*>(o.node->instance);
  EXPECT_EQ(o.panel->get(o.node->instance, kavrix::kControlValue5), fields + 5 * sizeof(double));
  // Written out: an ID of the numbering that no control of any panel has.
  EXPECT_EQ(o.panel->get(o.node->instance, 0x8007), nullptr);
}

// Events 1 and 2 tell the host once each, any other code never; an edit in
// the panel is one of them.
TEST(PanelNotify, OnlyEventsOneAndTwoUpdateTheInstance) {
  kxtest::Opened o = kxtest::openPanelOf("KxMs_SQRT");
  ASSERT_NE(o.panel, nullptr);
  ASSERT_NE(o.panel->changeNotify, nullptr);
  const struct {
    int32_t event;
    int updates;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 0}, {-1, 0}, {0x7FFFFFFF, 0}};
  for (const auto& c : cases) {
    const int before = o.host->instanceUpdateCount();
    o.host->clearCallLog();
    o.panel->changeNotify(reinterpret_cast<KxPanelID>(o.panel), kavrix::kControlValue0,
                          kavrix::kControlValue0, c.event);
    EXPECT_EQ(o.host->instanceUpdateCount() - before, c.updates) << "event " << c.event;
    const auto& log = o.host->callLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "instanceUpdate NodeHandler"), c.updates)
        << "event " << c.event;
  }
  const int before = o.host->instanceUpdateCount();
  o.host->panelEdit(o.panel, kavrix::kControlValue0, Value::scalar(4.0));
  EXPECT_EQ(o.host->instanceUpdateCount() - before, 1);
}

// ---- Lifetime

// The View nodes keep their own record, so their destroy is checked too.
TEST(PanelLifetime, DestroyedWithItsNode) {
  for (const char* server : {"KxMs_SQRT", "KxT_LGC2", "KxT_VIEW"}) {
    SCOPED_TRACE(server);
    auto host = kxtest::openHost();
    Node* node = kxtest::make(*host, server);
    if (node == nullptr) continue;
    Panel* panel = openPanel(*host, node);
    if (panel == nullptr) continue;
    EXPECT_FALSE(panel->destroyed);
    Node* other = kxtest::make(*host, server);
    ASSERT_NE(openPanel(*host, other), nullptr);
    host->destroyNode(node);
    ASSERT_EQ(host->panels().size(), 2u);
    EXPECT_TRUE(host->panels()[0]->destroyed);
    // The host lets go of destroyed panels only; the other node keeps its own.
    host->releaseDestroyedPanels();
    ASSERT_EQ(host->panels().size(), 1u);
    EXPECT_FALSE(host->panels()[0]->destroyed);
    EXPECT_EQ(host->panels()[0]->bound, other->instance);
  }
}

TEST(PanelLifetime, NeverMadeForANodeWhosePanelWasNotOpened) {
  auto host = kxtest::openHost();
  Node* node = kxtest::make(*host, "KxMs_SQRT");
  ASSERT_NE(node, nullptr);
  kxtest::feed(*host, node, "In", Value::scalar(4.0));
  host->disconnect(node->input("In"));
  kxtest::scalarOut(*host, node);
  host->destroyNode(node);
  EXPECT_TRUE(host->panels().empty());
  EXPECT_EQ(countRequests(*host, "LWXPanel"), 0);
}

}  // namespace
