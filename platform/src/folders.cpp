#include "kintrail/platform/folders.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kt {
namespace {

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home && *home ? home : "/tmp";
}

std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
  const char* value = std::getenv(variable);
  // The XDG rules ignore relative values.
  if (value && value[0] == '/') return WithSlash(value);
  return WithSlash(HomeFolder() + "/" + fallbackUnderHome);
}

// The installed layout's folder for `share` beside a program folder.
std::string SharedFilesFolder(const std::string& programFolder, const std::string& share) {
  // The program folder is the resolved executable's, so a lexical ".." is exact.
  return std::filesystem::path(programFolder + "../share/" + share + "/")
      .lexically_normal()
      .string();
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

}  // namespace

std::string ProgramFolder() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return WithSlash(std::filesystem::current_path().string());
  return WithSlash(exe.parent_path().string());
}

std::string DataFolder() { return DataFolderFrom(ProgramFolder()); }

std::string XdgDataHome() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string XdgStateHome() { return XdgFolder("XDG_STATE_HOME", ".local/state"); }

std::string DeliveredFolderFrom(const std::string& programFolder, const std::string& name,
                                const std::string& share) {
  const std::string installed = SharedFilesFolder(programFolder, share);
  std::error_code error;
  if (std::filesystem::exists(programFolder + name, error)) return programFolder;
  if (std::filesystem::exists(installed + name, error)) return installed;
  return IsFolder(installed) ? installed : programFolder;
}

std::string DeliveredFolder(const std::string& name, const std::string& share) {
  return DeliveredFolderFrom(ProgramFolder(), name, share);
}

std::string DeliveredFile(const std::string& name, const std::string& share) {
  return DeliveredFolder(name, share) + name;
}

std::string DataFolderFrom(const std::string& programFolder) {
  // access() says yes to root everywhere; the installed layout is what keeps
  // a root run of /usr/bin/vesk from writing into /usr/bin.
  if (access(programFolder.c_str(), W_OK) == 0 &&
      !IsFolder(SharedFilesFolder(programFolder, "kintrail"))) {
    return programFolder;
  }
  const std::string data = XdgDataHome() + "kintrail/";
  std::error_code error;
  std::filesystem::create_directories(data, error);
  return data;
}

}  // namespace kt
