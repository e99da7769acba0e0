// What every option panel must hand to the panel service, written out from
// the panel catalogue: controls, data description, get/set pair, hint words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kxtest {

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

enum class GetSet { Node, Logic, VecPair, VecClamp, Rotate, View };

struct ExpectedRow {
  uint32_t id;
  std::string label;  // as passed: "\x03" is the byte 3
  std::string cls;
  std::string dataName;
  std::string dataType;
};

struct ExpectedPanel {
  std::string builder;
  std::vector<ExpectedRow> rows;
  bool sameTable;  // the control table is also the data description
  GetSet getSet;
  std::vector<std::vector<uintptr_t>> hints;  // each with its final 0 word
};

namespace hints {
constexpr uintptr_t N = 0x3d000f01, D = 0x3d014202, C = 0x3d014503, S = 0x3d021280, G = 0x3d021481,
                    E = 0x3d000e01;
}  // namespace hints

// Rows whose data name equals the label and whose data type equals the class.
inline std::vector<ExpectedRow> same(std::vector<std::pair<uint32_t, std::string>> labels,
                                     const std::string& cls) {
  std::vector<ExpectedRow> rows;
  for (auto& [id, label] : labels) rows.push_back({id, label, cls, label, cls});
  return rows;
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
  const ExpectedRow f1{0x8001, "", "float", "", "float"}, f2{0x8002, "", "float", "", "float"},
      f3{0x8003, "", "float", "", "float"}, f4{0x8004, "", "float", "", "float"},
      f5{0x8005, "", "float", "", "float"};
  const ExpectedRow invert{0x8010, "Invert\x03(g:68)", "iBoolean", "", "integer"};
  const ExpectedRow round{0x8011, "Round\x03(g:74)", "iBoolean", "", "integer"};
  const ExpectedRow ope1{0x8010, "Ope", "iPopChoice", "", "integer"};
  const ExpectedRow ope2{0x8011, "Ope", "iPopChoice", "", "integer"};
  const ExpectedRow ope3{0x8012, "Ope", "iPopChoice", "", "integer"};
  const ExpectedRow hex{0x8001, "ShowHex\x03(g:57)", "iBoolean", "", "integer"};
  const ExpectedRow degS{0x8002, "ShowDeg S\x03(g:47)", "iBoolean", "", "integer"};
  const ExpectedRow degV{0x8003, "ShowDeg V\x03(g:46)", "iBoolean", "", "integer"};
  auto oneSwitch = [](const std::string& label) {
    return std::vector<ExpectedRow>{{0x8010, label, "iBoolean", "", "integer"}};
  };

  static const std::vector<ExpectedPanel> kPanels = {
      {"frm2TimePanel",
       same({{0x8013, "In"}}, "integer"),
       true,
       GetSet::Node,
       {{N, kNotify, D, 0x8013, 1, 0}}},
      {"unaryPanel",
       same({{0x8001, "In"}}, "float"),
       true,
       GetSet::Node,
       {{N, kNotify, D, 0x8001, 1, 0}}},
      {"arith2Panel", same({{0x8001, "In1"}, {0x8002, "In2"}}, "float"), true, GetSet::Node, {in2}},
      {"xyPanel",
       same({{0x8001, ""}, {0x8002, ""}}, "float"),
       true,
       GetSet::Node,
       {{N, kNotify, D, 0x8001, 1, D, 0x8002, 1, S, 0x8001, 0, 0}}},
      {"powPanel", same({{0x8001, "In"}, {0x8002, "Pow"}}, "float"), true, GetSet::Node, {in2}},
      {"clampPanel",
       same({{0x8002, "Min"}, {0x8003, "Max"}}, "float"),
       true,
       GetSet::Node,
       {{N, kNotify, D, 0x8002, 1, D, 0x8003, 1, 0}}},
      {"absPanel",
       {{0x8010, "", "iChoice", "", "integer"}},
       false,
       GetSet::Node,
       {{N, kNotify, C, 0x8010, kAbsList, 0, 0}}},
      {"arith4Panel",
       same({{0x8001, "In1"}, {0x8002, "In2"}, {0x8003, "In3"}, {0x8004, "In4"}}, "float"),
       true,
       GetSet::Node,
       {in4}},
      {"distPanel", {f1, f2, f3, f4}, true, GetSet::Node, {{N,      kNotify, D, 0x8001, 1,      D,
                                                            0x8002, 1,       D, 0x8003, 1,      D,
                                                            0x8004, 1,       S, 0x8001, 0x8003, 0,
                                                            G,      0x8002,  0, 0}}},
      {"dotPanel",
       {f1, f2, f3, f4, {0x8010, "Normalize\x03(g:55)", "iBoolean", "", "integer"}},
       false,
       GetSet::Node,
       {{N,      kNotify, D, 0x8001, 1,      D, 0x8002, 1,      D,      0x8003, 1, D,
         0x8004, 1,       S, 0x8001, 0x8003, 0, G,      0x8002, 0x8004, 0,      0}}},
      {"anglePanel",
       {f1, f2, invert, round},
       false,
       GetSet::Node,
       {{N, kNotify, D, 0x8001, 1, D, 0x8002, 1, S, 0x8001, 0x8010, 0, G, 0x8002, 0, 0}}},
      {"angle2Panel",
       {f1, f2, f3, f4, invert, round},
       false,
       GetSet::Node,
       {{N,      kNotify, D, 0x8001, 1,      D,      0x8002, 1, D,      0x8003, 1, D,
         0x8004, 1,       S, 0x8001, 0x8003, 0x8010, 0,      G, 0x8002, 0x8004, 0, 0}}},
      {"vecPairPanel",
       same({{0x8001, "In1"}, {0x8002, "In2"}}, "float3"),
       true,
       GetSet::VecPair,
       {{N, kNotify, D, 0x8001, 1, D, 0x8002, 1, G, 0x8001, 0, 0}}},
      {"vecClampPanel",
       same({{0x8001, "Min"}, {0x8002, "Max"}}, "float3"),
       true,
       GetSet::VecClamp,
       {{N, kNotify, D, 0x8001, 1, D, 0x8002, 1, G, 0x8001, 0, 0}}},
      {"normalizePanel", oneSwitch("Normalize\x03(g:55)"), false, GetSet::Node, {notify}},
      {"rotatePanel",
       {{0x8001, "Axis", "float3", "Axis", "float3"}, {0x8002, "Rot", "float", "Rot", "float"}},
       true,
       GetSet::Rotate,
       {{N, kNotify, D, 0x8001, 1, D, 0x8002, 1, G, 0x8001, 0, 0}}},
      {"slerpPanel",
       same({{0x8015, ""}}, "percent"),
       true,
       GetSet::Node,
       {{N, kNotify, D, 0x8015, 1, 0}}},
      {"euler2MPanel", oneSwitch("Invert\x03(g:68)"), false, GetSet::Node, {notify}},
      {"m2EulerPanel", oneSwitch("test"), false, GetSet::Node, {notify}},
      {"invertPanel", oneSwitch("Replace\x03(g:57)"), false, GetSet::Node, {notify}},
      {"noisyChanPanel",
       same({{0x8001, "Offset"},
             {0x8002, "Scale"},
             {0x8003, "Speed"},
             {0x8004, "Phase"},
             {0x8005, "Shift"}},
            "float"),
       true,
       GetSet::Node,
       {{N, kNotify, D, 0x8001, 1, D, 0x8002, 1, D, 0x8003, 1, D, 0x8004, 1, D, 0x8005, 1, 0}}},
      {"mapRangePanel",
       {{0x8001, "In", "float", "", "float"},
        f2,
        f3,
        f4,
        f5,
        {0x8010, "", "iPopChoice", "", "integer"},
        {0x8011, "", "iPopChoice", "", "integer"}},
       false,
       GetSet::Node,
       {{N, kNotify, C,      0x8010, kRangeList, 0,      C, 0x8011, kRangeList, 0,      D, 0x8001,
         1, D,       0x8002, 1,      D,          0x8003, 1, D,      0x8004,     1,      D, 0x8005,
         1, S,       0x8002, 0x8004, 0x8010,     0,      G, 0x8001, 0x8003,     0x8005, 0, 0}}},
      {"logic1Panel",
       {f1,
        f2,
        ope1,
        {0x8003, "True", "float", "", "float"},
        {0x8004, "False", "float", "", "float"}},
       false,
       GetSet::Logic,
       {logicA, in4}},
      {"logic2Panel",
       {f1,
        f2,
        ope1,
        f3,
        f4,
        ope2,
        ope3,
        {0x8005, "True", "float", "", "float"},
        {0x8006, "False", "float", "", "float"}},
       false,
       GetSet::Logic,
       {logicA, logicB, in6}},
      {"logicV1Panel", {f1, f2, ope1}, false, GetSet::Logic, {logicA, in2}},
      {"logicV2Panel",
       {f1, f2, ope1, f3, f4, ope2, ope3},
       false,
       GetSet::Logic,
       {logicA, logicB, in4}},
      // viewPanel by viewType: 0 View, 1 ViewS, 2 ViewV, 3 ViewI.
      {"viewPanel/0", {hex, degS, degV}, false, GetSet::View, {{N, kNotify, S, 0x8001, 0, 0}}},
      {"viewPanel/1", {degS, degV}, false, GetSet::View, {notify}},
      {"viewPanel/2", {degS, degV}, false, GetSet::View, {notify}},
      {"viewPanel/3",
       {hex, degS, degV},
       false,
       GetSet::View,
       {{N, kNotify, S, 0x8001, 0, 0}, {E, 0x8002, E, 0x8003, 0}}},
  };
  return kPanels;
}

