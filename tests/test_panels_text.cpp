// The stand-in host's text view of a panel and its edits from text.
#include <cmath>
#include <string>

#include "hostsim/panels/panel_text.h"
#include "tests/kavrix_test.h"

namespace {

using hostsim::Host;
using hostsim::Node;
using hostsim::Panel;
using hostsim::Value;

struct Opened {
  std::unique_ptr<Host> host;
  Node* node = nullptr;
  Panel* panel = nullptr;
};

Opened openPanelOf(const char* server) {
  Opened o;
  o.host = kxtest::openHost();
  if (!o.host) return o;
  o.node = kxtest::make(*o.host, server);
  if (o.node == nullptr) return o;
  EXPECT_EQ(o.host->openPanel(o.node, &o.panel), KX_ACTIVATE_OK);
  EXPECT_NE(o.panel, nullptr);
  return o;
}

void edit(Opened& o, const char* key, const char* text) {
  std::string error;
  EXPECT_TRUE(hostsim::editPanel(*o.host, o.panel, key, text, &error)) << key << ": " << error;
}

std::string editError(Opened& o, const char* key, const char* text) {
  std::string error;
  EXPECT_FALSE(hostsim::editPanel(*o.host, o.panel, key, text, &error)) << key << " " << text;
  return error;
}

TEST(PanelText, LabelShowsByteThreeAsSpace) {
  EXPECT_EQ(hostsim::readableLabel("Normalize\x03(g:55)"), "Normalize (g:55)");
  EXPECT_EQ(hostsim::readableLabel(""), "");
  EXPECT_EQ(hostsim::readableLabel("In1"), "In1");
  EXPECT_EQ(hostsim::readableLabel("a\x01z"), "a\\x01z");
}

TEST(PanelText, OneInputPanel) {
  Opened o = openPanelOf("KxMs_SQRT");
  ASSERT_NE(o.panel, nullptr);
  edit(o, "In", "2.25");
  EXPECT_EQ(hostsim::panelText(*o.host, o.panel),
            "0x8001  \"In\"  float = 2.25  [input default]\n");
  EXPECT_EQ(kxtest::scalarOut(*o.host, o.node), 1.5);
  kxtest::feed(*o.host, o.node, "In", Value::scalar(4.0));
  EXPECT_EQ(hostsim::panelText(*o.host, o.panel),
            "0x8001  \"In\"  float = ghosted  [input default]\n");
  // Edits by ID, also while ghosted.
  edit(o, "0x8001", "+1e-3");
  edit(o, "32769", "-0");
  o.host->disconnect(o.node->input("In"));
  auto value = o.host->panelValue(o.panel, 0x8001);
  ASSERT_TRUE(value.has_value());
  EXPECT_TRUE(std::signbit(value->v[0]));
  EXPECT_EQ(value->v[0], 0.0);
}

TEST(PanelText, BadNumbersAndUnknownControlsAreRefused) {
  Opened o = openPanelOf("KxMs_SQRT");
  ASSERT_NE(o.panel, nullptr);
  edit(o, "In", "3");
  for (const char* bad : {"", "abc", "1.5x", "1,5", "++1", "0x10"}) {
    EXPECT_NE(editError(o, "In", bad).find("expected a number"), std::string::npos) << bad;
  }
  EXPECT_NE(editError(o, "Out", "1").find("no control \"Out\""), std::string::npos);
  EXPECT_NE(editError(o, "0x8002", "1").find("0x8001 \"In\""), std::string::npos);
  auto value = o.host->panelValue(o.panel, 0x8001);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->v[0], 3.0) << "a refused edit stores nothing";
}

