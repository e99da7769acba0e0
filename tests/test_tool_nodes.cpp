// The tool nodes through the stand-in host: conversion, MapRange, NoisyChan,
// logic and switches.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/persist.h"
#include "tests/blocks.h"
#include "tests/kavrix_test.h"

namespace {

using hostsim::Block;
using hostsim::Blocks;
using hostsim::Host;
using hostsim::Node;
using hostsim::Value;
using kavrix::blockId;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool sameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
// Same bits, or both NaN (a NaN's payload is not the module's).
bool same(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || sameBits(a, b);
}

// An output ID that belongs to no node.
KxOutputID foreignOutput() {
  static int marker;
  return &marker;
}

Value out(Host& host, Node* node, const char* output) {
  auto value = host.evaluate(node, output);
  EXPECT_TRUE(value.has_value()) << output;
  return value.value_or(Value{});
}

int32_t intOut(Host& host, Node* node, const char* output = "Bool") {
  const Value value = out(host, node, output);
  EXPECT_EQ(value.type, KX_TYPE_INTEGER);
  return value.i;
}

void expectVector(const Value& value, double x, double y, double z) {
  EXPECT_EQ(value.v[0], x);
  EXPECT_EQ(value.v[1], y);
  EXPECT_EQ(value.v[2], z);
}

// ---- Conversion

TEST(ToolConversion, UnconnectedSplitGivesZeroEverywhere) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  for (const char* server : {"KxT_C2RGB", "KxT_V2XYZ", "KxT_CtRGB", "KxT_VtXYZ"}) {
    Node* node = kxtest::make(*host, server);
    ASSERT_NE(node, nullptr);
    for (const auto& output : node->outputs) {
      const double value = kxtest::scalarOut(*host, node, std::string(output->name).c_str());
      EXPECT_TRUE(sameBits(value, 0.0)) << server << " " << output->name << " " << value;
    }
  }
}

TEST(ToolConversion, Col2rgbSummaries) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_C2RGB");
  ASSERT_NE(node, nullptr);
  Node* source = kxtest::feed(*host, node, "Col", Value::color(0.2, 0.5, 0.9));
  EXPECT_EQ(kxtest::scalarOut(*host, node, "R"), 0.2);
  EXPECT_EQ(kxtest::scalarOut(*host, node, "G"), 0.5);
  EXPECT_EQ(kxtest::scalarOut(*host, node, "B"), 0.9);
  EXPECT_EQ(kxtest::scalarOut(*host, node, "Max"), 0.9);
  EXPECT_EQ(kxtest::scalarOut(*host, node, "Min"), 0.2);
  EXPECT_EQ(kxtest::scalarOut(*host, node, "Luma"),
            (0.298912 * 0.2 + 0.586611 * 0.5) + 0.114478 * 0.9);
  EXPECT_EQ(kxtest::scalarOut(*host, node, "Avg"), ((0.2 + 0.5) + 0.9) * 0.3333333333333333);
  // The average multiplies by the rounded third: here it differs from a division by 3.
  host->setConstant(source, Value::color(0.54, 0.86, 0.23));
  const double avg = kxtest::scalarOut(*host, node, "Avg");
  EXPECT_EQ(avg, ((0.54 + 0.86) + 0.23) * 0.3333333333333333);
  EXPECT_NE(avg, ((0.54 + 0.86) + 0.23) / 3.0);
  // A request for an output the node does not have is served as "Avg".
  auto foreign = host->evaluateRequest(node, foreignOutput(), KX_TYPE_SCALAR);
  ASSERT_TRUE(foreign.has_value());
  EXPECT_EQ(foreign->v[0], avg);
}

