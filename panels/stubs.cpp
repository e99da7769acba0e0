// Placeholder definitions until the family lands.
#include "panels.h"

namespace kavrix {

KxPanelID frm2TimePanel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID unaryPanel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID arith2Panel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID xyPanel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID powPanel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID clampPanel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID absPanel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID arith4Panel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID distPanel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID dotPanel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID anglePanel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID angle2Panel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID vecPairPanel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID vecClampPanel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID normalizePanel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID rotatePanel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID slerpPanel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID euler2MPanel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID m2EulerPanel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID invertPanel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID noisyChanPanel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID mapRangePanel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID logic1Panel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID logic2Panel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID logicV1Panel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID logicV2Panel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

KxPanelID viewPanel(KxInstance inst) {
  (void)inst;
  return nullptr;
}

}  // namespace kavrix
