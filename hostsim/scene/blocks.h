// A node's stored scene blocks, as its save callback writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/graph/graph.h"

namespace hostsim {

struct Block {
  uint32_t id = 0;
  std::string token;  // the token of the block-table entry handed to begin-block
  bool ints = false;  // written with write-ints (else write-floats)
  std::vector<float> floats;
  std::vector<int32_t> intValues;
};
using Blocks = std::vector<Block>;

// The same id, kind and values, floats compared by their bits.
bool sameBlock(const Block& a, const Block& b);

// A block holds numbers of one kind: write-ints marks it `ints`. Reading
// ints as floats rounds to the nearest float (exact up to 2^24); reading
// floats as ints cuts toward zero, saturating, NaN as 0. A read delivers
// at most what is left of the entered block and returns how many.
// A save whose module callback returns an error text, or whose writes the
// host could not keep, fails: `error` says so and the blocks are empty.
// A load fails likewise on the module's error text or a failed read.
Blocks saveBlocks(Graph& graph, Node* node, std::string* error = nullptr);
bool loadBlocks(Graph& graph, Node* node, const Blocks& blocks, std::string* error = nullptr);

}  // namespace hostsim
