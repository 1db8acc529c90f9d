// Registration of the drive and model subcommands: the drive map (--machine DIR as drive
// C:, then --drive), the registry file, then the command's own function.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "host/info/commands.h"
#include "host/info/drive_command.h"
#include "host/info/model_command.h"
#include "host/info/platform.h"
#include "host/lib/host_files.h"

namespace {

constexpr unsigned kStorageShared =
    kSharedFormat | kSharedOutput | kSharedRegistry | kSharedMachine | kSharedDrive;

// Sets up the drive map and the registry for the command; answers an exit status, or -1
// to go on.
int Prepare(CommandContext& ctx) {
  if (!ctx.common.machineDir.empty()) {
    if (!DriveMapSupported()) {
      ctx.Say("--machine is not available on Windows for this command: the system has its "
              "own drive C:");
      return kExitUsage;
    }
    if (KindOfFile(ctx.common.machineDir, true) != FileKind::kFolder) {
      ctx.Say(ctx.common.machineDir + ": not a folder");
      return kExitUnreadable;
    }
    std::vector<std::string> drives{"C=" + ctx.common.machineDir};
    drives.insert(drives.end(), ctx.common.drives.begin(), ctx.common.drives.end());
    std::string error;
    if (!UseDriveMap(drives, &error)) {
      ctx.Say(error);
      return kExitUnreadable;
    }
  }
  if (!ctx.common.registryFile.empty()) {
    const std::string path = AbsolutePath(ctx.common.registryFile);
    std::string error;
    if (!UseRegistryFiles({path}, &error)) {
      ctx.Say(error);
      return kExitUnreadable;
    }
  }
  return -1;
}

// Runs body(out, err) and hands its output on when it succeeded: a failed run writes
// nothing but its messages.
template <typename Body>
int Finish(CommandContext& ctx, Body body) {
  return ctx.WithOutput([&] {
    std::ostringstream out, err;
    const int status = body(out, err);
    fputs(err.str().c_str(), stderr);
    if (status == kExitOk) ctx.out.Write(out.str());
    return status;
  });
}

}  // namespace

void RegisterDriveCommand(ToolCli& cli) {
  static DriveOptions options;
  CLI::App* app = cli.Add(
      "drive", kStorageShared, {"text", "json"}, [](CommandContext& ctx) {
        const int prepared = Prepare(ctx);
        if (prepared >= 0) return prepared;
        options.format = ctx.common.format;
        options.compact = ctx.common.compact;
        return Finish(ctx, [](std::ostream& out, std::ostream& err) {
          return RunDriveCommand(options, out, err);
        });
      });
  app->add_option("ROOT", options.roots, "a drive (C, C: or C:\\) or a folder")
      ->type_name("ROOT");
}

void RegisterModelCommand(ToolCli& cli) {
  static ModelOptions options;
  cli.Add("model", kStorageShared, {"text", "json"}, [](CommandContext& ctx) {
            const int prepared = Prepare(ctx);
            if (prepared >= 0) return prepared;
            options.format = ctx.common.format;
            options.compact = ctx.common.compact;
            return Finish(ctx, [](std::ostream& out, std::ostream& err) {
              return RunModelCommand(options, out, err);
            });
          });
}