TEST(ToolConversion, MaxAndMinOperandOrder) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_V2XYZ");
  ASSERT_NE(node, nullptr);
  Node* source = kxtest::feed(*host, node, "Vec", Value::vector(0, 0, 0));
  const struct {
    double c[3];
    double max, min;
  } cases[] = {
      {{3, -4, 0}, 3, -4},
      {{1, kNaN, 0.5}, 0.5, 0.5},  // a NaN middle component loses to
                                   // the third
      {{kNaN, 1, 0.5}, 1, 0.5},
      {{0.5, 1, kNaN}, kNaN, kNaN},
      {{0.0, -0.0, -0.0}, -0.0, -0.0},
      {{-0.0, 0.0, 0.0}, 0.0, 0.0},
      // Each comparison on its own keeps its first operand only when strictly larger or smaller.
      {{0.0, -0.0, -1}, -0.0, -1},
      {{0.0, -0.0, 1}, 1, -0.0},
      {{-1, 0.0, -0.0}, -0.0, -1},
      {{1, 0.0, -0.0}, 1, -0.0},
  };
  for (const auto& c : cases) {
    host->setConstant(source, Value::vector(c.c[0], c.c[1], c.c[2]));
    const double max = kxtest::scalarOut(*host, node, "Max");
    const double min = kxtest::scalarOut(*host, node, "Min");
    EXPECT_TRUE(same(max, c.max)) << c.c[0] << " " << c.c[1] << " " << c.c[2] << ": " << max;
    EXPECT_TRUE(same(min, c.min)) << c.c[0] << " " << c.c[1] << " " << c.c[2] << ": " << min;
  }
}

TEST(ToolConversion, Vec2xyzLengthSumsZThenXThenY) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_V2XYZ");
  ASSERT_NE(node, nullptr);
  Node* source = kxtest::feed(*host, node, "Vec", Value::vector(3, -4, 0));
  EXPECT_EQ(kxtest::scalarOut(*host, node, "Len"), 5.0);
  EXPECT_EQ(kxtest::scalarOut(*host, node, "X"), 3.0);
  EXPECT_EQ(kxtest::scalarOut(*host, node, "Y"), -4.0);
  EXPECT_EQ(kxtest::scalarOut(*host, node, "Z"), 0.0);
  const double x = -1.6014932984545642, y = -1.6148007507540942, z = -1.6873137759738683;
  host->setConstant(source, Value::vector(x, y, z));
  const double length = kxtest::scalarOut(*host, node, "Len");
  EXPECT_EQ(length, std::sqrt((z * z + x * x) + y * y));
  EXPECT_NE(length, std::sqrt((x * x + y * y) + z * z));
}

TEST(ToolConversion, ThreeWaySplit) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* vec = kxtest::make(*host, "KxT_VtXYZ");
  Node* col = kxtest::make(*host, "KxT_CtRGB");
  ASSERT_NE(vec, nullptr);
  ASSERT_NE(col, nullptr);
  EXPECT_EQ(kxtest::scalarOut(*host, vec, "Z"), 0.0);
  kxtest::feed(*host, vec, "Vec", Value::vector(1, 2, 3));
  kxtest::feed(*host, col, "Col", Value::color(0.25, -0.5, 4));
  EXPECT_EQ(kxtest::scalarOut(*host, vec, "X"), 1.0);
  EXPECT_EQ(kxtest::scalarOut(*host, vec, "Y"), 2.0);
  EXPECT_EQ(kxtest::scalarOut(*host, vec, "Z"), 3.0);
  EXPECT_EQ(kxtest::scalarOut(*host, col, "R"), 0.25);
  EXPECT_EQ(kxtest::scalarOut(*host, col, "G"), -0.5);
  EXPECT_EQ(kxtest::scalarOut(*host, col, "B"), 4.0);
}

TEST(ToolConversion, MakeVecOverridesConnectedComponents) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_MVEC");
  ASSERT_NE(node, nullptr);
  expectVector(out(*host, node, "Out"), 0, 0, 0);
  kxtest::feed(*host, node, "X", Value::scalar(5));
  expectVector(out(*host, node, "Out"), 5, 0, 0);
  host->disconnect(node->input("X"));
  kxtest::feed(*host, node, "Vec", Value::vector(1, 2, 3));
  kxtest::feed(*host, node, "Y", Value::scalar(7));
  expectVector(out(*host, node, "Out"), 1, 7, 3);
  kxtest::feed(*host, node, "Z", Value::scalar(-0.0));
  const Value value = out(*host, node, "Out");
  EXPECT_TRUE(sameBits(value.v[2], -0.0));
}

