// The panel builders against a recording panel service, in-process: the
// order of the service calls, the once-per-instance rule, the View panel by
// every view type (which no host can ask for), and the get/set callbacks on
// raw records. Every node type's panel is checked through the stand-in host
// in test_panels.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/instance.h"
#include "host/services.h"
#include "nodes/view/view_nodes.h"
#include "panels/catalogue.h"
#include "panels/controls/logic.h"
#include "panels/controls/node.h"
#include "panels/controls/rotate.h"
#include "panels/controls/vector.h"
#include "panels/controls/view.h"
#include "panels/panel_framework.h"
#include "tests/catalogue.h"

namespace {

using kavrix::NodeInstance;
using kavrix::ViewInstance;

// What the recording service saw; one test at a time.
struct Recording {
  std::vector<std::string> calls;
  std::vector<KxPanelControl> controls;
  std::vector<KxPanelData> data;
  KxPanelGetFunc get = nullptr;
  KxPanelSetFunc set = nullptr;
  std::vector<std::vector<uintptr_t>> hints;
  std::vector<uint32_t> hintIds;
  KxInstance bound = nullptr;
  std::map<uint32_t, void*> slots;
  bool failCreate = false;
  int updates = 0;
  const char* updateClass = nullptr;
  KxInstance updateRecord = nullptr;
};
Recording rec;
int panelHandle;

std::vector<KxPanelControl> copyTable(const KxPanelControl* table) {
  std::vector<KxPanelControl> rows;
  for (; table->id != 0; ++table) rows.push_back(*table);
  return rows;
}

// Reads a hint array the way the service does: item by item until a 0 tag.
std::vector<uintptr_t> readHints(const uintptr_t* words) {
  std::vector<uintptr_t> out;
  size_t i = 0;
  auto take = [&](size_t n) {
    for (size_t k = 0; k < n; ++k) out.push_back(words[i++]);
  };
  while (i < 200) {
    const uintptr_t tag = words[i];
    take(1);
    if (tag == 0) return out;
    switch (tag) {
      case KX_HINT_CHANGE_NOTIFY:
      case KX_HINT_NO_EFFECT:
        take(1);
        break;
      case KX_HINT_INPUT_DEFAULT:
        take(2);
        break;
      case KX_HINT_CHOICE_ITEMS:
        take(3);
        break;
      case KX_HINT_SIDE_BY_SIDE:
      case KX_HINT_GROUP_END:
        while (words[i] != 0) take(1);
        take(1);
        break;
      default:
        ADD_FAILURE() << "unknown hint tag " << std::hex << tag;
        return out;
    }
  }
  ADD_FAILURE() << "hint array without an end";
  return out;
}

KxPanelID fakeCreate(int32_t kind, const KxPanelControl* controls) {
  rec.calls.push_back("create " + std::to_string(kind));
  if (rec.failCreate) return nullptr;
  rec.controls = copyTable(controls);
  return &panelHandle;
}
void fakeDescribe(KxPanelID, const KxPanelData* data, KxPanelGetFunc get, KxPanelSetFunc set) {
  rec.calls.push_back("describe");
  rec.data = copyTable(data);
  rec.get = get;
  rec.set = set;
}
void fakeHint(KxPanelID, uint32_t id, const uintptr_t* hints) {
  rec.calls.push_back("hint");
  rec.hintIds.push_back(id);
  rec.hints.push_back(readHints(hints));
}
void fakeBind(KxPanelID, KxInstance inst) {
  rec.calls.push_back("bind");
  rec.bound = inst;
}
void fakeSetData(KxPanelID, uint32_t id, void* data) {
  rec.calls.push_back("setData");
  rec.slots[id] = data;
}
void* fakeGetData(KxPanelID, uint32_t id) {
  auto it = rec.slots.find(id);
  return it == rec.slots.end() ? nullptr : it->second;
}
void fakeRefresh(KxPanelID, KxInputID, int32_t, int32_t) {
  rec.calls.push_back("refresh");
}
void fakeDestroy(KxPanelID) {
  rec.calls.push_back("destroy");
}

const KxPanelFuncs kFakePanels = {fakeCreate,  fakeDescribe, fakeHint,    fakeBind,
                                  fakeSetData, fakeGetData,  fakeRefresh, fakeDestroy};

int32_t fakeUpdate(const char* className, KxInstance inst) {
  ++rec.updates;
  rec.updateClass = className;
  rec.updateRecord = inst;
  return 0;
}

int32_t neverConnected(KxInputID) {
  return 0;
}
const KxInputFuncs kInputs = {nullptr, nullptr, neverConnected};

class PanelWords : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = kavrix::hostServices;
    kavrix::hostServices.panelFuncs = &kFakePanels;
    kavrix::hostServices.instanceUpdate = fakeUpdate;
    kavrix::hostServices.inputFuncs = &kInputs;
    rec = Recording{};
  }
  void TearDown() override { kavrix::hostServices = saved_; }

 private:
  kavrix::HostServices saved_{};
};

