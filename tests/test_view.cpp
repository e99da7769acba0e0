// The View nodes through the stand-in host: what create makes, the exact
// drawing calls of each preview, and the preview as pixels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "hostsim/drawing/render.h"
#include "nodes/view/view_nodes.h"
#include "panels/controls/view.h"
#include "tests/kavrix_test.h"

namespace {

using hostsim::DrawCall;
using hostsim::Host;
using hostsim::Node;
using hostsim::Value;
using Calls = std::vector<std::string>;

constexpr double kPi = 3.141592653589793;
constexpr int32_t kWidth = 100;
constexpr int32_t kHeight = 80;

constexpr uint32_t kShowHex = kavrix::kControlShowHex;
constexpr uint32_t kShowDegS = kavrix::kControlShowDegS;
constexpr uint32_t kShowDegV = kavrix::kControlShowDegV;

// One line per call, colour words in hexadecimal: easy to read in a failure.
std::string describe(const DrawCall& call) {
  char head[96];
  switch (call.kind) {
    case DrawCall::Box:
      std::snprintf(head, sizeof head, "box %08X %d %d %d %d", call.colour, call.x, call.y, call.x2,
                    call.y2);
      return head;
    case DrawCall::Line:
      std::snprintf(head, sizeof head, "line %08X %d %d %d %d", call.colour, call.x, call.y,
                    call.x2, call.y2);
      return head;
    case DrawCall::Text:
      std::snprintf(head, sizeof head, "text %08X %d %d ", call.colour, call.x, call.y);
      return head + call.text;
  }
  return "?";
}

Calls previewCalls(Host& host, Node* node) {
  Calls lines;
  for (const DrawCall& call : host.preview(node, kWidth, kHeight)) lines.push_back(describe(call));
  return lines;
}

std::string grey(int32_t y, const std::string& text) {
  return "text 01B0B0B0 0 " + std::to_string(y) + " " + text;
}

// Turns a switch the way a user does: through the node's option panel.
void setSwitch(Host& host, Node* node, uint32_t id, int32_t on) {
  hostsim::Panel* panel = nullptr;
  ASSERT_EQ(host.openPanel(node, &panel), KX_ACTIVATE_OK);
  ASSERT_NE(panel, nullptr);
  host.panelEdit(panel, id, Value::integer(on));
}

// The rows of a View preview around its values, for tests that vary one row.
Calls viewCalls(const std::string& colour, const std::string& integer, const std::string& scalar,
                const std::string& x, const std::string& y, const std::string& z,
                const Calls& marks = {}) {
  Calls calls = {"box 01000000 0 0 100 80",
                 grey(0, colour),
                 grey(13, integer),
                 grey(26, scalar),
                 grey(39, x),
                 grey(51, y),
                 grey(63, z)};
  calls.insert(calls.end(), marks.begin(), marks.end());
  for (const char* line : {"line 01F02020 0 11 100 11", "line 01F0F060 0 24 100 24",
                           "line 012020E0 0 37 100 37", "line 0120F0A0 0 74 100 74"}) {
    calls.push_back(line);
  }
  return calls;
}

// The call log of create is in test_node_layout.cpp; here the record.
TEST(View, CreateFillsTheRecordWithTheInputsInOrder) {
  const std::pair<const char*, size_t> cases[] = {
      {"KxT_VIEW", 7}, {"KxT_VIEWS", 6}, {"KxT_VIEWV", 2}, {"KxT_VIEWI", 6}};
  for (const auto& [server, inputs] : cases) {
    SCOPED_TRACE(server);
    auto host = kxtest::openHost();
    ASSERT_TRUE(host);
    Node* node = kxtest::make(*host, server);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->colourSet);
    EXPECT_EQ(node->previewMode, 1);
    EXPECT_TRUE(node->outputs.empty());

    const auto* view = static_cast<const kavrix::ViewInstance*>(node->instance);
    ASSERT_EQ(node->inputs.size(), inputs);
    for (size_t k = 0; k < 7; ++k) {
      if (k < node->inputs.size()) {
        EXPECT_EQ(view->inputs[k], static_cast<KxInputID>(node->inputs[k].get())) << k;
        // Nothing to refresh on an input event; the answer is always 1.
        EXPECT_EQ(node->inputs[k]->event(node->instance, view->inputs[k], 0, 0), 1);
      } else {
        EXPECT_EQ(view->inputs[k], nullptr) << k;
      }
    }
    EXPECT_EQ(view->showHex, 0);
    EXPECT_EQ(view->showDegS, 0);
    EXPECT_EQ(view->showDegV, 0);
    EXPECT_EQ(view->panel, nullptr);
  }
}

