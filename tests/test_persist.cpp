// The three persistence variants on records, against an in-memory block store.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/persist.h"

namespace {

using kavrix::NodeInstance;
using kavrix::persistFirstValues;
using kavrix::persistValue;
using enum kavrix::PersistMask;

struct StoredBlock {
  uint32_t id;
  std::vector<float> floats;
  std::vector<int32_t> ints;
};

// A minimal host block store: what save writes, load reads back.
struct Store {
  std::vector<StoredBlock> blocks;
  size_t next = 0;
  StoredBlock* entered = nullptr;
  size_t position = 0;

  static Store& of(void* data) { return *static_cast<Store*>(data); }

  KxSaveState saver() {
    return {this,
            [](void* d, const KxBlockEntry* e, int32_t leaf) {
              EXPECT_EQ(leaf, KX_BLOCK_LEAF);
              of(d).blocks.push_back({e->id, {}, {}});
            },
            [](void* d, const float* b, int32_t n) {
              of(d).blocks.back().floats.insert(of(d).blocks.back().floats.end(), b, b + n);
            },
            [](void* d, const int32_t* b, int32_t n) {
              of(d).blocks.back().ints.insert(of(d).blocks.back().ints.end(), b, b + n);
            },
            [](void*) {}};
  }

  KxLoadState loader() {
    return {this,
            [](void* d, const KxBlockEntry* table) -> uint32_t {
              Store& s = of(d);
              while (s.next < s.blocks.size()) {
                StoredBlock& b = s.blocks[s.next++];
                for (const KxBlockEntry* e = table; e->id != 0; ++e) {
                  if (e->id == b.id) {
                    s.entered = &b;
                    s.position = 0;
                    return b.id;
                  }
                }
              }
              return 0;
            },
            [](void* d, float* out, int32_t n) -> int32_t {
              Store& s = of(d);
              int32_t k = 0;
              for (; k < n && s.position < s.entered->floats.size(); ++k)
                out[k] = s.entered->floats[s.position++];
              return k;
            },
            [](void* d, int32_t* out, int32_t n) -> int32_t {
              Store& s = of(d);
              int32_t k = 0;
              for (; k < n && s.position < s.entered->ints.size(); ++k)
                out[k] = s.entered->ints[s.position++];
              return k;
            },
            [](void* d) { of(d).entered = nullptr; }};
  }
};

NodeInstance blank(uint32_t mask) {
  NodeInstance n;
  std::memset(&n, 0, sizeof n);
  n.persistMask = mask;
  return n;
}

constexpr uint32_t id(const char (&s)[5]) {
  return kavrix::blockId(s);
}

std::vector<uint32_t> ids(const Store& s) {
  std::vector<uint32_t> out;
  for (const auto& b : s.blocks) out.push_back(b.id);
  return out;
}

TEST(BlockTable, IdsAndTokensInOrder) {
  const char* tokens[] = {"val0", "val1",  "val2", "val3", "val4", "val5",
                          "val6", "Logic", "Int2", "Int1", "valD"};
  // Written out: the four ASCII bytes of each identifier, as scene files hold them.
  const uint32_t expected[] = {0x56414C30, 0x56414C31, 0x56414C32, 0x56414C33,
                               0x56414C34, 0x56414C35, 0x56414C36, 0x4C474943,
                               0x494E5432, 0x494E5431, 0x56414C44};
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(kavrix::blockTable[i].id, expected[i]) << i;
    EXPECT_STREQ(kavrix::blockTable[i].token, tokens[i]) << i;
  }
  EXPECT_EQ(kavrix::blockTable[11].id, 0u);
  EXPECT_EQ(kavrix::blockTable[11].token, nullptr);
}

TEST(FloatConversion, NearestFloatTiesToEvenAndInfinityBeyondRange) {
  const double big = std::numeric_limits<float>::max();
  struct Case {
    double in;
    float out;
  } cases[] = {
      {0.1, 0.1f},
      {-0.0, -0.0f},
      {1e39, std::numeric_limits<float>::infinity()},
      {-1e39, -std::numeric_limits<float>::infinity()},
      {big, std::numeric_limits<float>::max()},
      {0x1.fffffefp127, std::numeric_limits<float>::max()},      // below the halfway point
      {0x1.ffffffp127, std::numeric_limits<float>::infinity()},  // the tie goes to even
      {1.0 + 0x1p-24, 1.0f},                                     // tie to even
      {1.0 + 0x1.8p-23, 1.0f + 0x1p-22f},                        // tie to even, upward
  };
  for (const Case& c : cases) {
    const float got = kavrix::toFloat(c.in);
    EXPECT_EQ(std::memcmp(&got, &c.out, sizeof got), 0) << c.in << " -> " << got;
  }
  EXPECT_TRUE(std::isnan(kavrix::toFloat(std::nan(""))));
}

