// The commands of tavilon-info, in the order --help lists them.
#include "host/info/commands.h"

#include <string>

// Keeps one table that ties a subcommand's name to its help line, its exit-status texts and the
// function that sets it up. RegisterCommands registers the tree first, then walks the table and
// either sets a command up in full or only lists it, depending on whether its name is on the
// command line. A command that builds its help comes back here by name for its exit-status block,
// as cpu does for its footer, so registration and both lookups read the same rows.
void RegisterTreeCommand(ToolCli& cli);
void RegisterCaptureCommand(ToolCli& cli);
void RegisterDriveCommand(ToolCli& cli);
void RegisterModelCommand(ToolCli& cli);
void RegisterCpuCommand(ToolCli& cli);
void RegisterFileCommand(ToolCli& cli);
void RegisterDriversCommand(ToolCli& cli);
void RegisterOsCommand(ToolCli& cli);
void RegisterExpandCommand(ToolCli& cli);
void RegisterHexDumpCommand(ToolCli& cli);
void RegisterInventoryCommand(ToolCli& cli);

namespace {

// Each command's line in the tool's --help, and what its exit statuses 1 and 2 mean (its
// --help ends with them; 0 is always "done").
const struct {
  // Compared exactly, case included, with the arguments and with the name given to
  // CommandExitStatus, so it must be spelled as the command's own register function spells it.
  const char* name;
  const char* description;
  void (*add)(ToolCli& cli);
  // StatusLines breaks this text only at blanks, so a literal that continues on the next source
  // line must carry a blank at the joint, or two words run together.
  const char* exit1;
  const char* exit2;
} kCommands[] = {
    {"capture", "write the sources (the live machine by default) to the folder DIR",
     RegisterCaptureCommand,
     "a source cannot be read, DIR is not missing or an empty folder (without --force), the "
     "sources hold nothing to capture, or a file of the capture cannot be written",
     "wrong usage, or no DIR"},
    {"file", "what the file services read from each file (a folder: every file in it)",
     RegisterFileCommand,
     "the output cannot be written (a file that does not exist is reported, not an error)",
     "wrong usage, or no PATH"},
    {"drivers", "report the driver files a comma-separated list names", RegisterDriversCommand,
     "--registry cannot be read, or the output cannot be written (a driver file not found is "
     "reported, not an error)",
     "wrong usage, or no LIST"},
    {"os",
     "show the operating-system queries: version numbers, every version predicate, "
     "workstation, server, administrator, remote client and session, terminal server, the "
     "Windows, system and temporary folders and the install path",
     RegisterOsCommand,
     "--registry or the capture folder cannot be read, or the output cannot be written",
     "wrong usage"},
    {"expand", "expand the path macros ($(WINDIR), $(REG_...), $(ENV_...), ...) of each TEXT",
     RegisterExpandCommand,
     "a TEXT still holds macros when the round bound ends its expansion (a value that "
     "expands to its own macro), --registry or the capture folder cannot be read, or the "
     "output cannot be written",
     "wrong usage, or no TEXT"},
    {"drive",
     "total and free megabytes, cluster size, drive type and file system of each ROOT "
     "(without one: of every drive)",
     RegisterDriveCommand,
     "a ROOT names no drive or folder, --registry or the capture folder cannot be read, or "
     "the output cannot be written",
     "wrong usage"},
    {"model",
     "the machine model that c:\\qjuty\\model.rdx names, from c:\\qjuty\\hdid.dat or the "
     "built-in table (--machine DIR: DIR is drive C:)",
     RegisterModelCommand,
     "there is no model key (c:\\qjuty\\model.rdx is missing or names none), the capture "
     "folder cannot be read, or the output cannot be written",
     "wrong usage"},
    {"cpu",
     "the processor's signature, vendor, name, remark, cache and clock rate (the live "
     "processor, or a recorded CPUID dump)",
     RegisterCpuCommand,
     "the CPUID dump or --registry cannot be read, or the output cannot be written",
     "wrong usage"},
    {"hexdump", "show a part of FILE (the whole file by default) as a hexadecimal dump",
     RegisterHexDumpCommand,
     "FILE cannot be read (or is a folder), or the output cannot be written",
     "wrong usage, no FILE, or an --offset beyond the end of FILE"},
    {"inventory",
     "replay every capture folder under each SOURCE and write the machines as CSV rows "
     "(default), one JSON document or a page, or store them in a database",
     RegisterInventoryCommand,
     "a SOURCE or a capture cannot be read (it is named and skipped, the others are still "
     "written), the database cannot be used, or the output cannot be written",
     "wrong usage, no SOURCE, or --columns names no key path"},
};

}  // namespace

// "  N  TEXT", the text wrapped at blanks to lines of 80 columns under its first word.
std::string StatusLines(char status, const std::string& text) {
  // The longest wrapped line has 79 columns: at column 70 a word of 8 letters still fits, since 70
  // + 1 + 8 is 79, while one of 9 moves to the next line.
  const size_t kWidth = 79;
  const std::string indent = "     ";
  std::string out = std::string("  ") + status + "  ";
  // Starts at 5, which is also the width of the indent; a column of exactly 5 therefore means that
  // no word stands on the line yet.
  size_t column = out.size();
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    // Without the first test, a word too long for any line would leave an empty line before it. At
    // the indent such a word is written whole and runs past the edge.
    if (column > indent.size() && column + 1 + word.size() > kWidth) {
      out += "\n" + indent;
      column = indent.size();
    } else if (column > indent.size()) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    // Steps over the blank. After the last word end is text.size(), so at passes the size and the
    // loop ends.
    at = end + 1;
  }
  return out + "\n";
}

// The tree's, when no subcommand is named.
const char kTreeExit1[] =
    "an input cannot be read (one line names the file and what is wrong), the plug-in cannot "
    "be loaded or answers no tree, --value finds no item or the item's value is missing, or "
    "the output or the log file cannot be written";
const char kTreeExit2[] = "wrong usage (an unknown --section key or --value path among it)";

std::string CommandExitStatus(const std::string& name) {
  const char* exit1 = kTreeExit1;
  const char* exit2 = kTreeExit2;
  // A name found in no row, the empty one included, keeps the tree's texts set above.
  for (const auto& c : kCommands) {
    if (name == c.name) {
      exit1 = c.exit1;
      exit2 = c.exit2;
    }
  }
  return "Exit status:\n" + StatusLines('0', "done") + StatusLines('1', exit1) +
         StatusLines('2', exit2);
}

std::string CommandDescription(const std::string& name) {
  for (const auto& c : kCommands)
    if (name == c.name) return c.description;
  // An unknown name gives an empty text here, unlike CommandExitStatus, which falls back to the
  // tree.
  return std::string();
}

void RegisterCommands(ToolCli& cli) {
  RegisterTreeCommand(cli);
  for (const auto& c : kCommands) {
    // Named matches an argument in any position, so a file argument called cpu also gets cpu's
    // options built. This test decides only what is set up; the parse decides what runs.
    if (cli.Named(c.name)) {
      c.add(cli);
    } else {
      cli.AddListed(c.name, c.description);
    }
  }
}