inline const ExpectedPanel* findExpectedPanel(const std::string& builder) {
  for (const ExpectedPanel& panel : expectedPanels()) {
    if (panel.builder == builder) return &panel;
  }
  return nullptr;
}

// Every node type in server order with the builder of its panel ("" for none).
struct NodePanel {
  const char* server;
  const char* builder;
};

inline constexpr NodePanel kNodePanels[] = {
    {"KxMs_EPSI", ""},
    {"KxMs_PI", ""},
    {"KxMs_TIME", ""},
    {"KxMs_ACOS", "unaryPanel"},
    {"KxMs_ASIN", "unaryPanel"},
    {"KxMs_ATAN", "unaryPanel"},
    {"KxMs_ATAN2", "xyPanel"},
    {"KxMs_COS", "unaryPanel"},
    {"KxMs_SIN", "unaryPanel"},
    {"KxMs_TAN", "unaryPanel"},
    {"KxMs_ABS", "absPanel"},
    {"KxMs_ERF", "unaryPanel"},
    {"KxMs_EXP", "unaryPanel"},
    {"KxMs_LOG", "unaryPanel"},
    {"KxMs_LOG2", "unaryPanel"},
    {"KxMs_LOG0", "unaryPanel"},
    {"KxMs_POW", "powPanel"},
    {"KxMs_ROND", "unaryPanel"},
    {"KxMs_SQRT", "unaryPanel"},
    {"KxMs_TRNC", "unaryPanel"},
    {"KxMs_ANGL", "anglePanel"},
    {"KxMs_ANGL2", "angle2Panel"},
    {"KxMs_CLMP", "clampPanel"},
    {"KxMs_DEG", "unaryPanel"},
    {"KxMs_DIST", "distPanel"},
    {"KxMs_DIV", "arith2Panel"},
    {"KxMs_DOT", "dotPanel"},
    {"KxMs_LEN", "xyPanel"},
    {"KxMs_NORM", "xyPanel"},
    {"KxMs_RAD", "unaryPanel"},
    {"KxMs_SIGN", ""},
    {"KxMs_CSGN", "unaryPanel"},
    {"KxMs_ADD", "arith2Panel"},
    {"KxMs_ADD4", "arith4Panel"},
    {"KxMs_MAX4", "arith4Panel"},
    {"KxMs_MIN4", "arith4Panel"},
    {"KxMs_MUL", "arith2Panel"},
    {"KxMs_MUL4", "arith4Panel"},
    {"KxMs_SUB", "arith2Panel"},
    {"KxMs_SUB4", "arith4Panel"},
    {"KxMv_ADNml", ""},
    {"KxMv_ANGL", "vecPairPanel"},
    {"KxMv_CLMP", "vecClampPanel"},
    {"KxMv_CROS", "normalizePanel"},
    {"KxMv_DEG", ""},
    {"KxMv_DOT", "normalizePanel"},
    {"KxMv_LEN", ""},
    {"KxMv_DIST", ""},
    {"KxMv_NORM", ""},
    {"KxMv_RAD", ""},
    {"KxMv_QROT", "rotatePanel"},
    {"KxMv_SIGN", ""},
    {"KxMv_SBNml", ""},
    {"KxMv_TRAN", ""},
    {"KxMv_TRAN4", ""},
    {"KxMv_ADD", "vecPairPanel"},
    {"KxMv_DIV", "vecPairPanel"},
    {"KxMv_MUL", "vecPairPanel"},
    {"KxMv_SUB", "vecPairPanel"},
    {"KxMv_MAX", "vecPairPanel"},
    {"KxMv_MIN", "vecPairPanel"},
    {"KxT_F2T", "frm2TimePanel"},
    {"KxT_G2P", ""},
    {"KxT_C2RGB", ""},
    {"KxT_CtRGB", ""},
    {"KxT_V2XYZ", ""},
    {"KxT_VtXYZ", ""},
    {"KxT_MVEC", ""},
    {"KxT_MAPR", "mapRangePanel"},
    {"KxT_NOIS", "noisyChanPanel"},
    {"KxT_VIEW", "viewPanel/0"},
    {"KxT_VIEWI", "viewPanel/3"},
    {"KxT_VIEWS", "viewPanel/1"},
    {"KxT_VIEWV", "viewPanel/2"},
    {"KxT_E2Mat", "euler2MPanel"},
    {"KxT_INVMat", "invertPanel"},
    {"KxT_INVMat4", ""},
    {"KxT_M2Euler", "m2EulerPanel"},
    {"KxT_MULMat", ""},
    {"KxT_QRMAT", "rotatePanel"},
    {"KxT_S2Mat", ""},
    {"KxT_SLPMT", "slerpPanel"},
    {"KxT_M2Scale", ""},
    {"KxT_LGC1", "logic1Panel"},
    {"KxT_LGC2", "logic2Panel"},
    {"KxT_LGC1V", "logicV1Panel"},
    {"KxT_LGC2V", "logicV2Panel"},
    {"KxT_SWCHS", ""},
    {"KxT_SWCHV", ""},
};

}  // namespace kxtest
