// "tavilon-info capture DIR": writes the sources (the live machine by default) to a
// capture folder that --machine DIR replays anywhere.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "host/info/capture.h"
#include "host/info/commands.h"
#include "host/info/options.h"
#include "host/info/sources.h"

namespace {

// Turns a parsed command line into a capture folder: option parsing fills one CaptureOptions, and
// the callback, run after parsing, loads the sources from it, hands them to WriteCapture and
// prints the paths that come back.
struct CaptureOptions {
  InfoOptions sources;
  std::string dir;
  bool force = false;
};

}  // namespace

void RegisterCaptureCommand(ToolCli& cli) {
  // Static because CLI11 and the callback use these fields after this function has returned.
  static CaptureOptions options;
  CLI::App* app = cli.Add(
      "capture",
      kSharedRegistry | kSharedMachine | kSharedDrive, {}, [](CommandContext& ctx) {
        if (options.dir.empty()) {
          ctx.Say("capture needs DIR, the folder to write");
          return kExitUsage;
        }
        InfoSources sources;
        const int status = LoadCommandSources(ctx, options.sources, &sources);
        if (status != kExitOk) return status;
        std::string error;
        std::vector<std::string> written;
        if (!WriteCapture(options.dir, sources, options.force, &written, &error)) {
          ctx.Say(error);
          return kExitUnreadable;
        }
        // WriteCapture answers true with an empty list when it gathered no files; it has then made
        // no folder.
        if (written.empty()) {
          ctx.Say("nothing to capture: the sources hold no SMBIOS table, WMI answers, "
                  "BIOS-extension answers or registry keys of the product");
          return kExitUnreadable;
        }
        for (const std::string& path : written) printf("wrote %s\n", path.c_str());
        return fflush(stdout) == 0 ? kExitOk : kExitUnreadable;
      });
  // Needed marks DIR for the help; the callback's own test refuses a missing one.
  cli.Needed(app->add_option("DIR", options.dir, "the folder to write (missing or empty)")
                 ->type_name("DIR"));
  app->add_flag("--force", options.force, "replace DIR whole when it is not an empty folder");
  AddSourceOptions(app, options.sources);
}
