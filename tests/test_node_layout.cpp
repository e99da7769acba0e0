// Every node type's create, as the host sees it: its colour and preview
// mode, its inputs and outputs in creation order, and the blocks a fresh
// node saves.
#include <sstream>
#include <string>
#include <vector>

#include "tests/blocks.h"
#include "tests/catalogue.h"
#include "tests/kavrix_test.h"

namespace {

struct Layout {
  const char* server;
  const char*
      colour;  // kxtest::colour; "" for the View nodes, which set none and preview themselves
  const char* fresh;  // the blocks saved, as describe() writes them, ", " between
  const char* ports;  // "i2 In1, o2 Out": input or output, type code, name, in creation order
};

using namespace kxtest::colour;

// clang-format off
const Layout kLayouts[] = {
      {"KxMs_EPSI", kConstant, "",
       "o2 Double, o2 Float"},
      {"KxMs_PI", kConstant, "",
       "o2 PI, o2 2PI, o2 PI/2, o2 PI/4"},
      {"KxMs_TIME", kConstant, "",
       "o2 Time, o4 Frame, o2 FPS, o2 SPF"},
      {"KxMs_ACOS", kTrig, "VAL0 0",
       "i2 In, o2 Out"},
      {"KxMs_ASIN", kTrig, "VAL0 0",
       "i2 In, o2 Out"},
      {"KxMs_ATAN", kTrig, "VAL0 0",
       "i2 In, o2 Out"},
      {"KxMs_ATAN2", kTrig, "VAL0 1, VAL1 0",
       "i2 X, i2 Y, o2 Out"},
      {"KxMs_COS", kTrig, "VAL0 0",
       "i2 In, o2 Out"},
      {"KxMs_SIN", kTrig, "VAL0 0",
       "i2 In, o2 Out"},
      {"KxMs_TAN", kTrig, "VAL0 0",
       "i2 In, o2 Out"},
      {"KxMs_ABS", kFunction, "INT1 0",
       "i2 In, o2 Out"},
      {"KxMs_ERF", kFunction, "VAL0 0",
       "i2 In, o2 Out"},
      {"KxMs_EXP", kFunction, "VAL0 0",
       "i2 In, o2 Out"},
      {"KxMs_LOG", kFunction, "VAL0 0",
       "i2 In, o2 Out"},
      {"KxMs_LOG2", kFunction, "VAL0 0",
       "i2 In, o2 Out"},
      {"KxMs_LOG0", kFunction, "VAL0 0",
       "i2 In, o2 Out"},
      {"KxMs_POW", kFunction, "VAL0 1, VAL1 1",
       "i2 In, i2 Pow, o2 Out"},
      {"KxMs_ROND", kFunction, "VAL0 0",
       "i2 In, o2 Out"},
      {"KxMs_SQRT", kFunction, "VAL0 0",
       "i2 In, o2 Out"},
      {"KxMs_TRNC", kFunction, "VAL0 0",
       "i2 In, o2 Out"},
      {"KxMs_ANGL", kFunction, "VAL0 1, VAL1 0, INT2 0 0",
       "i2 X, i2 Y, o2 Out"},
      {"KxMs_ANGL2", kFunction, "VAL0 1, VAL1 0, VAL2 1, VAL3 0, INT2 0 0",
       "i2 Ax, i2 Ay, i2 Bx, i2 By, o2 Out"},
      {"KxMs_CLMP", kFunction, "VAL1 0, VAL2 1",
       "i2 In, i2 Min, i2 Max, o2 Out"},
      {"KxMs_DEG", kFunction, "VAL0 0",
       "i2 In, o2 Out"},
      {"KxMs_DIST", kFunction, "VAL0 1, VAL1 0, VAL2 1, VAL3 0",
       "i2 Ax, i2 Ay, i2 Bx, i2 By, o2 Out"},
      {"KxMs_DIV", kArith, "VAL0 0, VAL1 1",
       "i2 In1, i2 In2, o2 Out"},
      {"KxMs_DOT", kFunction, "VAL0 1, VAL1 0, VAL2 1, VAL3 0, INT1 0",
       "i2 Ax, i2 Ay, i2 Bx, i2 By, o2 Out"},
      {"KxMs_LEN", kFunction, "VAL0 1, VAL1 0",
       "i2 X, i2 Y, o2 Out"},
      {"KxMs_NORM", kFunction, "VAL0 1, VAL1 0",
       "i2 X, i2 Y, o2 X, o2 Y"},
      {"KxMs_RAD", kFunction, "VAL0 0",
       "i2 In, o2 Out"},
      {"KxMs_SIGN", kFunction, "",
       "i2 In, o2 Out"},
      {"KxMs_CSGN", kFunction, "VAL0 0",
       "i2 In, i2 Sign, o2 Out"},
      {"KxMs_ADD", kArith, "VAL0 0, VAL1 0",
       "i2 In1, i2 In2, o2 Out"},
      {"KxMs_ADD4", kArith, "VAL0 0, VAL1 0, VAL2 0, VAL3 0",
       "i2 In1, i2 In2, i2 In3, i2 In4, o2 Out"},
      {"KxMs_MAX4", kArith, "VAL0 1, VAL1 1, VAL2 1, VAL3 1",
       "i2 In1, i2 In2, i2 In3, i2 In4, o2 Out"},
      {"KxMs_MIN4", kArith, "VAL0 0, VAL1 0, VAL2 0, VAL3 0",
       "i2 In1, i2 In2, i2 In3, i2 In4, o2 Out"},
      {"KxMs_MUL", kArith, "VAL0 1, VAL1 1",
       "i2 In1, i2 In2, o2 Out"},
      {"KxMs_MUL4", kArith, "VAL0 1, VAL1 1, VAL2 1, VAL3 1",
       "i2 In1, i2 In2, i2 In3, i2 In4, o2 Out"},
      {"KxMs_SUB", kArith, "VAL0 0, VAL1 0",
       "i2 In1, i2 In2, o2 Out"},
      {"KxMs_SUB4", kArith, "VAL0 0, VAL1 0, VAL2 0, VAL3 0",
       "i2 In1, i2 In2, i2 In3, i2 In4, o2 Out"},
      {"KxMv_ADNml", kVector, "",
       "i3 In1, i3 In2, i3 In3, i3 In4, o3 Out"},
      {"KxMv_ANGL", kVector, "VAL0 0 0 1, VAL1 0 0 1",
       "i3 In1, i3 In2, o2 Out"},
      {"KxMv_CLMP", kVector, "VAL0 0 0 0, VAL1 1 1 1",
       "i3 In, i3 Min, i3 Max, o3 Out"},
      {"KxMv_CROS", kVector, "INT1 0",
       "i3 In1, i3 In2, o3 Out"},
      {"KxMv_DEG", kVector, "",
       "i3 In, o3 Out"},
      {"KxMv_DOT", kVector, "INT1 0",
       "i3 In1, i3 In2, o2 Out"},
      {"KxMv_LEN", kVector, "",
       "i3 In, o2 Out"},
      {"KxMv_DIST", kVector, "",
       "i3 In1, i3 In2, o2 Out"},
      {"KxMv_NORM", kVector, "",
       "i3 In1, o3 out1, i3 In2, o3 out2, i3 In3, o3 out3"},
      {"KxMv_RAD", kVector, "",
       "i3 In, o3 Out"},
      {"KxMv_QROT", kVector, "VAL0 0 0 1, VALD 0",
       "i3 Vec, i3 Axis, i2 Rot, o3 Out"},
      {"KxMv_SIGN", kVector, "",
       "i3 In, o3 Out"},
      {"KxMv_SBNml", kVector, "",
       "i3 In1, i3 In2, i3 In3, i3 In4, o3 Out"},
      {"KxMv_TRAN", kVector, "",
       "i3 Rgt, i3 Up, i3 Fwd, i3 Vec, o3 Out"},
      {"KxMv_TRAN4", kVector, "",
       "i3 Rgt, i3 Up, i3 Fwd, i3 Vec, i3 In, o3 Out"},
      {"KxMv_ADD", kVectorArith, "VAL0 0 0 0, VAL1 0 0 0",
       "i3 In1, i3 In2, o3 Out"},
      {"KxMv_DIV", kVectorArith, "VAL0 1 1 1, VAL1 1 1 1",
       "i3 In1, i3 In2, o3 Out"},
      {"KxMv_MUL", kVectorArith, "VAL0 1 1 1, VAL1 1 1 1",
       "i3 In1, i3 In2, o3 Out"},
      {"KxMv_SUB", kVectorArith, "VAL0 0 0 0, VAL1 0 0 0",
       "i3 In1, i3 In2, o3 Out"},
      {"KxMv_MAX", kVectorArith, "VAL0 1 1 1, VAL1 1 1 1",
       "i3 In1, i3 In2, o3 Out"},
      {"KxMv_MIN", kVectorArith, "VAL0 0 0 0, VAL1 0 0 0",
       "i3 In1, i3 In2, o3 Out"},
      {"KxT_F2T", kFunction, "INT1 0",
       "i4 Frm, o2 Time"},
      {"KxT_G2P", kFunction, "",
       "i2 In, o2 Out"},
      {"KxT_C2RGB", kTool, "",
       "i1 Col, o2 R, o2 G, o2 B, o2 Max, o2 Min, o2 Luma, o2 Avg"},
      {"KxT_CtRGB", kTool, "",
       "i1 Col, o2 R, o2 G, o2 B"},
      {"KxT_V2XYZ", kTool, "",
       "i3 Vec, o2 X, o2 Y, o2 Z, o2 Max, o2 Min, o2 Len, o2 Avg"},
      {"KxT_VtXYZ", kTool, "",
       "i3 Vec, o2 X, o2 Y, o2 Z"},
      {"KxT_MVEC", kTool, "",
       "i3 Vec, i2 X, i2 Y, i2 Z, o3 Out"},
      {"KxT_MAPR", kTool, "VAL0 0, VAL1 0, VAL2 1, VAL3 0, VAL4 1, INT2 0 0",
       "i2 In, i2 St, i2 Ed, i2 mapSt, i2 mapEd, o2 Out"},
      {"KxT_NOIS", kTool, "VAL0 0, VAL1 1, VAL2 1, VAL3 0, VAL4 0",
       "i2 Offset, i2 Scale, i2 Speed, i2 Phase, i2 Shift, o2 Out"},
      {"KxT_VIEW", "", "",
       "i1 Color, i4 Integer, i2 Scalar, i3 Vector, i2 X, i2 Y, i2 Z"},
      {"KxT_VIEWI", "", "",
       "i4 Integer, i4 Integer, i4 Integer, i4 Integer, i4 Integer, i4 Integer"},
      {"KxT_VIEWS", "", "",
       "i2 Scalar, i2 Scalar, i2 Scalar, i2 Scalar, i2 Scalar, i2 Scalar"},
      {"KxT_VIEWV", "", "",
       "i3 Vector, i3 Vector"},
      {"KxT_E2Mat", kMatrix, "INT1 0",
       "i3 Rot, o3 Rgt, o3 Up, o3 Fwd"},
      {"KxT_INVMat", kMatrix, "INT1 0",
       "i3 Rgt, o3 Rgt, i3 Up, o3 Up, i3 Fwd, o3 Fwd, o4 Bool"},
      {"KxT_INVMat4", kMatrix, "",
       "i3 Rgt, o3 Rgt, i3 Up, o3 Up, i3 Fwd, o3 Fwd, i3 Vec, o3 Vec, o4 Bool"},
      {"KxT_M2Euler", kMatrix, "INT1 0",
       "i3 Rgt, i3 Up, i3 Fwd, o3 Rot"},
      {"KxT_MULMat", kMatrix, "",
       "i3 1:Rgt, i3 1:Up, i3 1:Fwd, i3 2:Rgt, i3 2:Up, i3 2:Fwd, o3 Rgt, o3 Up, o3 Fwd"},
      {"KxT_QRMAT", kMatrix, "VAL0 0 0 1, VALD 0",
       "i3 Rgt, i3 Up, i3 Fwd, i3 Axis, i2 Rot, o3 Rgt, o3 Up, o3 Fwd"},
      {"KxT_S2Mat", kMatrix, "",
       "i3 In, o3 Rgt, o3 Up, o3 Fwd"},
      {"KxT_SLPMT", kMatrix, "VAL0 0 0 0, VALD 0",
       "i3 1:Rgt, i3 1:Up, i3 1:Fwd, i3 2:Rgt, i3 2:Up, i3 2:Fwd, i2 %, o3 Rgt, o3 Up, o3 Fwd"},
      {"KxT_M2Scale", kMatrix, "",
       "i3 Rgt, i3 Up, i3 Fwd, o3 Scl"},
      {"KxT_LGC1", kLogic, "VAL0 0, VAL1 0, VAL2 1, VAL3 0, LGIC 0 0 0",
       "i2 A1, i2 B1, i2 True, i2 False, o2 Out, o4 Bool"},
      {"KxT_LGC2", kLogic, "VAL0 0, VAL1 0, VAL2 0, VAL3 0, VAL4 1, VAL5 0, LGIC 0 0 0",
       "i2 A1, i2 B1, i2 A2, i2 B2, i2 True, i2 False, o2 Out, o4 Bool"},
      {"KxT_LGC1V", kLogic, "VAL0 0, VAL1 0, LGIC 0 0 0",
       "i2 A1, i2 B1, i3 True, i3 False, o3 Out, o4 Bool"},
      {"KxT_LGC2V", kLogic, "VAL0 0, VAL1 0, VAL2 0, VAL3 0, LGIC 0 0 0",
       "i2 A1, i2 B1, i2 A2, i2 B2, i3 True, i3 False, o3 Out, o4 Bool"},
      {"KxT_SWCHS", kLogic, "",
       "i4 Bool, i2 True1, i2 false1, i2 True2, i2 false2, i2 True3, i2 false3, o2 out1, o2 out2, o2 out3"},
      {"KxT_SWCHV", kLogic, "",
       "i4 Bool, i3 True1, i3 false1, i3 True2, i3 false2, i3 True3, i3 false3, o3 out1, o3 out2, o3 out3"},
};
// clang-format on

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');) {
    parts.push_back(part.substr(part.find_first_not_of(' ')));
  }
  return parts;
}

