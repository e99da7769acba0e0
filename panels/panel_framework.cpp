#include "panels/panel_framework.h"

#include <array>
#include <cstring>

#include "core/instance.h"
#include "host/services.h"
#include "panels/controls/logic.h"
#include "panels/controls/node.h"
#include "panels/controls/rotate.h"
#include "panels/controls/vector.h"

namespace kavrix {

KxPanelID buildPanel(KxPanelID& slot, KxInstance inst, const PanelDescription& description) {
  if (slot != nullptr) return slot;
  const KxPanelFuncs* panels = hostServices.panelFuncs;
  slot = panels->create(KX_PANEL_KIND, description.controls);
  if (slot == nullptr) return nullptr;
  panels->describe(slot, description.data, description.get, description.set);
  for (const HintWord* hints : description.hints) {
    if (hints == nullptr) break;
    uintptr_t words[kMaxHintWords];
    expandHints(hints, words);
    panels->hint(slot, KX_PANEL_WHOLE, words);
  }
  panels->bindInstance(slot, inst);
  panels->setData(slot, KX_PANEL_WHOLE, inst);
  return slot;
}

KxPanelID buildNodePanel(KxInstance inst, const PanelDescription* description) {
  return buildPanel(static_cast<NodeInstance*>(inst)->panel, inst, *description);
}

size_t expandHints(const HintWord* hints, uintptr_t (&words)[kMaxHintWords]) {
  size_t count = 0;
  for (; hints[count].kind != HintWord::End && count + 1 < kMaxHintWords; ++count) {
    const HintWord& hint = hints[count];
    switch (hint.kind) {
      case HintWord::Notify:
        words[count] = reinterpret_cast<uintptr_t>(&panelChangeNotify);
        break;
      case HintWord::Choices:
        words[count] = reinterpret_cast<uintptr_t>(hint.choices);
        break;
      default:
        words[count] = hint.word;
        break;
    }
  }
  words[count++] = 0;  // in tag position: the array ends here, also after a list's own 0
  return count;
}

// ---- Activation

int32_t panelActivate(const PanelSpec& panel, int32_t version, KxGlobalFunc global, void* local) {
  if (version < KX_INTERFACE_VERSION_MIN) return KX_ACTIVATE_BAD_VERSION;
  if (!acquire(hostServices.panelFuncs, global, KX_SERVICE_XPANEL)) return KX_ACTIVATE_NO_SERVICE;
  auto* record = static_cast<KxNodeInterface*>(local);
  record->options = nullptr;
  record->command = nullptr;
  record->panel = panel.build(record->inst, panel.data);
  return KX_ACTIVATE_OK;  // also when no panel could be made
}

int32_t noPanelActivate(int32_t version, KxGlobalFunc, void* local) {
  if (version < KX_INTERFACE_VERSION_MIN) return KX_ACTIVATE_BAD_VERSION;
  auto* record = static_cast<KxNodeInterface*>(local);
  record->panel = nullptr;
  record->options = nullptr;
  record->command = nullptr;
  return KX_ACTIVATE_OK;
}

// ---- Fields

namespace {

constexpr uint16_t kValues = offsetof(NodeInstance, values);
constexpr uint16_t kExtra = offsetof(NodeInstance, extra);
constexpr uint16_t kSecondInt = kExtra + sizeof(int32_t);
constexpr uint16_t kLogic = offsetof(NodeInstance, logic);

constexpr uint8_t kDouble = sizeof(double);
constexpr uint8_t kVector = 3 * sizeof(double);
constexpr uint8_t kInteger = sizeof(int32_t);
constexpr int8_t kNever = -1;
constexpr int8_t kExtraValueInput = 6;

constexpr uint16_t value(int i) {
  return uint16_t(kValues + i * sizeof(double));
}
constexpr uint16_t logicSetting(int i) {
  return uint16_t(kLogic + i * sizeof(int32_t));
}

constexpr PanelField kFieldsEnd{0, 0, 0, 0};

// values[0..5], each ghosted by the input of its index, then `rest`: the node
// and logic numberings share their first six controls.
constexpr int kValueControls = 6;
template <size_t N>
constexpr std::array<PanelField, kValueControls + N + 1> valuesThen(const PanelField (&rest)[N]) {
  std::array<PanelField, kValueControls + N + 1> table{};
  for (int i = 0; i < kValueControls; ++i)
    table[i] = {valueControl(i), value(i), kDouble, int8_t(i)};
  for (size_t k = 0; k < N; ++k) table[kValueControls + k] = rest[k];
  table[kValueControls + N] = kFieldsEnd;
  return table;
}

constexpr auto kNodeFields = valuesThen({
    {kControlOption0, kExtra, kInteger, kNever},
    {kControlOption1, kSecondInt, kInteger, kNever},
    {kControlInputInt0, kExtra, kInteger, 0},
    {kControlInputInt1, kSecondInt, kInteger, 1},
    {kControlExtraValue, kExtra, kDouble, kExtraValueInput},
});

constexpr auto kLogicFields = valuesThen({
    {kControlCompare1, logicSetting(0), kInteger, kNever},
    {kControlCompare2, logicSetting(1), kInteger, kNever},
    {kControlCombine, logicSetting(2), kInteger, kNever},
});

constexpr PanelField kVecPairFields[] = {
    {kControlFirstVector, value(0), kVector, 0},
    {kControlSecondVector, value(3), kVector, 1},
    kFieldsEnd,
};

// The first input of Clamp, "In", has no control.
constexpr PanelField kVecClampFields[] = {
    {kControlFirstVector, value(0), kVector, 1},
    {kControlSecondVector, value(3), kVector, 2},
    kFieldsEnd,
};

constexpr PanelField kRotateFields[] = {
    {kControlAxis, value(0), kVector, 3},
    {kControlRotation, kExtra, kDouble, 4},
    kFieldsEnd,
};

const PanelField* findField(const PanelField* table, uint32_t id) {
  for (; table->id != 0; ++table) {
    if (table->id == id) return table;
  }
  return nullptr;
}

// The controls of `extra` exist only where it holds settings.
bool extraControlRefused(KxInstance inst, uint32_t id) {
  return id >= kControlOption0 && id <= kControlExtraValue &&
         !extraHoldsSettings(static_cast<const NodeInstance*>(inst)->persistMask);
}

}  // namespace

// Watched inputs are those of a NodeInstance. An input the node never
// created is not connected, and the host is not asked about a null input.
// The panel callbacks only move bits, so they run in the host's state as
// they find it.
void* fieldGet(const PanelField* table, KxInstance inst, uint32_t id) {
  const PanelField* field = findField(table, id);
  if (field == nullptr) return nullptr;
  if (field->watched >= 0) {
    const KxInputID input = static_cast<const NodeInstance*>(inst)->inputs[field->watched];
    if (input != nullptr && hostServices.inputFuncs->connected(input) != 0) return nullptr;
  }
  return static_cast<char*>(inst) + field->offset;
}

int32_t fieldSet(const PanelField* table, KxInstance inst, uint32_t id, const void* value) {
  const PanelField* field = findField(table, id);
  if (field == nullptr) return KX_PANEL_SET_REFUSED;
  std::memcpy(static_cast<char*>(inst) + field->offset, value, field->size);
  return KX_PANEL_SET_STORED;
}

void* panelGet(KxInstance inst, uint32_t id) {
  if (extraControlRefused(inst, id)) return nullptr;
  return fieldGet(kNodeFields.data(), inst, id);
}
int32_t panelSet(KxInstance inst, uint32_t id, void* value) {
  if (extraControlRefused(inst, id)) return KX_PANEL_SET_REFUSED;
  return fieldSet(kNodeFields.data(), inst, id, value);
}

void* logicPanelGet(KxInstance inst, uint32_t id) {
  return fieldGet(kLogicFields.data(), inst, id);
}
int32_t logicPanelSet(KxInstance inst, uint32_t id, void* value) {
  return fieldSet(kLogicFields.data(), inst, id, value);
}

void* vecPairPanelGet(KxInstance inst, uint32_t id) {
  return fieldGet(kVecPairFields, inst, id);
}
void* vecClampPanelGet(KxInstance inst, uint32_t id) {
  return fieldGet(kVecClampFields, inst, id);
}
// Pair and Clamp keep their two vectors in the same fields.
int32_t vecPanelSet(KxInstance inst, uint32_t id, void* value) {
  return fieldSet(kVecPairFields, inst, id, value);
}

void* rotatePanelGet(KxInstance inst, uint32_t id) {
  return fieldGet(kRotateFields, inst, id);
}
int32_t rotatePanelSet(KxInstance inst, uint32_t id, void* value) {
  return fieldSet(kRotateFields, inst, id, value);
}

void panelChangeNotify(KxPanelID panel, uint32_t, uint32_t, int32_t event) {
  if (event < KX_PANEL_EVENT_EDIT_FIRST || event > KX_PANEL_EVENT_EDIT_LAST) return;
  void* record = hostServices.panelFuncs->getData(panel, KX_PANEL_WHOLE);
  if (record == nullptr) return;
  hostServices.instanceUpdate(KX_CLASS_NODE_HANDLER, record);
}

}  // namespace kavrix