// ---- MapRange

TEST(ToolMapRange, DefaultsModesAndPersistence) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_MAPR");
  ASSERT_NE(node, nullptr);
  Node* in = kxtest::feed(*host, node, "In", Value::scalar(0.5));
  EXPECT_EQ(kxtest::scalarOut(*host, node, "Out"), 0.5);

  // Falling target (mapSt 1, mapEd 0) with the mapEd-end mode Reflect:
  // In 1.25 maps to -0.25, beyond the mapEd end.
  host->load(node, {kxtest::floatBlock("VAL3", {1.0f}), kxtest::floatBlock("VAL4", {0.0f}),
                    kxtest::intBlock("INT2", {0, 3})});
  host->setConstant(in, Value::scalar(1.25));
  EXPECT_EQ(kxtest::scalarOut(*host, node, "Out"), 0.25);
  host->setConstant(in, Value::scalar(-0.25));  // 1.25, beyond the mapSt end: Linear
  EXPECT_EQ(kxtest::scalarOut(*host, node, "Out"), 1.25);
  // A mode from a damaged scene acts as Reflect.
  host->load(node, {kxtest::intBlock("INT2", {42, 0})});
  EXPECT_EQ(kxtest::scalarOut(*host, node, "Out"), 0.75);

  const Blocks reloaded = host->save(node);
  ASSERT_EQ(reloaded.size(), 6u);
  EXPECT_EQ(reloaded[3].floats, (std::vector<float>{1.0f}));
  EXPECT_EQ(reloaded[4].floats, (std::vector<float>{0.0f}));
  EXPECT_EQ(reloaded[5].intValues, (std::vector<int32_t>{42, 0}));

  // Copies take the values and both modes.
  std::string error;
  Node* copy = host->copyNode(node, &error);
  ASSERT_NE(copy, nullptr) << error;
  kxtest::feed(*host, copy, "In", Value::scalar(-0.25));
  EXPECT_EQ(kxtest::scalarOut(*host, copy, "Out"), 0.75);
}

TEST(ToolMapRange, ConnectedInputsOverrideDefaults) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_MAPR");
  ASSERT_NE(node, nullptr);
  host->load(node, {kxtest::floatBlock("VAL0", {0.5f}), kxtest::floatBlock("VAL2", {7.0f})});
  kxtest::feed(*host, node, "Ed", Value::scalar(2));
  kxtest::feed(*host, node, "mapSt", Value::scalar(10));
  kxtest::feed(*host, node, "mapEd", Value::scalar(20));
  EXPECT_EQ(kxtest::scalarOut(*host, node, "Out"), 12.5);
  // A degenerate source interval passes In through.
  kxtest::feed(*host, node, "St", Value::scalar(2));
  EXPECT_EQ(kxtest::scalarOut(*host, node, "Out"), 0.5);
}

// ---- NoisyChan

double hostNoise(double x, double y, double z) {
  const double p[3] = {x, y, z};
  return Host::noise(p);
}

