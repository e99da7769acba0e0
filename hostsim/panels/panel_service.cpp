// The "LWXPanel" service: records everything a module describes, so tests
// can read the panel back and drive its get and set callbacks.
#include <array>
#include <atomic>
#include <cstring>
#include <utility>

#include "hostsim/graph/impl.h"
#include "hostsim/panels/panel.h"

namespace hostsim {

namespace {

// Bounds on tables that a faulty module might not end.
constexpr size_t kMaxTableEntries = 10000;
constexpr size_t kMaxHintWords = 10000;

Panel* asPanel(KxPanelID id) {
  return static_cast<Panel*>(id);
}

template <typename Entry>
std::vector<Entry> copyTable(const Entry* table) {
  std::vector<Entry> copy;
  if (table == nullptr) return copy;
  for (size_t i = 0; i < kMaxTableEntries && table[i].id != 0; ++i) copy.push_back(table[i]);
  return copy;
}

// Argument words of a tag with a fixed count, or -1 for a list ended by 0.
int tagArity(uint32_t tag) {
  switch (tag) {
    case KX_HINT_CHANGE_NOTIFY:
    case KX_HINT_NO_EFFECT:
      return 1;
    case KX_HINT_INPUT_DEFAULT:
      return 2;
    case KX_HINT_CHOICE_ITEMS:
      return 3;
    case KX_HINT_SIDE_BY_SIDE:
    case KX_HINT_GROUP_END:
      return -1;
    default:
      return -2;
  }
}

std::vector<HintItem> parseHints(const uintptr_t* words, KxPanelChangedFunc* changeNotify) {
  std::vector<HintItem> items;
  if (words == nullptr) return items;
  size_t at = 0;
  while (at < kMaxHintWords && words[at] != 0) {
    HintItem item;
    item.tag = uint32_t(words[at++]);
    const int arity = tagArity(item.tag);
    if (arity == -2) {
      item.known = false;
      items.push_back(std::move(item));
      break;
    }
    if (arity >= 0) {
      for (int k = 0; k < arity && at < kMaxHintWords; ++k) item.args.push_back(words[at++]);
    } else {
      while (at < kMaxHintWords && words[at] != 0) item.args.push_back(words[at++]);
      ++at;  // the list's own closing 0
    }
    if (item.tag == KX_HINT_CHANGE_NOTIFY && !item.args.empty()) {
      const uintptr_t word = item.args[0];
      static_assert(sizeof word == sizeof *changeNotify);
      std::memcpy(changeNotify, &word, sizeof word);
    }
    items.push_back(std::move(item));
  }
  return items;
}

Graph::Impl* hostOf(const Panel* panel) {
  return panel != nullptr ? Graph::Impl::of(panel->host) : nullptr;
}

// Each callback counts as a service call of the panel's host; a failed one
// leaves the panel as it was.
void panelDescribe(KxPanelID id, const KxPanelData* data, KxPanelGetFunc get,
                   KxPanelSetFunc set) noexcept {
  Panel* panel = asPanel(id);
  serviceCall(hostOf(panel), [&] {
    if (panel == nullptr) return;
    panel->data = copyTable(data);
    panel->get = get;
    panel->set = set;
  });
}

void panelHint(KxPanelID id, uint32_t hintId, const uintptr_t* hints) noexcept {
  Panel* panel = asPanel(id);
  serviceCall(hostOf(panel), [&] {
    if (panel == nullptr) return;
    KxPanelChangedFunc changeNotify = panel->changeNotify;
    std::vector<HintItem> items = parseHints(hints, &changeNotify);
    roomForOneMore(panel->hints);
    roomForOneMore(panel->hintIds);
    panel->hints.push_back(std::move(items));
    panel->hintIds.push_back(hintId);
    panel->changeNotify = changeNotify;
  });
}

void panelBindInstance(KxPanelID id, KxInstance inst) noexcept {
  Panel* panel = asPanel(id);
  serviceCall(hostOf(panel), [&] {
    if (panel != nullptr) panel->bound = inst;
  });
}

void panelSetData(KxPanelID id, uint32_t dataId, void* data) noexcept {
  Panel* panel = asPanel(id);
  serviceCall(hostOf(panel), [&] {
    if (panel != nullptr) panel->dataSlots[dataId] = data;
  });
}

void* panelGetData(KxPanelID id, uint32_t dataId) noexcept {
  const Panel* panel = asPanel(id);
  return serviceCall(hostOf(panel), static_cast<void*>(nullptr), [&]() -> void* {
    if (panel == nullptr) return nullptr;
    const auto found = panel->dataSlots.find(dataId);
    return found != panel->dataSlots.end() ? found->second : nullptr;
  });
}

void panelRefresh(KxPanelID id, KxInputID input, int32_t event, int32_t type) noexcept {
  Panel* panel = asPanel(id);
  serviceCall(hostOf(panel), [&] {
    if (panel != nullptr) panel->refreshes.push_back({input, event, type});
  });
}

// The record is kept for inspection; the module holds the handle no longer.
void panelDestroy(KxPanelID id) noexcept {
  Panel* panel = asPanel(id);
  serviceCall(hostOf(panel), [&] {
    if (panel != nullptr) panel->destroyed = true;
  });
}

// The data type named for `id` in the panel's data description, or null.
const char* dataType(const Panel* panel, uint32_t id) {
  for (const KxPanelData& entry : panel->data) {
    if (entry.id == id) return entry.kind;
  }
  return nullptr;
}

static_assert(throwsNothing(panelDescribe) && throwsNothing(panelHint) &&
              throwsNothing(panelBindInstance) && throwsNothing(panelSetData) &&
              throwsNothing(panelGetData) && throwsNothing(panelRefresh) &&
              throwsNothing(panelDestroy));

// ---- Panel-create, one entry point per entry slot

std::array<std::atomic<PanelRoom*>, Graph::kEntrySlots> roomOwners{};

template <int N>
KxPanelID panelCreateAt(int32_t kind, const KxPanelControl* controls) noexcept {
  PanelRoom* room = roomOwners[N].load(std::memory_order_acquire);
  return serviceCall(room != nullptr ? Graph::Impl::of(&room->graph()) : nullptr,
                     KxPanelID(nullptr),
                     [&] { return room != nullptr ? room->create(kind, controls) : nullptr; });
}

using PanelCreateFunc = KxPanelID (*)(int32_t, const KxPanelControl*) noexcept;

template <int... N>
constexpr std::array<PanelCreateFunc, Graph::kEntrySlots> makeEntries(
    std::integer_sequence<int, N...>) {
  return {{panelCreateAt<N>...}};
}

constexpr std::array<PanelCreateFunc, Graph::kEntrySlots> kCreateEntries =
    makeEntries(std::make_integer_sequence<int, Graph::kEntrySlots>{});

static_assert(throwsNothing(panelCreateAt<0>));

}  // namespace

PanelRoom::PanelRoom(Graph& graph) : graph_(graph), slot_(graph.entrySlot()) {
  roomOwners[size_t(slot_)].store(this, std::memory_order_release);
  funcs_.create = kCreateEntries[size_t(slot_)];
  funcs_.describe = panelDescribe;
  funcs_.hint = panelHint;
  funcs_.bindInstance = panelBindInstance;
  funcs_.setData = panelSetData;
  funcs_.getData = panelGetData;
  funcs_.refresh = panelRefresh;
  funcs_.destroy = panelDestroy;
  graph.offerService(KX_SERVICE_XPANEL, &funcs_);
}

// The graph may have let its slot go already, and a new graph's room taken it.
PanelRoom::~PanelRoom() {
  PanelRoom* self = this;
  roomOwners[size_t(slot_)].compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

KxPanelID PanelRoom::create(int32_t kind, const KxPanelControl* controls) {
  auto panel = std::make_unique<Panel>();
  panel->host = &graph_;
  panel->kind = kind;
  panel->controls = copyTable(controls);
  panels_.push_back(std::move(panel));
  return panels_.back().get();
}

Panel* PanelRoom::find(KxPanelID id) const {
  for (const auto& panel : panels_) {
    if (panel.get() == id) return panel.get();
  }
  return nullptr;
}

int32_t PanelRoom::open(Node* node, Panel** panel) {
  if (panel != nullptr) *panel = nullptr;
  if (node == nullptr || node->constant || node->host != &graph_) return -1;
  KxNodeInterface record{node->instance, nullptr, nullptr, nullptr};
  const uint64_t failuresBefore = threadServiceFailures();
  const int32_t result = graph_.activateInterface(node->server, record);
  Panel* found = find(record.panel);
  // A panel made while a service call failed stays unusable: the module
  // keeps it and hands it over again.
  if (found != nullptr && threadServiceFailures() != failuresBefore) found->incomplete = true;
  if (threadServiceFailures() != failuresBefore || (found != nullptr && found->incomplete)) {
    return Graph::kServiceFailed;
  }
  if (panel != nullptr) *panel = found;
  return result;
}

std::optional<Value> panelValue(const Graph& graph, Panel* panel, uint32_t id) {
  if (panel == nullptr || panel->host != &graph || panel->get == nullptr) return std::nullopt;
  const char* type = dataType(panel, id);
  if (type == nullptr) return std::nullopt;
  const void* address = panel->get(panel->bound, id);
  if (address == nullptr) return std::nullopt;
  const std::string_view kind = type;
  if (kind == "float" || kind == "percent") return readValue(KX_TYPE_SCALAR, address);
  if (kind == "float3") return readValue(KX_TYPE_VECTOR, address);
  if (kind == "integer") return readValue(KX_TYPE_INTEGER, address);
  return std::nullopt;
}

int32_t panelEdit(const Graph& graph, Panel* panel, uint32_t id, const Value& value) {
  if (panel == nullptr || panel->host != &graph || panel->set == nullptr) return 0;
  int32_t type = value.type;
  if (const char* kind = dataType(panel, id)) {
    const std::string_view name = kind;
    if (name == "float" || name == "percent") type = KX_TYPE_SCALAR;
    if (name == "float3") type = KX_TYPE_VECTOR;
    if (name == "integer") type = KX_TYPE_INTEGER;
  }
  const Value typed = convert(value, type);
  double buffer[3] = {0.0, 0.0, 0.0};  // room for the widest layout
  writeValue(typed, type, buffer);
  const int32_t result = panel->set(panel->bound, id, buffer);
  if (panel->changeNotify != nullptr) panel->changeNotify(panel, id, id, 1);
  return result;
}

void PanelRoom::releaseDestroyed() {
  std::erase_if(panels_, [](const auto& panel) { return panel->destroyed; });
}

}  // namespace hostsim
