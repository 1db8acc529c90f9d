// The tree, tavilon-info's default command: loads the plug-in through its exports as a
// host product does, serves its entries from the sources and shows the tree it answers.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "host/info/commands.h"
#include "host/info/json.h"
#include "host/info/options.h"
#include "host/info/platform.h"
#include "host/info/sources.h"
#include "host/info/tree_forms.h"
#include "host/info/tree_order.h"
#include "host/lib/entry_server.h"
#include "host/lib/module_loader.h"
#include "host/lib/text_convert.h"
#include "items/archive.h"
#include "items/info_item.h"
#include "tav/platform.h"

namespace {

constexpr int kMinWidth = 32;
constexpr int kMaxWidth = 10000;

// The log module shipped beside the program.
const char kLogModuleFile[] = "PLOVCORE.DLL";

struct TreeOptions {
  InfoOptions sources;
  int width = 80;
  std::string logFile;
  std::string sort;  // a key of TreeSortKeys, or "" for the plug-in's order
  bool reverse = false;
};


// The plug-in's log lines go to a new file beside the one asked for, which takes its
// place when the run has succeeded.
class LogFile {
 public:
  ~LogFile() {
    if (!temporary_.empty()) remove(temporary_.c_str());
  }
  bool Open(const std::string& path) {
    path_ = path;
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (std::filesystem::is_directory(status)) return false;
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
      // A device or a pipe takes the lines as they come.
      std::filesystem::path absolute = std::filesystem::absolute(path, ec);
      SetHostPathVariable("TAVILON_LOG_FILE", ec ? path.c_str() : absolute.string().c_str());
      return true;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string candidate = path + ".tmp" + std::to_string(attempt);
      if (FILE* f = CreateNewFile(candidate)) {
        fclose(f);
        temporary_ = candidate;
        std::filesystem::path absolute = std::filesystem::absolute(candidate, ec);
        SetHostPathVariable("TAVILON_LOG_FILE",
                            ec ? candidate.c_str() : absolute.string().c_str());
        return true;
      }
    }
    return false;
  }
  bool Commit() {
    if (temporary_.empty()) return true;
    std::error_code ec;
    std::filesystem::rename(temporary_, path_, ec);
    if (ec) return false;
    temporary_.clear();
    return true;
  }

 private:
  std::string path_;
  std::string temporary_;
};

int ShowTree(CommandContext& ctx, const TreeOptions& options, const InfoSources& sources) {
  LogFile log;
  if (!options.logFile.empty() && !log.Open(options.logFile)) {
    ctx.Say(options.logFile + ": cannot write the log file");
    return kExitUnreadable;
  }
  std::string error;
  if (!ctx.out.Open(ctx.common.outputFile, &error)) {
    ctx.Say(error);
    return kExitUnreadable;
  }

  // The host product's core module is part of the host: it stays loaded while the plug-in
  // runs, so that the plug-in's per-line loads of it find it in memory. Without it the
  // plug-in's lines are dropped, as in a host without one.
  HMODULE logModule = LoadHostModule(kLogModuleFile);
  struct ReleaseLogModule {
    HMODULE module;
    ~ReleaseLogModule() {
      if (module) FreeLibrary(module);
    }
  } releaseLogModule{logModule};

  TavilonModule module;
  if (!module.Load(&error)) {
    ctx.Say("cannot load the plug-in: " + error);
    ctx.out.Finish(false, &error);
    return kExitUnreadable;
  }
  EntryServer server;
  sources.Serve(server);
  module.SetCTEntryPoint(EntryServer::Entry1(), EntryServer::Entry2(), EntryServer::Entry3(),
                         EntryServer::Entry4(), EntryServer::Entry5(), EntryServer::Entry6());
  module.StartDLL();
  CInfoItem* tree = module.GetComputerInfo();
  // The plug-in's tree is the plug-in's: a reordered tree is a copy of it.
  std::unique_ptr<CInfoItem> ordered;
  if (tree && (!options.sort.empty() || options.reverse)) {
    ordered.reset(CopyWholeTree(*tree));
    OrderTree(*ordered, options.sort, options.reverse);
  }
  CInfoItem* root = ordered ? ordered.get() : tree;
  bool ok = root != nullptr;
  bool written = true;
  if (!root) {
    ctx.Say("the plug-in answered no tree");
  } else if (ctx.common.format == "text") {
    written = ctx.out.WriteReport(ReportText(*root, options.width));
  } else if (ctx.common.format == "json") {
    written = ctx.out.Write(TreeToJson(*root, ItemTextToUtf8));
  } else {
    written = WriteStored(*root, ctx.out.file());
  }
  ordered.reset();
  module.StopDLL();
  module.Unload();
  if (!written) ctx.out.MarkFailed();
  if (!ctx.out.Finish(ok, &error)) {
    if (ok) ctx.Say(error);
    return kExitUnreadable;
  }
  if (!options.logFile.empty() && !log.Commit()) {
    ctx.Say(options.logFile + ": cannot write the log file");
    return kExitUnreadable;
  }
  return kExitOk;
}

}  // namespace

