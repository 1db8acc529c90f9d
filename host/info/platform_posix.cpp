// tavilon-info on Linux and other POSIX systems: the registry store of the platform layer
// is fed from .reg files, the terminal takes UTF-8.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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

std::string SelfPath() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

extern char** environ;

intptr_t StartProgram(const std::string& path, const std::vector<std::string>& arguments,
                      const std::string& errorFile, std::string* error) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    *error = path + ": cannot be started (" + strerror(failed) + ")";
    return 0;
  }
  return static_cast<intptr_t>(pid);
}

intptr_t WaitForProgram(const std::vector<intptr_t>& running, int* status) {
  if (running.empty()) return 0;
  for (;;) {
    int raw = 0;
    const pid_t pid = waitpid(-1, &raw, 0);
    if (pid < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    bool ours = false;
    for (intptr_t r : running) ours = ours || r == static_cast<intptr_t>(pid);
    if (!ours) continue;
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return static_cast<intptr_t>(pid);
  }
}

std::string OsIdentityOf(const std::string& osRegFile) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(osRegFile, ec)) return std::string();
  std::vector<RegFileEntry> entries;
  std::string error;
  if (!ParseRegFile(osRegFile, &entries, &error)) return std::string();
  DWORD platform = 0, major = 0, minor = 0, build = 0, product = 0;
  std::string servicePack;  // code page 932
  for (const RegFileEntry& e : entries) {
    if (e.kind != RegFileEntry::kSetValue) continue;
    if (e.type == REG_DWORD && e.data.size() == 4) {
      const DWORD v = static_cast<DWORD>(static_cast<unsigned char>(e.data[0])) |
                      static_cast<DWORD>(static_cast<unsigned char>(e.data[1])) << 8 |
                      static_cast<DWORD>(static_cast<unsigned char>(e.data[2])) << 16 |
                      static_cast<DWORD>(static_cast<unsigned char>(e.data[3])) << 24;
      if (e.name == "PlatformId") platform = v;
      if (e.name == "MajorVersion") major = v;
      if (e.name == "MinorVersion") minor = v;
      if (e.name == "BuildNumber") build = v;
      if (e.name == "ProductType") product = v;
    } else if (e.type == REG_SZ && e.name == "CSDVersion") {
      servicePack = e.data.substr(0, e.data.find('\0'));
    }
  }
  if (major == 0 && minor == 0 && build == 0) return std::string();
  // VER_PLATFORM_WIN32_NT, _WINDOWS and _WIN32s.
  const char* family = platform == 2 ? "Windows NT" : platform == 1 ? "Windows" : "Win32s";
  std::string text = std::string(family) + " " + std::to_string(major) + "." +
                     std::to_string(minor) + "." + std::to_string(build & 0xFFFF);
  // VER_NT_WORKSTATION, _DOMAIN_CONTROLLER, _SERVER.
  if (product == 1) text += " workstation";
  if (product == 2) text += " domain controller";
  if (product == 3) text += " server";
  if (!servicePack.empty()) text += ", " + ItemTextToUtf8(servicePack);
  return text;
}

unsigned ProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1u;
}
