// One node of any type: its load callback fed an arbitrary block stream
// (ids of the block table and others, short and long blocks, numbers of the
// wrong kind), then save, copy and evaluation with arbitrary input values.
//
// Properties: a node loaded from its own save saves the same blocks; a copy
// saves the same blocks and, with the same inputs, gives the same results
// to the bit.
#include "tests/fuzz/fuzz_common.h"

namespace {

using hostsim::Block;
using hostsim::Blocks;
using hostsim::Host;
using hostsim::Node;

Blocks pickBlocks(FuzzedDataProvider& in) {
  static const uint32_t kIds[] = {
      0x56414C30, 0x56414C31, 0x56414C32, 0x56414C33, 0x56414C34, 0x56414C35,
      0x56414C36, 0x4C474943, 0x494E5432, 0x494E5431, 0x56414C44,
      0x56414C37,  // VAL7: no such block
      0x00000001,
  };
  Blocks blocks;
  const size_t count = in.ConsumeIntegralInRange<size_t>(0, 14);
  for (size_t k = 0; k < count && in.remaining_bytes() > 0; ++k) {
    Block block;
    block.id = in.ConsumeBool() ? kIds[in.ConsumeIntegralInRange<size_t>(0, std::size(kIds) - 1)]
                                : in.ConsumeIntegral<uint32_t>();
    block.ints = in.ConsumeBool();
    const size_t numbers = in.ConsumeBool() ? in.ConsumeIntegralInRange<size_t>(0, 4)
                                            : in.ConsumeIntegralInRange<size_t>(0, 40);
    for (size_t n = 0; n < numbers; ++n) {
      if (block.ints)
        block.intValues.push_back(kxfuzz::pickInt(in));
      else
        block.floats.push_back(kxfuzz::pickFloat(in));
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}

// The VAL blocks of a save, or all the others.
Blocks valueBlocks(const Blocks& blocks, bool values) {
  Blocks out;
  for (const Block& block : blocks) {
    const bool value = (block.id & 0xFFFFFF00u) == 0x56414C00u && block.id != 0x56414C44u;
    if (value == values) out.push_back(block);
  }
  return out;
}

// Every output of a node, as the host evaluates it.
std::vector<std::optional<hostsim::Value>> results(Host& host, Node* node) {
  std::vector<std::optional<hostsim::Value>> out;
  for (const auto& output : node->outputs) out.push_back(host.evaluate(output.get()));
  return out;
}

void run(FuzzedDataProvider& in) {
  Host& host = kxfuzz::host();
  const std::string& server = kxfuzz::pickServer(in);
  Node* node = host.createNode(server, nullptr);
  if (node == nullptr) return;  // a family not written yet

  host.load(node, pickBlocks(in));
  const Blocks saved = host.save(node);

  Node* reloaded = host.createNode(server, nullptr);
  KXFUZZ_REQUIRE(reloaded != nullptr, server);
  host.load(reloaded, saved);
  const Blocks resaved = host.save(reloaded);
  KXFUZZ_REQUIRE(kxfuzz::sameBlocks(saved, resaved),
                 server + ": saved " + kxfuzz::blocksText(saved) + ", reloaded saves " +
                     kxfuzz::blocksText(resaved));

  std::string error;
  Node* copy = host.copyNode(node, &error);
  KXFUZZ_REQUIRE(copy != nullptr, server + ": " + error);
  const Blocks copySaved = host.save(copy);
  if (!kxfuzz::sameBlocks(saved, copySaved)) {
    // A node whose mask names no value copies none, yet the vector-default
    // variant saves VAL0 (Slerp): the copy's values are then a fresh node's.
    Node* fresh = host.createNode(server, nullptr);
    KXFUZZ_REQUIRE(fresh != nullptr, server);
    KXFUZZ_REQUIRE(
        kxfuzz::sameBlocks(valueBlocks(saved, false), valueBlocks(copySaved, false)) &&
            kxfuzz::sameBlocks(valueBlocks(copySaved, true), valueBlocks(host.save(fresh), true)),
        server + ": saved " + kxfuzz::blocksText(saved) + ", its copy saves " +
            kxfuzz::blocksText(copySaved));
  }

  if (in.ConsumeBool()) {
    if (in.ConsumeBool()) host.setFramesPerSecond(kxfuzz::pickDouble(in));
    host.setFrame(kxfuzz::pickInt(in));
  }

  // The same host constant feeds the original and its copy.
  for (size_t k = 0; k < node->inputs.size() && in.remaining_bytes() > 0; ++k) {
    if (!in.ConsumeBool()) continue;
    Node* source = host.createConstant(kxfuzz::pickValue(in, node->inputs[k]->type));
    KXFUZZ_REQUIRE(host.connect(source->outputs[0].get(), node->inputs[k].get(), &error), error);
    KXFUZZ_REQUIRE(host.connect(source->outputs[0].get(), copy->inputs[k].get(), &error), error);
  }

  const auto original = results(host, node);
  const auto copied = results(host, copy);
  for (size_t k = 0; k < original.size(); ++k)
    KXFUZZ_REQUIRE(kxfuzz::sameValue(original[k], copied[k]),
                   server + ": output " + std::string(node->outputs[k]->name) +
                       " of the copy differs");

  // A node with one output answers any requested ID with it.
  if (node->outputs.size() == 1) {
    const int32_t type = node->outputs[0]->type;
    host.evaluateRequest(node, nullptr, type);
    host.evaluateRequest(node, node->inputs.empty() ? nullptr : node->inputs[0].get(), type);
  }

  if (node->handler.customPreview != nullptr) {
    const int32_t width = in.ConsumeIntegralInRange<int32_t>(-8, 400);
    const int32_t height = in.ConsumeIntegralInRange<int32_t>(-8, 400);
    host.preview(node, width, height);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  run(in);
  kxfuzz::clearHost(kxfuzz::host());
  return 0;
}
