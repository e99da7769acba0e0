// What the tests expect of every node type, written out once: its server,
// menu entry, KindParam and option panel (controls, data description,
// get/set form, hint words, and the input that ghosts each control), and
// one comparison of a panel as handed over against that expectation.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "host/host_api.h"

namespace kxtest {

// ---- Node types

// KindParam values that are no number.
enum : uintptr_t {
  kKindFunction = ~uintptr_t{0},    // a one-input function
  kKindGlobal = ~uintptr_t{0} - 1,  // the host's global function
};

// The fields of the two- and four-input scalar nodes' KindParam, with the
// published values, written out here so that the catalogue does not lean on
// the module's own names for them.
namespace kind {
inline constexpr uintptr_t kOnesFirst = 0x1;   // pair: In1 (or X) starts at 1
inline constexpr uintptr_t kOnesSecond = 0x2;  // pair: In2 starts at 1
inline constexpr uintptr_t kOnesBoth = 0x3;    // pair: both start at 1
inline constexpr uintptr_t kOnesX = 0x5;       // quad: Ax and Bx start at 1
inline constexpr uintptr_t kOnesAll = 0xF;     // quad: all four start at 1
inline constexpr uintptr_t kNamesInPow = 0x10;
inline constexpr uintptr_t kNamesXY = 0x20;
inline constexpr uintptr_t kColourTrig = 0x100;
inline constexpr uintptr_t kColourArith = 0x200;
inline constexpr uintptr_t kPairOutputs = 0x1000;
inline constexpr uintptr_t kPersistInt1 = 0x10000;
inline constexpr uintptr_t kPersistInt2 = 0x20000;
}  // namespace kind

// The node colours as the host is handed them, "r g b", by family.
namespace colour {
inline constexpr const char* kConstant = "100 32 0";
inline constexpr const char* kFunction = "90 120 100";  // and the plain scalar nodes
inline constexpr const char* kTrig = "120 110 64";
inline constexpr const char* kArith = "50 100 64";
inline constexpr const char* kVector = "50 120 150";
inline constexpr const char* kVectorArith = "32 90 130";
inline constexpr const char* kMatrix = "64 80 120";
inline constexpr const char* kTool = "90 90 150";
inline constexpr const char* kLogic = "110 90 150";
}  // namespace colour

struct NodeRow {
  const char* server;
  const char* user;
  const char* group;
  uintptr_t kind;
  const char* panel;  // name of the expected panel below, "" for none
};

// Every node type in table order.
inline constexpr NodeRow kNodeRows[] = {
    {"KxMs_EPSI", "Epsilon", "Kavrix/Const", 0, ""},
    {"KxMs_PI", "PI", "Kavrix/Const", 1, ""},
    {"KxMs_TIME", "Time", "Kavrix/Const", kKindGlobal, ""},
    {"KxMs_ACOS", "ArcCos", "Kavrix/Math/Func_T", kKindFunction, "unaryPanel"},
    {"KxMs_ASIN", "ArcSin", "Kavrix/Math/Func_T", kKindFunction, "unaryPanel"},
    {"KxMs_ATAN", "ArcTan", "Kavrix/Math/Func_T", kKindFunction, "unaryPanel"},
    {"KxMs_ATAN2", "ATan2", "Kavrix/Math/Func_T",
     kind::kColourTrig | kind::kNamesXY | kind::kOnesFirst, "xyPanel"},
    {"KxMs_COS", "Cos", "Kavrix/Math/Func_T", kKindFunction, "unaryPanel"},
    {"KxMs_SIN", "Sin", "Kavrix/Math/Func_T", kKindFunction, "unaryPanel"},
    {"KxMs_TAN", "Tan", "Kavrix/Math/Func_T", kKindFunction, "unaryPanel"},
    {"KxMs_ABS", "Abs", "Kavrix/Math/Func_C", 0, "absPanel"},
    {"KxMs_ERF", "ErrFunc", "Kavrix/Math/Func_C", kKindFunction, "unaryPanel"},
    {"KxMs_EXP", "Exp", "Kavrix/Math/Func_C", kKindFunction, "unaryPanel"},
    {"KxMs_LOG", "Log", "Kavrix/Math/Func_C", kKindFunction, "unaryPanel"},
    {"KxMs_LOG2", "Log2", "Kavrix/Math/Func_C", kKindFunction, "unaryPanel"},
    {"KxMs_LOG0", "Log10", "Kavrix/Math/Func_C", kKindFunction, "unaryPanel"},
    {"KxMs_POW", "Pow", "Kavrix/Math/Func_C", kind::kNamesInPow | kind::kOnesBoth, "powPanel"},
    {"KxMs_ROND", "Round", "Kavrix/Math/Func_C", kKindFunction, "unaryPanel"},
    {"KxMs_SQRT", "Sqrt", "Kavrix/Math/Func_C", kKindFunction, "unaryPanel"},
    {"KxMs_TRNC", "Trunc", "Kavrix/Math/Func_C", kKindFunction, "unaryPanel"},
    {"KxMs_ANGL", "Angle", "Kavrix/Math/Scalar",
     kind::kPersistInt2 | kind::kNamesXY | kind::kOnesFirst, "anglePanel"},
    {"KxMs_ANGL2", "Angle2", "Kavrix/Math/Scalar",
     kind::kPersistInt2 | kind::kNamesXY | kind::kOnesX, "angle2Panel"},
    {"KxMs_CLMP", "Clamp", "Kavrix/Math/Scalar", 0, "clampPanel"},
    {"KxMs_DEG", "Degree", "Kavrix/Math/Scalar", kKindFunction, "unaryPanel"},
    {"KxMs_DIST", "Dist", "Kavrix/Math/Scalar", kind::kNamesXY | kind::kOnesX, "distPanel"},
    {"KxMs_DIV", "Divide", "Kavrix/Math/Scalar_", kind::kColourArith | kind::kOnesSecond,
     "arith2Panel"},
    {"KxMs_DOT", "Dot", "Kavrix/Math/Scalar", kind::kPersistInt1 | kind::kNamesXY | kind::kOnesX,
     "dotPanel"},
    {"KxMs_LEN", "Length", "Kavrix/Math/Scalar", kind::kNamesXY | kind::kOnesFirst, "xyPanel"},
    {"KxMs_NORM", "Normal", "Kavrix/Math/Scalar",
     kind::kPairOutputs | kind::kNamesXY | kind::kOnesFirst, "xyPanel"},
    {"KxMs_RAD", "Radian", "Kavrix/Math/Scalar", kKindFunction, "unaryPanel"},
    {"KxMs_SIGN", "Sign", "Kavrix/Math/Scalar", 0, ""},
    {"KxMs_CSGN", "CopySign", "Kavrix/Math/Scalar", 0, "unaryPanel"},
    {"KxMs_ADD", "Add", "Kavrix/Math/Scalar_", kind::kColourArith, "arith2Panel"},
    {"KxMs_ADD4", "Add 4", "Kavrix/Math/Scalar_", kind::kColourArith, "arith4Panel"},
    {"KxMs_MAX4", "Max 4", "Kavrix/Math/Scalar_", kind::kColourArith | kind::kOnesAll,
     "arith4Panel"},
    {"KxMs_MIN4", "Min 4", "Kavrix/Math/Scalar_", kind::kColourArith, "arith4Panel"},
    {"KxMs_MUL", "Multi", "Kavrix/Math/Scalar_", kind::kColourArith | kind::kOnesBoth,
     "arith2Panel"},
    {"KxMs_MUL4", "Mul 4", "Kavrix/Math/Scalar_", kind::kColourArith | kind::kOnesAll,
     "arith4Panel"},
    {"KxMs_SUB", "Subtract", "Kavrix/Math/Scalar_", kind::kColourArith, "arith2Panel"},
    {"KxMs_SUB4", "Sub 4", "Kavrix/Math/Scalar_", kind::kColourArith, "arith4Panel"},
    {"KxMv_ADNml", "Add Norm", "Kavrix/Math/Vector", 0, ""},
    {"KxMv_ANGL", "Angle", "Kavrix/Math/Vector", 0, "vecPairPanel"},
    {"KxMv_CLMP", "Clamp", "Kavrix/Math/Vector", 1, "vecClampPanel"},
    {"KxMv_CROS", "Cross", "Kavrix/Math/Vector", 0, "normalizePanel"},
    {"KxMv_DEG", "Degree", "Kavrix/Math/Vector", 0, ""},
    {"KxMv_DOT", "Dot", "Kavrix/Math/Vector", 0, "normalizePanel"},
    {"KxMv_LEN", "Length", "Kavrix/Math/Vector", 0, ""},
    {"KxMv_DIST", "Dist", "Kavrix/Math/Vector", 0, ""},
    {"KxMv_NORM", "Normal", "Kavrix/Math/Vector", 0, ""},
    {"KxMv_RAD", "Radian", "Kavrix/Math/Vector", 0, ""},
    {"KxMv_QROT", "Rotate", "Kavrix/Math/Vector", 0, "rotatePanel"},
    {"KxMv_SIGN", "Sign", "Kavrix/Math/Vector", 0, ""},
    {"KxMv_SBNml", "Sub Norm", "Kavrix/Math/Vector", 0, ""},
    {"KxMv_TRAN", "Transform", "Kavrix/Math/Vector", 0, ""},
    {"KxMv_TRAN4", "Transform4", "Kavrix/Math/Vector", 1, ""},
    {"KxMv_ADD", "Add", "Kavrix/Math/Vector_", 0, "vecPairPanel"},
    {"KxMv_DIV", "Divide", "Kavrix/Math/Vector_", 1, "vecPairPanel"},
    {"KxMv_MUL", "Multi", "Kavrix/Math/Vector_", 1, "vecPairPanel"},
    {"KxMv_SUB", "Subtract", "Kavrix/Math/Vector_", 0, "vecPairPanel"},
    {"KxMv_MAX", "Max", "Kavrix/Math/Vector_", 1, "vecPairPanel"},
    {"KxMv_MIN", "Min", "Kavrix/Math/Vector_", 0, "vecPairPanel"},
    {"KxT_F2T", "Frm2Time", "Kavrix/Tool/Conv", kKindGlobal, "frm2TimePanel"},
    {"KxT_G2P", "G2P", "Kavrix/Tool/Conv", kKindFunction, ""},
    {"KxT_C2RGB", "Col2rgb", "Kavrix/Tool/Conv", 0, ""},
    {"KxT_CtRGB", "ColToRGB", "Kavrix/Tool/Conv", 2, ""},
    {"KxT_V2XYZ", "Vec2xyz", "Kavrix/Tool/Conv", 1, ""},
    {"KxT_VtXYZ", "VecToXYZ", "Kavrix/Tool/Conv", 3, ""},
    {"KxT_MVEC", "MakeVec", "Kavrix/Tool/Conv", 0, ""},
    {"KxT_MAPR", "MapRange", "Kavrix/Tool", 0, "mapRangePanel"},
    {"KxT_NOIS", "NoisyChan", "Kavrix/Tool", 0, "noisyChanPanel"},
    {"KxT_VIEW", "View", "Kavrix/Tool/View", 0, "viewPanel/0"},
    {"KxT_VIEWI", "ViewI", "Kavrix/Tool/View", 3, "viewPanel/3"},
    {"KxT_VIEWS", "ViewS", "Kavrix/Tool/View", 1, "viewPanel/1"},
    {"KxT_VIEWV", "ViewV", "Kavrix/Tool/View", 2, "viewPanel/2"},
    {"KxT_E2Mat", "Euler2M", "Kavrix/Math/Matrix", 0, "euler2MPanel"},
    {"KxT_INVMat", "Invert", "Kavrix/Math/Matrix", 0, "invertPanel"},
    {"KxT_INVMat4", "Invert4", "Kavrix/Math/Matrix", 1, ""},
    {"KxT_M2Euler", "M2Euler", "Kavrix/Math/Matrix", 0, "m2EulerPanel"},
    {"KxT_MULMat", "Multi", "Kavrix/Math/Matrix", 0, ""},
    {"KxT_QRMAT", "Rotate", "Kavrix/Math/Matrix", 0, "rotatePanel"},
    {"KxT_S2Mat", "Scale2M", "Kavrix/Math/Matrix", 0, ""},
    {"KxT_SLPMT", "Slerp", "Kavrix/Math/Matrix", 0, "slerpPanel"},
    {"KxT_M2Scale", "M2Scale", "Kavrix/Math/Matrix", 0, ""},
    {"KxT_LGC1", "Logic1", "Kavrix/Tool/Logic", 0, "logic1Panel"},
    {"KxT_LGC2", "Logic2", "Kavrix/Tool/Logic", 1, "logic2Panel"},
    {"KxT_LGC1V", "LogicV1", "Kavrix/Tool/Logic", 2, "logicV1Panel"},
    {"KxT_LGC2V", "LogicV2", "Kavrix/Tool/Logic", 3, "logicV2Panel"},
    {"KxT_SWCHS", "SwitchS", "Kavrix/Tool/Logic", 0, ""},
    {"KxT_SWCHV", "SwitchV", "Kavrix/Tool/Logic", 1, ""},
};
// Every count of the tests is taken from these rows; ServerTable.PublishedTable
// pins them to the published figures.
inline constexpr size_t kNodeTypeCount = std::size(kNodeRows);

constexpr size_t countRows(bool (*which)(const NodeRow&)) {
  size_t count = 0;
  for (const NodeRow& row : kNodeRows) count += which(row) ? 1 : 0;
  return count;
}
inline constexpr size_t kPanelCount = countRows([](const NodeRow& r) { return *r.panel != '\0'; });
inline constexpr size_t kFunctionCount =
    countRows([](const NodeRow& r) { return r.kind == kKindFunction; });

// The "NodeInterface" records follow the node order, except positions 62 to
// 70 (0-based 61 to 69), which hold these.
inline constexpr size_t kSortedFirst = 61;
inline constexpr const char* kSortedInterfaces[] = {"KxT_C2RGB", "KxT_CtRGB", "KxT_F2T",
                                                    "KxT_G2P",   "KxT_MVEC",  "KxT_MAPR",
                                                    "KxT_NOIS",  "KxT_V2XYZ", "KxT_VtXYZ"};

// ---- Panels

// Stand-ins for addresses inside hint arrays.
enum : uintptr_t {
  kNotify = 0xF0000001,       // panelChangeNotify
  kAbsList = 0xF0000002,      // "Abs +", "Abs -"
  kCompareList = 0xF0000003,  // "A == B" ... "A <= B"
  kLogicList = 0xF0000004,    // "True && True" ... "True || False"
  kRangeList = 0xF0000005,    // "Linear" ... "Reflect"
};

inline const std::vector<std::string>& choiceItems(uintptr_t list) {
  static const std::vector<std::string> kAbs = {"Abs +", "Abs -"};
  static const std::vector<std::string> kCompare = {"A == B", "A != B", "A > B",
                                                    "A < B",  "A >= B", "A <= B"};
  static const std::vector<std::string> kLogic = {"True && True", "False && False", "True && False",
                                                  "False && True", "True || False"};
  static const std::vector<std::string> kRange = {"Linear", "Constant", "Repeat", "Reflect"};
  static const std::vector<std::string> kNone;
  switch (list) {
    case kAbsList:
      return kAbs;
    case kCompareList:
      return kCompare;
    case kLogicList:
      return kLogic;
    case kRangeList:
      return kRange;
    default:
      return kNone;
  }
}

// The get/set pairs; panels of one form share one pair, and no two forms do.
enum class GetSet { Node, Logic, VecPair, VecClamp, Rotate, View };

// Control IDs are written as the published numbers, not the module's
// kControl* names: this is the tests' own copy of the panels.
struct ExpectedRow {
  uint32_t id;
  std::string label;  // as passed: "\x03" is the byte 3
  std::string cls;
  std::string dataName;
  std::string dataType;
  std::string watched;  // the input whose connection ghosts the control, "" for none
};

struct ExpectedPanel {
  std::string name;
  std::vector<ExpectedRow> rows;
  GetSet getSet;
  std::vector<std::vector<uintptr_t>> hints;  // each with its final 0 word
};

// The hint tags of the binary contract, short so that the arrays below read
// as the words they are.
namespace hints {
constexpr uintptr_t N = KX_HINT_CHANGE_NOTIFY, D = KX_HINT_INPUT_DEFAULT, C = KX_HINT_CHOICE_ITEMS,
                    S = KX_HINT_SIDE_BY_SIDE, G = KX_HINT_GROUP_END, E = KX_HINT_NO_EFFECT;
}  // namespace hints

// Rows whose data name equals the label and whose data type equals the
// class, each watched by the input of its label unless `watched` names them.
inline std::vector<ExpectedRow> same(std::vector<std::pair<uint32_t, std::string>> labels,
                                     const std::string& cls,
                                     std::vector<std::string> watched = {}) {
  std::vector<ExpectedRow> rows;
  for (size_t i = 0; i < labels.size(); ++i) {
    const auto& [id, label] = labels[i];
    rows.push_back({id, label, cls, label, cls, watched.empty() ? label : watched[i]});
  }
  return rows;
}

// Unlabelled value controls 0x8001 on, watched by `inputs` in order.
inline std::vector<ExpectedRow> floats(std::vector<std::string> inputs) {
  std::vector<ExpectedRow> rows;
  for (size_t i = 0; i < inputs.size(); ++i) {
    rows.push_back({uint32_t(0x8001 + i), "", "float", "", "float", inputs[i]});
  }
  return rows;
}

inline std::vector<ExpectedRow> operator+(std::vector<ExpectedRow> a,
                                          const std::vector<ExpectedRow>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline const std::vector<ExpectedPanel>& expectedPanels() {
  using namespace hints;
  const std::vector<uintptr_t> notify = {N, kNotify, 0};
  const std::vector<uintptr_t> in2 = {N, kNotify, D, 0x8001, 1, D, 0x8002, 1, 0};
  const std::vector<uintptr_t> in4 = {N, kNotify, D, 0x8001, 1,      D, 0x8002, 1,
                                      D, 0x8003,  1, D,      0x8004, 1, 0};
  const std::vector<uintptr_t> in6 = {N,      kNotify, D, 0x8001, 1, D, 0x8002, 1, D, 0x8003, 1, D,
                                      0x8004, 1,       D, 0x8005, 1, D, 0x8006, 1, 0};
  const std::vector<uintptr_t> logicA = {C, 0x8010, kCompareList, 0, S, 0x8001, 0, G, 0x8010, 0, 0};
  const std::vector<uintptr_t> logicB = {
      C, 0x8011, kCompareList, 0, C, 0x8012, kLogicList, 0, S, 0x8003, 0, G, 0x8011, 0x8012, 0, 0};
  const std::vector<uintptr_t> twoRows = {N, kNotify, D, 0x8001, 1, D, 0x8002, 1, G, 0x8001, 0, 0};
  auto option = [](uint32_t id, const std::string& label, const std::string& cls) {
    return std::vector<ExpectedRow>{{id, label, cls, "", "integer", ""}};
  };
  const auto invert = option(0x8010, "Invert\x03(g:68)", "iBoolean");
  const auto round = option(0x8011, "Round\x03(g:74)", "iBoolean");
  const auto ope1 = option(0x8010, "Ope", "iPopChoice");
  const auto ope2 = option(0x8011, "Ope", "iPopChoice");
  const auto ope3 = option(0x8012, "Ope", "iPopChoice");
  const auto hex = option(0x8001, "ShowHex\x03(g:57)", "iBoolean");
  const auto degS = option(0x8002, "ShowDeg S\x03(g:47)", "iBoolean");
  const auto degV = option(0x8003, "ShowDeg V\x03(g:46)", "iBoolean");
  // One value control watched by `input`, with an unnamed data entry.
  auto row = [](uint32_t id, const std::string& input, const std::string& label = "") {
    return std::vector<ExpectedRow>{{id, label, "float", "", "float", input}};
  };

  static const std::vector<ExpectedPanel> kPanels = {
      {"frm2TimePanel",
       same({{0x8013, "In"}}, "integer", {"Frm"}),
       GetSet::Node,
       {{N, kNotify, D, 0x8013, 1, 0}}},
      {"unaryPanel",
       same({{0x8001, "In"}}, "float"),
       GetSet::Node,
       {{N, kNotify, D, 0x8001, 1, 0}}},
      {"arith2Panel", same({{0x8001, "In1"}, {0x8002, "In2"}}, "float"), GetSet::Node, {in2}},
      {"xyPanel",
       same({{0x8001, ""}, {0x8002, ""}}, "float", {"X", "Y"}),
       GetSet::Node,
       {{N, kNotify, D, 0x8001, 1, D, 0x8002, 1, S, 0x8001, 0, 0}}},
      {"powPanel", same({{0x8001, "In"}, {0x8002, "Pow"}}, "float"), GetSet::Node, {in2}},
      {"clampPanel",
       same({{0x8002, "Min"}, {0x8003, "Max"}}, "float"),
       GetSet::Node,
       {{N, kNotify, D, 0x8002, 1, D, 0x8003, 1, 0}}},
      {"absPanel",
       option(0x8010, "", "iChoice"),
       GetSet::Node,
       {{N, kNotify, C, 0x8010, kAbsList, 0, 0}}},
      {"arith4Panel",
       same({{0x8001, "In1"}, {0x8002, "In2"}, {0x8003, "In3"}, {0x8004, "In4"}}, "float"),
       GetSet::Node,
       {in4}},
      {"distPanel",
       floats({"Ax", "Ay", "Bx", "By"}),
       GetSet::Node,
       {{N, kNotify, D, 0x8001, 1,      D,      0x8002, 1, D,      0x8003, 1,
         D, 0x8004,  1, S,      0x8001, 0x8003, 0,      G, 0x8002, 0,      0}}},
      {"dotPanel",
       floats({"Ax", "Ay", "Bx", "By"}) + option(0x8010, "Normalize\x03(g:55)", "iBoolean"),
       GetSet::Node,
       {{N,      kNotify, D, 0x8001, 1,      D, 0x8002, 1,      D,      0x8003, 1, D,
         0x8004, 1,       S, 0x8001, 0x8003, 0, G,      0x8002, 0x8004, 0,      0}}},
      {"anglePanel",
       floats({"X", "Y"}) + invert + round,
       GetSet::Node,
       {{N, kNotify, D, 0x8001, 1, D, 0x8002, 1, S, 0x8001, 0x8010, 0, G, 0x8002, 0, 0}}},
      {"angle2Panel",
       floats({"Ax", "Ay", "Bx", "By"}) + invert + round,
       GetSet::Node,
       {{N,      kNotify, D, 0x8001, 1,      D,      0x8002, 1, D,      0x8003, 1, D,
         0x8004, 1,       S, 0x8001, 0x8003, 0x8010, 0,      G, 0x8002, 0x8004, 0, 0}}},
      {"vecPairPanel",
       same({{0x8001, "In1"}, {0x8002, "In2"}}, "float3"),
       GetSet::VecPair,
       {twoRows}},
      {"vecClampPanel",
       same({{0x8001, "Min"}, {0x8002, "Max"}}, "float3"),
       GetSet::VecClamp,
       {twoRows}},
      {"normalizePanel", option(0x8010, "Normalize\x03(g:55)", "iBoolean"), GetSet::Node, {notify}},
      {"rotatePanel",
       same({{0x8001, "Axis"}}, "float3") + same({{0x8002, "Rot"}}, "float"),
       GetSet::Rotate,
       {twoRows}},
      {"slerpPanel",
       same({{0x8015, ""}}, "percent", {"%"}),
       GetSet::Node,
       {{N, kNotify, D, 0x8015, 1, 0}}},
      {"euler2MPanel", option(0x8010, "Invert\x03(g:68)", "iBoolean"), GetSet::Node, {notify}},
      {"m2EulerPanel", option(0x8010, "test", "iBoolean"), GetSet::Node, {notify}},
      {"invertPanel", option(0x8010, "Replace\x03(g:57)", "iBoolean"), GetSet::Node, {notify}},
      {"noisyChanPanel",
       same({{0x8001, "Offset"},
             {0x8002, "Scale"},
             {0x8003, "Speed"},
             {0x8004, "Phase"},
             {0x8005, "Shift"}},
            "float"),
       GetSet::Node,
       {{N, kNotify, D, 0x8001, 1, D, 0x8002, 1, D, 0x8003, 1, D, 0x8004, 1, D, 0x8005, 1, 0}}},
      {"mapRangePanel",
       row(0x8001, "In", "In") + row(0x8002, "St") + row(0x8003, "Ed") + row(0x8004, "mapSt") +
           row(0x8005, "mapEd") + option(0x8010, "", "iPopChoice") +
           option(0x8011, "", "iPopChoice"),
       GetSet::Node,
       {{N, kNotify, C,      0x8010, kRangeList, 0,      C, 0x8011, kRangeList, 0,      D, 0x8001,
         1, D,       0x8002, 1,      D,          0x8003, 1, D,      0x8004,     1,      D, 0x8005,
         1, S,       0x8002, 0x8004, 0x8010,     0,      G, 0x8001, 0x8003,     0x8005, 0, 0}}},
      {"logic1Panel",
       floats({"A1", "B1"}) + ope1 + row(0x8003, "True", "True") + row(0x8004, "False", "False"),
       GetSet::Logic,
       {logicA, in4}},
      {"logic2Panel",
       floats({"A1", "B1"}) + ope1 + row(0x8003, "A2") + row(0x8004, "B2") + ope2 + ope3 +
           row(0x8005, "True", "True") + row(0x8006, "False", "False"),
       GetSet::Logic,
       {logicA, logicB, in6}},
      {"logicV1Panel", floats({"A1", "B1"}) + ope1, GetSet::Logic, {logicA, in2}},
      {"logicV2Panel",
       floats({"A1", "B1"}) + ope1 + row(0x8003, "A2") + row(0x8004, "B2") + ope2 + ope3,
       GetSet::Logic,
       {logicA, logicB, in4}},
      // The View panels by view type: 0 View, 1 ViewS, 2 ViewV, 3 ViewI.
      {"viewPanel/0", hex + degS + degV, GetSet::View, {{N, kNotify, S, 0x8001, 0, 0}}},
      {"viewPanel/1", degS + degV, GetSet::View, {notify}},
      {"viewPanel/2", degS + degV, GetSet::View, {notify}},
      {"viewPanel/3",
       hex + degS + degV,
       GetSet::View,
       {{N, kNotify, S, 0x8001, 0, 0}, {E, 0x8002, E, 0x8003, 0}}},
  };
  return kPanels;
}

inline const ExpectedPanel* findExpectedPanel(const std::string& name) {
  for (const ExpectedPanel& panel : expectedPanels()) {
    if (panel.name == name) return &panel;
  }
  return nullptr;
}

// ---- A panel as handed to the panel service

struct SeenPanel {
  int32_t kind = 0;
  std::vector<KxPanelControl> controls;  // without the closing entry
  std::vector<KxPanelData> data;
  KxPanelGetFunc get = nullptr;
  KxPanelSetFunc set = nullptr;
  std::vector<std::vector<uintptr_t>> hints;  // the words of each array, its final 0 included
  std::vector<uint32_t> hintIds;
};

// A recorded choice list: the texts up to its null entry.
inline std::vector<std::string> listAt(uintptr_t word) {
  std::vector<std::string> items;
  for (auto* list = reinterpret_cast<const char* const*>(word); *list != nullptr; ++list) {
    items.emplace_back(*list);
  }
  return items;
}

// Compares what was handed over with the expectation; `notify` is the
// address the change-notification words must hold.
inline void expectPanel(const SeenPanel& seen, const ExpectedPanel& want, uintptr_t notify) {
  SCOPED_TRACE(want.name);
  EXPECT_EQ(seen.kind, KX_PANEL_KIND);
  ASSERT_EQ(seen.controls.size(), want.rows.size());
  ASSERT_EQ(seen.data.size(), want.rows.size());
  for (size_t i = 0; i < want.rows.size(); ++i) {
    const ExpectedRow& row = want.rows[i];
    EXPECT_EQ(seen.controls[i].id, row.id) << i;
    EXPECT_EQ(std::string(seen.controls[i].text), row.label) << i;
    EXPECT_EQ(std::string(seen.controls[i].kind), row.cls) << i;
    EXPECT_EQ(seen.data[i].id, row.id) << i;
    EXPECT_EQ(std::string(seen.data[i].text), row.dataName) << i;
    EXPECT_EQ(std::string(seen.data[i].kind), row.dataType) << i;
  }
  EXPECT_NE(seen.get, nullptr);
  EXPECT_NE(seen.set, nullptr);
  ASSERT_EQ(seen.hints.size(), want.hints.size());
  for (size_t a = 0; a < want.hints.size(); ++a) {
    EXPECT_EQ(seen.hintIds[a], 0u);
    const std::vector<uintptr_t>& got = seen.hints[a];
    const std::vector<uintptr_t>& words = want.hints[a];
    ASSERT_EQ(got.size(), words.size()) << "array " << a;
    for (size_t w = 0; w < words.size(); ++w) {
      if (words[w] == kNotify) {
        EXPECT_EQ(got[w], notify) << "array " << a << " word " << w;
      } else if (words[w] >= kAbsList && words[w] <= kRangeList) {
        EXPECT_EQ(listAt(got[w]), choiceItems(words[w])) << "array " << a << " word " << w;
      } else {
        EXPECT_EQ(got[w], words[w]) << "array " << a << " word " << w;
      }
    }
  }
}

}  // namespace kxtest
