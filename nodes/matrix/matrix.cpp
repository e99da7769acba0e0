// Matrix nodes: a frame travels as one vector connection per row (Rgt, Up,
// Fwd and, for the affine frame, the translation Vec). Each evaluate builds
// the whole frame and hands out only the requested row.
//
// Threads: creates run on the host's calling thread; evaluates run on render
// threads concurrently and only read the instance.
#include <cmath>

#include "core/instance.h"
#include "core/node_shape.h"
#include "math/crmath/crmath.h"
#include "math/geometry.h"
#include "nodes/matrix/matrix_nodes.h"

namespace kavrix {

namespace {

// A frame is three rows (Rgt, Up, Fwd), four with the translation Vec.
constexpr int kRows = 3;
constexpr int kAffineRows = 4;

// Inputs: one frame from slot 0 (Euler2M's single "Rot" and Scale2M's "In"
// there too), a second frame from slot 3 (Multi, Slerp), Rotate's axis and
// angle after its frame, Slerp's fraction after both frames.
enum FrameSlot {
  kFirstRow = 0,
  kSecondFrameRow = kRows,
  kRotateAxis = kRows,
  kRotateAngle,
  kSlerpFraction = 2 * kRows
};
// Bits of a connection mask over two frames.
constexpr int kFirstFrame = (1 << kRows) - 1;
constexpr int kSecondFrame = kFirstFrame << kRows;
// Outputs: the rows, then Invert's "Bool".
constexpr int kInvertFlag = kRows;
constexpr int kInvert4Flag = kAffineRows;

// The option of Euler2M ("Invert"), M2Euler ("test") and Invert ("Replace"):
// the first integer of `extra`.
constexpr int kOptionInt = 0;

constexpr Port kEuler2MPorts[] = {in(KX_TYPE_VECTOR, "Rot"), out(KX_TYPE_VECTOR, "Rgt"),
                                  out(KX_TYPE_VECTOR, "Up"), out(KX_TYPE_VECTOR, "Fwd")};
constexpr Port kM2EulerPorts[] = {in(KX_TYPE_VECTOR, "Rgt"), in(KX_TYPE_VECTOR, "Up"),
                                  in(KX_TYPE_VECTOR, "Fwd"), out(KX_TYPE_VECTOR, "Rot")};
constexpr Port kMultiPorts[] = {
    in(KX_TYPE_VECTOR, "1:Rgt"), in(KX_TYPE_VECTOR, "1:Up"), in(KX_TYPE_VECTOR, "1:Fwd"),
    in(KX_TYPE_VECTOR, "2:Rgt"), in(KX_TYPE_VECTOR, "2:Up"), in(KX_TYPE_VECTOR, "2:Fwd"),
    out(KX_TYPE_VECTOR, "Rgt"),  out(KX_TYPE_VECTOR, "Up"),  out(KX_TYPE_VECTOR, "Fwd")};
// Row input i and row output i alternate; "Bool" comes last.
constexpr Port kInvertPorts[] = {in(KX_TYPE_VECTOR, "Rgt"),   out(KX_TYPE_VECTOR, "Rgt"),
                                 in(KX_TYPE_VECTOR, "Up"),    out(KX_TYPE_VECTOR, "Up"),
                                 in(KX_TYPE_VECTOR, "Fwd"),   out(KX_TYPE_VECTOR, "Fwd"),
                                 out(KX_TYPE_INTEGER, "Bool")};
constexpr Port kInvert4Ports[] = {
    in(KX_TYPE_VECTOR, "Rgt"), out(KX_TYPE_VECTOR, "Rgt"), in(KX_TYPE_VECTOR, "Up"),
    out(KX_TYPE_VECTOR, "Up"), in(KX_TYPE_VECTOR, "Fwd"),  out(KX_TYPE_VECTOR, "Fwd"),
    in(KX_TYPE_VECTOR, "Vec"), out(KX_TYPE_VECTOR, "Vec"), out(KX_TYPE_INTEGER, "Bool")};
constexpr Port kRotatePorts[] = {in(KX_TYPE_VECTOR, "Rgt"), in(KX_TYPE_VECTOR, "Up"),
                                 in(KX_TYPE_VECTOR, "Fwd"), in(KX_TYPE_VECTOR, "Axis"),
                                 in(KX_TYPE_SCALAR, "Rot"), out(KX_TYPE_VECTOR, "Rgt"),
                                 out(KX_TYPE_VECTOR, "Up"), out(KX_TYPE_VECTOR, "Fwd")};
constexpr Port kScale2MPorts[] = {in(KX_TYPE_VECTOR, "In"), out(KX_TYPE_VECTOR, "Rgt"),
                                  out(KX_TYPE_VECTOR, "Up"), out(KX_TYPE_VECTOR, "Fwd")};
constexpr Port kSlerpPorts[] = {in(KX_TYPE_VECTOR, "1:Rgt"), in(KX_TYPE_VECTOR, "1:Up"),
                                in(KX_TYPE_VECTOR, "1:Fwd"), in(KX_TYPE_VECTOR, "2:Rgt"),
                                in(KX_TYPE_VECTOR, "2:Up"),  in(KX_TYPE_VECTOR, "2:Fwd"),
                                in(KX_TYPE_SCALAR, "%"),     out(KX_TYPE_VECTOR, "Rgt"),
                                out(KX_TYPE_VECTOR, "Up"),   out(KX_TYPE_VECTOR, "Fwd")};
constexpr Port kM2ScalePorts[] = {in(KX_TYPE_VECTOR, "Rgt"), in(KX_TYPE_VECTOR, "Up"),
                                  in(KX_TYPE_VECTOR, "Fwd"), out(KX_TYPE_VECTOR, "Scl")};

// "Invert", "test" and "Replace" are the first integer of `extra`.
constexpr NodeShape kEuler2M = shape(kColourMatrix, kEuler2MPorts, kPersistInt1);
constexpr NodeShape kM2Euler = shape(kColourMatrix, kM2EulerPorts, kPersistInt1);
constexpr NodeShape kMulti = shape(kColourMatrix, kMultiPorts);
constexpr NodeShape kInvert = shape(kColourMatrix, kInvertPorts, kPersistInt1);
constexpr NodeShape kInvert4 = shape(kColourMatrix, kInvert4Ports);
// Axis in values[0..2], rotation in degrees in `extra`.
constexpr NodeShape kRotate =
    shape(kColourMatrix, kRotatePorts, persistFirstValues(kRows) | kPersistValD, kUnitZ);
constexpr NodeShape kScale2M = shape(kColourMatrix, kScale2MPorts);
// The stored fraction is `extra`.
constexpr NodeShape kSlerp = shape(kColourMatrix, kSlerpPorts, kPersistValD);
constexpr NodeShape kM2Scale = shape(kColourMatrix, kM2ScalePorts);

// Each connected input `first + i` (bit first + i of `mask`) evaluated over
// row i of `rows`.
void readRows(const NodeInstance* inst, const HostCall* access, int mask, int first, int count,
              double* rows, int stride) {
  for (int i = 0; i < count; ++i) {
    if (mask & (1 << (first + i)))
      evaluateInput(inst->inputs[first + i], access, &rows[stride * i]);
  }
}

Vector3 rowOf(const Matrix3& m, int row) {
  Vector3 v;
  std::memcpy(&v, &m.m[kRows * row], sizeof v);
  return v;
}

void setRow(Matrix3* m, int row, const Vector3& v) {
  std::memcpy(&m->m[kRows * row], &v, sizeof v);
}

// Row k goes out for outputs[k]; any other request sets nothing.
void outputRow(const HostCall* access, const NodeInstance* inst, KxOutputID requested,
               KxValueHandle value, const double* rows, int stride, int count) {
  const int k = findOutput(inst, requested, count);
  if (k >= 0) setOutput(access, value, &rows[stride * k]);
}

}  // namespace

KX_CREATE(createEuler2M) {
  (void)kind;
  return createShaped(kEuler2M, node, errorSlot);
}

KX_CREATE(createM2Euler) {
  (void)kind;
  return createShaped(kM2Euler, node, errorSlot);
}

KX_CREATE(createMatrixMulti) {
  (void)kind;
  return createShaped(kMulti, node, errorSlot);
}

KX_CREATE(createInvert) {
  const bool affine = reinterpret_cast<uintptr_t>(kind) != kInvertFrame;
  return createShaped(affine ? kInvert4 : kInvert, node, errorSlot);
}

KX_CREATE(createMatrixRotate) {
  (void)kind;
  return createShaped(kRotate, node, errorSlot);
}

KX_CREATE(createScale2M) {
  (void)kind;
  return createShaped(kScale2M, node, errorSlot);
}

KX_CREATE(createSlerp) {
  (void)kind;
  return createShaped(kSlerp, node, errorSlot);
}

KX_CREATE(createM2Scale) {
  (void)kind;
  return createShaped(kM2Scale, node, errorSlot);
}

KX_EVALUATE(evaluateEuler2M) {
  const NodeInstance* node = nodeOf(inst);
  Matrix3 m;
  mat3Identity(&m);
  if (inputConnected(access, node->inputs[kFirstRow])) {
    Vector3 angles{0.0, 0.0, 0.0};
    evaluateInput(node->inputs[kFirstRow], access, &angles);
    if (node->extra.i[kOptionInt] != 0) {
      const Vector3 negated{-angles.x, -angles.y, -angles.z};
      mat3FromEulerReversed(&m, &negated);
    } else {
      mat3FromEuler(&m, &angles);
    }
  }
  outputRow(access, node, requested, value, m.m, kRows, kRows);
}

KX_EVALUATE(evaluateM2Euler) {
  (void)requested;
  const NodeInstance* node = nodeOf(inst);
  EulerAngles result{0.0, 0.0, 0.0};
  const int mask = connectionMask(access, node, kFirstRow, kRows);
  if (mask != 0) {
    Matrix3 m;
    mat3Identity(&m);
    for (int row = 0; row < kRows; ++row) {
      if (!(mask & (1 << row))) continue;
      Vector3 r = rowOf(m, row);
      evaluateInput(node->inputs[row], access, &r);
      vecNormalize(&r, &r);
      setRow(&m, row, r);
    }
    mat3ToEuler(&result, &m, node->extra.i[kOptionInt]);
  }
  setOutput(access, value, &result);
}

KX_EVALUATE(evaluateMatrixMulti) {
  const NodeInstance* node = nodeOf(inst);
  Matrix3 r;
  mat3Identity(&r);
  const int mask = connectionMask(access, node, kFirstRow, 2 * kRows);
  if (mask != 0) {
    Matrix3 a = r;
    Matrix3 b = r;
    readRows(node, access, mask, kFirstRow, kRows, a.m, kRows);
    readRows(node, access, mask, kSecondFrameRow, kRows, b.m, kRows);
    if ((mask & kFirstFrame) && (mask & kSecondFrame)) {
      mat3Multiply(&r, &a, &b);
    } else {
      r = (mask & kFirstFrame) ? a : b;
    }
  }
  outputRow(access, node, requested, value, r.m, kRows, kRows);
}

KX_EVALUATE(evaluateInvert) {
  const NodeInstance* node = nodeOf(inst);
  Matrix3 m;
  mat3Identity(&m);
  int32_t flag = 0;
  const int mask = connectionMask(access, node, kFirstRow, kRows);
  if (mask != 0) {
    readRows(node, access, mask, kFirstRow, kRows, m.m, kRows);
    if (node->extra.i[kOptionInt] != 0) {
      mat3Transpose(&m, &m);
      flag = 1;
    } else {
      flag = mat3Invert(&m, &m) == 0 ? 1 : 0;
    }
  }
  if (findOutput(node, requested, kInvertFlag + 1) == kInvertFlag) {
    setOutput(access, value, &flag);
  } else {
    outputRow(access, node, requested, value, m.m, kRows, kRows);
  }
}

KX_EVALUATE(evaluateInvert4) {
  const NodeInstance* node = nodeOf(inst);
  Matrix4 m;
  mat4Identity(&m);
  int32_t flag = 0;
  const int mask = connectionMask(access, node, kFirstRow, kAffineRows);
  if (mask != 0) {
    readRows(node, access, mask, kFirstRow, kAffineRows, m.m, kAffineRows);
    flag = mat4InvertAffine(&m, &m) == 0 ? 1 : 0;
  }
  if (findOutput(node, requested, kInvert4Flag + 1) == kInvert4Flag) {
    setOutput(access, value, &flag);
  } else {
    outputRow(access, node, requested, value, m.m, kAffineRows, kAffineRows);
  }
}

KX_EVALUATE(evaluateMatrixRotate) {
  const NodeInstance* node = nodeOf(inst);
  Matrix3 m;
  mat3Identity(&m);
  for (int row = 0; row < kRows; ++row) {
    evaluateInput(node->inputs[kFirstRow + row], access, &m.m[kRows * row]);
  }
  Vector3 stored;
  std::memcpy(&stored, node->values, sizeof stored);
  if (inputConnected(access, node->inputs[kRotateAxis])) {
    evaluateInput(node->inputs[kRotateAxis], access, &stored);
  }
  Vector3 axis;
  if (vecNormalize(&axis, &stored) == 0) {
    double angle = 0.0;
    if (inputConnected(access, node->inputs[kRotateAngle])) {
      evaluateInput(node->inputs[kRotateAngle], access, &angle);
    } else {
      angle = rotationRadians(node->extra.d);
    }
    if (angle != 0.0) {
      Quaternion q;
      quatFromAxisAngle(&q, &axis, angle);
      for (int row = 0; row < kRows; ++row) {
        Vector3 r = rowOf(m, row);
        quatRotateVector(&r, &r, &q);
        setRow(&m, row, r);
      }
    }
  }
  outputRow(access, node, requested, value, m.m, kRows, kRows);
}

// A request for no known output is served as the last row.
KX_EVALUATE(evaluateScale2M) {
  const NodeInstance* node = nodeOf(inst);
  const int found = findOutput(node, requested, kRows - 1);
  const int k = found >= 0 ? found : kRows - 1;
  double in[kRows] = {0.0, 0.0, 0.0};
  double result[kRows] = {0.0, 0.0, 0.0};
  result[k] = evaluateInput(node->inputs[kFirstRow], access, in) != 0 ? in[k] : 1.0;
  setOutput(access, value, result);
}

KX_EVALUATE(evaluateM2Scale) {
  (void)requested;
  const NodeInstance* node = nodeOf(inst);
  double result[kRows] = {1.0, 1.0, 1.0};
  for (int i = 0; i < kRows; ++i) {
    Vector3 r{0.0, 0.0, 0.0};
    if (evaluateInput(node->inputs[kFirstRow + i], access, &r) != 0) {
      result[i] = cr::sqrt(squaredLengthZXY(r));
    }
  }
  setOutput(access, value, result);
}

KX_EVALUATE(evaluateSlerp) {
  const NodeInstance* node = nodeOf(inst);
  Matrix3 m;
  mat3Identity(&m);
  const int mask = connectionMask(access, node, kFirstRow, 2 * kRows);
  const double t = inputOverDefault(access, node->inputs[kSlerpFraction], node->extra.d);
  if (t <= 0.0) {
    readRows(node, access, mask, kFirstRow, kRows, m.m, kRows);
  } else if (t >= 1.0) {
    readRows(node, access, mask, kSecondFrameRow, kRows, m.m, kRows);
  } else {
    Quaternion qa{0.0, 0.0, 0.0, 1.0};
    Quaternion qb{0.0, 0.0, 0.0, 1.0};
    if (mask & kFirstFrame) {
      readRows(node, access, mask, kFirstRow, kRows, m.m, kRows);
      quatFromMat3(&qa, &m);
    }
    if (mask & kSecondFrame) {
      mat3Identity(&m);
      readRows(node, access, mask, kSecondFrameRow, kRows, m.m, kRows);
      quatFromMat3(&qb, &m);
    }
    Quaternion q;
    quatSlerp(&q, &qa, &qb, t);
    mat3FromQuat(&m, &q);
  }
  const int found = findOutput(node, requested, kRows - 1);
  setOutput(access, value, &m.m[kRows * (found >= 0 ? found : kRows - 1)]);
}

}  // namespace kavrix
