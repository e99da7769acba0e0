#include "module.h"

namespace {

// Start-up and shutdown do no work: the module keeps no state of its own.
void* startup() { return reinterpret_cast<void*>(uintptr_t{4}); }
void shutdown(void*) {}

}  // namespace

extern "C" {
const KxModuleDescriptor _mod_descrip = {
    KX_MODULE_SYNC, KX_MODULE_VERSION, KX_MODULE_MACHINE, 0, startup, shutdown,
    kavrix::serverTable,
};
}
