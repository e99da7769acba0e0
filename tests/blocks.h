// Scene blocks in tests: made by name with the module's tokens, and written
// out as "ID numbers" lines for readable comparisons.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/persist.h"
#include "hostsim/host/host.h"

namespace kxtest {

// The token the module writes with a block identifier.
inline std::string tokenOf(uint32_t id) {
  for (const KxBlockEntry* entry = kavrix::blockTable; entry->id != 0; ++entry) {
    if (entry->id == id) return entry->token;
  }
  return "?";
}

inline hostsim::Block floatBlock(const char (&name)[5], std::vector<float> values) {
  hostsim::Block block;
  block.id = kavrix::blockId(name);
  block.token = tokenOf(block.id);
  block.floats = std::move(values);
  return block;
}

inline hostsim::Block intBlock(const char (&name)[5], std::vector<int32_t> values) {
  hostsim::Block block;
  block.id = kavrix::blockId(name);
  block.token = tokenOf(block.id);
  block.ints = true;
  block.intValues = std::move(values);
  return block;
}

// One line a block: its identifier, then its numbers ("VAL0 0 0 1",
// "INT1 0"); a token other than the identifier's is shown after a '/'.
inline std::vector<std::string> describe(const hostsim::Blocks& blocks) {
  std::vector<std::string> lines;
  for (const hostsim::Block& b : blocks) {
    std::string line;
    for (int shift = 24; shift >= 0; shift -= 8) line += char((b.id >> shift) & 0xFF);
    if (b.token != tokenOf(b.id)) line += "/" + b.token;
    if (b.ints) {
      for (int32_t i : b.intValues) line.append(" ").append(std::to_string(i));
    } else {
      for (float f : b.floats) {
        char text[32];
        std::snprintf(text, sizeof text, " %g", double(f));
        line += text;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace kxtest
