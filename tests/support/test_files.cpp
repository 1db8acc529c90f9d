/*
 * Wraps the standard file library and the platform's environment calls for tests. Files are read
 * and written in binary, so bytes come back unchanged. The environment helpers build on ReadEnv,
 * which tells an unset variable from an empty one; SavedEnv relies on that to restore either
 * state, and ScopedDriveLetter relies on SavedEnv.
 */
#include "tests/support/test_files.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tav/platform.h"

namespace fs = std::filesystem;

std::string TempPath(const std::string& stem) {
  // Keeps names apart when two calls in this process see the same clock tick.
  static std::atomic<unsigned> counter{0};
  auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  std::string name = "tavilon-" + stem + "-" + std::to_string(static_cast<long long>(tick)) +
                     "-" + std::to_string(counter++);
  return (fs::temp_directory_path() / name).string();
}

std::string MakeTempDir(const std::string& stem) {
  std::string dir = TempPath(stem);
  fs::create_directories(dir);
  return dir;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
  // With an error code the call does not throw; a path that cannot be examined counts as absent.
  std::error_code ec;
  return fs::exists(path, ec);
}

void RemovePath(const std::string& path) {
  // Removes a folder with its contents; errors are dropped, and a path already gone is not one.
  std::error_code ec;
  fs::remove_all(path, ec);
}

void CopyFileTo(const std::string& from, const std::string& to) {
  // Throws when the copy fails, unlike the removal above.
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

std::string ProgramFolder() {
  char path[1024] = {0};
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  return fs::path(std::string(path, n)).parent_path().string();
}

std::string JoinPath(const std::string& a, const std::string& b) {
  return (fs::path(a) / b).string();
}

std::string CorpusDir() {
  std::string dir = TAVILON_TEST_CORPUS_DIR;
  return FileExists(dir) ? dir : std::string();
}

bool CorpusRequired() {
  std::string value;
  // A non-empty setting decides alone, so "0" wins even where CI is "true"; an empty one falls
  // through to CI.
  if (ReadEnv("TAVILON_REQUIRE_CORPUS", &value) && !value.empty()) return value != "0";
  return ReadEnv("CI", &value) && value == "true";
}

void SetEnv(const std::string& name, const std::string& value) {
  SetEnvironmentVariableA(name.c_str(), value.c_str());
}

// A null value deletes the variable, where an empty string would set it to nothing.
void UnsetEnv(const std::string& name) { SetEnvironmentVariableA(name.c_str(), nullptr); }

bool ReadEnv(const std::string& name, std::string* value) {
  // The size asked for includes the NUL, so an empty variable answers 1 and an unset one 0.
  DWORD size = GetEnvironmentVariableA(name.c_str(), nullptr, 0);
  while (size > 0) {
    std::string buffer(size, '\0');
    const DWORD n = GetEnvironmentVariableA(name.c_str(), &buffer[0], size);
    // On success the answer leaves out the NUL: "abc" first asks for 4, then answers 3, and the
    // buffer is cut to 3. An answer not below the size means the value did not fit.
    if (n < size) {
      buffer.resize(n);
      *value = buffer;
      return true;
    }
    size = n;  // grown in between: ask again with the size answered
  }
  return false;
}

bool EnvSwitchOn(const std::string& name) {
  std::string value;
  return ReadEnv(name, &value) && value == "1";
}

SavedEnv::SavedEnv(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    Saved s;
    s.name = name;
    s.set = ReadEnv(name, &s.value);
    saved_.push_back(s);
  }
}

SavedEnv::~SavedEnv() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->set) {
      SetEnv(it->name, it->value);
    } else {
      UnsetEnv(it->name);
    }
  }
}

// The member saved_ is initialized before this body runs, so it holds the map as it was before the
// change. With "C=/a" already set, letter D and folder /b give "C=/a:D=/b".
ScopedDriveLetter::ScopedDriveLetter(char letter, const std::string& hostFolder) {
  std::string map;
  const bool had = ReadEnv("TAVILON_DRIVES", &map);
  SetEnv("TAVILON_DRIVES", (had ? map + ":" : std::string()) + letter + "=" + hostFolder);
}

std::string CurrentDir() { return fs::current_path().string(); }

void ChangeDir(const std::string& dir) { fs::current_path(dir); }

// A closing line feed adds no empty line: "a\n\nb\n" gives "a", "" and "b". A carriage return
// stays at the end of its line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}