TEST(GenericVariant, SavesMaskedValuesThenOneIntegerGroupThenValD) {
  NodeInstance n = blank(persistValue(0) | persistValue(2) | kPersistInt2 | kPersistValD);
  n.values[0] = 0.1;
  n.values[2] = 1e39;
  n.extra.i[0] = 7;
  n.extra.i[1] = -3;
  Store s;
  const KxSaveState save = s.saver();
  EXPECT_EQ(kavrix::saveGeneric(&n, &save), nullptr);
  EXPECT_EQ(ids(s), (std::vector<uint32_t>{id("VAL0"), id("VAL2"), id("INT2"), id("VALD")}));
  EXPECT_EQ(s.blocks[0].floats, std::vector<float>{0.1f});
  EXPECT_TRUE(std::isinf(s.blocks[1].floats[0]));
  EXPECT_EQ(s.blocks[2].ints, (std::vector<int32_t>{7, -3}));
  ASSERT_EQ(s.blocks[3].floats.size(), 1u);
}

TEST(GenericVariant, IntegerGroupsByPrecedenceAndEmptyMaskWritesNothing) {
  struct Case {
    uint32_t mask;
    std::vector<uint32_t> blocks;
  } cases[] = {
      {0, {}},
      {kPersistLogic, {id("LGIC")}},
      {kPersistInt1, {id("INT1")}},
      {persistValue(6), {id("VAL6")}},
      {persistFirstValues(6),
       {id("VAL0"), id("VAL1"), id("VAL2"), id("VAL3"), id("VAL4"), id("VAL5")}},
  };
  for (const Case& c : cases) {
    NodeInstance n = blank(c.mask);
    Store s;
    const KxSaveState save = s.saver();
    kavrix::saveGeneric(&n, &save);
    EXPECT_EQ(ids(s), c.blocks) << std::hex << c.mask;
  }
}

TEST(GenericVariant, LoadStoresEveryBlockFoundWhateverTheMask) {
  Store s;
  s.blocks = {{id("VAL3"), {0.1f}, {}}, {id("VAL6"), {9.0f}, {}}, {id("LGIC"), {}, {4, 5, 6}},
              {id("INT1"), {}, {11}},   {id("VALD"), {2.5f}, {}}, {id("XXXX"), {1.0f}, {}},
              {id("VAL0"), {}, {}}};
  NodeInstance n = blank(persistValue(0) | kPersistValD);
  n.values[0] = 42.0;
  const KxLoadState load = s.loader();
  EXPECT_EQ(kavrix::loadGeneric(&n, &load), nullptr);
  EXPECT_EQ(n.values[3], double(0.1f));
  EXPECT_EQ(n.values[6], 0.0);  // VAL6 is entered and left unread
  EXPECT_EQ(n.logic[0], 4);
  EXPECT_EQ(n.logic[2], 6);
  // VALD overwrote INT1's storage, as the blocks came in that order.
  EXPECT_EQ(n.extra.d, 2.5);
  EXPECT_EQ(n.values[0], 0.0);  // a block with no numbers stores a fresh zero
}

TEST(GenericVariant, ShortReadsStoreZero) {
  Store s;
  s.blocks = {{id("INT2"), {}, {8}}, {id("LGIC"), {}, {1}}};
  NodeInstance n = blank(kPersistInt2);
  n.extra.i[1] = 99;
  n.logic[1] = n.logic[2] = 5;
  const KxLoadState load = s.loader();
  kavrix::loadGeneric(&n, &load);
  EXPECT_EQ(n.extra.i[0], 8);
  EXPECT_EQ(n.extra.i[1], 0);
  EXPECT_EQ(n.logic[0], 1);
  EXPECT_EQ(n.logic[1], 0);
  EXPECT_EQ(n.logic[2], 0);
}

TEST(GenericVariant, RoundTripGivesNearestFloats) {
  NodeInstance n = blank(persistFirstValues(5) | kPersistInt2);
  const double values[] = {0.1, -2.0, 1e39, -0.0, 3.25};
  std::memcpy(n.values, values, sizeof values);
  n.extra.i[0] = -1;
  n.extra.i[1] = 2147483647;
  Store s;
  const KxSaveState save = s.saver();
  kavrix::saveGeneric(&n, &save);
  NodeInstance back = blank(persistFirstValues(5) | kPersistInt2);
  const KxLoadState load = s.loader();
  kavrix::loadGeneric(&back, &load);
  for (int i = 0; i < 5; ++i) {
    const double expected = double(kavrix::toFloat(values[i]));
    EXPECT_EQ(std::memcmp(&back.values[i], &expected, 8), 0) << i;
  }
  EXPECT_GT(back.values[0], 0.1);
  EXPECT_EQ(back.extra.i[0], -1);
  EXPECT_EQ(back.extra.i[1], 2147483647);
}

