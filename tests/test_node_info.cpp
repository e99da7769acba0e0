// What the host finds out about a node type by making nodes of it: which
// input each panel control holds the default of, and which block saves it.
#include <gtest/gtest.h>

#include "hostsim/reference/node_info.h"
#include "hostsim/scene/scene.h"
#include "panels/controls/logic.h"
#include "panels/controls/node.h"
#include "panels/controls/rotate.h"
#include "panels/controls/vector.h"
#include "panels/controls/view.h"
#include "tests/kavrix_test.h"

namespace {

using namespace kavrix;

class NodeInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = kxtest::openHost();
    ASSERT_TRUE(host_);
  }
  hostsim::NodeTypeInfo describe(const char* server) {
    hostsim::NodeTypeInfo info;
    std::string error;
    const auto* record = host_->findServer("NodeHandler", server);
    EXPECT_NE(record, nullptr) << server;
    if (record != nullptr) {
      EXPECT_TRUE(hostsim::describeNodeType(*host_, *record, &info, &error));
    }
    EXPECT_EQ(error, "") << server;
    return info;
  }
  std::unique_ptr<hostsim::Host> host_;
};

TEST_F(NodeInfo, InputsFindTheControlThatHoldsTheirDefault) {
  struct Case {
    const char* server;
    const char* input;
    uint32_t control;  // 0: no control holds it
    const char* value;
  };
  const Case cases[] = {
      {"KxMs_CLMP", "In", 0, ""},  // Clamp's panel starts at Min
      {"KxMs_CLMP", "Max", kControlValue2, "1"},
      {"KxT_QRMAT", "Rgt", 0, ""},
      {"KxT_QRMAT", "Axis", kControlAxis, "(0, 0, 1)"},  // the fourth input, the first control
      {"KxT_QRMAT", "Rot", kControlRotation, "0"},
      {"KxT_SLPMT", "%", kControlExtraValue, "0"},  // the seventh input
      {"KxMs_CSGN", "Sign", 0, ""},
      {"KxT_F2T", "Frm", kControlInputInt0, "0"},  // an integer default
      {"KxT_LGC2", "True", kControlValue4, "1"},
      {"KxT_VIEW", "Color", 0, ""},  // View switches are nobody's default
  };
  for (const Case& c : cases) {
    const hostsim::NodeTypeInfo info = describe(c.server);
    const hostsim::InputInfo* input = nullptr;
    for (const auto& candidate : info.inputs) {
      if (candidate.name == c.input) input = &candidate;
    }
    ASSERT_NE(input, nullptr) << c.server << " " << c.input;
    if (c.control == 0) {
      EXPECT_FALSE(input->control.has_value()) << c.server << " " << c.input;
      continue;
    }
    ASSERT_TRUE(input->control.has_value()) << c.server << " " << c.input;
    EXPECT_EQ(info.controls[*input->control].view.id, c.control) << c.server << " " << c.input;
    ASSERT_TRUE(input->defaultValue.has_value());
    EXPECT_EQ(hostsim::shownValue(*input->defaultValue), c.value) << c.server << " " << c.input;
  }
}

TEST_F(NodeInfo, ControlsFindTheirInputAndBlock) {
  struct Case {
    const char* server;
    uint32_t control;
    std::vector<std::string> watched;
    std::vector<std::string> saved;
  };
  const Case cases[] = {
      {"KxT_QRMAT", kControlRotation, {"Rot"}, {"VALD"}},     // extra, not values[3]
      {"KxMv_CLMP", kControlFirstVector, {"Min"}, {"VAL0"}},  // three floats in one block
      {"KxT_MAPR", kControlOption1, {}, {"INT2"}},            // the second choice shares INT2
      {"KxT_LGC1", kControlCompare1, {}, {"LGIC"}},           // logic choices live in LGIC
      {"KxMs_ANGL", kControlOption1, {}, {"INT2"}},
      {"KxMs_DOT", kControlOption0, {}, {"INT1"}},
      {"KxT_VIEWS", kControlShowDegS, {}, {}},  // View switches are not saved
      {"KxT_VIEWI", kControlShowHex, {}, {}},
  };
  for (const Case& c : cases) {
    const hostsim::NodeTypeInfo info = describe(c.server);
    const hostsim::ControlInfo* control = nullptr;
    for (const auto& candidate : info.controls) {
      if (candidate.view.id == c.control) control = &candidate;
    }
    ASSERT_NE(control, nullptr) << c.server << " " << c.control;
    std::vector<std::string> watched, saved;
    for (size_t k : control->watched) watched.push_back(hostsim::portName(info.inputs, k));
    for (uint32_t id : control->saved) saved.push_back(hostsim::blockIdText(id));
    EXPECT_EQ(watched, c.watched) << c.server << " " << c.control;
    EXPECT_EQ(saved, c.saved) << c.server << " " << c.control;
  }
}

TEST_F(NodeInfo, NodeTypesWithoutPanelsAndTheHostLeftEmpty) {
  const hostsim::NodeTypeInfo time = describe("KxMs_TIME");
  EXPECT_FALSE(time.hasPanel);
  EXPECT_EQ(time.panelResult, 0);
  EXPECT_TRUE(time.saved.empty());
  ASSERT_EQ(time.outputs.size(), 4u);
  EXPECT_EQ(time.outputs[2].name, "FPS");
  ASSERT_TRUE(time.outputs[2].value.has_value());
  EXPECT_EQ(time.outputs[2].value->v[0], 24.0);
  ASSERT_NE(time.interface, nullptr);
  EXPECT_EQ(time.interface->className, "NodeInterface");

  const hostsim::NodeTypeInfo views = describe("KxT_VIEWS");
  EXPECT_TRUE(views.ownPreview);
  EXPECT_TRUE(views.outputs.empty());
  ASSERT_EQ(views.inputs.size(), 6u);
  EXPECT_EQ(hostsim::portName(views.inputs, 5), "Scalar#6");
  EXPECT_TRUE(host_->nodes().empty());
  EXPECT_TRUE(host_->panels().empty());
}

}  // namespace