TEST(PanelText, ChoicesPairsAndGroups) {
  Opened o = openPanelOf("KxT_MAPR");
  ASSERT_NE(o.panel, nullptr);
  edit(o, "In", "0.5");
  edit(o, "0x8002", "1");
  edit(o, "0x8003", "2");
  edit(o, "0x8004", "-1");
  edit(o, "0x8005", "1e30");
  edit(o, "0x8010", "Repeat");
  edit(o, "32785", "0");
  EXPECT_EQ(hostsim::panelText(*o.host, o.panel),
            "0x8001  \"In\"  float = 0.5  [input default]\n"
            "--\n"
            "0x8002  \"\"  float = 1  [input default]  [beside 0x8003]\n"
            "0x8003  \"\"  float = 2  [input default]\n"
            "--\n"
            "0x8004  \"\"  float = -1  [input default]  [beside 0x8005]\n"
            "0x8005  \"\"  float = 1e+30  [input default]\n"
            "--\n"
            "0x8010  \"\"  iPopChoice = 2  items: Linear | Constant | [Repeat] | Reflect  "
            "[beside 0x8011]\n"
            "0x8011  \"\"  iPopChoice = 0  items: [Linear] | Constant | Repeat | Reflect\n");
  EXPECT_NE(editError(o, "0x8010", "4").find("choose 0 to 3"), std::string::npos);
  EXPECT_NE(editError(o, "0x8010", "-1").find("choose 0 to 3"), std::string::npos);
  EXPECT_NE(editError(o, "0x8011", "Mirror").find("an item or its index"), std::string::npos);
}

TEST(PanelText, SwitchesAndNoEffectHints) {
  Opened o = openPanelOf("KxT_VIEWI");
  ASSERT_NE(o.panel, nullptr);
  edit(o, "ShowHex", "on");
  edit(o, "ShowDeg S (g:47)", "1");
  edit(o, "ShowDeg V\x03(g:46)", "off");
  EXPECT_EQ(hostsim::panelText(*o.host, o.panel),
            "0x8001  \"ShowHex (g:57)\"  iBoolean = 1 (on)  [beside 0x8002]\n"
            "0x8002  \"ShowDeg S (g:47)\"  iBoolean = 1 (on)  [no effect]\n"
            "0x8003  \"ShowDeg V (g:46)\"  iBoolean = 0 (off)  [no effect]\n");
  EXPECT_NE(editError(o, "ShowHex", "2").find("a switch takes 0 or 1"), std::string::npos);
  EXPECT_NE(editError(o, "ShowHex", "maybe").find("on, off, 0 or 1"), std::string::npos);
}

TEST(PanelText, RepeatedLabelsNeedTheId) {
  Opened o = openPanelOf("KxT_LGC2");
  ASSERT_NE(o.panel, nullptr);
  const std::string error = editError(o, "Ope", "1");
  EXPECT_NE(error.find("names 3 controls (0x8010, 0x8011, 0x8012)"), std::string::npos) << error;
  edit(o, "0x8012", "True || False");
  auto value = o.host->panelValue(o.panel, 0x8012);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->i, 4);
}

TEST(PanelText, VectorsAndIntegers) {
  Opened v = openPanelOf("KxMv_ADD");
  ASSERT_NE(v.panel, nullptr);
  edit(v, "In1", "1, -2.5, 3");
  edit(v, "In2", "(4 5 6)");
  EXPECT_EQ(hostsim::panelText(*v.host, v.panel),
            "0x8001  \"In1\"  float3 = 1, -2.5, 3  [input default]\n"
            "--\n"
            "0x8002  \"In2\"  float3 = 4, 5, 6  [input default]\n");
  for (const char* bad : {"1 2", "1, 2, 3, 4", "1, x, 3", ""}) {
    EXPECT_NE(editError(v, "In1", bad).find("three numbers"), std::string::npos) << bad;
  }

  Opened f = openPanelOf("KxT_F2T");
  ASSERT_NE(f.panel, nullptr);
  edit(f, "In", "-2147483648");
  EXPECT_EQ(hostsim::panelText(*f.host, f.panel),
            "0x8013  \"In\"  integer = -2147483648  [input default]\n");
  edit(f, "In", "0x7FFFFFFF");
  for (const char* bad : {"2147483648", "-2147483649", "1.5", "ten"}) {
    EXPECT_NE(editError(f, "In", bad).find("a 32-bit integer"), std::string::npos) << bad;
  }
  auto value = f.host->panelValue(f.panel, 0x8013);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->i, 0x7FFFFFFF);
}

TEST(PanelText, NodeWithoutPanel) {
  auto host = kxtest::openHost();
  EXPECT_EQ(hostsim::panelText(*host, nullptr), "(no panel)\n");
  std::string error;
  EXPECT_FALSE(hostsim::editPanel(*host, nullptr, "In", "1", &error));
  EXPECT_EQ(error, "the node has no panel");
}

}  // namespace