TEST(ToolNoisyChan, SamplesTheHostNoiseAlongTime) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_NOIS");
  ASSERT_NE(node, nullptr);
  // Before any new-time the node samples at t = 0.
  host->mutableTimeInfo().time = 3.0;
  EXPECT_EQ(kxtest::scalarOut(*host, node, "Out"), (hostNoise(0, 0, 20) - 0.5) * 1.0 + 0.0);

  host->setFrame(12);  // 0.5 s at 24 frames per second
  const double t = 12.0 / 24.0;
  EXPECT_EQ(kxtest::scalarOut(*host, node, "Out"), hostNoise((t * 1.0) * 10.0, 0, 20) - 0.5);

  const double offset = 0.25, scale = 3.0, speed = 0.7, phase = 1.5, shift = 0.125;
  kxtest::feed(*host, node, "Offset", Value::scalar(offset));
  kxtest::feed(*host, node, "Scale", Value::scalar(scale));
  kxtest::feed(*host, node, "Speed", Value::scalar(speed));
  kxtest::feed(*host, node, "Phase", Value::scalar(phase));
  Node* shiftSource = kxtest::feed(*host, node, "Shift", Value::scalar(shift));
  for (int32_t frame : {13, 40, -5}) {
    host->setFrame(frame);
    const double time = host->timeInfo().time;
    const double expected =
        (hostNoise(((time - shift) * speed) * 10.0, phase, 20) - 0.5) * scale + offset;
    EXPECT_EQ(kxtest::scalarOut(*host, node, "Out"), expected) << frame;
  }
  // Shift equal to the current time samples (0, Phase, 20).
  host->setConstant(shiftSource, Value::scalar(host->timeInfo().time));
  EXPECT_EQ(kxtest::scalarOut(*host, node, "Out"),
            (hostNoise(0, phase, 20) - 0.5) * scale + offset);
}

TEST(ToolNoisyChan, ScaleZeroAndSpeedZero) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* flat = kxtest::make(*host, "KxT_NOIS");
  Node* still = kxtest::make(*host, "KxT_NOIS");
  ASSERT_NE(flat, nullptr);
  ASSERT_NE(still, nullptr);
  host->load(flat, {kxtest::floatBlock("VAL0", {-2.5f}), kxtest::floatBlock("VAL1", {0.0f})});
  host->load(still, {kxtest::floatBlock("VAL2", {0.0f}), kxtest::floatBlock("VAL3", {0.75f})});
  const double stillValue = hostNoise(0, 0.75, 20) - 0.5;
  for (int32_t frame : {1, 7, 100}) {
    host->setFrame(frame);
    EXPECT_EQ(kxtest::scalarOut(*host, flat, "Out"), -2.5) << frame;
    EXPECT_EQ(kxtest::scalarOut(*host, still, "Out"), stillValue) << frame;
  }
}

TEST(ToolNoisyChan, TimeIsNotSaved) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_NOIS");
  ASSERT_NE(node, nullptr);
  host->setFrame(30);
  EXPECT_EQ(kxtest::describe(host->save(node)),
            (std::vector<std::string>{"VAL0 0", "VAL1 1", "VAL2 1", "VAL3 0", "VAL4 0"}));
}

TEST(ToolNoisyChan, NeedsTextureFunctions) {
  hostsim::HostOptions options;
  options.refused = {KX_SERVICE_TEXTURE_FUNCS};
  auto host = kxtest::openHost(options);
  ASSERT_TRUE(host);
  Host::HandlerSlots slots;
  EXPECT_EQ(host->activateHandler("KxT_NOIS", slots), KX_ACTIVATE_NO_SERVICE);
  std::string error;
  EXPECT_EQ(host->createNode("KxT_NOIS", &error), nullptr);
  EXPECT_NE(kxtest::make(*host, "KxT_MAPR"), nullptr);
}

// ---- Logic

TEST(ToolLogic, FreshLogic1ComparesZeroWithZero) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_LGC1");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(kxtest::scalarOut(*host, node, "Out"), 1.0);
  EXPECT_EQ(intOut(*host, node), 1);
  // Any request other than "Out" is answered with the truth.
  auto foreign = host->evaluateRequest(node, foreignOutput(), KX_TYPE_INTEGER);
  ASSERT_TRUE(foreign.has_value());
  EXPECT_EQ(foreign->i, 1);
}

