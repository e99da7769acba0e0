// The "NodeDrawFuncs" service and a node's custom preview drawn through it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "hostsim/drawing/draw_call.h"
#include "hostsim/graph/graph.h"

namespace hostsim {

// The service record; its functions record for the preview running on the
// calling thread, and need no host of their own.
KxDrawFuncs drawFuncs();

// Calls the node's custom preview and returns the drawing calls it made;
// none, with `error` set, when a host service failed during it.
std::vector<DrawCall> recordPreview(Graph& graph, Node* node, int32_t width, int32_t height,
                                    std::string* error = nullptr);

}  // namespace hostsim
