// Files and folders for tests, the same on both builds.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// A new path in the system's temporary folder; nothing is created.
std::string TempPath(const std::string& stem);
// A new empty folder in the temporary folder.
std::string MakeTempDir(const std::string& stem);
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
void RemovePath(const std::string& path);
void CopyFileTo(const std::string& from, const std::string& to);
// The folder of the running test program.
std::string ProgramFolder();
// Joins with the platform's separator.
std::string JoinPath(const std::string& a, const std::string& b);
// The recorded machine data, or "" when the folder is not there.
std::string CorpusDir();
// True where the corpus is expected: TAVILON_REQUIRE_CORPUS set to anything but "0"
// (scripts/test.sh sets it to 1 when the shared data folder is there); without that
// setting, CI=true.
bool CorpusRequired();

// In a test: without the corpus the test is skipped, or fails where it is expected.
#define TAV_NEED_CORPUS(dir, what)                                                         \
  do {                                                                                     \
    if ((dir).empty()) {                                                                   \
      if (CorpusRequired()) {                                                              \
        FAIL() << "no recorded machine data at " << TAVILON_TEST_CORPUS_DIR                \
               << ", which this run requires: " << (what);                                 \
      }                                                                                    \
      GTEST_SKIP() << "no recorded machine data at " << TAVILON_TEST_CORPUS_DIR << ": "    \
                   << (what);                                                              \
    }                                                                                      \
  } while (0)
// Environment, through the platform layer so that loaded modules see the same values.
void SetEnv(const std::string& name, const std::string& value);
void UnsetEnv(const std::string& name);
// The value of a variable, whole however long; false when it is not set.
bool ReadEnv(const std::string& name, std::string* value);
// True when the variable is set to exactly "1" (the tests' switches, such as the ones that
// make a corpus test write its expected file).
bool EnvSwitchOn(const std::string& name);

// Variables saved while the object lives: the destructor gives each its old value again,
// or unsets it again when it was not set.
class SavedEnv {
 public:
  SavedEnv(std::initializer_list<const char*> names);
  ~SavedEnv();
  SavedEnv(const SavedEnv&) = delete;
  SavedEnv& operator=(const SavedEnv&) = delete;

 private:
  struct Saved {
    std::string name;
    bool set = false;
    std::string value;
  };
  std::vector<Saved> saved_;
};

// A drive letter of the POSIX layer's drive map (TAVILON_DRIVES) standing for a host folder
// while the object lives: the entry goes after those already there, so it wins; the map
// is restored on destruction. Only the native build reads the map.
class ScopedDriveLetter {
 public:
  ScopedDriveLetter(char letter, const std::string& hostFolder);

 private:
  SavedEnv saved_{"TAVILON_DRIVES"};
};

// A folder that a Win32 call writes into a buffer (GetWindowsDirectoryA and the like),
// "" when the call answers a size that does not fit.
template <typename Call>
std::string Folder(Call call) {
  char buffer[261] = {0};  // MAX_PATH and its NUL
  auto n = call(buffer, sizeof buffer);
  return std::string(buffer, n < sizeof buffer ? n : 0);
}
// Current directory.
std::string CurrentDir();
void ChangeDir(const std::string& dir);
// Lines of a text, without their line feeds.
std::vector<std::string> SplitLines(const std::string& text);
