#include "hostsim/common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace hostsim {

namespace {

// Every byte, retrying after interruptions; 0 or the error number.
int writeAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Flushes the file to the disk and gives it the permissions of the file it
// replaces (Windows files carry none to keep); 0 or the error number.
int settle(int fd, const std::string& path) {
#ifdef _WIN32
  if (::_commit(fd) != 0) return errno;
  (void)path;
#else
  if (::fsync(fd) != 0) return errno;
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0)
    ::fchmod(fd, old.st_mode & 07777);
  else
    ::fchmod(fd, 0644);
#endif
  return 0;
}

// Renames `from` over `to`; empty, or the reason it failed.
std::string replaceFile(const char* from, const std::string& to) {
#ifdef _WIN32
  // The C library's rename does not replace an existing file on Windows.
  std::error_code moved;
  std::filesystem::rename(from, to, moved);
  return moved ? moved.message() : std::string();
#else
  if (std::rename(from, to.c_str()) != 0) return std::strerror(errno);
  return {};
#endif
}

}  // namespace

bool folderTakesFiles(const std::string& folder, std::string* reason) {
  const std::string pattern =
      (std::filesystem::path(folder.empty() ? "." : folder) / ".kavrix-probe.XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    *reason = std::strerror(errno);
    return false;
  }
  ::close(fd);
  ::unlink(name.data());
  return true;
}

bool readWholeFile(const std::string& path, std::string* bytes, std::string* reason) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    *reason = "is a folder";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *reason = std::strerror(errno);
    return false;
  }
  bytes->clear();
  // The size where the file has one, so the text is read into place once.
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    if (size > 0) bytes->reserve(size_t(size));
    std::rewind(file);
  }
  char buffer[1 << 16];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes->append(buffer, got);
  const bool failed = std::ferror(file) != 0;
  const int code = errno;
  std::fclose(file);
  if (failed) *reason = std::strerror(code);
  return !failed;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const std::string pattern =
      (folder / std::string(".").append(target.filename().string()).append(".XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  auto failWith = [&](const std::string& reason) {
    if (error) *error = path + ": cannot write: " + reason;
    return false;
  };
  const int fd = mkstemp(name.data());
  if (fd < 0) return failWith(std::strerror(errno));
  int code = writeAll(fd, bytes);
  if (code == 0) code = settle(fd, path);
  if (code != 0) {
    ::close(fd);
    ::unlink(name.data());
    return failWith(std::strerror(code));
  }
  if (::close(fd) != 0) {
    code = errno;
    ::unlink(name.data());
    return failWith(std::strerror(code));
  }
  const std::string why = replaceFile(name.data(), path);
  if (why.empty()) return true;
  ::unlink(name.data());
  return failWith(why);
}

}  // namespace hostsim
