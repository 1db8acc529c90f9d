// The commands of tavilon-info, in the order --help lists them.
#include "host/info/commands.h"

void RegisterTreeCommand(ToolCli& cli);
void RegisterCaptureCommand(ToolCli& cli);
void RegisterDriveCommand(ToolCli& cli);
void RegisterModelCommand(ToolCli& cli);
void RegisterCpuCommand(ToolCli& cli);
void RegisterOsCommand(ToolCli& cli);
void RegisterExpandCommand(ToolCli& cli);
void RegisterHexDumpCommand(ToolCli& cli);

void RegisterCommands(ToolCli& cli) {
  RegisterTreeCommand(cli);
  RegisterCaptureCommand(cli);
  RegisterDriveCommand(cli);
  RegisterModelCommand(cli);
  RegisterCpuCommand(cli);
  RegisterOsCommand(cli);
  RegisterExpandCommand(cli);
  RegisterHexDumpCommand(cli);
}
