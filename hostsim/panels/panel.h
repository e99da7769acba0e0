// The host's record of one option panel made through "LWXPanel".
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "host/host_api.h"

namespace hostsim {

class Host;

// A parsed hint item handed to panel-hint.
struct HintItem {
  uint32_t tag = 0;
  std::vector<uintptr_t> args;  // argument words; list tags without their closing 0
  bool known = true;            // false: a tag this host does not know, where parsing stopped
};

struct Panel {
  Host* host = nullptr;
  int32_t kind = 0;
  std::vector<KxPanelControl> controls;  // copied, without the closing entry
  std::vector<KxPanelData> data;         // copied, without the closing entry
  KxPanelGetFunc get = nullptr;
  KxPanelSetFunc set = nullptr;
  std::vector<std::vector<HintItem>> hints;  // one entry per panel-hint call
  std::vector<uint32_t> hintIds;             // the id passed with each call
  KxInstance bound = nullptr;
  std::map<uint32_t, void*> dataSlots;  // panel-set-data by id
  // Every panel-refresh call, with the input event it passes on.
  struct Refresh {
    KxInputID input;
    int32_t event;
    int32_t type;
    bool operator==(const Refresh&) const = default;
  };
  std::vector<Refresh> refreshes;
  bool destroyed = false;
  bool incomplete = false;  // a service call failed while it was being made
  KxPanelChangedFunc changeNotify = nullptr;  // from the 0x3d000f01 hint
};

}  // namespace hostsim