TEST(VectorDefaultVariant, AlwaysWritesVal0ThenValDOrVal1) {
  NodeInstance plain = blank(0);
  plain.values[3] = 4.0;
  Store s1;
  const KxSaveState save1 = s1.saver();
  kavrix::saveVectorDefault(&plain, &save1);
  EXPECT_EQ(ids(s1), (std::vector<uint32_t>{id("VAL0"), id("VAL1")}));
  EXPECT_EQ(s1.blocks[1].floats, (std::vector<float>{4.0f, 0.0f, 0.0f}));

  NodeInstance rotate = blank(kPersistValD | persistFirstValues(3));
  rotate.values[0] = 1.0;
  rotate.values[2] = 0.5;
  rotate.values[4] = 7.0;  // not persisted under VALD
  rotate.extra.d = 90.0;
  Store s2;
  const KxSaveState save2 = s2.saver();
  kavrix::saveVectorDefault(&rotate, &save2);
  EXPECT_EQ(ids(s2), (std::vector<uint32_t>{id("VAL0"), id("VALD")}));

  NodeInstance back = blank(kPersistValD | persistFirstValues(3));
  back.values[3] = back.values[4] = back.values[5] = 1.0;
  const KxLoadState load = s2.loader();
  kavrix::loadVectorDefault(&back, &load);
  EXPECT_EQ(back.values[0], 1.0);
  EXPECT_EQ(back.values[2], 0.5);
  EXPECT_EQ(back.extra.d, 90.0);
  EXPECT_EQ(back.values[4], 1.0);  // defaults stay
}

TEST(VectorDefaultVariant, LoadIgnoresOtherBlocks) {
  Store s;
  s.blocks = {{id("VAL2"), {5.0f}, {}}, {id("INT1"), {}, {3}}, {id("VAL1"), {1, 2}, {}}};
  NodeInstance n = blank(persistFirstValues(6));
  n.values[5] = 8.0;
  const KxLoadState load = s.loader();
  kavrix::loadVectorDefault(&n, &load);
  EXPECT_EQ(n.values[2], 0.0);
  EXPECT_EQ(n.extra.i[0], 0);
  EXPECT_EQ(n.values[3], 1.0);
  EXPECT_EQ(n.values[4], 2.0);
  EXPECT_EQ(n.values[5], 0.0);  // short read

  // One float of a vector: the other two components read as zero.
  Store one;
  one.blocks = {{id("VAL0"), {7}, {}}};
  NodeInstance v = blank(0x3F);
  v.values[1] = v.values[2] = 8.0;
  const KxLoadState loadOne = one.loader();
  kavrix::loadVectorDefault(&v, &loadOne);
  EXPECT_EQ(v.values[0], 7.0);
  EXPECT_EQ(v.values[1], 0.0);
  EXPECT_EQ(v.values[2], 0.0);
}

TEST(CopyGeneric, CopiesAllValuesAndTheNamedGroupOnly) {
  NodeInstance src = blank(persistValue(0) | kPersistLogic);
  for (int i = 0; i < 7; ++i) src.values[i] = i + 1.0;
  src.logic[0] = 1;
  src.logic[1] = 2;
  src.logic[2] = 3;
  src.extra.d = 5.0;
  NodeInstance dst = blank(persistValue(0) | kPersistLogic);
  dst.panel = &dst;
  kavrix::copyGeneric(&dst, &src);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(dst.values[i], i + 1.0);
  EXPECT_EQ(dst.logic[2], 3);
  EXPECT_EQ(dst.extra.d, 0.0);
  EXPECT_EQ(dst.panel, &dst);

  NodeInstance int1 = blank(kPersistInt1);
  int1.extra.i[0] = 4;
  int1.extra.i[1] = 9;
  int1.values[0] = 1.0;
  NodeInstance into = blank(kPersistInt1);
  kavrix::copyGeneric(&into, &int1);
  EXPECT_EQ(into.extra.i[0], 4);
  EXPECT_EQ(into.extra.i[1], 0);
  EXPECT_EQ(into.values[0], 0.0);

  NodeInstance none = blank(persistFirstValues(6));
  none.values[0] = 3.0;
  NodeInstance untouched = blank(persistFirstValues(6));
  kavrix::copyNone(&untouched, &none);
  EXPECT_EQ(untouched.values[0], 0.0);
}

}  // namespace