TEST(View, NothingConnectedShowsTheFixedTexts) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_VIEW");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(previewCalls(*host, node),
            viewCalls("000 : 000 : 000", "0", "+0.000000", "+0.00000", "+0.00000", "+0.00000"));

  // In hexadecimal the empty integer row reads 0x00000000; degree switches
  // on unconnected rows leave the fixed texts and add their marks.
  setSwitch(*host, node, kShowHex, 1);
  setSwitch(*host, node, kShowDegS, 1);
  setSwitch(*host, node, kShowDegV, 1);
  EXPECT_EQ(previewCalls(*host, node),
            viewCalls("000 : 000 : 000", "0x00000000", "+0.000000", "+0.00000", "+0.00000",
                      "+0.00000", {"text 012020E0 72 26 *", "text 0120F0A0 72 51 *"}));
}

// Connected inputs whose evaluation fails read as zeros, not as the value
// they were fed.
TEST(View, ConnectedInputsThatFailShowZeros) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_VIEW");
  ASSERT_NE(node, nullptr);
  kxtest::feed(*host, node, "Color", Value::color(1, 1, 1));
  kxtest::feed(*host, node, "Scalar", Value::scalar(2));
  kxtest::feed(*host, node, "Vector", Value::vector(3, 3, 3));
  for (const char* name : {"Color", "Scalar", "Vector"}) node->input(name)->failsEvaluation = true;
  // A connected scalar row has five decimals; the fixed text has six.
  EXPECT_EQ(previewCalls(*host, node),
            viewCalls("000 : 000 : 000", "0", "+0.00000", "+0.00000", "+0.00000", "+0.00000"));
}

TEST(View, ColourRow) {
  struct Case {
    double r, g, b;
    const char* text;
  };
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {1.0, 0.5, 0.0, "255 : 127 : 000"},
      {0.0, 0.0, 0.0, "000 : 000 : 000"},
      {0.999, 0.004, 0.003, "254 : 001 : 000"},  // cut toward zero
      {-0.5, -0.001, 0.0, "-127 : 000 : 00"},    // -0.255 cuts to 0; cut after 15 characters
      {-1.0, 2.0, 0.999, "-255 : 510 : 25"},
      // Beyond the 32-bit range the level saturates and NaN counts as 0.
      {1e300, kNaN, -1e300, "2147483647 : 00"},
      {kNaN, kNaN, kNaN, "000 : 000 : 000"},
      {-1e300, 0.0, 0.0, "-2147483648 : 0"},
      {-1e300, -1e300, -1e300, "-2147483648 : -"},  // the longest text before the cut
      {std::numeric_limits<double>::infinity(), 0.0, 0.0, "2147483647 : 00"},
      {8421504.0, 0.0, 0.0, "2147483520 : 00"},  // the largest level below 2^31
      {8421505.0, 0.0, 0.0, "2147483647 : 00"},
      {0x1.0101010101010p+23, 0.0, 0.0, "2147483647 : 00"},  // scaled to 2^31 exactly
      {0x1.010101010100fp+23, 0.0, 0.0, "2147483647 : 00"},  // just below 2^31, cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto host = kxtest::openHost();
    ASSERT_TRUE(host);
    Node* node = kxtest::make(*host, "KxT_VIEW");
    ASSERT_NE(node, nullptr);
    kxtest::feed(*host, node, "Color", Value::color(c.r, c.g, c.b));
    const Calls calls = previewCalls(*host, node);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1], grey(0, c.text));
  }
}

