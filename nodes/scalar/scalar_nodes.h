// Scalar node families: constants and time, one-input functions, two-input
// arithmetic, four-input folds and planar geometry.
#pragma once

#include "callbacks.h"

namespace kavrix {

// Constants and time.
KX_CREATE(createConstant);
KX_EVALUATE(evaluateConstant);
KX_CREATE(createTime);
KX_EVALUATE(evaluateTime);
KX_NEW_TIME(timeNewTime);
KX_CREATE(createFrm2Time);
KX_EVALUATE(evaluateFrm2Time);

// One-input functions; KindParam is the function.
KX_CREATE(createOneInput);
KX_CREATE(createTrigonometric);
KX_EVALUATE(evaluateOneInput);
double arcCos(double x);
double arcSin(double x);
double arcTan(double x);
double cosine(double x);
double sine(double x);
double tangent(double x);
double errorFunction(double x);
double exponential(double x);
double naturalLog(double x);
double log2Of(double x);
double log10Of(double x);
double roundHalfAway(double x);
double squareRoot(double x);
double truncate(double x);
double radiansToDegrees(double x);
double degreesToRadians(double x);
double g2pCurve(double x);

// Two-input nodes; KindParam of the pair and quad creates is a flags word.
KX_CREATE(createScalarPair);
KX_CREATE(createClamp);  // KindParam 0 scalar, non-zero vector
KX_CREATE(createAbs);
KX_CREATE(createSign);
KX_CREATE(createCopySign);
KX_EVALUATE(evaluateAdd);
KX_EVALUATE(evaluateSubtract);
KX_EVALUATE(evaluateMulti);
KX_EVALUATE(evaluateDivide);
KX_EVALUATE(evaluatePow);
KX_EVALUATE(evaluateATan2);
KX_EVALUATE(evaluateLength);
KX_EVALUATE(evaluateNormal);
KX_EVALUATE(evaluateAbs);
KX_EVALUATE(evaluateSign);
KX_EVALUATE(evaluateCopySign);
KX_EVALUATE(evaluateClamp);

// Four-input folds and planar geometry.
KX_CREATE(createScalarQuad);
KX_EVALUATE(evaluateAdd4);
KX_EVALUATE(evaluateSub4);
KX_EVALUATE(evaluateMul4);
KX_EVALUATE(evaluateMax4);
KX_EVALUATE(evaluateMin4);
KX_EVALUATE(evaluateDist);
KX_EVALUATE(evaluateDot);
KX_EVALUATE(evaluateAngle);
KX_EVALUATE(evaluateAngle2);

}  // namespace kavrix
