// Epsilon, PI, Time and Frm2Time through the stand-in host.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/kavrix_test.h"

namespace {

using hostsim::Value;
using kxtest::make;
using kxtest::scalarOut;

constexpr uintptr_t kNoSceneServices = KX_SYSTEM_ID_NO_SCENE;

uint64_t bitsOf(double x) {
  return std::bit_cast<uint64_t>(x);
}

int32_t frameOut(hostsim::Host& host, hostsim::Node* node) {
  auto value = host.evaluate(node, "Frame");
  EXPECT_TRUE(value.has_value());
  return value ? value->i : -1;
}

// An output ID the node did not create.
KxOutputID foreignOutput(hostsim::Host& host) {
  hostsim::Node* other = make(host, "KxMs_ADD");
  return reinterpret_cast<KxOutputID>(other->outputs[0].get());
}

TEST(ScalarSources, ConstantsHaveExactBits) {
  struct Case {
    const char* server;
    const char* output;
    uint64_t bits;
  };
  const Case cases[] = {
      {"KxMs_EPSI", "Double", 0x3CB0000000000000}, {"KxMs_EPSI", "Float", 0x3E80000000000000},
      {"KxMs_PI", "PI", 0x400921FB54442D18},       {"KxMs_PI", "2PI", 0x401921FB54442D18},
      {"KxMs_PI", "PI/2", 0x3FF921FB54442D18},     {"KxMs_PI", "PI/4", 0x3FE921FB54442D18},
  };
  auto host = kxtest::openHost();
  for (const Case& c : cases) {
    hostsim::Node* node = make(*host, c.server);
    EXPECT_EQ(bitsOf(scalarOut(*host, node, c.output)), c.bits) << c.server << " " << c.output;
  }
}

TEST(ScalarSources, ForeignOutputDeliversNothingExceptFrm2Time) {
  auto host = kxtest::openHost();
  const KxOutputID foreign = foreignOutput(*host);
  for (const char* server : {"KxMs_EPSI", "KxMs_PI", "KxMs_TIME"}) {
    hostsim::Node* node = make(*host, server);
    EXPECT_FALSE(host->evaluateRequest(node, foreign, KX_TYPE_SCALAR).has_value()) << server;
  }

  hostsim::Node* frm = make(*host, "KxT_F2T");
  kxtest::feed(*host, frm, "Frm", Value::integer(48));
  auto value = host->evaluateRequest(frm, foreign, KX_TYPE_SCALAR);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->v[0], 2.0);
}

TEST(ScalarSources, TimeFollowsHostUntilFirstNewTime) {
  auto host = kxtest::openHost();
  hostsim::Node* time = make(*host, "KxMs_TIME");
  host->mutableTimeInfo().time = 1.25;
  host->mutableTimeInfo().frame = 30;
  EXPECT_EQ(scalarOut(*host, time, "Time"), 1.25);
  EXPECT_EQ(frameOut(*host, time), 30);
  EXPECT_EQ(scalarOut(*host, time, "FPS"), 24.0);
  EXPECT_EQ(bitsOf(scalarOut(*host, time, "SPF")), bitsOf(1.0 / 24.0));

  host->setFrame(48);
  EXPECT_EQ(scalarOut(*host, time, "Time"), 2.0);
  EXPECT_EQ(frameOut(*host, time), 48);

  // Afterwards the received values stand, whatever the host's time says.
  host->mutableTimeInfo().time = 9.0;
  host->mutableTimeInfo().frame = 216;
  EXPECT_EQ(scalarOut(*host, time, "Time"), 2.0);
  EXPECT_EQ(frameOut(*host, time), 48);

  // A copy has received nothing yet.
  std::string error;
  hostsim::Node* copy = host->copyNode(time, &error);
  ASSERT_NE(copy, nullptr) << error;
  EXPECT_EQ(scalarOut(*host, copy, "Time"), 9.0);
  EXPECT_EQ(frameOut(*host, copy), 216);
  EXPECT_TRUE(host->save(time).empty());
}