TEST(View, IntegerRowInDecimalAndHexadecimal) {
  struct Case {
    int32_t value;
    const char* decimal;
    const char* hex;
  };
  const Case cases[] = {
      {0, "0", "0x00000000"},
      {-1, "-1", "0xFFFFFFFF"},
      {255, "255", "0x000000FF"},
      {-10, "-10", "0xFFFFFFF6"},
      {1000000, "1000000", "0x000F4240"},
      {INT32_MAX, "2147483647", "0x7FFFFFFF"},
      {INT32_MIN, "-2147483648", "0x80000000"},
  };
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_VIEW");
  ASSERT_NE(node, nullptr);
  Node* source = kxtest::feed(*host, node, "Integer", Value::integer(0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decimal);
    host->setConstant(source, Value::integer(c.value));
    setSwitch(*host, node, kShowHex, 0);
    EXPECT_EQ(previewCalls(*host, node).at(2), grey(13, c.decimal));
    setSwitch(*host, node, kShowHex, 1);
    EXPECT_EQ(previewCalls(*host, node).at(2), grey(13, c.hex));
  }
}

TEST(View, ScalarInDegreesWithItsMark) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_VIEW");
  ASSERT_NE(node, nullptr);
  Node* source = kxtest::feed(*host, node, "Scalar", Value::scalar(kPi));
  EXPECT_EQ(previewCalls(*host, node),
            viewCalls("000 : 000 : 000", "0", "+3.14159", "+0.00000", "+0.00000", "+0.00000"));
  setSwitch(*host, node, kShowDegS, 1);
  EXPECT_EQ(previewCalls(*host, node),
            viewCalls("000 : 000 : 000", "0", "+180.000", "+0.00000", "+0.00000", "+0.00000",
                      {"text 012020E0 72 26 *"}));

  // Still in degrees. A connected zero is formatted, unlike the fixed text
  // of an empty row; beyond the double range the product is infinite.
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "+0.00000"},        {-0.0, "-0.00000"}, {1.0, "+57.2958"},
      {-2.0 * kPi, "-360.000"}, {1e308, "+inf"},    {std::nan(""), "+nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    host->setConstant(source, Value::scalar(c.value));
    EXPECT_EQ(previewCalls(*host, node).at(3), grey(26, c.text));
  }
}

TEST(View, VectorRowsFromVectorAndComponents) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_VIEW");
  ASSERT_NE(node, nullptr);

  // Only "Y": the other two rows stay zero, formatted as numbers.
  Node* y = kxtest::feed(*host, node, "Y", Value::scalar(-2.5));
  EXPECT_EQ(previewCalls(*host, node),
            viewCalls("000 : 000 : 000", "0", "+0.000000", "+0.00000", "-2.50000", "+0.00000"));

  // Each connected component replaces its part of "Vector".
  kxtest::feed(*host, node, "Vector", Value::vector(1.0, 2.0, 3.0));
  Calls calls = previewCalls(*host, node);
  EXPECT_EQ(Calls(calls.begin() + 4, calls.begin() + 7),
            (Calls{grey(39, "+1.00000"), grey(51, "-2.50000"), grey(63, "+3.00000")}));
  kxtest::feed(*host, node, "Z", Value::scalar(-0.0));
  host->disconnect(node->input("Y"));
  (void)y;
  calls = previewCalls(*host, node);
  EXPECT_EQ(Calls(calls.begin() + 4, calls.begin() + 7),
            (Calls{grey(39, "+1.00000"), grey(51, "+2.00000"), grey(63, "-0.00000")}));

  setSwitch(*host, node, kShowDegV, 1);
  EXPECT_EQ(previewCalls(*host, node),
            viewCalls("000 : 000 : 000", "0", "+0.000000", "+57.2958", "+114.592", "-0.00000",
                      {"text 0120F0A0 72 51 *"}));
}

