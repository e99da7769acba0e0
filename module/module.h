// The module's face to the host: the exported descriptor and its server table.
#pragma once

#include "host/host_api.h"

#if defined(_WIN32)
#define KAVRIX_EXPORT __declspec(dllexport)
#else
#define KAVRIX_EXPORT __attribute__((visibility("default")))
#endif

namespace kavrix {

// A "NodeHandler" record for each row of the node type table, then a
// "NodeInterface" record for each, then zeros.
extern const KxServerRecord* const serverTable;

}  // namespace kavrix

extern "C" {
KAVRIX_EXPORT extern const KxModuleDescriptor _mod_descrip;
}