TEST(ScalarSources, SceneRecordsAreReadAtEachEvaluation) {
  auto host = kxtest::openHost();
  hostsim::Node* time = make(*host, "KxMs_TIME");
  hostsim::Node* frm = make(*host, "KxT_F2T");
  kxtest::feed(*host, frm, "Frm", Value::integer(48));
  host->setFramesPerSecond(30.0);
  EXPECT_EQ(scalarOut(*host, time, "FPS"), 30.0);
  EXPECT_EQ(bitsOf(scalarOut(*host, time, "SPF")), bitsOf(1.0 / 30.0));
  EXPECT_EQ(scalarOut(*host, frm, "Time"), 1.6);
}

TEST(ScalarSources, WithoutSceneServicesEverythingIsZero) {
  hostsim::HostOptions options;
  options.systemId = kNoSceneServices;
  auto host = kxtest::openHost(options);
  hostsim::Node* time = make(*host, "KxMs_TIME");
  host->mutableTimeInfo().time = 1.25;
  host->mutableTimeInfo().frame = 30;
  host->setFrame(48);
  for (const char* output : {"Time", "FPS", "SPF"}) {
    EXPECT_EQ(bitsOf(scalarOut(*host, time, output)), 0u) << output;
  }
  EXPECT_EQ(frameOut(*host, time), 0);

  hostsim::Node* frm = make(*host, "KxT_F2T");
  kxtest::feed(*host, frm, "Frm", Value::integer(48));
  EXPECT_EQ(bitsOf(scalarOut(*host, frm, "Time")), 0u);
  // The runtime mark is never saved: only the default frame is.
  const hostsim::Blocks blocks = host->save(frm);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].token, "Int1");
}

TEST(ScalarSources, Frm2TimeClampsTheFrame) {
  struct Case {
    int32_t frame;
    double seconds;
  };
  const Case cases[] = {
      {48, 2.0},
      {0, 0.0},
      {-24, -1.0},
      {8388607, 8388607.0 / 24.0},
      {8388608, 8388607.0 / 24.0},
      {INT32_MAX, 8388607.0 / 24.0},
      {-8388608, -8388607.0 / 24.0},
      {INT32_MIN, -8388607.0 / 24.0},
  };
  auto host = kxtest::openHost();
  for (const Case& c : cases) {
    hostsim::Node* node = make(*host, "KxT_F2T");
    kxtest::feed(*host, node, "Frm", Value::integer(c.frame));
    EXPECT_EQ(bitsOf(scalarOut(*host, node, "Time")), bitsOf(c.seconds)) << c.frame;
  }
}

TEST(ScalarSources, Frm2TimeConvertsItsStoredFrameUntilConnected) {
  auto host = kxtest::openHost();
  hostsim::Node* node = make(*host, "KxT_F2T");
  EXPECT_EQ(bitsOf(scalarOut(*host, node, "Time")), 0u);

  hostsim::Block block;
  block.id = 0x494E5431;
  block.token = "Int1";
  block.ints = true;
  block.intValues = {72};
  host->load(node, {block});
  EXPECT_EQ(scalarOut(*host, node, "Time"), 3.0);

  std::string error;
  hostsim::Node* copy = host->copyNode(node, &error);
  ASSERT_NE(copy, nullptr) << error;
  EXPECT_EQ(scalarOut(*host, copy, "Time"), 3.0);

  kxtest::feed(*host, node, "Frm", Value::integer(12));
  EXPECT_EQ(scalarOut(*host, node, "Time"), 0.5);
}

TEST(ScalarSources, ZeroFrameRateDividesAsIs) {
  auto host = kxtest::openHost();
  hostsim::Node* time = make(*host, "KxMs_TIME");
  hostsim::Node* frm = make(*host, "KxT_F2T");
  host->setFramesPerSecond(0.0);
  EXPECT_TRUE(std::isinf(scalarOut(*host, time, "SPF")));
  EXPECT_TRUE(std::isnan(scalarOut(*host, frm, "Time")));  // 0 / 0
}

}  // namespace
