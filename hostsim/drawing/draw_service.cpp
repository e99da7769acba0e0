// The "NodeDrawFuncs" service and previews: a preview's drawing calls are
// recorded for the node being previewed on the calling thread.
#include "hostsim/drawing/draw_recorder.h"
#include "hostsim/drawing/preview.h"
#include "hostsim/graph/impl.h"

namespace hostsim {

namespace {

Node* asNode(KxNodeID id) {
  return static_cast<Node*>(id);
}

// ---- "NodeDrawFuncs"

// Records one call for the preview running on this thread, if any.
template <typename Record>
void draw(KxNodeID id, Record&& record) noexcept {
  const Node* node = asNode(id);
  if (node == nullptr) return;
  serviceCall(Graph::Impl::of(node->host), [&] {
    if (DrawRecorder* recorder = currentRecorder()) record(*recorder, node);
  });
}

void drawBox(KxNodeID id, uint32_t colour, int32_t x, int32_t y, int32_t width,
             int32_t height) noexcept {
  draw(id, [&](DrawRecorder& r, const Node* node) { r.box(node, colour, x, y, width, height); });
}

void drawLine(KxNodeID id, uint32_t colour, int32_t x1, int32_t y1, int32_t x2,
              int32_t y2) noexcept {
  draw(id, [&](DrawRecorder& r, const Node* node) { r.line(node, colour, x1, y1, x2, y2); });
}

void drawText(KxNodeID id, const char* text, uint32_t colour, int32_t x, int32_t y) noexcept {
  draw(id, [&](DrawRecorder& r, const Node* node) { r.text(node, text, colour, x, y); });
}

}  // namespace

static_assert(throwsNothing(drawBox) && throwsNothing(drawLine) && throwsNothing(drawText));

KxDrawFuncs drawFuncs() {
  return {drawBox, drawLine, drawText};
}

// ---- Previews

namespace {

struct PreviewCall {
  Node* node;
  int32_t width, height;
  DrawRecorder* recorder;
  bool failed;
};

// Runs on the thread that draws, which may be a large-stack one; the
// preview fails when a service call it made on that thread failed.
void previewBody(void* argument) {
  auto* call = static_cast<PreviewCall*>(argument);
  const uint64_t failuresBefore = threadServiceFailures();
  DrawRecorder*& current = currentRecorder();
  DrawRecorder* const outer = current;
  current = call->recorder;
  call->node->handler.customPreview(call->node->instance, call->width, call->height);
  current = outer;
  call->failed = threadServiceFailures() != failuresBefore;
}

}  // namespace

std::vector<DrawCall> recordPreview(Graph& graph, Node* node, int32_t width, int32_t height,
                                    std::string* error) {
  if (node == nullptr || node->host != &graph || node->constant ||
      node->handler.customPreview == nullptr) {
    return {};
  }
  DrawRecorder recorder;
  recorder.begin(node);
  PreviewCall call{node, width, height, &recorder, false};
  if (graph.deepGraph()) {
    runOnLargeStack(previewBody, &call);
  } else {
    previewBody(&call);
  }
  std::vector<DrawCall> calls = recorder.finish();
  if (!call.failed) return calls;
  if (error != nullptr)
    *error = std::string(node->server) + ": preview failed: a host service failed during it";
  return {};
}

}  // namespace hostsim
