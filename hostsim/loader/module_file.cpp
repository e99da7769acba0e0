#include "hostsim/loader/module_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace hostsim {

namespace {

bool readWhole(const std::string& path, std::vector<char>* bytes, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot open the file: " + std::strerror(errno);
    return false;
  }
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    *error = path + ": cannot read the file";
    return false;
  }
  return true;
}

#ifdef _WIN32

std::string lastErrorText() {
  char text[512] = {0};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 GetLastError(), 0, text, sizeof text, nullptr);
  return text;
}

// A name for the copy in the temporary directory, ending ".p", made from a
// unique file that stays in place (in `reserved`) while the copy exists:
// deleted at once, the same unique name could go to another process.
bool makeCopyPath(std::string* copy, std::string* reserved, std::string* error) {
  char dir[MAX_PATH + 1] = {0};
  char name[MAX_PATH + 1] = {0};
  if (GetTempPathA(sizeof dir, dir) == 0 || GetTempFileNameA(dir, "kxh", 0, name) == 0) {
    *error = "cannot make a temporary file: " + lastErrorText();
    return false;
  }
  *reserved = name;
  *copy = std::string(name) + ".p";
  return true;
}

#else

bool makeCopyPath(std::string* copy, std::string*, std::string* error) {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern =
      std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/hostsim-module-XXXXXX.so";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemps(name.data(), 3);
  if (fd < 0) {
    *error = "cannot make a temporary file: " + std::string(std::strerror(errno));
    return false;
  }
  close(fd);
  *copy = name.data();
  return true;
}

#endif

// The loader's reason, which names the private copy; the user knows only
// their own file, which the message names already.
std::string withoutCopy(std::string why, const std::string& copy) {
  if (why.starts_with(copy + ": ")) why.erase(0, copy.size() + 2);
  for (size_t at = why.find(copy); at != std::string::npos; at = why.find(copy))
    why.replace(at, copy.size(), "the module");
  return why;
}

}  // namespace

std::unique_ptr<ModuleFile> ModuleFile::load(const std::string& path, std::string* error) {
  std::vector<char> bytes;
  if (!readWhole(path, &bytes, error)) return nullptr;

  std::unique_ptr<ModuleFile> file(new ModuleFile());
  if (!makeCopyPath(&file->copyPath_, &file->reservedPath_, error)) return nullptr;
  {
    std::ofstream out(file->copyPath_, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
      *error = path + ": cannot make a private copy to load (is the temporary folder full?)";
      return nullptr;  // the destructor removes the partial copy
    }
  }

#ifdef _WIN32
  file->handle_ = LoadLibraryA(file->copyPath_.c_str());
  if (file->handle_ == nullptr) {
    *error = path + ": not a loadable library: " + withoutCopy(lastErrorText(), file->copyPath_);
    return nullptr;
  }
#else
  file->handle_ = dlopen(file->copyPath_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (file->handle_ == nullptr) {
    const char* why = dlerror();
    *error = path + ": not a loadable library: " +
             (why != nullptr ? withoutCopy(why, file->copyPath_) : "unknown reason");
    return nullptr;
  }
#endif
  return file;
}

ModuleFile::~ModuleFile() {
#ifdef _WIN32
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
  if (!copyPath_.empty()) DeleteFileA(copyPath_.c_str());
  if (!reservedPath_.empty()) DeleteFileA(reservedPath_.c_str());
#else
  if (handle_ != nullptr) dlclose(handle_);
  if (!copyPath_.empty()) std::remove(copyPath_.c_str());
#endif
}

void* ModuleFile::symbol(const char* name) const {
#ifdef _WIN32
  const FARPROC proc = GetProcAddress(static_cast<HMODULE>(handle_), name);
  void* address = nullptr;
  static_assert(sizeof proc == sizeof address);
  std::memcpy(&address, &proc, sizeof address);
  return address;
#else
  return dlsym(handle_, name);
#endif
}

}  // namespace hostsim
