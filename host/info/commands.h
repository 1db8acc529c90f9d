// tavilon-info's commands. The tree is the default command; every other command is a
// subcommand registered in RegisterCommands (commands.cpp), with its own options added on
// the CLI11 app it gets and a run function called when it was chosen.
//
// Adding a subcommand NAME: write host/info/NAME_command.cpp with
//   void RegisterNameCommand(ToolCli& cli) {
//     static NameOptions options;                       // the command's own values
//     CLI::App* app = cli.Add("name", kSharedFormat | kSharedOutput, {"text", "json"},
//                             [](CommandContext& ctx) { ... });
//     app->add_option("FILE", options.file, "...")->required();
//   }
// and list it, with the line --help shows for it, in kCommands (commands.cpp). A command's
// options are set up only when its name is on the command line: the tool starts without
// building what it does not run. The run function writes through ctx.out and answers
// the exit status: kExitOk, kExitUnreadable (an input cannot be read, an output not
// written; say why with ctx.Say), kExitUsage (wrong usage).
#pragma once
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host/info/json.h"

namespace CLI {
class App;
class Option;
}

constexpr int kExitOk = 0;
constexpr int kExitUnreadable = 1;
constexpr int kExitUsage = 2;

// The options every command may share.
enum SharedOption : unsigned {
  kSharedFormat = 1u << 0,    // --format F, from the command's list; "" when not given
  kSharedOutput = 1u << 1,    // --output FILE / -o FILE
  kSharedRegistry = 1u << 2,  // --registry FILE (.reg), before the command runs
  kSharedMachine = 1u << 3,   // --machine DIR, a capture folder
  kSharedDrive = 1u << 4,     // --drive X=DIR, repeatable: the drive map
  // --compact goes with --format wherever json is one of the formats.
};

struct CommonOptions {
  std::string format;  // the chosen format ("" : the command's first)
  std::string outputFile;
  std::string registryFile;
  std::string machineDir;
  std::vector<std::string> drives;  // "X=DIR" in the order given
  bool compact = false;             // --compact: JSON on one line
  JsonStyle JsonStyleOf() const { return JsonStyle{!compact}; }
};

// Where a command's output goes: standard output, or with --output FILE a new file beside
// FILE that takes its place only when the command succeeds (a failed run leaves what was
// there).
class CommandOutput {
 public:
  CommandOutput() = default;
  CommandOutput(const CommandOutput&) = delete;
  CommandOutput& operator=(const CommandOutput&) = delete;
  ~CommandOutput();

  // Opens the output ("" or "-": standard output). false with error when it cannot be made.
  bool Open(const std::string& path, std::string* error);
  FILE* file() const { return file_; }
  // Report text in the item code page (932): to a Windows console in its own characters,
  // anywhere else in UTF-8.
  bool WriteReport(const std::string& text);
  // Bytes as they are (UTF-8 text, JSON, binary data).
  bool Write(const std::string& bytes);
  // Records a write that failed outside Write and WriteReport.
  void MarkFailed() { failed_ = true; }
  // Ends the output: with ok, flushes it and puts the file in place; otherwise removes
  // what was written. Answers false (error set) when ok was true but the output failed.
  bool Finish(bool ok, std::string* error);
  // "FILE" or "standard output", for messages.
  std::string Name() const;

 private:
  FILE* file_ = nullptr;
  std::string path_;
  std::string temporary_;
  bool failed_ = false;
};

struct CommandContext {
  const CommonOptions& common;
  CommandOutput& out;
  // "tavilon-info: LINE" on standard error.
  void Say(const std::string& line) const;
  // Opens the output, runs write (which writes through out and answers an exit status) and
  // ends the output: put in place when the status is kExitOk, removed otherwise. Answers
  // the status, or kExitUnreadable (said) when the output cannot be made or written.
  int WithOutput(const std::function<int()>& write);
};

using CommandRun = std::function<int(CommandContext&)>;

// What ToolCli::Run answers when the command line must be parsed again with every command
// listed (see ToolCli).
constexpr int kParseAgain = -1;

// The tool's command line. A run of the tree needs none of the subcommands, so the first
// parse is made with only the subcommands the command line names (everyCommand false);
// when it asks for help, holds a mistake or leaves an argument over, Run answers
// kParseAgain before running anything, and the command line is parsed again by a ToolCli
// listing every command, whose help and messages are then the tool's.
class ToolCli {
 public:
  ToolCli(CLI::App& app, int argc, char** argv, bool everyCommand = true);
  // Adds the subcommand, with its line of kCommands; answers its app for options of its
  // own. formats: the values --format takes (the first is the default) when shared holds
  // kSharedFormat.
  CLI::App* Add(const std::string& name, unsigned shared, std::vector<std::string> formats,
                CommandRun run);
  // A subcommand whose name is not on the command line: listed by --help, nothing more
  // (and only by a ToolCli listing every command).
  void AddListed(const std::string& name, const std::string& description);
  // Marks a positional the command needs (its usage shows it without brackets); answers it.
  CLI::Option* Needed(CLI::Option* positional);
  // Whether an argument of the command line is the name.
  bool Named(const std::string& name) const;
  // The tree, the command that runs when no subcommand is named.
  void SetDefault(unsigned shared, std::vector<std::string> formats, CommandRun run);
  // Adds the shared options to an app (the default command's or a subcommand's).
  void AddShared(CLI::App* app, unsigned shared, const std::vector<std::string>& formats);

  // Parses and runs the chosen command; answers the exit status, or kParseAgain.
  int Run(int argc, char** argv);

  CommonOptions& common() { return common_; }
  // The tool's own app, which the default command's options go on.
  CLI::App& app() { return app_; }

 private:
  struct Command {
    CLI::App* app;
    unsigned shared;
    std::vector<std::string> formats;
    CommandRun run;
  };
  int RunCommand(const Command& command);
  // A usage error: kParseAgain when not every command is listed, otherwise the line is
  // said and the status is kExitUsage.
  int Usage(const std::string& line) const;

  CLI::App& app_;
  bool everyCommand_;
  std::vector<std::string> arguments_;
  CommonOptions common_;
  std::vector<Command> commands_;
  std::set<const CLI::Option*> needed_;
  Command default_{};
};

// Every command of the tool.
void RegisterCommands(ToolCli& cli);
// The "Exit status:" lines that end a command's --help ("" : the tree's).
std::string CommandExitStatus(const std::string& name);
// The line --help shows for a subcommand ("" for a name that is none).
std::string CommandDescription(const std::string& name);

struct InfoOptions;
// The source files of the tree (--smbios, --wmi, --bios-ext) on an app: the tree's, and
// capture's.
void AddSourceOptions(CLI::App* app, InfoOptions& sources);

// "tavilon-info: LINE" on standard error.
void SayLine(const std::string& line);

// The check of an option that takes a file or a folder: "" (accepted) for a value that is
// not empty, otherwise what CLI11 reports.
std::string NonEmptyValue(const std::string& value);
