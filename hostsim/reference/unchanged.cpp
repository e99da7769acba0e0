// Writing a file only when its content changes; pictures compared by their
// pixels with stb_image.
#include "hostsim/reference/unchanged.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>

#include "hostsim/common/files.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>

namespace hostsim {

namespace {

struct Pixels {
  int width = 0, height = 0;
  std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> data{nullptr, stbi_image_free};
};

// The PNG's pixels as 8-bit RGBA; none when `bytes` are no PNG it can read.
Pixels decode(const std::string& bytes) {
  Pixels pixels;
  if (bytes.empty() || bytes.size() > size_t(INT_MAX)) return pixels;
  int channels = 0;
  pixels.data.reset(stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          int(bytes.size()), &pixels.width, &pixels.height,
                                          &channels, 4));
  return pixels;
}

bool samePixels(const std::string& a, const std::string& b) {
  const Pixels x = decode(a), y = decode(b);
  return x.data && y.data && x.width == y.width && x.height == y.height &&
         std::memcmp(x.data.get(), y.data.get(), size_t(x.width) * size_t(x.height) * 4) == 0;
}

}  // namespace

bool writeIfChanged(const std::string& path, std::string_view bytes, std::string* error) {
  std::string old, why;
  if (readWholeFile(path, &old, &why) && old == bytes) return true;
  return writeFileAtomically(path, bytes, error);
}

bool drawIfChanged(const std::string& path,
                   const std::function<bool(const std::string&, std::string*)>& draw,
                   std::string* error) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  // Appended piece by piece: GCC 12's -O3 warns falsely about "." + name.
  std::string name = ".";
  name += target.filename().string();
  name += ".new";
  const std::string drawn = (target.parent_path() / name).string();
  std::string fresh, old, why;
  bool ok = draw(drawn, error);
  if (ok && !readWholeFile(drawn, &fresh, &why)) {
    *error = drawn + ": cannot read: " + why;
    ok = false;
  }
  std::error_code ec;
  fs::remove(drawn, ec);
  if (!ok) return false;
  if (readWholeFile(path, &old, &why) && samePixels(old, fresh)) return true;
  return writeFileAtomically(path, fresh, error);
}

}  // namespace hostsim