// The service calls a build makes, in order.
std::vector<std::string> buildCalls(size_t hintArrays) {
  std::vector<std::string> calls = {"create 1", "describe"};
  for (size_t a = 0; a < hintArrays; ++a) calls.push_back("hint");
  calls.push_back("bind");
  calls.push_back("setData");
  return calls;
}

kxtest::SeenPanel seen() {
  return {1, rec.controls, rec.data, rec.get, rec.set, rec.hints, rec.hintIds};
}

// Only the low four bits of the type are looked at; types beyond ViewI get
// the View panel. Every View panel has the one get/set pair.
TEST_F(PanelWords, ViewBuilderPicksTablesByLowFourBitsOfType) {
  struct Case {
    int32_t viewType;
    const char* expected;
  };
  const Case cases[] = {{0, "viewPanel/0"},     {1, "viewPanel/1"},    {2, "viewPanel/2"},
                        {3, "viewPanel/3"},     {0x10, "viewPanel/0"}, {0x21, "viewPanel/1"},
                        {0x7F2, "viewPanel/2"}, {-13, "viewPanel/3"},  {5, "viewPanel/0"}};
  const auto notify = reinterpret_cast<uintptr_t>(&kavrix::panelChangeNotify);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.viewType);
    rec = Recording{};
    ViewInstance inst{};
    inst.viewType = c.viewType;
    EXPECT_EQ(kavrix::buildViewPanel(&inst, kavrix::viewPanels), &panelHandle);
    EXPECT_EQ(inst.panel, &panelHandle);
    EXPECT_EQ(rec.bound, &inst);
    EXPECT_EQ(rec.slots[0], &inst);
    const kxtest::ExpectedPanel* want = kxtest::findExpectedPanel(c.expected);
    ASSERT_NE(want, nullptr);
    kxtest::expectPanel(seen(), *want, notify);
    EXPECT_EQ(rec.calls, buildCalls(want->hints.size()));
    EXPECT_EQ(rec.get, kavrix::viewPanels[0].get);
    EXPECT_EQ(rec.set, kavrix::viewPanels[0].set);
  }
}

