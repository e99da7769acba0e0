// The selftest's stored results: a text file made by the generator
// (tests/tools/make_selftest_data.cpp) for one release of the module, and
// read back by `kavrix-host selftest` (docs/kavrix-host.md has its lines).
//
// Node cases give every input of a node type a host constant and store
// every output it delivers; View cases store the text their preview draws;
// mathematics cases go through the mathematics nodes; a scene held in the
// file is rendered on surfaces and its pixels stored as a hash. Values are
// written as the bits of their binary64 (or 32-bit integer) words in hex.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/host/host.h"

namespace hostsim {

inline constexpr int kSelftestFormat = 1;
inline constexpr std::string_view kSelftestMagic = "kavrix-selftest";

struct SelftestPort {
  std::string name;
  int32_t type = KX_TYPE_SCALAR;
};

struct NodeCase {
  int line = 0;
  int32_t frame = 0;  // the host's time for the case
  double fps = 24.0;
  bool bare = false;                          // no input connected: the node's own values
  std::vector<Value> inputs;                  // one per input, unless bare
  std::vector<std::optional<Value>> outputs;  // one per output; none: no value
  std::string text;                           // a preview's text, one line per text drawn
};

struct NodeBlock {
  int line = 0;
  std::string server;
  std::string family;  // "scalar", "vector", "matrix", "tool" or "view"
  std::string source;  // where the expected bits come from: "mpfr" or "linux"
  // Panel controls edited on a new node before its cases (a choice's item
  // or a switch), one option setting of the node type per block.
  std::vector<std::pair<uint32_t, int32_t>> settings;
  std::vector<SelftestPort> inputs, outputs;
  bool preview = false;  // a View node: cases store the preview's text
  int32_t width = 0, height = 0;
  std::vector<NodeCase> cases;
};

struct MathCase {
  int line = 0;
  std::string function;  // as in tests/math/data: "sin", "atan2" (y, x), ...
  uint64_t x = 0, y = 0;
  uint64_t result = 0;
};

struct RenderCase {
  int line = 0;
  std::string output;  // "node.Port" of the file's scene
  std::string shape;   // "plane" or "sphere"
  int32_t size = 0;
  std::array<uint8_t, 32> hash{};  // SHA-256 of the RGBA pixels, row by row
};

struct SelftestData {
  std::string file;                   // the name used in messages
  std::string version;                // "Kavrix 1.0.0": the module it was made for
  std::vector<std::string> comments;  // written after the version line
  std::vector<NodeBlock> nodes;
  std::vector<MathCase> math;
  std::string scene;  // a scene file's text
  std::vector<RenderCase> renders;
  std::string fingerprint;  // 16 hex digits
};

// A mathematics function's node: its server and scalar inputs.
struct MathNode {
  const char* function;
  const char* server;
  const char* first;
  const char* second;  // null for one input
};
const std::vector<MathNode>& mathNodes();
const MathNode* mathNode(std::string_view function);

// Parses the file's text; false with `error` as "FILE:LINE: message" (or
// "FILE: message") when it is damaged, also when its fingerprint is not the
// one of its results.
bool parseSelftestData(std::string_view text, const std::string& file, SelftestData* data,
                       std::string* error);
std::string writeSelftestData(const SelftestData& data);

// The first 16 hex digits of the SHA-256 of every result's bytes in the
// file's order: each node case's outputs (an integer as 4 bytes, a scalar
// 8, a vector or colour 24, little-endian; nothing for an output without a
// value), each preview's text, each mathematics result (8 bytes), each
// render's 32-byte pixel hash. A NaN of a node that is not one correctly
// rounded operation counts as kCanonicalNaN (see anyNaN).
std::string fingerprintOf(const SelftestData& data);

// Whether any NaN stands for a NaN result of the block's node: true for
// the nodes made of several operations, where two NaNs may meet in one
// operation and either comes out, as the compiler orders the operands (IEEE
// 754 leaves the choice open; GCC and clang builds differ there). The
// correctly rounded functions' NaN results are exact.
bool anyNaN(const NodeBlock& block);
inline constexpr uint64_t kCanonicalNaN = 0x7ff8000000000000u;

// The bytes a value of `type` adds to the fingerprint, little-endian; with
// `anyNaN`, every NaN as kCanonicalNaN.
void appendValueBytes(const Value& value, int32_t type, bool anyNaN, std::string* bytes);
// Whether two values of `type` have the same bits, or with `anyNaN` are
// NaN in the same components.
bool sameBits(const Value& a, const Value& b, int32_t type, bool anyNaN);
// "3ff0000000000000" for a scalar, "0000002a" for an integer,
// "X,Y,Z" for a vector or colour.
std::string valueWords(const Value& value, int32_t type);
char typeLetter(int32_t type);  // s, i, v, c

// A preview's text as the file quotes it, and back.
std::string quoteText(std::string_view text);

}  // namespace hostsim
