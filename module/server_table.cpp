// The node types in server-table order, and the table the host reads. A
// node type is one row of `nodeTypes`; everything else here is deduced from
// the rows at compile time.
#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <utility>

#include "module/module.h"
#include "module/node_types.h"
#include "nodes/matrix/matrix_nodes.h"
#include "nodes/scalar/scalar_nodes.h"
#include "nodes/tool/tool_nodes.h"
#include "nodes/vector/vector_nodes.h"
#include "nodes/view/view_nodes.h"
#include "panels/catalogue.h"

namespace kavrix {

namespace {

constexpr const char* kConst = "Kavrix/Const";
constexpr const char* kFuncT = "Kavrix/Math/Func_T";
constexpr const char* kFuncC = "Kavrix/Math/Func_C";
constexpr const char* kScalar = "Kavrix/Math/Scalar";
constexpr const char* kScalarOps = "Kavrix/Math/Scalar_";
constexpr const char* kVector = "Kavrix/Math/Vector";
constexpr const char* kVectorOps = "Kavrix/Math/Vector_";
constexpr const char* kConv = "Kavrix/Tool/Conv";
constexpr const char* kTool = "Kavrix/Tool";
constexpr const char* kView = "Kavrix/Tool/View";
constexpr const char* kMatrix = "Kavrix/Math/Matrix";
constexpr const char* kLogic = "Kavrix/Tool/Logic";

constexpr Wiring kOne = Wiring::OneInput;
constexpr Persistence kGeneric = Persistence::Generic;
constexpr Persistence kVecDefault = Persistence::VectorDefault;

constexpr PanelSpec kViewPanel{buildViewPanel, viewPanels};

// The record order is fixed: the host has seen it.
// clang-format off
constexpr NodeType nodeTypes[] = {
    // Kavrix/Const
    {.server = "KxMs_EPSI", .userName = "Epsilon", .group = kConst, .kind = kConstantEpsilon,
     .create = createConstant, .evaluate = evaluateConstant},
    {.server = "KxMs_PI", .userName = "PI", .group = kConst, .kind = kConstantPi,
     .create = createConstant, .evaluate = evaluateConstant},
    {.server = "KxMs_TIME", .userName = "Time", .group = kConst, .wiring = Wiring::Time,
     .create = createTime, .evaluate = evaluateTime, .newTime = timeNewTime},
    // Kavrix/Math/Func_T
    {.server = "KxMs_ACOS", .userName = "ArcCos", .group = kFuncT, .wiring = kOne,
     .persistence = kGeneric, .function = arcCos, .create = createTrigonometric,
     .evaluate = evaluateOneInput, .panel = nodePanel(unaryPanel)},
    {.server = "KxMs_ASIN", .userName = "ArcSin", .group = kFuncT, .wiring = kOne,
     .persistence = kGeneric, .function = arcSin, .create = createTrigonometric,
     .evaluate = evaluateOneInput, .panel = nodePanel(unaryPanel)},
    {.server = "KxMs_ATAN", .userName = "ArcTan", .group = kFuncT, .wiring = kOne,
     .persistence = kGeneric, .function = arcTan, .create = createTrigonometric,
     .evaluate = evaluateOneInput, .panel = nodePanel(unaryPanel)},
    {.server = "KxMs_ATAN2", .userName = "ATan2", .group = kFuncT, .persistence = kGeneric,
     .kind = kFlagColourTrigonometric | kFlagNamesXY | kFlagPairOnesFirst,
     .create = createScalarPair, .evaluate = evaluateATan2, .panel = nodePanel(xyPanel)},
    {.server = "KxMs_COS", .userName = "Cos", .group = kFuncT, .wiring = kOne,
     .persistence = kGeneric, .function = cosine, .create = createTrigonometric,
     .evaluate = evaluateOneInput, .panel = nodePanel(unaryPanel)},
    {.server = "KxMs_SIN", .userName = "Sin", .group = kFuncT, .wiring = kOne,
     .persistence = kGeneric, .function = sine, .create = createTrigonometric,
     .evaluate = evaluateOneInput, .panel = nodePanel(unaryPanel)},
    {.server = "KxMs_TAN", .userName = "Tan", .group = kFuncT, .wiring = kOne,
     .persistence = kGeneric, .function = tangent, .create = createTrigonometric,
     .evaluate = evaluateOneInput, .panel = nodePanel(unaryPanel)},
    // Kavrix/Math/Func_C
    {.server = "KxMs_ABS", .userName = "Abs", .group = kFuncC, .persistence = kGeneric,
     .create = createAbs, .evaluate = evaluateAbs, .panel = nodePanel(absPanel)},
    {.server = "KxMs_ERF", .userName = "ErrFunc", .group = kFuncC, .wiring = kOne,
     .persistence = kGeneric, .function = errorFunction, .create = createOneInput,
     .evaluate = evaluateOneInput, .panel = nodePanel(unaryPanel)},
    {.server = "KxMs_EXP", .userName = "Exp", .group = kFuncC, .wiring = kOne,
     .persistence = kGeneric, .function = exponential, .create = createOneInput,
     .evaluate = evaluateOneInput, .panel = nodePanel(unaryPanel)},
    {.server = "KxMs_LOG", .userName = "Log", .group = kFuncC, .wiring = kOne,
     .persistence = kGeneric, .function = naturalLog, .create = createOneInput,
     .evaluate = evaluateOneInput, .panel = nodePanel(unaryPanel)},
    {.server = "KxMs_LOG2", .userName = "Log2", .group = kFuncC, .wiring = kOne,
     .persistence = kGeneric, .function = log2Of, .create = createOneInput,
     .evaluate = evaluateOneInput, .panel = nodePanel(unaryPanel)},
    {.server = "KxMs_LOG0", .userName = "Log10", .group = kFuncC, .wiring = kOne,
     .persistence = kGeneric, .function = log10Of, .create = createOneInput,
     .evaluate = evaluateOneInput, .panel = nodePanel(unaryPanel)},
    {.server = "KxMs_POW", .userName = "Pow", .group = kFuncC, .persistence = kGeneric,
     .kind = kFlagNamesInPow | kFlagPairOnesBoth, .create = createScalarPair,
     .evaluate = evaluatePow, .panel = nodePanel(powPanel)},
    {.server = "KxMs_ROND", .userName = "Round", .group = kFuncC, .wiring = kOne,
     .persistence = kGeneric, .function = roundHalfAway, .create = createOneInput,
     .evaluate = evaluateOneInput, .panel = nodePanel(unaryPanel)},
    {.server = "KxMs_SQRT", .userName = "Sqrt", .group = kFuncC, .wiring = kOne,
     .persistence = kGeneric, .function = squareRoot, .create = createOneInput,
     .evaluate = evaluateOneInput, .panel = nodePanel(unaryPanel)},
    {.server = "KxMs_TRNC", .userName = "Trunc", .group = kFuncC, .wiring = kOne,
     .persistence = kGeneric, .function = truncate, .create = createOneInput,
     .evaluate = evaluateOneInput, .panel = nodePanel(unaryPanel)},
    // Kavrix/Math/Scalar (record 26 carries Kavrix/Math/Scalar_)
    {.server = "KxMs_ANGL", .userName = "Angle", .group = kScalar, .persistence = kGeneric,
     .kind = kFlagPersistInt2 | kFlagNamesXY | kFlagPairOnesFirst, .create = createScalarPair,
     .evaluate = evaluateAngle, .panel = nodePanel(anglePanel)},
    {.server = "KxMs_ANGL2", .userName = "Angle2", .group = kScalar, .persistence = kGeneric,
     .kind = kFlagPersistInt2 | kFlagNamesXY | kFlagQuadOnesX, .create = createScalarQuad,
     .evaluate = evaluateAngle2, .panel = nodePanel(angle2Panel)},
    {.server = "KxMs_CLMP", .userName = "Clamp", .group = kScalar, .persistence = kGeneric,
     .kind = kClampScalar, .create = createClamp, .evaluate = evaluateClamp,
     .panel = nodePanel(clampPanel)},
    {.server = "KxMs_DEG", .userName = "Degree", .group = kScalar, .wiring = kOne,
     .persistence = kGeneric, .function = radiansToDegrees, .create = createOneInput,
     .evaluate = evaluateOneInput, .panel = nodePanel(unaryPanel)},
    {.server = "KxMs_DIST", .userName = "Dist", .group = kScalar, .persistence = kGeneric,
     .kind = kFlagNamesXY | kFlagQuadOnesX, .create = createScalarQuad, .evaluate = evaluateDist,
     .panel = nodePanel(distPanel)},
    {.server = "KxMs_DIV", .userName = "Divide", .group = kScalarOps, .persistence = kGeneric,
     .kind = kFlagColourArithmetic | kFlagPairOnesSecond, .create = createScalarPair,
     .evaluate = evaluateDivide, .panel = nodePanel(arith2Panel)},
    {.server = "KxMs_DOT", .userName = "Dot", .group = kScalar, .persistence = kGeneric,
     .kind = kFlagPersistInt1 | kFlagNamesXY | kFlagQuadOnesX, .create = createScalarQuad,
     .evaluate = evaluateDot, .panel = nodePanel(dotPanel)},
    {.server = "KxMs_LEN", .userName = "Length", .group = kScalar, .persistence = kGeneric,
     .kind = kFlagNamesXY | kFlagPairOnesFirst, .create = createScalarPair,
     .evaluate = evaluateLength, .panel = nodePanel(xyPanel)},
    {.server = "KxMs_NORM", .userName = "Normal", .group = kScalar, .persistence = kGeneric,
     .kind = kFlagPairOutputs | kFlagNamesXY | kFlagPairOnesFirst, .create = createScalarPair,
     .evaluate = evaluateNormal, .panel = nodePanel(xyPanel)},
    {.server = "KxMs_RAD", .userName = "Radian", .group = kScalar, .wiring = kOne,
     .persistence = kGeneric, .function = degreesToRadians, .create = createOneInput,
     .evaluate = evaluateOneInput, .panel = nodePanel(unaryPanel)},
    {.server = "KxMs_SIGN", .userName = "Sign", .group = kScalar, .create = createSign,
     .evaluate = evaluateSign},
    {.server = "KxMs_CSGN", .userName = "CopySign", .group = kScalar, .persistence = kGeneric,
     .create = createCopySign, .evaluate = evaluateCopySign, .panel = nodePanel(unaryPanel)},
    // Kavrix/Math/Scalar_
    {.server = "KxMs_ADD", .userName = "Add", .group = kScalarOps, .persistence = kGeneric,
     .kind = kFlagColourArithmetic, .create = createScalarPair, .evaluate = evaluateAdd,
     .panel = nodePanel(arith2Panel)},
    {.server = "KxMs_ADD4", .userName = "Add 4", .group = kScalarOps, .persistence = kGeneric,
     .kind = kFlagColourArithmetic, .create = createScalarQuad, .evaluate = evaluateAdd4,
     .panel = nodePanel(arith4Panel)},
    {.server = "KxMs_MAX4", .userName = "Max 4", .group = kScalarOps, .persistence = kGeneric,
     .kind = kFlagColourArithmetic | kFlagQuadOnesAll, .create = createScalarQuad,
     .evaluate = evaluateMax4, .panel = nodePanel(arith4Panel)},
    {.server = "KxMs_MIN4", .userName = "Min 4", .group = kScalarOps, .persistence = kGeneric,
     .kind = kFlagColourArithmetic, .create = createScalarQuad, .evaluate = evaluateMin4,
     .panel = nodePanel(arith4Panel)},
    {.server = "KxMs_MUL", .userName = "Multi", .group = kScalarOps, .persistence = kGeneric,
     .kind = kFlagColourArithmetic | kFlagPairOnesBoth, .create = createScalarPair,
     .evaluate = evaluateMulti, .panel = nodePanel(arith2Panel)},
    {.server = "KxMs_MUL4", .userName = "Mul 4", .group = kScalarOps, .persistence = kGeneric,
     .kind = kFlagColourArithmetic | kFlagQuadOnesAll, .create = createScalarQuad,
     .evaluate = evaluateMul4, .panel = nodePanel(arith4Panel)},
    {.server = "KxMs_SUB", .userName = "Subtract", .group = kScalarOps, .persistence = kGeneric,
     .kind = kFlagColourArithmetic, .create = createScalarPair, .evaluate = evaluateSubtract,
     .panel = nodePanel(arith2Panel)},
    {.server = "KxMs_SUB4", .userName = "Sub 4", .group = kScalarOps, .persistence = kGeneric,
     .kind = kFlagColourArithmetic, .create = createScalarQuad, .evaluate = evaluateSub4,
     .panel = nodePanel(arith4Panel)},
    // Kavrix/Math/Vector
    {.server = "KxMv_ADNml", .userName = "Add Norm", .group = kVector, .create = createFourVector,
     .evaluate = evaluateAddNorm},
    {.server = "KxMv_ANGL", .userName = "Angle", .group = kVector, .persistence = kVecDefault,
     .create = createVectorAngle, .evaluate = evaluateVectorAngle,
     .panel = nodePanel(vecPairPanel)},
    {.server = "KxMv_CLMP", .userName = "Clamp", .group = kVector, .persistence = kVecDefault,
     .kind = kClampVector, .create = createClamp, .evaluate = evaluateVectorClamp,
     .panel = nodePanel(vecClampPanel)},
    {.server = "KxMv_CROS", .userName = "Cross", .group = kVector, .persistence = kGeneric,
     .create = createCross, .evaluate = evaluateCross, .panel = nodePanel(normalizePanel)},
    {.server = "KxMv_DEG", .userName = "Degree", .group = kVector, .create = createOneVector,
     .evaluate = evaluateVectorDegree},
    {.server = "KxMv_DOT", .userName = "Dot", .group = kVector, .persistence = kGeneric,
     .create = createVectorDot, .evaluate = evaluateVectorDot, .panel = nodePanel(normalizePanel)},
    {.server = "KxMv_LEN", .userName = "Length", .group = kVector, .create = createVectorLength,
     .evaluate = evaluateVectorLength},
    {.server = "KxMv_DIST", .userName = "Dist", .group = kVector, .create = createVectorDist,
     .evaluate = evaluateVectorDist},
    {.server = "KxMv_NORM", .userName = "Normal", .group = kVector, .create = createVectorNormal,
     .evaluate = evaluateVectorNormal},
    {.server = "KxMv_RAD", .userName = "Radian", .group = kVector, .create = createOneVector,
     .evaluate = evaluateVectorRadian},
    {.server = "KxMv_QROT", .userName = "Rotate", .group = kVector, .persistence = kVecDefault,
     .create = createVectorRotate, .evaluate = evaluateVectorRotate,
     .panel = nodePanel(rotatePanel)},
    {.server = "KxMv_SIGN", .userName = "Sign", .group = kVector, .create = createOneVector,
     .evaluate = evaluateVectorSign},
    {.server = "KxMv_SBNml", .userName = "Sub Norm", .group = kVector, .create = createFourVector,
     .evaluate = evaluateSubNorm},
    {.server = "KxMv_TRAN", .userName = "Transform", .group = kVector, .kind = kTransformFrame,
     .create = createTransform, .evaluate = evaluateTransform},
    {.server = "KxMv_TRAN4", .userName = "Transform4", .group = kVector, .kind = kTransformAffine,
     .create = createTransform, .evaluate = evaluateTransform4},
    // Kavrix/Math/Vector_
    {.server = "KxMv_ADD", .userName = "Add", .group = kVectorOps, .persistence = kVecDefault,
     .kind = kPairDefaultsZero, .create = createVectorPair, .evaluate = evaluateVectorAdd,
     .panel = nodePanel(vecPairPanel)},
    {.server = "KxMv_DIV", .userName = "Divide", .group = kVectorOps, .persistence = kVecDefault,
     .kind = kPairDefaultsOne, .create = createVectorPair, .evaluate = evaluateVectorDivide,
     .panel = nodePanel(vecPairPanel)},
    {.server = "KxMv_MUL", .userName = "Multi", .group = kVectorOps, .persistence = kVecDefault,
     .kind = kPairDefaultsOne, .create = createVectorPair, .evaluate = evaluateVectorMulti,
     .panel = nodePanel(vecPairPanel)},
    {.server = "KxMv_SUB", .userName = "Subtract", .group = kVectorOps, .persistence = kVecDefault,
     .kind = kPairDefaultsZero, .create = createVectorPair, .evaluate = evaluateVectorSubtract,
     .panel = nodePanel(vecPairPanel)},
    {.server = "KxMv_MAX", .userName = "Max", .group = kVectorOps, .persistence = kVecDefault,
     .kind = kPairDefaultsOne, .create = createVectorPair, .evaluate = evaluateVectorMax,
     .panel = nodePanel(vecPairPanel)},
    {.server = "KxMv_MIN", .userName = "Min", .group = kVectorOps, .persistence = kVecDefault,
     .kind = kPairDefaultsZero, .create = createVectorPair, .evaluate = evaluateVectorMin,
     .panel = nodePanel(vecPairPanel)},
    // Kavrix/Tool/Conv
    {.server = "KxT_F2T", .userName = "Frm2Time", .group = kConv, .wiring = Wiring::Frm2Time,
     .persistence = kGeneric, .create = createFrm2Time, .evaluate = evaluateFrm2Time,
     .panel = nodePanel(frm2TimePanel)},
    {.server = "KxT_G2P", .userName = "G2P", .group = kConv, .function = g2pCurve,
     .create = createOneInput, .evaluate = evaluateOneInput},
    {.server = "KxT_C2RGB", .userName = "Col2rgb", .group = kConv, .kind = kCol2rgb,
     .create = createSplit, .evaluate = evaluateCol2rgb},
    {.server = "KxT_CtRGB", .userName = "ColToRGB", .group = kConv, .kind = kColToRGB,
     .create = createSplit, .evaluate = evaluateSplit3},
    {.server = "KxT_V2XYZ", .userName = "Vec2xyz", .group = kConv, .kind = kVec2xyz,
     .create = createSplit, .evaluate = evaluateVec2xyz},
    {.server = "KxT_VtXYZ", .userName = "VecToXYZ", .group = kConv, .kind = kVecToXYZ,
     .create = createSplit, .evaluate = evaluateSplit3},
    {.server = "KxT_MVEC", .userName = "MakeVec", .group = kConv, .create = createMakeVec,
     .evaluate = evaluateMakeVec},
    // Kavrix/Tool
    {.server = "KxT_MAPR", .userName = "MapRange", .group = kTool, .persistence = kGeneric,
     .create = createMapRange, .evaluate = evaluateMapRange, .panel = nodePanel(mapRangePanel)},
    {.server = "KxT_NOIS", .userName = "NoisyChan", .group = kTool, .wiring = Wiring::NoisyChan,
     .persistence = kGeneric, .create = createNoisyChan, .evaluate = evaluateNoisyChan,
     .newTime = noisyChanNewTime, .panel = nodePanel(noisyChanPanel)},
    // Kavrix/Tool/View
    {.server = "KxT_VIEW", .userName = "View", .group = kView, .wiring = Wiring::View,
     .kind = kViewAll, .create = createView, .destroy = destroyView, .preview = previewView,
     .panel = kViewPanel},
    {.server = "KxT_VIEWI", .userName = "ViewI", .group = kView, .wiring = Wiring::View,
     .kind = kViewIntegers, .create = createView, .destroy = destroyView, .preview = previewViewI,
     .panel = kViewPanel},
    {.server = "KxT_VIEWS", .userName = "ViewS", .group = kView, .wiring = Wiring::View,
     .kind = kViewScalars, .create = createView, .destroy = destroyView, .preview = previewViewS,
     .panel = kViewPanel},
    {.server = "KxT_VIEWV", .userName = "ViewV", .group = kView, .wiring = Wiring::View,
     .kind = kViewVectors, .create = createView, .destroy = destroyView, .preview = previewViewV,
     .panel = kViewPanel},
    // Kavrix/Math/Matrix
    {.server = "KxT_E2Mat", .userName = "Euler2M", .group = kMatrix, .persistence = kGeneric,
     .create = createEuler2M, .evaluate = evaluateEuler2M, .panel = nodePanel(euler2MPanel)},
    {.server = "KxT_INVMat", .userName = "Invert", .group = kMatrix, .persistence = kGeneric,
     .kind = kInvertFrame, .create = createInvert, .evaluate = evaluateInvert,
     .panel = nodePanel(invertPanel)},
    {.server = "KxT_INVMat4", .userName = "Invert4", .group = kMatrix, .kind = kInvertAffine,
     .create = createInvert, .evaluate = evaluateInvert4},
    {.server = "KxT_M2Euler", .userName = "M2Euler", .group = kMatrix, .persistence = kGeneric,
     .create = createM2Euler, .evaluate = evaluateM2Euler, .panel = nodePanel(m2EulerPanel)},
    {.server = "KxT_MULMat", .userName = "Multi", .group = kMatrix, .create = createMatrixMulti,
     .evaluate = evaluateMatrixMulti},
    {.server = "KxT_QRMAT", .userName = "Rotate", .group = kMatrix, .persistence = kVecDefault,
     .create = createMatrixRotate, .evaluate = evaluateMatrixRotate,
     .panel = nodePanel(rotatePanel)},
    {.server = "KxT_S2Mat", .userName = "Scale2M", .group = kMatrix, .create = createScale2M,
     .evaluate = evaluateScale2M},
    {.server = "KxT_SLPMT", .userName = "Slerp", .group = kMatrix, .persistence = kVecDefault,
     .create = createSlerp, .evaluate = evaluateSlerp, .panel = nodePanel(slerpPanel)},
    {.server = "KxT_M2Scale", .userName = "M2Scale", .group = kMatrix, .create = createM2Scale,
     .evaluate = evaluateM2Scale},
    // Kavrix/Tool/Logic
    {.server = "KxT_LGC1", .userName = "Logic1", .group = kLogic, .wiring = Wiring::Logic,
     .persistence = kGeneric, .kind = kLogicScalar1, .create = createLogic,
     .evaluate = evaluateLogic1, .panel = nodePanel(logic1Panel)},
    {.server = "KxT_LGC2", .userName = "Logic2", .group = kLogic, .wiring = Wiring::Logic,
     .persistence = kGeneric, .kind = kLogicScalar2, .create = createLogic,
     .evaluate = evaluateLogic2, .panel = nodePanel(logic2Panel)},
    {.server = "KxT_LGC1V", .userName = "LogicV1", .group = kLogic, .wiring = Wiring::Logic,
     .persistence = kGeneric, .kind = kLogicVector1, .create = createLogic,
     .evaluate = evaluateLogicV1, .panel = nodePanel(logicV1Panel)},
    {.server = "KxT_LGC2V", .userName = "LogicV2", .group = kLogic, .wiring = Wiring::Logic,
     .persistence = kGeneric, .kind = kLogicVector2, .create = createLogic,
     .evaluate = evaluateLogicV2, .panel = nodePanel(logicV2Panel)},
    {.server = "KxT_SWCHS", .userName = "SwitchS", .group = kLogic, .kind = kSwitchScalar,
     .create = createSwitch, .evaluate = evaluateSwitch},
    {.server = "KxT_SWCHV", .userName = "SwitchV", .group = kLogic, .kind = kSwitchVector,
     .create = createSwitch, .evaluate = evaluateSwitch},
};
// clang-format on

constexpr size_t kNodeTypeCount = std::size(nodeTypes);

// ---- "NodeInterface" records: the node order, except a span sorted by name

// Positions 62 to 70 (rows 61 to 69) hold these, in this order.
constexpr size_t kSortedFirst = 61;
constexpr std::string_view kSortedInterfaces[] = {
    "KxT_C2RGB", "KxT_CtRGB", "KxT_F2T",   "KxT_G2P",   "KxT_MVEC",
    "KxT_MAPR",  "KxT_NOIS",  "KxT_V2XYZ", "KxT_VtXYZ",
};
constexpr size_t kSortedCount = std::size(kSortedInterfaces);

// The row of a server name, or kNodeTypeCount when there is none.
constexpr size_t rowOf(std::string_view server) {
  for (size_t row = 0; row < kNodeTypeCount; ++row) {
    if (server == nodeTypes[row].server) return row;
  }
  return kNodeTypeCount;
}

// Each name is a row of the span, and no row comes twice.
constexpr bool sortedSpanIsAPermutation() {
  bool seen[kSortedCount] = {};
  for (std::string_view server : kSortedInterfaces) {
    const size_t row = rowOf(server);
    if (row < kSortedFirst || row >= kSortedFirst + kSortedCount) return false;
    if (seen[row - kSortedFirst]) return false;
    seen[row - kSortedFirst] = true;
  }
  return true;
}
static_assert(sortedSpanIsAPermutation(),
              "the sorted interfaces are not a permutation of their span");

// The row whose "NodeInterface" record stands at `position`.
constexpr size_t interfaceRow(size_t position) {
  if (position < kSortedFirst || position >= kSortedFirst + kSortedCount) return position;
  return rowOf(kSortedInterfaces[position - kSortedFirst]);
}

// ---- Tag lists of the "NodeHandler" records: user name, group, "All"

using TagList = std::array<KxTag, 4>;
static_assert(sizeof(TagList) == 4 * 16, "a tag list is four 16-byte entries");

template <size_t... I>
constexpr std::array<TagList, kNodeTypeCount> makeTags(std::index_sequence<I...>) {
  return {{TagList{{{nodeTypes[I].userName, KX_TAG_USER_NAME},
                    {nodeTypes[I].group, KX_TAG_GROUP},
                    {"All", KX_TAG_ALL},
                    {nullptr, 0}}}...}};
}

constexpr auto kTags = makeTags(std::make_index_sequence<kNodeTypeCount>{});

// ---- Activation entries, one per record

// The row's own callbacks behind the floating-point state guard.
template <size_t Row>
constexpr RowEntries kRowEntries =
    rowEntries<nodeTypes[Row].evaluate, nodeTypes[Row].preview, nodeTypes[Row].newTime>();

template <size_t Row>
int32_t activateHandler(int32_t, KxGlobalFunc global, void* local, void*) {
  return activateNodeType(nodeTypes[Row], kRowEntries<Row>, global,
                          static_cast<KxNodeHandler*>(local));
}

template <size_t Row>
int32_t activateInterfaceOf(int32_t version, KxGlobalFunc global, void* local, void*) {
  return activateInterface(nodeTypes[Row], version, global, local);
}

template <size_t... I>
constexpr std::array<KxServerRecord, 2 * kNodeTypeCount + 1> makeServerTable(
    std::index_sequence<I...>) {
  return {{{KX_CLASS_NODE_HANDLER, nodeTypes[I].server, &activateHandler<I>, kTags[I].data()}...,
           {KX_CLASS_NODE_INTERFACE, nodeTypes[interfaceRow(I)].server,
            &activateInterfaceOf<interfaceRow(I)>, nullptr}...,
           {nullptr, nullptr, nullptr, nullptr}}};
}

}  // namespace

// The published figures (node types, records) are pinned by the tests
// (ServerTable.PublishedTable), not here: the rows are the only count.
constexpr auto kServerTable = makeServerTable(std::make_index_sequence<kNodeTypeCount>{});
const KxServerRecord* const serverTable = kServerTable.data();

namespace {

// Start-up and shutdown do no work: the module keeps no state of its own.
constexpr uintptr_t kStartupValue = 4;
void* startup() {
  return reinterpret_cast<void*>(kStartupValue);
}
void shutdown(void*) {}

}  // namespace

}  // namespace kavrix

// Constant data only: the loader maps it, no code runs at load time.
extern "C" constinit const KxModuleDescriptor _mod_descrip = {
    KX_MODULE_SYNC,  KX_MODULE_VERSION, KX_MODULE_MACHINE,           KX_MODULE_RESERVED,
    kavrix::startup, kavrix::shutdown,  kavrix::kServerTable.data(),
};
