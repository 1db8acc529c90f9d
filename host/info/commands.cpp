// The commands of tavilon-info, in the order --help lists them.
#include "host/info/commands.h"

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

namespace {

const struct {
  const char* name;
  const char* description;
  void (*add)(ToolCli& cli);
} kCommands[] = {
    {"capture", "write the sources (the live machine by default) to the folder DIR",
     RegisterCaptureCommand},
    {"file", "what the file services read from each file (a folder: every file in it)",
     RegisterFileCommand},
    {"drivers", "report the driver files a comma-separated list names", RegisterDriversCommand},
    {"os",
     "show the operating-system queries: version numbers, every version predicate, "
     "workstation, server, administrator, remote client and session, terminal server, the "
     "Windows, system and temporary folders and the install path",
     RegisterOsCommand},
    {"expand", "expand the path macros ($(WINDIR), $(REG_...), $(ENV_...), ...) of each TEXT",
     RegisterExpandCommand},
    {"drive",
     "total and free megabytes, cluster size, drive type and file system of each ROOT "
     "(without one: of every drive)",
     RegisterDriveCommand},
    {"model",
     "the machine model that c:\\qjuty\\model.rdx names, from c:\\qjuty\\hdid.dat or the "
     "built-in table (--machine DIR: DIR is drive C:)",
     RegisterModelCommand},
    {"cpu",
     "the processor's signature, vendor, name, remark, cache and clock rate (the live "
     "processor, or a recorded CPUID dump)",
     RegisterCpuCommand},
    {"hexdump", "show a part of FILE (the whole file by default) as a hexadecimal dump",
     RegisterHexDumpCommand},
};

}  // namespace

std::string CommandDescription(const std::string& name) {
  for (const auto& c : kCommands)
    if (name == c.name) return c.description;
  return std::string();
}

void RegisterCommands(ToolCli& cli) {
  RegisterTreeCommand(cli);
  for (const auto& c : kCommands) {
    if (cli.Named(c.name)) {
      c.add(cli);
    } else {
      cli.AddListed(c.name, c.description);
    }
  }
}