TEST(ToolLogic, Logic1ToleranceAndNaN) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_LGC1");
  ASSERT_NE(node, nullptr);
  Node* a = kxtest::feed(*host, node, "A1", Value::scalar(0));
  Node* b = kxtest::feed(*host, node, "B1", Value::scalar(0));
  kxtest::feed(*host, node, "True", Value::scalar(10));
  kxtest::feed(*host, node, "False", Value::scalar(-10));
  const struct {
    int32_t op;
    double a, b;
    int32_t truth;
  } cases[] = {
      {0, 0.1 + 0.2, 0.3, 1},
      {0, std::nextafter(1000.0, 2000.0), 1000.0, 0},
      {0, 1.0, 1.0 + 2.220446049250313e-16, 1},
      {4, 1.0, 1.0 + 2.220446049250313e-16, 0},
      {0, kNaN, 0, 0},
      {1, kNaN, 0, 0},
      {2, kNaN, 0, 0},
      {3, 0, kNaN, 0},
      {4, kNaN, kNaN, 0},
      {5, 0, kNaN, 0},
      {9, 2.0, 2.0, 1},  // a value outside the list acts as "A == B"
      {9, 2.0, 3.0, 0},
      {-3, 2.0, 2.0, 1},
  };
  for (const auto& c : cases) {
    host->load(node, {kxtest::intBlock("LGIC", {c.op, 0, 0})});
    host->setConstant(a, Value::scalar(c.a));
    host->setConstant(b, Value::scalar(c.b));
    EXPECT_EQ(intOut(*host, node), c.truth) << c.op << " " << c.a << " " << c.b;
    EXPECT_EQ(kxtest::scalarOut(*host, node, "Out"), c.truth ? 10.0 : -10.0)
        << c.op << " " << c.a << " " << c.b;
  }
}

TEST(ToolLogic, Logic2Combinations) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_LGC2");
  ASSERT_NE(node, nullptr);
  // Stored defaults: A1 = 1, B1 = 2 (first "A < B" holds, "A > B" fails);
  // A2 = B2 = 0 (second "A == B" holds, "A != B" fails); True 5, False 6.
  host->load(node, {kxtest::floatBlock("VAL0", {1}), kxtest::floatBlock("VAL1", {2}),
                    kxtest::floatBlock("VAL4", {5}), kxtest::floatBlock("VAL5", {6})});
  const struct {
    int32_t first, second, combine, truth;
  } cases[] = {
      {3, 0, 0, 1}, {3, 1, 0, 0}, {2, 1, 1, 1}, {3, 1, 1, 0}, {3, 1, 2, 1},
      {2, 0, 2, 0}, {2, 0, 3, 1}, {3, 0, 3, 0}, {2, 1, 3, 0}, {2, 0, 4, 1},
      {2, 1, 4, 0}, {3, 0, 9, 1}, {3, 1, 9, 0}, {7, 0, 0, 0},  // 7 acts as "A == B": 1 == 2 fails
  };
  for (const auto& c : cases) {
    host->load(node, {kxtest::intBlock("LGIC", {c.first, c.second, c.combine})});
    EXPECT_EQ(intOut(*host, node), c.truth) << c.first << " " << c.second << " " << c.combine;
    EXPECT_EQ(kxtest::scalarOut(*host, node, "Out"), c.truth ? 5.0 : 6.0);
  }
}

TEST(ToolLogic, VectorLogicRoutesOnlyTheChosenInput) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* one = kxtest::make(*host, "KxT_LGC1V");
  Node* two = kxtest::make(*host, "KxT_LGC2V");
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  // True is chosen (0 == 0) but unconnected: (0, 0, 0) even with False connected.
  kxtest::feed(*host, one, "False", Value::vector(4, 5, 6));
  expectVector(out(*host, one, "Out"), 0, 0, 0);
  EXPECT_EQ(intOut(*host, one), 1);
  kxtest::feed(*host, one, "A1", Value::scalar(1));
  expectVector(out(*host, one, "Out"), 4, 5, 6);
  EXPECT_EQ(intOut(*host, one), 0);

  kxtest::feed(*host, two, "True", Value::vector(1, 2, 3));
  kxtest::feed(*host, two, "False", Value::vector(-1, -2, -3));
  expectVector(out(*host, two, "Out"), 1, 2, 3);
  Node* b2 = kxtest::feed(*host, two, "B2", Value::scalar(kNaN));
  expectVector(out(*host, two, "Out"), -1, -2, -3);
  host->load(two, {kxtest::intBlock("LGIC", {0, 1, 3})});  // "False && True": 0 == 0, NaN != 0
  EXPECT_EQ(intOut(*host, two), 0);
  host->setConstant(b2, Value::scalar(1));
  host->load(two, {kxtest::intBlock("LGIC", {1, 1, 3})});  // 0 != 0 fails, 0 != 1 holds
  EXPECT_EQ(intOut(*host, two), 1);
  expectVector(out(*host, two, "Out"), 1, 2, 3);
}