// The host calls create makes.
std::vector<std::string> calls(const Layout& layout) {
  std::vector<std::string> lines;
  const bool view = *layout.colour == '\0';
  if (!view) lines.push_back(std::string("nodeColor ") + layout.colour);
  lines.push_back(view ? "previewMode 1" : "previewMode 0");
  for (const std::string& port : split(layout.ports)) {
    const std::string call = port[0] == 'i' ? "inputCreate " : "outputCreate ";
    lines.push_back(call + port.substr(1));
  }
  return lines;
}

TEST(NodeLayout, EveryNodeTypeInTableOrder) {
  ASSERT_EQ(std::size(kLayouts), std::size(kxtest::kNodeRows));
  for (size_t i = 0; i < std::size(kLayouts); ++i) {
    EXPECT_STREQ(kLayouts[i].server, kxtest::kNodeRows[i].server);
  }
}

TEST(NodeLayout, CreateCallsTheHostInOrder) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  for (const Layout& layout : kLayouts) {
    EXPECT_EQ(kxtest::createCalls(*host, layout.server), calls(layout)) << layout.server;
  }
}

TEST(NodeLayout, FreshNodesSaveTheirDefaults) {
  auto host = kxtest::openHost();
  ASSERT_TRUE(host);
  for (const Layout& layout : kLayouts) {
    hostsim::Node* node = kxtest::make(*host, layout.server);
    if (node == nullptr) continue;
    const std::vector<std::string> want =
        *layout.fresh == '\0' ? std::vector<std::string>{} : split(layout.fresh);
    EXPECT_EQ(kxtest::describe(host->save(node)), want) << layout.server;
  }
}

}  // namespace
