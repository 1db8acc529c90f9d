// tavilon-info on Linux and other POSIX systems: the registry store of the platform layer
// is fed from .reg files, the terminal takes UTF-8.
#include "host/info/platform.h"
#include "tav/platform.h"
#include "tav/win/regfile.h"

void PrepareStandardStreams() {}

bool RegistryFileSupported() { return true; }

bool CheckRegistryFile(const std::string& path, std::string* error) {
  // The store takes its files from TAVILON_REGISTRY, where ':' separates them.
  if (path.find(':') != std::string::npos) {
    *error = path + ": a registry file's path cannot hold ':' here";
    return false;
  }
  return CheckRegFile(path, error);
}

void UseRegistryFile(const std::string& path) {
  SetEnvironmentVariableA("TAVILON_REGISTRY", path.empty() ? nullptr : path.c_str());
}

bool WriteReportText(FILE* stream, const std::string& text) {
  const std::string utf8 = ItemTextToUtf8(text);
  return fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
}