// The settings travel through load and copy; a logic node keeps its three
// choices in LGIC, never in extra.
TEST(ToolLogic, PersistenceOfSettings) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  const struct {
    const char* server;
    std::vector<std::string> copied;
  } cases[] = {
      {"KxT_LGC1", {"VAL0 0", "VAL1 0.1", "VAL2 1", "VAL3 0", "LGIC 5 -1 9"}},
      {"KxT_LGC2", {"VAL0 0", "VAL1 0.1", "VAL2 0", "VAL3 0", "VAL4 1", "VAL5 0", "LGIC 5 -1 9"}},
      {"KxT_LGC1V", {"VAL0 0", "VAL1 0.1", "LGIC 5 -1 9"}},
      {"KxT_LGC2V", {"VAL0 0", "VAL1 0.1", "VAL2 0", "VAL3 0", "LGIC 5 -1 9"}},
  };
  for (const auto& c : cases) {
    Node* node = kxtest::make(*host, c.server);
    ASSERT_NE(node, nullptr);
    host->load(node, {kxtest::intBlock("LGIC", {5, -1, 9}), kxtest::floatBlock("VAL1", {0.1f}),
                      kxtest::intBlock("INT2", {3, 4})});
    std::string error;
    Node* copy = host->copyNode(node, &error);
    ASSERT_NE(copy, nullptr) << error;
    EXPECT_EQ(kxtest::describe(host->save(copy)), c.copied) << c.server;
  }
}

// ---- Switches

TEST(ToolSwitch, IntegerSelectsThePair) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_SWCHS");
  ASSERT_NE(node, nullptr);
  const char* names[] = {"True1", "false1", "True2", "false2", "True3", "false3"};
  for (int k = 0; k < 6; ++k) kxtest::feed(*host, node, names[k], Value::scalar(k + 1));
  const char* outputs[] = {"out1", "out2", "out3"};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(kxtest::scalarOut(*host, node, outputs[k]), 2 * k + 2);
  Node* b = kxtest::feed(*host, node, "Bool", Value::integer(-1));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(kxtest::scalarOut(*host, node, outputs[k]), 2 * k + 1);
  host->setConstant(b, Value::integer(0));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(kxtest::scalarOut(*host, node, outputs[k]), 2 * k + 2);
  host->setConstant(b, Value::integer(std::numeric_limits<int32_t>::min()));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(kxtest::scalarOut(*host, node, outputs[k]), 2 * k + 1);
  // Any other request is served from the third pair.
  auto foreign = host->evaluateRequest(node, foreignOutput(), KX_TYPE_SCALAR);
  ASSERT_TRUE(foreign.has_value());
  EXPECT_EQ(foreign->v[0], 5.0);
}

TEST(ToolSwitch, VectorSwitchUnconnectedChoiceIsZero) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  Node* node = kxtest::make(*host, "KxT_SWCHV");
  ASSERT_NE(node, nullptr);
  kxtest::feed(*host, node, "True1", Value::vector(1, 2, 3));
  kxtest::feed(*host, node, "false2", Value::vector(4, 5, 6));
  expectVector(out(*host, node, "out1"), 0, 0, 0);
  expectVector(out(*host, node, "out2"), 4, 5, 6);
  kxtest::feed(*host, node, "Bool", Value::integer(1));
  expectVector(out(*host, node, "out1"), 1, 2, 3);
  expectVector(out(*host, node, "out2"), 0, 0, 0);
  expectVector(out(*host, node, "out3"), 0, 0, 0);
}

}  // namespace
