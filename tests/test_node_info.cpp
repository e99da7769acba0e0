// What the host finds out about a node type by making nodes of it: which
// input each panel control holds the default of, and which block saves it.
#include <gtest/gtest.h>

#include <algorithm>

#include "hostsim/reference/node_info.h"
#include "hostsim/reference/reference.h"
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

// The reference's behaviour plots sample the node itself along the chosen
// input, with each curve's settings made: values read off the curves.
TEST_F(NodeInfo, BehaviourPlotsShowStepsLimitsEndModesAndSwitchPoints) {
  struct Point {
    const char* series;
    double x, y;
  };
  const struct {
    const char* server;
    const char* input;
    std::vector<Point> points;
  } cases[] = {
      {"KxMs_ROND", "In", {{"Out", 2.5, 3}, {"Out", -2.5, -3}, {"Out", 0.25, 0}}},
      {"KxMs_TRNC", "In", {{"Out", 2.5, 2}, {"Out", -2.5, -2}}},
      {"KxMs_CLMP", "In", {{"Out", -1, 0}, {"Out", 0.5, 0.5}, {"Out", 2, 1}}},
      {"KxT_MAPR",
       "In",
       {{"Linear", 1.5, 3}, {"Constant", 1.5, 2}, {"Repeat", 1.5, 1}, {"Reflect", 1.5, 1},
        {"Constant", -0.5, 0}, {"Repeat", -0.25, 1.5}, {"Reflect", -0.25, 0.5}}},
      {"KxT_LGC1",
       "A1",
       {{"A > B, True 3", 0.25, 0}, {"A > B, True 3", 0.75, 3}, {"A < B, True 2", 0.25, 2},
        {"A == B, True 1", 0.5, 1}, {"A == B, True 1", 0.75, 0}}},
      {"KxMs_POW", "In", {{"Pow 2", 1.5, 2.25}, {"Pow 0.5", 1, 1}, {"Pow 3", 2, 8}}},
      {"KxT_SWCHS", "Bool", {{"out1", 0.5, -1}, {"out1", 1.5, 1}}},
  };
  for (const auto& c : cases) {
    const hostsim::NodeTypeInfo info = describe(c.server);
    ASSERT_TRUE(hostsim::hasBehaviourPlot(info)) << c.server;
    hostsim::BehaviourSamples samples;
    std::string error;
    ASSERT_TRUE(hostsim::sampleBehaviour(*host_, info, &samples, &error)) << error;
    EXPECT_EQ(samples.input, c.input) << c.server;
    for (const Point& point : c.points) {
      const auto series = std::find_if(samples.series.begin(), samples.series.end(),
                                       [&](const auto& s) { return s.name == point.series; });
      ASSERT_NE(series, samples.series.end()) << c.server << " " << point.series;
      const auto at = std::find(samples.x.begin(), samples.x.end(), point.x);
      ASSERT_NE(at, samples.x.end()) << c.server << " samples no x = " << point.x;
      EXPECT_DOUBLE_EQ(series->values[size_t(at - samples.x.begin())], point.y)
          << c.server << " " << point.series << " at " << point.x;
    }
  }
  // Vector and matrix nodes have none; the host keeps none of the nodes made.
  EXPECT_FALSE(hostsim::hasBehaviourPlot(describe("KxMv_ADD")));
  EXPECT_TRUE(host_->nodes().empty());
}

}  // namespace
