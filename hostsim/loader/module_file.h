// A private copy of a module file, loaded with the platform's loader.
#pragma once

#include <memory>
#include <string>

namespace hostsim {

class ModuleFile {
 public:
  // Copies `path` to a fresh temporary file and loads the copy; null with
  // `error` naming `path` and the fault.
  static std::unique_ptr<ModuleFile> load(const std::string& path, std::string* error);
  ~ModuleFile();  // unloads, then deletes the copy
  ModuleFile(const ModuleFile&) = delete;
  ModuleFile& operator=(const ModuleFile&) = delete;

  // The address of an exported symbol, or null.
  void* symbol(const char* name) const;

 private:
  ModuleFile() = default;
  void* handle_ = nullptr;
  std::string copyPath_;
  // Windows: the unique name the copy's name is made from, kept until the
  // copy is gone so that no other process is handed the same name.
  std::string reservedPath_;
};

}  // namespace hostsim