// A node panel: the service calls in order, with the NodeInstance panels'
// own get/set pair; a second build of the same instance calls nothing.
TEST_F(PanelWords, NodePanelIsBuiltInServiceOrderOnce) {
  NodeInstance inst{};
  const KxPanelID first = kavrix::buildNodePanel(&inst, &kavrix::logic2Panel);
  EXPECT_EQ(first, &panelHandle);
  EXPECT_EQ(inst.panel, &panelHandle);
  EXPECT_EQ(rec.calls, buildCalls(3));
  EXPECT_EQ(rec.get, kavrix::logicPanelGet);
  EXPECT_EQ(rec.set, kavrix::logicPanelSet);
  rec.calls.clear();
  EXPECT_EQ(kavrix::buildNodePanel(&inst, &kavrix::logic2Panel), first);
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(PanelWords, FailedCreateCallsNothingElseAndIsRetried) {
  NodeInstance inst{};
  rec.failCreate = true;
  EXPECT_EQ(kavrix::buildNodePanel(&inst, &kavrix::dotPanel), nullptr);
  EXPECT_EQ(inst.panel, nullptr);
  EXPECT_EQ(rec.calls, std::vector<std::string>{"create 1"});
  rec.failCreate = false;
  rec.calls.clear();
  EXPECT_EQ(kavrix::buildNodePanel(&inst, &kavrix::dotPanel), &panelHandle);
  EXPECT_EQ(rec.calls.front(), "create 1");
  EXPECT_EQ(rec.calls.back(), "setData");
}

TEST_F(PanelWords, ChangeNotifyWithoutStoredRecordDoesNothing) {
  kavrix::panelChangeNotify(&panelHandle, 0x8001, 0x8001, 1);
  EXPECT_EQ(rec.updates, 0);
  NodeInstance inst{};
  rec.slots[0] = &inst;
  kavrix::panelChangeNotify(&panelHandle, 0x8001, 0x8001, 2);
  EXPECT_EQ(rec.updates, 1);
  EXPECT_STREQ(rec.updateClass, "NodeHandler");
  EXPECT_EQ(rec.updateRecord, &inst);
}

// Unknown ids answer null / 0 and store nothing, in every form.
TEST_F(PanelWords, ForeignIdsAreRefused) {
  struct Form {
    KxPanelGetFunc get;
    KxPanelSetFunc set;
    std::vector<uint32_t> foreign;  // written out: IDs of other forms, or of none
  };
  const Form forms[] = {
      {kavrix::panelGet, kavrix::panelSet, {0, 0x8000, 0x8007, 0x8012, 0x8016, 0x1}},
      {kavrix::logicPanelGet, kavrix::logicPanelSet, {0, 0x8007, 0x8013, 0x8014, 0x8015}},
      {kavrix::vecPairPanelGet, kavrix::vecPanelSet, {0, 0x8003, 0x8010}},
      {kavrix::vecClampPanelGet, kavrix::vecPanelSet, {0, 0x8003, 0x8010}},
      {kavrix::rotatePanelGet, kavrix::rotatePanelSet, {0, 0x8003, 0x8010, 0x8015}},
      {kavrix::viewPanels[0].get, kavrix::viewPanels[0].set, {0, 0x8004, 0x8010}},
  };
  for (const Form& form : forms) {
    for (uint32_t id : form.foreign) {
      alignas(16) unsigned char record[sizeof(NodeInstance)] = {};
      double value[3] = {1.0, 2.0, 3.0};
      EXPECT_EQ(form.get(record, id), nullptr) << std::hex << id;
      EXPECT_EQ(form.set(record, id, value), KX_PANEL_SET_REFUSED) << std::hex << id;
      const unsigned char zero[sizeof record] = {};
      EXPECT_EQ(std::memcmp(record, zero, sizeof record), 0) << std::hex << id;
    }
  }
}

// Each id reaches exactly its own field, with the width of its value.
TEST_F(PanelWords, SetWritesExactlyItsField) {
  struct Case {
    KxPanelSetFunc set;
    uint32_t id;
    size_t offset;
    size_t size;
  };
  const size_t values = offsetof(NodeInstance, values);
  const size_t extra = offsetof(NodeInstance, extra);
  const size_t logic = offsetof(NodeInstance, logic);
  const Case cases[] = {
      {kavrix::panelSet, kavrix::kControlValue0, values, 8},
      {kavrix::panelSet, kavrix::kControlValue5, values + 40, 8},
      {kavrix::panelSet, kavrix::kControlOption0, extra, 4},
      {kavrix::panelSet, kavrix::kControlOption1, extra + 4, 4},
      {kavrix::panelSet, kavrix::kControlInputInt0, extra, 4},
      {kavrix::panelSet, kavrix::kControlInputInt1, extra + 4, 4},
      {kavrix::panelSet, kavrix::kControlExtraValue, extra, 8},
      {kavrix::logicPanelSet, kavrix::kControlValue2, values + 16, 8},
      {kavrix::logicPanelSet, kavrix::kControlCompare1, logic, 4},
      {kavrix::logicPanelSet, kavrix::kControlCompare2, logic + 4, 4},
      {kavrix::logicPanelSet, kavrix::kControlCombine, logic + 8, 4},
      {kavrix::vecPanelSet, kavrix::kControlFirstVector, values, 24},
      {kavrix::vecPanelSet, kavrix::kControlSecondVector, values + 24, 24},
      {kavrix::rotatePanelSet, kavrix::kControlAxis, values, 24},
      {kavrix::rotatePanelSet, kavrix::kControlRotation, extra, 8},
      {kavrix::viewPanels[0].set, kavrix::kControlShowHex, offsetof(ViewInstance, showHex), 4},
      {kavrix::viewPanels[0].set, kavrix::kControlShowDegS, offsetof(ViewInstance, showDegS), 4},
      {kavrix::viewPanels[0].set, kavrix::kControlShowDegV, offsetof(ViewInstance, showDegV), 4},
  };
  for (const Case& c : cases) {
    alignas(16) unsigned char record[sizeof(NodeInstance)] = {};
    const uint32_t mask = kavrix::kPersistInt2;  // `extra` holds settings
    std::memcpy(record + offsetof(NodeInstance, persistMask), &mask, sizeof mask);
    unsigned char before[sizeof record];
    std::memcpy(before, record, sizeof record);
    unsigned char value[24];
    for (size_t k = 0; k < sizeof value; ++k) value[k] = static_cast<unsigned char>(0xA0 + k);
    EXPECT_EQ(c.set(record, c.id, value), KX_PANEL_SET_STORED) << std::hex << c.id;
    for (size_t k = 0; k < sizeof record; ++k) {
      const bool inside = k >= c.offset && k < c.offset + c.size;
      const unsigned char want = inside ? value[k - c.offset] : before[k];
      ASSERT_EQ(record[k], want) << std::hex << c.id << " byte " << std::dec << k;
    }
  }
}

}  // namespace