TEST(ViewS, EachDegreeSwitchTurnsOnlyItsGroup) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_VIEWS");
  ASSERT_NE(node, nullptr);
  const double values[6] = {kPi, 1.0, -0.5, kPi / 2.0, 2.0, 0.0};
  for (size_t k = 0; k < 6; ++k) {
    Node* source = host->createConstant(Value::scalar(values[k]));
    std::string error;
    ASSERT_TRUE(host->connect(source->outputs[0].get(), node->inputs[k].get(), &error)) << error;
  }
  struct Case {
    int32_t degS, degV;
    Calls calls;
  };
  const char* radians[6] = {"+3.14159", "+1.00000", "-0.500000",
                            "+1.57080", "+2.00000", "+0.00000"};
  const char* degrees[6] = {"+180.000", "+57.2958", "-28.6479", "+90.0000", "+114.592", "+0.00000"};
  auto expected = [&](bool firstInDegrees, bool secondInDegrees, const Calls& marks) {
    Calls calls = {"box 01000000 0 0 100 80"};
    calls.insert(calls.end(), marks.begin(), marks.end());
    for (int k = 0; k < 6; ++k) {
      const bool inDegrees = k < 3 ? firstInDegrees : secondInDegrees;
      calls.push_back(grey(13 * k, inDegrees ? degrees[k] : radians[k]));
    }
    calls.push_back("line 012020E0 0 37 100 37");
    return calls;
  };
  const Case cases[] = {
      {0, 0, expected(false, false, {})},
      {1, 0, expected(true, false, {"text 012020E0 72 13 *"})},
      {0, 1, expected(false, true, {"text 012020E0 72 52 *"})},
      {1, 1, expected(true, true, {"text 012020E0 72 13 *", "text 012020E0 72 52 *"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "degS " << c.degS << " degV " << c.degV);
    setSwitch(*host, node, kShowDegS, c.degS);
    setSwitch(*host, node, kShowDegV, c.degV);
    EXPECT_EQ(previewCalls(*host, node), c.calls);
  }

  // Unconnected inputs read 0.
  auto fresh = kxtest::openHost();
  ASSERT_TRUE(fresh);
  Node* empty = kxtest::make(*fresh, "KxT_VIEWS");
  ASSERT_NE(empty, nullptr);
  Calls zeros = {"box 01000000 0 0 100 80"};
  for (int k = 0; k < 6; ++k) zeros.push_back(grey(13 * k, "+0.00000"));
  zeros.push_back("line 012020E0 0 37 100 37");
  EXPECT_EQ(previewCalls(*fresh, empty), zeros);
}

TEST(ViewV, TwoVectorsInGreen) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_VIEWV");
  ASSERT_NE(node, nullptr);
  Node* source = host->createConstant(Value::vector(kPi, -1.0, 0.25));
  std::string error;
  ASSERT_TRUE(host->connect(source->outputs[0].get(), node->inputs[1].get(), &error)) << error;

  EXPECT_EQ(previewCalls(*host, node),
            (Calls{"box 01000000 0 0 100 80", grey(0, "+0.00000"), grey(13, "+0.00000"),
                   grey(26, "+0.00000"), grey(39, "+3.14159"), grey(52, "-1.00000"),
                   grey(65, "+0.250000"), "line 0120F0A0 0 37 100 37"}));

  setSwitch(*host, node, kShowDegV, 1);
  EXPECT_EQ(previewCalls(*host, node),
            (Calls{"box 01000000 0 0 100 80", "text 0120F0A0 72 52 *", grey(0, "+0.00000"),
                   grey(13, "+0.00000"), grey(26, "+0.00000"), grey(39, "+180.000"),
                   grey(52, "-57.2958"), grey(65, "+14.3239"), "line 0120F0A0 0 37 100 37"}));

  // The first switch turns the first vector only.
  setSwitch(*host, node, kShowDegV, 0);
  setSwitch(*host, node, kShowDegS, 1);
  ASSERT_TRUE(host->connect(source->outputs[0].get(), node->inputs[0].get(), &error)) << error;
  EXPECT_EQ(previewCalls(*host, node),
            (Calls{"box 01000000 0 0 100 80", "text 0120F0A0 72 13 *", grey(0, "+180.000"),
                   grey(13, "-57.2958"), grey(26, "+14.3239"), grey(39, "+3.14159"),
                   grey(52, "-1.00000"), grey(65, "+0.250000"), "line 0120F0A0 0 37 100 37"}));
}

