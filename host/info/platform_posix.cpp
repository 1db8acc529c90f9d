// tavilon-info on Linux and other POSIX systems: the registry store of the platform layer
// is fed from .reg files, the terminal takes UTF-8.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>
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

bool UseDriveMap(const std::vector<std::string>& entries, std::string* error) {
  // Each folder travels byte for byte in its letter's own variable TAVILON_DRIVE_X, so a
  // folder whose name holds ':' maps whole; TAVILON_DRIVES, the ':'-separated form kept for
  // people who set the map by hand, is cleared, as are the letters not given.
  std::vector<std::pair<char, std::string>> map;
  for (const std::string& entry : entries) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::absolute(entry.substr(2), ec);
    const std::string folder = ec ? entry.substr(2) : dir.string();
    const std::filesystem::file_status status = std::filesystem::status(folder, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
      *error = "--drive " + entry + ": no such folder";
      return false;
    }
    if (ec || !std::filesystem::is_directory(status)) {
      *error = "--drive " + entry + ": not a folder (a drive letter maps to a folder)";
      return false;
    }
    const char letter = static_cast<char>(toupper(static_cast<unsigned char>(entry[0])));
    map.emplace_back(letter, folder);
  }
  // The host's own calls: the folders are host names (UTF-8), which the layer's
  // SetEnvironmentVariableA would take for code-page text.
  unsetenv("TAVILON_DRIVES");
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    unsetenv((std::string("TAVILON_DRIVE_") + letter).c_str());
  for (const auto& drive : map)  // a later entry for the same letter wins
    setenv((std::string("TAVILON_DRIVE_") + drive.first).c_str(), drive.second.c_str(), 1);
  return true;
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
