// SHA-256 (FIPS 180-4), for the selftest's fingerprint and picture hashes:
// small enough to carry here, so both builds need no library for it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hostsim {

class Sha256 {
 public:
  Sha256();
  void add(const void* bytes, size_t size);
  void add(std::string_view bytes) { add(bytes.data(), bytes.size()); }
  std::array<uint8_t, 32> finish();  // the digest; the object is spent

 private:
  void block(const uint8_t* p);
  uint32_t h_[8];
  uint8_t buffer_[64];
  size_t used_ = 0;
  uint64_t length_ = 0;  // bytes so far
};

std::string hexDigits(const uint8_t* bytes, size_t size);  // lower case

}  // namespace hostsim