TEST(ViewI, SixIntegersUnderAYellowLine) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_VIEWI");
  ASSERT_NE(node, nullptr);
  const int32_t values[6] = {-1, 255, INT32_MIN, 0, 7, INT32_MAX};
  for (size_t k : {0u, 1u, 2u, 4u, 5u}) {  // the fourth stays unconnected
    Node* source = host->createConstant(Value::integer(values[k]));
    std::string error;
    ASSERT_TRUE(host->connect(source->outputs[0].get(), node->inputs[k].get(), &error)) << error;
  }
  const Calls head = {"box 01000000 0 0 100 80", "line 01F0F060 0 37 100 37"};
  Calls decimal = head;
  for (const auto& [y, text] : {std::pair{0, "-1"},
                                {13, "255"},
                                {26, "-2147483648"},
                                {39, "0"},
                                {52, "7"},
                                {65, "2147483647"}}) {
    decimal.push_back(grey(y, text));
  }
  Calls hex = head;
  for (const auto& [y, text] : {std::pair{0, "0xFFFFFFFF"},
                                {13, "0x000000FF"},
                                {26, "0x80000000"},
                                {39, "0x00000000"},
                                {52, "0x00000007"},
                                {65, "0x7FFFFFFF"}}) {
    hex.push_back(grey(y, text));
  }

  EXPECT_EQ(previewCalls(*host, node), decimal);
  // The degree switches have no effect on integers.
  setSwitch(*host, node, kShowDegS, 1);
  setSwitch(*host, node, kShowDegV, 1);
  EXPECT_EQ(previewCalls(*host, node), decimal);
  setSwitch(*host, node, kShowHex, 1);
  EXPECT_EQ(previewCalls(*host, node), hex);
}

TEST(View, SwitchesAreNeitherSavedNorCopied) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_VIEW");
  ASSERT_NE(node, nullptr);
  setSwitch(*host, node, kShowHex, 1);
  setSwitch(*host, node, kShowDegS, 1);
  setSwitch(*host, node, kShowDegV, 1);
  EXPECT_TRUE(host->save(node).empty());

  std::string error;
  Node* copy = host->copyNode(node, &error);
  ASSERT_NE(copy, nullptr) << error;
  EXPECT_EQ(previewCalls(*host, copy),
            viewCalls("000 : 000 : 000", "0", "+0.000000", "+0.00000", "+0.00000", "+0.00000"));
}

TEST(View, PanelEditsReachTheHostAndDestroyClosesThePanel) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* withPanel = kxtest::make(*host, "KxT_VIEWI");
  Node* withoutPanel = kxtest::make(*host, "KxT_VIEW");
  ASSERT_NE(withPanel, nullptr);
  ASSERT_NE(withoutPanel, nullptr);

  hostsim::Panel* panel = nullptr;
  ASSERT_EQ(host->openPanel(withPanel, &panel), KX_ACTIVATE_OK);
  ASSERT_NE(panel, nullptr);
  const int updates = host->instanceUpdateCount();
  host->panelEdit(panel, kShowHex, Value::integer(1));
  EXPECT_EQ(host->instanceUpdateCount(), updates + 1);
  const auto shown = host->panelValue(panel, kShowHex);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->i, 1);
  EXPECT_EQ(static_cast<const kavrix::ViewInstance*>(withPanel->instance)->panel, panel);
  // IDs the panel does not have are refused.
  for (uint32_t unknown : {0u, 1u, 0x7777u}) {
    EXPECT_EQ(panel->get(panel->bound, unknown), nullptr) << unknown;
    int32_t on = 1;
    EXPECT_EQ(panel->set(panel->bound, unknown, &on), KX_PANEL_SET_REFUSED) << unknown;
  }

  // Connected inputs never ghost a View option, and their events leave the
  // panel alone.
  kxtest::feed(*host, withPanel, "Integer", Value::integer(3));
  EXPECT_TRUE(host->panelValue(panel, kShowHex).has_value());
  EXPECT_EQ(panel->refreshes.size(), 0u);  // View inputs have nothing to refresh

  const size_t panels = host->panels().size();
  host->destroyNode(withoutPanel);
  EXPECT_EQ(host->panels().size(), panels);
  EXPECT_FALSE(panel->destroyed);
  host->destroyNode(withPanel);
  EXPECT_TRUE(panel->destroyed);
}

