/* The record of the test fixture module's nodes, shared with the tests. */
#ifndef KAVRIX_FIXTURE_MODULE_H
#define KAVRIX_FIXTURE_MODULE_H

#include <stdint.h>

typedef struct FxInstance {
  double values[2]; /* defaults of inputs A and B */
  int32_t mode;
  double tint[3];
  void* panel;
  void* node;
  void* inputs[2];
  void* outputs[1];
  int32_t type;
  /* input events */
  int32_t eventCount;
  int32_t lastEvent;
  int32_t lastType;
  void* lastInput;
  /* load: ids found, and what each read delivered */
  uint32_t found[8];
  int32_t foundCount;
  int32_t readCounts[8];
  int32_t readCount;
  int32_t ints[4];
  float floats[4];
  /* new-time */
  int32_t newTimeCount;
  int32_t lastFrame;
  double lastTime;
} FxInstance;

#define FX_BLOCK(a, b, c, d) \
  (((uint32_t)(a) << 24) | ((uint32_t)(b) << 16) | ((uint32_t)(c) << 8) | (uint32_t)(d))

#endif
