// Tool nodes: conversion, range mapping, noise channel, logic and switches.
#pragma once

#include "callbacks.h"

namespace kavrix {

KX_CREATE(createSplit);  // KindParam 0 Col2rgb, 1 Vec2xyz, 2 ColToRGB, 3 VecToXYZ
KX_CREATE(createMakeVec);
KX_EVALUATE(evaluateCol2rgb);
KX_EVALUATE(evaluateVec2xyz);
KX_EVALUATE(evaluateSplit3);
KX_EVALUATE(evaluateMakeVec);

KX_CREATE(createMapRange);
KX_EVALUATE(evaluateMapRange);
KX_CREATE(createNoisyChan);
KX_EVALUATE(evaluateNoisyChan);
KX_NEW_TIME(noisyChanNewTime);

KX_CREATE(createLogic);  // KindParam: logic type 0 to 3
KX_EVALUATE(evaluateLogic1);
KX_EVALUATE(evaluateLogic2);
KX_EVALUATE(evaluateLogicV1);
KX_EVALUATE(evaluateLogicV2);
KX_CREATE(createSwitch);  // KindParam 0 scalar, non-zero vector
KX_EVALUATE(evaluateSwitch);

}  // namespace kavrix
