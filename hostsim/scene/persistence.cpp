// Scene blocks: save-state collects a node's blocks, load-state replays them.
#include <algorithm>
#include <limits>
#include <type_traits>

#include "hostsim/common/numbers.h"
#include "hostsim/graph/impl.h"
#include "hostsim/scene/blocks.h"

namespace hostsim {

namespace {

constexpr size_t kMaxBlockTable = 10000;

// Every callback below counts as a service call of `host`; a failed one
// makes the whole save or load fail (saveBlocks, loadBlocks).
struct SaveCollector {
  Graph::Impl* host = nullptr;
  Blocks blocks;
  bool open = false;
};

SaveCollector* collector(void* data) {
  return static_cast<SaveCollector*>(data);
}

void saveBegin(void* data, const KxBlockEntry* entry, int32_t) noexcept {
  SaveCollector* save = collector(data);
  serviceCall(save->host, [&] {
    Block block;
    if (entry != nullptr) {
      block.id = entry->id;
      block.token = entry->token != nullptr ? entry->token : "";
    }
    save->blocks.push_back(std::move(block));
    save->open = true;
  });
}

template <typename Number>
std::vector<Number>& numbersOf(Block& block) {
  if constexpr (std::is_same_v<Number, float>) {
    return block.floats;
  } else {
    return block.intValues;
  }
}

// write-floats and write-ints: the numbers go into the open block, which
// write-ints marks as holding ints.
template <typename Number>
void saveNumbers(void* data, const Number* buffer, int32_t count) noexcept {
  SaveCollector* save = collector(data);
  serviceCall(save->host, [&] {
    if (!save->open || buffer == nullptr || count <= 0) return;
    Block& block = save->blocks.back();
    std::vector<Number>& numbers = numbersOf<Number>(block);
    numbers.insert(numbers.end(), buffer, buffer + count);
    if (std::is_same_v<Number, int32_t>) block.ints = true;
  });
}

void saveEnd(void* data) noexcept {
  SaveCollector* save = collector(data);
  serviceCall(save->host, [&] { save->open = false; });
}

struct LoadReader {
  Graph::Impl* host = nullptr;
  const Blocks* blocks = nullptr;
  size_t next = 0;                                      // first block not yet looked at
  size_t current = std::numeric_limits<size_t>::max();  // the entered block
  size_t position = 0;                                  // numbers of it already delivered
  bool entered() const { return current < blocks->size(); }
};

bool inTable(const KxBlockEntry* table, uint32_t id) {
  if (table == nullptr) return false;
  for (size_t i = 0; i < kMaxBlockTable && table[i].id != 0; ++i) {
    if (table[i].id == id) return true;
  }
  return false;
}

void leaveBlock(LoadReader* load) {
  load->current = std::numeric_limits<size_t>::max();
  load->position = 0;
}

void loadEnd(void* data) noexcept {
  auto* load = static_cast<LoadReader*>(data);
  serviceCall(load->host, [&] { leaveBlock(load); });
}

uint32_t findNext(LoadReader* load, const KxBlockEntry* table) {
  leaveBlock(load);  // a block still entered is left first
  while (load->next < load->blocks->size()) {
    const size_t at = load->next++;
    const uint32_t id = (*load->blocks)[at].id;
    if (id != 0 && inTable(table, id)) {
      load->current = at;
      return id;
    }
  }
  return 0;
}

// A stored number as read by read-floats or read-ints: an integer rounds to
// the nearest float; a float cuts toward zero, saturating, NaN as 0.
template <typename Number>
Number asNumber(float x) {
  if constexpr (std::is_same_v<Number, float>) {
    return x;
  } else {
    return saturatingInt32(double(x));
  }
}

template <typename Number>
Number asNumber(int32_t n) {
  return static_cast<Number>(n);
}

// The number of values left in the entered block.
size_t remaining(const LoadReader& load) {
  const Block& block = (*load.blocks)[load.current];
  const size_t total = block.ints ? block.intValues.size() : block.floats.size();
  return total > load.position ? total - load.position : 0;
}

uint32_t loadFind(void* data, const KxBlockEntry* table) noexcept {
  auto* load = static_cast<LoadReader*>(data);
  return serviceCall(load->host, uint32_t(0), [&] { return findNext(load, table); });
}

// Copies up to `count` numbers of the entered block into `buffer`, each as
// `Number`, and moves past them; the number copied.
template <typename Number>
int32_t readNumbers(LoadReader* load, Number* buffer, int32_t count) {
  if (!load->entered() || buffer == nullptr || count <= 0) return 0;
  const Block& block = (*load->blocks)[load->current];
  const size_t n = std::min(size_t(count), remaining(*load));
  for (size_t k = 0; k < n; ++k) {
    const size_t at = load->position + k;
    buffer[k] =
        block.ints ? asNumber<Number>(block.intValues[at]) : asNumber<Number>(block.floats[at]);
  }
  load->position += n;
  return int32_t(n);
}

template <typename Number>
int32_t loadNumbers(void* data, Number* buffer, int32_t count) noexcept {
  auto* load = static_cast<LoadReader*>(data);
  return serviceCall(load->host, int32_t(0), [&] { return readNumbers(load, buffer, count); });
}

static_assert(throwsNothing(saveBegin) && throwsNothing(saveNumbers<float>) &&
              throwsNothing(saveNumbers<int32_t>) && throwsNothing(saveEnd) &&
              throwsNothing(loadFind) && throwsNothing(loadNumbers<float>) &&
              throwsNothing(loadNumbers<int32_t>) && throwsNothing(loadEnd));

}  // namespace

Blocks saveBlocks(Graph& graph, Node* node, std::string* error) {
  if (node == nullptr || node->constant || node->handler.inst->save == nullptr) return {};
  SaveCollector collector;
  collector.host = Graph::Impl::of(&graph);
  const KxSaveState state{&collector, saveBegin, saveNumbers<float>, saveNumbers<int32_t>, saveEnd};
  const uint64_t failuresBefore = threadServiceFailures();
  const char* text = node->handler.inst->save(node->instance, &state);
  if (text == nullptr && threadServiceFailures() == failuresBefore) {
    return std::move(collector.blocks);
  }
  if (error != nullptr) {
    *error = std::string(node->server) +
             ": save failed: " + (text != nullptr ? text : "the host could not keep what it wrote");
  }
  return {};
}

bool loadBlocks(Graph& graph, Node* node, const Blocks& blocks, std::string* error) {
  if (node == nullptr || node->constant || node->handler.inst->load == nullptr) return true;
  LoadReader reader;
  reader.host = Graph::Impl::of(&graph);
  reader.blocks = &blocks;
  const KxLoadState state{&reader, loadFind, loadNumbers<float>, loadNumbers<int32_t>, loadEnd};
  const uint64_t failuresBefore = threadServiceFailures();
  const char* text = node->handler.inst->load(node->instance, &state);
  if (text == nullptr && threadServiceFailures() == failuresBefore) return true;
  if (error != nullptr) {
    *error = std::string(node->server) +
             ": load failed: " + (text != nullptr ? text : "a host service failed during it");
  }
  return false;
}

}  // namespace hostsim
