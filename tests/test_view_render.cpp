// Preview images drawn from hand-made call lists: where each kind of
// drawing call lands in pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "hostsim/drawing/render.h"

namespace {

using hostsim::DrawCall;
using hostsim::Image;
using hostsim::Rgba;

DrawCall box(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h) {
  return {DrawCall::Box, colour, x, y, w, h, {}};
}
DrawCall line(uint32_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return {DrawCall::Line, colour, x1, y1, x2, y2, {}};
}
DrawCall text(const char* s, uint32_t colour, int32_t x, int32_t y) {
  return {DrawCall::Text, colour, x, y, 0, 0, s};
}

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{0xF0, 0x20, 0x20, 255};

// Rows in [top, bottom) that hold a neutral grey pixel brighter than black.
std::vector<int> greyRows(const Image& image, int x0, int x1) {
  std::vector<int> rows;
  for (int y = 0; y < image.height; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Rgba p = image.at(x, y);
      if (p.a == 255 && p.r == p.g && p.g == p.b && p.r > 0) {
        rows.push_back(y);
        break;
      }
    }
  }
  return rows;
}

TEST(ViewRender, BoxLineAndTextLandOnTheirPixels) {
  const std::vector<DrawCall> calls = {
      box(0x01000000, 0, 0, 60, 40),
      line(0x01F02020, 0, 11, 60, 11),
      text("+0.00000", 0x01B0B0B0, 0, 13),
      box(0x0100FF00, 50, 30, 4, 3),
  };
  Image image;
  std::string error;
  ASSERT_TRUE(hostsim::renderDrawCalls(calls, 64, 40, &image, &error)) << error;
  ASSERT_EQ(image.width, 64);
  ASSERT_EQ(image.height, 40);

  // The box covers exactly its rectangle; outside it nothing was drawn.
  EXPECT_EQ(image.at(0, 0), kBlack);
  EXPECT_EQ(image.at(59, 39), kBlack);
  EXPECT_EQ(image.at(60, 0).a, 0);
  EXPECT_EQ(image.at(63, 39).a, 0);
  EXPECT_EQ(image.at(50, 30), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(image.at(53, 32), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(image.at(54, 32), kBlack);
  EXPECT_EQ(image.at(53, 33), kBlack);

  // One-pixel line, end points included, colour word read as 0x01RRGGBB.
  for (int x = 0; x < 60; ++x) {
    EXPECT_EQ(image.at(x, 11), kRed) << x;
    EXPECT_EQ(image.at(x, 10), kBlack) << x;
    EXPECT_EQ(image.at(x, 12), kBlack) << x;
  }
  EXPECT_EQ(image.at(60, 11), kRed);

  // The text sits below its top edge, within one 13-pixel row, in its own
  // grey where a stem covers most of a pixel and never brighter.
  const std::vector<int> rows = greyRows(image, 0, 60);
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(rows.front(), 13);
  EXPECT_LT(rows.back(), 26);
  int brightest = 0;
  for (const Rgba& p : image.pixels) {
    if (p.r == p.g && p.g == p.b) brightest = std::max<int>(brightest, p.r);
  }
  EXPECT_LE(brightest, 0xB0);
  EXPECT_GE(brightest, 0xB0 * 3 / 4);
}

TEST(ViewRender, WritesAPngFile) {
  const std::string path = ::testing::TempDir() + "kavrix_view_render.png";
  std::string error;
  ASSERT_TRUE(hostsim::renderPreviewPng({box(0x01000000, 0, 0, 8, 8)}, 8, 8, path, &error))
      << error;
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  unsigned char magic[8] = {};
  EXPECT_EQ(std::fread(magic, 1, 8, file), 8u);
  std::fclose(file);
  EXPECT_EQ(std::memcmp(magic, "\x89PNG\r\n\x1a\n", 8), 0);
  std::remove(path.c_str());
}

// Each refusal says why.
TEST(ViewRender, RefusalsSayWhy) {
  const std::string nowhere = ::testing::TempDir() + "kavrix-none/none.png";
  Image image;
  const Image empty;
  const struct {
    const char* what;
    std::function<bool(std::string*)> call;
    std::string why;
  } cases[] = {
      {"an empty surface",
       [&](std::string* error) { return hostsim::renderDrawCalls({}, 0, 10, &image, error); },
       "an image needs a positive width and height"},

      {"a missing folder",
       [&](std::string* error) {
         return hostsim::renderPreviewPng({box(0x01000000, 0, 0, 8, 8)}, 8, 8, nowhere, error);
       },
       nowhere + ": cannot write: No such file or directory"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(c.call(&error)) << c.what;
    EXPECT_EQ(error, c.why) << c.what;
  }
  std::string error;
  EXPECT_FALSE(hostsim::writePng(empty, nowhere, &error));
  EXPECT_EQ(error, "the image is empty or its pixels do not match its size");
}

}  // namespace
