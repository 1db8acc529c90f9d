// The commands of tavilon-info, in the order --help lists them.
#include "host/info/commands.h"

void RegisterTreeCommand(ToolCli& cli);
void RegisterCaptureCommand(ToolCli& cli);
void RegisterFileCommand(ToolCli& cli);
void RegisterDriversCommand(ToolCli& cli);
void RegisterOsCommand(ToolCli& cli);
void RegisterExpandCommand(ToolCli& cli);
void RegisterCpuCommand(ToolCli& cli);
void RegisterHexDumpCommand(ToolCli& cli);

void RegisterCommands(ToolCli& cli) {
  RegisterTreeCommand(cli);
  RegisterCaptureCommand(cli);
  RegisterFileCommand(cli);
  RegisterDriversCommand(cli);
  RegisterOsCommand(cli);
  RegisterExpandCommand(cli);
  RegisterCpuCommand(cli);
  RegisterHexDumpCommand(cli);
}
