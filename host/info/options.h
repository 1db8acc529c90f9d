// The command line of tavilon-info.
#pragma once
#include <string>
#include <vector>

enum class InfoFormat { text, json, stored };

struct InfoOptions {
  bool help = false;
  bool capture = false;      // "capture DIR": write a capture folder instead of a tree
  std::string captureDir;

  // Sources. All empty: the live machine.
  std::string smbiosFile;
  std::string wmiFile;
  std::string biosExtFile;
  std::string registryFile;
  std::string machineDir;

  InfoFormat format = InfoFormat::text;
  int width = 80;
  std::string outputFile;  // "" : standard output
  std::string logFile;     // "" : the log module's own setting (TAVILON_LOG_FILE)

  bool AnyFileSource() const {
    return !smbiosFile.empty() || !wmiFile.empty() || !biosExtFile.empty() ||
           !registryFile.empty() || !machineDir.empty();
  }
};

constexpr int kInfoMinWidth = 32;
constexpr int kInfoMaxWidth = 10000;

// Parses the arguments after the program name. false with error set (one line, no
// program name) when the command line is wrong.
bool ParseInfoArguments(const std::vector<std::string>& args, InfoOptions* options,
                        std::string* error);

// The text of --help.
std::string InfoUsageText();