void AddSourceOptions(CLI::App* app, InfoOptions& sources) {
  const struct {
    const char* name;
    std::string InfoOptions::*field;
    const char* help;
  } files[] = {
      {"--smbios", &InfoOptions::smbiosFile,
       "SMBIOS table: a raw table (as /sys/firmware/dmi/tables/DMI) or a dump file with its "
       "entry point at offset 0"},
      {"--wmi", &InfoOptions::wmiFile, "WMI answers (JSON)"},
      {"--bios-ext", &InfoOptions::biosExtFile, "BIOS-extension answers (JSON)"},
  };
  for (const auto& f : files) {
    app->add_option(f.name, sources.*(f.field), f.help)
        ->type_name("FILE")
        ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
        ->check(NonEmptyValue)
        ->group("Sources (default: the live machine; given files alone otherwise)");
  }
}

void RegisterTreeCommand(ToolCli& cli) {
  static TreeOptions options;
  CLI::App& app = cli.app();
  cli.SetDefault(kSharedFormat | kSharedOutput | kSharedRegistry | kSharedMachine | kSharedDrive,
                 {"text", "json", "stored"}, [&app](CommandContext& ctx) {
    if (app.get_option("--width")->count() > 0 && ctx.common.format != "text") {
      ctx.Say("--width applies to --format text only");
      return kExitUsage;
    }
    InfoSources sources;
    const int status = LoadCommandSources(ctx, options.sources, &sources);
    return status != kExitOk ? status : ShowTree(ctx, options, sources);
  });
  AddSourceOptions(&app, options.sources);
  const std::string widthRule = "must be a whole number from " + std::to_string(kMinWidth) +
                                " to " + std::to_string(kMaxWidth);
  app.add_option("--width", options.width,
                 "line width of the text report (default 80, " + std::to_string(kMinWidth) +
                     " to " + std::to_string(kMaxWidth) + ")")
      ->type_name("N")
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
      ->check([widthRule](const std::string& value) {
        bool digits = !value.empty() && value.size() <= 6;
        for (char c : value) digits = digits && c >= '0' && c <= '9';
        const int v = digits ? std::stoi(value) : 0;
        return digits && v >= kMinWidth && v <= kMaxWidth
                   ? std::string()
                   : widthRule + ", not \"" + value + "\"";
      });
  std::string keys;
  for (const std::string& key : TreeSortKeys()) keys += (keys.empty() ? "" : ", ") + key;
  app.add_option("--sort", options.sort,
                 "order every item's children: by name (name, name-desc; -nocase folds "
                 "case) or by sort key (key)")
      ->type_name("KEY")
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
      ->check([keys](const std::string& value) {
        for (const std::string& key : TreeSortKeys())
          if (key == value) return std::string();
        return "must be one of " + keys + ", not \"" + value + "\"";
      });
  app.add_flag("--reverse", options.reverse,
               "reverse every item's children (after --sort when both are given)");
  app.add_option("--log", options.logFile, "write the plug-in's debug-log lines to FILE")
      ->type_name("FILE")
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
      ->check(NonEmptyValue);
}
