// tavilon-info on Linux and other POSIX systems: the registry store of the platform layer
// is fed from .reg files, the terminal takes UTF-8.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "host/info/platform.h"
#include "host/lib/text_convert.h"
#include "tav/platform.h"
#include "tav/regfile.h"

void PrepareStandardStreams() {}

bool RegistryFileSupported() { return true; }

bool UseRegistryFiles(const std::vector<std::string>& paths, std::string* error) {
  std::string variable;
  for (const std::string& path : paths) {
    // The plug-in's store takes its files from TAVILON_REGISTRY, where ':' separates them.
    if (path.find(':') != std::string::npos) {
      *error = path + ": a registry file's path cannot hold ':' here";
      return false;
    }
    variable += (variable.empty() ? "" : ":") + path;
  }
  SetHostPathVariable("TAVILON_REGISTRY", variable.empty() ? nullptr : variable.c_str());
  ResetRegistryStore();
  // This program's own store: a capture exports from it without reading the files again.
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!(i == 0 ? UseOnlyRegFile(paths[i], error) : LoadRegFile(paths[i], error))) return false;
  }
  return true;
}

bool DriveMapSupported() { return true; }

void UseDriveMap(const std::vector<std::string>& entries) {
  // TAVILON_DRIVES holds "X=DIR" entries separated by ':'.
  std::string map;
  for (const std::string& entry : entries) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::absolute(entry.substr(2), ec);
    if (!map.empty()) map += ':';
    map += entry.substr(0, 2) + (ec ? entry.substr(2) : dir.string());
  }
  SetHostPathVariable("TAVILON_DRIVES", map.c_str());
}


char PreferredPathSeparator() { return '/'; }

FILE* CreateNewFile(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "wb");
  if (!file) close(fd);
  return file;
}

bool WriteReportText(FILE* stream, const std::string& text) {
  const std::string utf8 = ItemTextToUtf8(text);
  return fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::string CommandLineTextToAnsi(const std::string& text) { return Utf8ToItemText(text); }

void SetHostPathVariable(const char* name, const char* path) {
  // The layer reads these variables as host text (UTF-8), as they are set here.
  if (path) {
    setenv(name, path, 1);
  } else {
    unsetenv(name);
  }
}