// Rows of the image whose pixels in [x0, x1) include a neutral grey brighter
// than black: the text rows.
std::vector<int> greyRows(const hostsim::Image& image, int x0, int x1) {
  std::vector<int> rows;
  for (int y = 0; y < image.height; ++y) {
    for (int x = x0; x < x1; ++x) {
      const hostsim::Rgba p = image.at(x, y);
      if (p.r == p.g && p.g == p.b && p.r > 0x40) {
        rows.push_back(y);
        break;
      }
    }
  }
  return rows;
}

TEST(View, RenderedPreviewShowsLinesAndTextRows) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_VIEW");
  ASSERT_NE(node, nullptr);
  kxtest::feed(*host, node, "Color", Value::color(1.0, 0.5, 0.0));
  kxtest::feed(*host, node, "Integer", Value::integer(-1));
  kxtest::feed(*host, node, "Scalar", Value::scalar(kPi));
  setSwitch(*host, node, kShowDegS, 1);

  hostsim::Image image;
  std::string error;
  ASSERT_TRUE(hostsim::renderDrawCalls(host->preview(node, kWidth, kHeight), kWidth, kHeight,
                                       &image, &error))
      << error;
  const std::string png = ::testing::TempDir() + "kavrix_view_preview.png";
  EXPECT_TRUE(hostsim::writePng(image, png, &error)) << error;
  std::remove(png.c_str());

  struct Rule {
    int y;
    hostsim::Rgba colour;
  };
  const Rule rules[] = {{11, {0xF0, 0x20, 0x20, 255}},
                        {24, {0xF0, 0xF0, 0x60, 255}},
                        {37, {0x20, 0x20, 0xE0, 255}},
                        {74, {0x20, 0xF0, 0xA0, 255}}};
  for (const Rule& rule : rules) {
    for (int x = 0; x < kWidth; ++x)
      ASSERT_EQ(image.at(x, rule.y), rule.colour) << rule.y << " " << x;
  }
  EXPECT_EQ(image.at(kWidth - 1, 75), (hostsim::Rgba{0, 0, 0, 255}));

  // Each text row's grey pixels stay within its own band below its top edge.
  const std::vector<int> rows = greyRows(image, 0, 70);
  const int tops[] = {0, 13, 26, 39, 51, 63};
  const int bottoms[] = {11, 24, 37, 51, 63, 74};
  for (int k = 0; k < 6; ++k) {
    const bool present = std::any_of(rows.begin(), rows.end(),
                                     [&](int y) { return y >= tops[k] && y < bottoms[k]; });
    EXPECT_TRUE(present) << "row at " << tops[k];
  }
  for (int y : rows) {
    EXPECT_TRUE(std::any_of(std::begin(tops), std::end(tops), [y](int top) {
      return y > top && y < top + 12;
    })) << y;
  }

  // The blue degree mark beside the scalar row, and no green one.
  bool blueMark = false;
  bool greenMark = false;
  for (int y = 26; y < 37; ++y) {
    for (int x = 72; x < kWidth; ++x) {
      const hostsim::Rgba p = image.at(x, y);
      if (p.b > 0x80 && p.r < 0x40 && p.g < 0x40) blueMark = true;
    }
  }
  for (int y = 51; y < 63; ++y) {
    for (int x = 72; x < kWidth; ++x) {
      if (image.at(x, y).g > 0x80) greenMark = true;
    }
  }
  EXPECT_TRUE(blueMark);
  EXPECT_FALSE(greenMark);
}

}  // namespace
