/*
 * Builds the driver report for one list of driver entries and hands it out as a tree in JSON,
 * stored or text form. The registration step binds the command line to one static set of options.
 * When the command runs, a copy of that set takes the shared format settings, the list goes to the
 * ANSI code page, and the copy drives the report. What could not be written ends as the unreadable
 * exit code.
 */
#include "host/info/drivers_command.h"

#include <CLI/CLI.hpp>

#include <string>

#include "drivers/driver_info.h"
#include "host/info/commands.h"
#include "host/info/json.h"
#include "host/info/options.h"
#include "host/info/platform.h"
#include "host/info/sources.h"
#include "host/lib/text_convert.h"
#include "host/info/tree_forms.h"
#include "items/info_item.h"

namespace {

// The root item's name; its value is the list.
const char kDriversRootName[] = "Drivers";

}  // namespace

int RunDriversCommand(const DriversOptions& options, CommandOutput& out) {
  CInfoItem root;
  root.SetNameValue(kDriversRootName, options.list);
  GetDriverInfo(&root, options.list, options.imagePath ? kDriverImagePathMode : kDriverFolderMode);
  bool written = false;
  if (options.format == "json") {
    written = out.Write(TreeToJson(root, ItemTextToUtf8, "drivers", JsonStyle{!options.compact}));
  } else if (options.format == "stored") {
    // The stored form goes straight to the file behind out rather than through its own write
    // methods, so a failure has to be marked on out here.
    written = WriteStored(root, out.file());
    if (!written) out.MarkFailed();
  } else {
    written = out.WriteReport(ReportText(root, options.width));
  }
  return written ? kExitOk : kExitUnreadable;
}

void RegisterDriversCommand(ToolCli& cli) {
  // CLI11 keeps references to these fields and fills them while parsing, after this function has
  // returned, so they must outlive it; a plain local would leave the parser writing to dead
  // storage.
  static DriversOptions options;
  CLI::App* app = cli.Add(
      "drivers",
      kSharedFormat | kSharedOutput | kSharedRegistry | kSharedDrive, {"text", "json", "stored"},
      [](CommandContext& ctx) {
        DriversOptions run = options;
        run.format = ctx.common.format;
        run.compact = ctx.common.compact;
        run.list = CommandLineTextToAnsi(run.list);
        // --registry feeds the registry (and with it the Windows folder) before anything
        // asks it.
        if (!ctx.common.registryFile.empty()) {
          InfoSources loaded;
          const int rc = LoadCommandSources(ctx, InfoOptions(), &loaded);
          if (rc != kExitOk) return rc;
        }
        return ctx.WithOutput([&] { return RunDriversCommand(run, ctx.out); });
      });
  app->add_option("LIST", options.list,
                  "driver file names or paths separated by commas (\"\" : an empty list)")
      ->type_name("LIST")
      ->required();
  app->add_flag("--image-path", options.imagePath,
                "entries are service image paths (\\SystemRoot\\System32\\DRIVERS\\x.sys), "
                "searched with the extensions .sys, .drv, .dll and .exe");
}
