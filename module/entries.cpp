#include "module/entries.h"

namespace kavrix {

namespace {

// A host state record with the host's state beside it; `own` is what the
// body sees, its data pointing back at this record.
struct HostLoad {
  KxLoadState own;
  const KxLoadState* host;
  HostFp fp;
};

struct HostSave {
  KxSaveState own;
  const KxSaveState* host;
  HostFp fp;
};

const HostLoad& loadOf(void* data) {
  return *static_cast<const HostLoad*>(data);
}
const HostSave& saveOf(void* data) {
  return *static_cast<const HostSave*>(data);
}

uint32_t findBlockInHost(void* data, const KxBlockEntry* table) {
  const HostLoad& h = loadOf(data);
  return h.fp.call(h.host->findBlock, h.host->data, table);
}
int32_t readFloatsInHost(void* data, float* buffer, int32_t count) {
  const HostLoad& h = loadOf(data);
  return h.fp.call(h.host->readFloats, h.host->data, buffer, count);
}
int32_t readIntsInHost(void* data, int32_t* buffer, int32_t count) {
  const HostLoad& h = loadOf(data);
  return h.fp.call(h.host->readInts, h.host->data, buffer, count);
}
void endLoadBlockInHost(void* data) {
  const HostLoad& h = loadOf(data);
  h.fp.call(h.host->endBlock, h.host->data);
}

void beginBlockInHost(void* data, const KxBlockEntry* entry, int32_t leaf) {
  const HostSave& h = saveOf(data);
  h.fp.call(h.host->beginBlock, h.host->data, entry, leaf);
}
void writeFloatsInHost(void* data, const float* buffer, int32_t count) {
  const HostSave& h = saveOf(data);
  h.fp.call(h.host->writeFloats, h.host->data, buffer, count);
}
void writeIntsInHost(void* data, const int32_t* buffer, int32_t count) {
  const HostSave& h = saveOf(data);
  h.fp.call(h.host->writeInts, h.host->data, buffer, count);
}
void endSaveBlockInHost(void* data) {
  const HostSave& h = saveOf(data);
  h.fp.call(h.host->endBlock, h.host->data);
}

}  // namespace

const char* loadInDefaultState(HostFp host, KxLoadFunc body, KxInstance inst,
                               const KxLoadState* state) {
  HostLoad record{{nullptr, findBlockInHost, readFloatsInHost, readIntsInHost, endLoadBlockInHost},
                  state,
                  host};
  record.own.data = &record;
  return callInState<const char*, KxInstance, const KxLoadState*>(kFpDefaultControl, body, inst,
                                                                  &record.own);
}

const char* saveInDefaultState(HostFp host, KxSaveFunc body, KxInstance inst,
                               const KxSaveState* state) {
  HostSave record{
      {nullptr, beginBlockInHost, writeFloatsInHost, writeIntsInHost, endSaveBlockInHost},
      state,
      host};
  record.own.data = &record;
  return callInState<const char*, KxInstance, const KxSaveState*>(kFpDefaultControl, body, inst,
                                                                  &record.own);
}

}  // namespace kavrix
