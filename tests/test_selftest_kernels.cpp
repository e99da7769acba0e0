// The selftest's kernels: its own SHA-256, against the published test
// vectors and fed in pieces that straddle its 64-byte blocks; and the
// floating-point states its threads call the module in.
#include <gtest/gtest.h>

#include <string>

#include "hostsim/common/fp_state.h"
#include "hostsim/selftest/machine.h"
#include "hostsim/selftest/sha256.h"

namespace {

std::string digestOf(const std::string& bytes, size_t piece) {
  hostsim::Sha256 sha;
  for (size_t at = 0; at < bytes.size(); at += piece)
    sha.add(bytes.data() + at, std::min(piece, bytes.size() - at));
  const auto digest = sha.finish();
  return hostsim::hexDigits(digest.data(), digest.size());
}

TEST(Sha256, GivesThePublishedDigests) {
  const struct {
    std::string message, digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases)
    for (size_t piece : {size_t(1), size_t(55), size_t(64), size_t(1) << 20})
      EXPECT_EQ(digestOf(c.message, piece), c.digest) << c.message.size() << " bytes by " << piece;
}

// Each state is what it says while it lasts, and the thread's own comes back.
TEST(SelftestStates, SetTheControlBitsAndRestoreThem) {
  const uint32_t before = hostsim::fpControl();
  const auto& states = hostsim::fpStates();
  ASSERT_FALSE(states.empty());
  EXPECT_STREQ(states.front().name, "default");
  uint32_t seen = 0;
  for (const auto& state : states) {
    {
      hostsim::ScopedFpState scoped(state);
      EXPECT_EQ(hostsim::fpControl(), hostsim::kFpDefault | state.mxcsr) << state.name;
      // A subnormal survives only where nothing flushes it.
      volatile double tiny = 0x1p-1060;
      const double half = tiny * 0.5;
      EXPECT_EQ(half == 0.0,
                (state.mxcsr & (hostsim::kFpFlushToZero | hostsim::kFpDenormalsAreZero)) != 0)
          << state.name;
    }
    EXPECT_EQ(hostsim::fpControl(), before) << state.name;
    seen |= state.mxcsr;
  }
  EXPECT_EQ(seen, hostsim::kFpFlushToZero | hostsim::kFpDenormalsAreZero | hostsim::kFpRoundToZero);
}

}  // namespace
