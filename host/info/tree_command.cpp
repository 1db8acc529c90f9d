// The tree, tavilon-info's default command: loads the plug-in through its exports as a
// host product does, serves its entries from the sources and shows the tree it answers.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/info/commands.h"
#include "host/info/html_report.h"
#include "host/info/item_keys.h"
#include "host/info/json.h"
#include "host/info/options.h"
#include "host/info/platform.h"
#include "host/info/sources.h"
#include "host/info/tree_forms.h"
#include "host/info/tree_order.h"
#include "host/info/tree_select.h"
#include "host/lib/entry_server.h"
#include "host/lib/host_files.h"
#include "host/lib/module_loader.h"
#include "host/lib/text_convert.h"
#include "items/archive.h"
#include "items/info_item.h"
#include "tav/platform.h"

namespace {

// Both bounds are inclusive and feed the --width check, its message and its help text.
constexpr int kMinWidth = 32;
constexpr int kMaxWidth = 10000;

// The log module shipped beside the program.
const char kLogModuleFile[] = "PLOVCORE.DLL";

// The initial values are what applies when an option is not given: an empty string or list stands
// for "not asked for" in the tests of ShowTree.
struct TreeOptions {
  InfoOptions sources;
  int width = 80;
  std::string logFile;
  std::string sort;  // a key of TreeSortKeys, or "" for the plug-in's order
  bool reverse = false;
  std::vector<std::string> sections;  // --section: keys of the items shown
  std::string valuePath;              // --value: one value alone
  bool sanitize = false;              // --sanitize
  std::string lang = "ja";            // --lang: the names of the text report
};

// The check of a --section key or a --value path: "" when every key is the table's.
std::string CheckKeys(const std::string& option, const std::string& value) {
  // A --value path is checked key by key, so "a.b" needs both a and b in the table, while a
  // --section value is one key as it stands. The message quotes the whole value, not the key that
  // failed.
  const std::vector<std::string> keys = ItemKeys();
  for (const std::string& key : option == "--value" ? SplitValuePath(value)
                                                    : std::vector<std::string>{value}) {
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    std::string list;
    for (const std::string& k : keys) list += (list.empty() ? "" : ", ") + k;
    return "must name keys of the tree, not \"" + value + "\"; the keys: " + list;
  }
  return std::string();
}

// --value: the one value, or exit 1 with nothing written when there is none.
int WriteValue(CommandContext& ctx, const CInfoItem& root, const std::string& path) {
  const CInfoItem* item = FindByPath(root, SplitValuePath(path));
  if (!item) {
    ctx.Say(path + ": no such item in the tree");
    return kExitUnreadable;
  }
  // An item that is there but carries a marker for a missing value is treated as having none, so
  // that the marker is not written out as if it were data.
  const MissingValue missing = ClassifyMissing(item->value());
  if (missing != MissingValue::kNone) {
    ctx.Say(path + (missing == MissingValue::kNotSet ? ": not set" : ": could not be obtained"));
    return kExitUnreadable;
  }
  return ctx.out.Write(ItemTextToUtf8(item->value()) + "\n") ? kExitOk : kExitUnreadable;
}


// The plug-in's log lines go to a new file beside the one asked for, which takes its
// place when the run has succeeded.
class LogFile {
 public:
  // temporary_ is set only between Open and a successful Commit. Any return from ShowTree in
  // between therefore removes the unfinished log and leaves the file asked for untouched.
  ~LogFile() {
    if (!temporary_.empty()) RemoveFile(temporary_);
  }
  bool Open(const std::string& path) {
    path_ = path;
    const FileKind kind = KindOfFile(path, true);
    if (kind == FileKind::kFolder) return false;
    if (kind == FileKind::kOther) {
      // A device or a pipe takes the lines as they come.
      SetHostPathVariable("TAVILON_LOG_FILE", AbsolutePath(path).c_str());
      return true;
    }
    // For log.txt this tries log.txt.tmp0 to log.txt.tmp99 and takes the first that can be
    // created. The file is closed at once because the plug-in gets only its path, through the
    // variable.
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string candidate = path + ".tmp" + std::to_string(attempt);
      if (FILE* f = CreateNewFile(candidate)) {
        fclose(f);
        temporary_ = candidate;
        SetHostPathVariable("TAVILON_LOG_FILE", AbsolutePath(candidate).c_str());
        return true;
      }
    }
    return false;
  }
  bool Commit() {
    // A device or pipe has no temporary file, so there is nothing to rename. When the rename below
    // fails, temporary_ stays set and the destructor removes the file.
    if (temporary_.empty()) return true;
    if (!RenameFile(temporary_, path_, nullptr)) return false;
    temporary_.clear();
    return true;
  }

 private:
  std::string path_;
  std::string temporary_;
};

int ShowTree(CommandContext& ctx, const TreeOptions& options, const InfoSources& sources) {
  // The log is opened before the plug-in is loaded, so TAVILON_LOG_FILE is already set whenever
  // the plug-in reads it. The output is opened early too: a path that cannot be written ends the
  // command before the plug-in runs.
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
  // Declared before module, so it is destroyed after it: on every return the log module is
  // released only once the plug-in's own object is gone.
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
  // The order matters: the handlers are set before the plug-in gets the entry points, and it has
  // those before StartDLL and GetComputerInfo, which may call back through them.
  EntryServer server;
  sources.Serve(server);
  module.SetCTEntryPoint(EntryServer::Entry1(), EntryServer::Entry2(), EntryServer::Entry3(),
                         EntryServer::Entry4(), EntryServer::Entry5(), EntryServer::Entry6());
  module.StartDLL();
  CInfoItem* tree = module.GetComputerInfo();
  // The plug-in's tree is the plug-in's: a reordered tree is a copy of it.
  ItemPtr ordered;
  // With none of these options the plug-in's own tree is shown and no copy is made. Names are
  // translated last, so sorting by name follows the plug-in's names and SanitizeTree looks items
  // up by those names too.
  if (tree && (!options.sort.empty() || options.reverse || options.sanitize ||
               options.lang != "ja")) {
    ordered.reset(CopyWholeTree(*tree));
    OrderTree(*ordered, options.sort, options.reverse);
    if (options.sanitize) SanitizeTree(*ordered);
    if (options.lang == "en") UseEnglishNames(*ordered);
  }
  // root only borrows: the plug-in, ordered or selected owns the tree it points to. ordered has to
  // live on until SelectSections has copied from it.
  CInfoItem* root = ordered ? ordered.get() : tree;
  ItemPtr selected;
  if (root && !options.sections.empty()) {
    selected.reset(SelectSections(*root, options.sections));
    root = selected.get();
  }
  // ok tells whether there is a result to hand on, written whether writing it went well. They are
  // kept apart so that a failed write can be marked on the output, while a run without a result is
  // simply finished as failed.
  bool ok = root != nullptr;
  bool written = true;
  if (!root) {
    ctx.Say("the plug-in answered no tree");
  } else if (!options.valuePath.empty()) {
    // WriteValue has already said why it failed, so both flags follow its status and no second
    // message comes from Finish.
    const int status = WriteValue(ctx, *root, options.valuePath);
    ok = status == kExitOk;
    written = ok;
  } else if (ctx.common.format == "text") {
    written = ctx.out.WriteReport(ReportText(*root, options.width));
  } else if (ctx.common.format == "json") {
    written = ctx.out.Write(TreeToJson(*root, ItemTextToUtf8, "tree", ctx.common.JsonStyleOf()));
  } else if (ctx.common.format == "html") {
    // The page is built from the JSON form parsed back, so it shows the same data as --format
    // json.
    written = ctx.out.Write(
        TreePage(nlohmann::json::parse(TreeToJson(*root, ItemTextToUtf8, "tree", JsonStyle{false}))));
  } else {
    written = WriteStored(*root, ctx.out.file());
  }
  // The copies are released and the plug-in is stopped only after all writing is done; root and
  // tree must not be used from here on.
  ordered.reset();
  selected.reset();
  module.StopDLL();
  module.Unload();
  if (!written && ok) ctx.out.MarkFailed();
  // The error is said only when ok is set; otherwise the reason was given where the run failed.
  if (!ctx.out.Finish(ok, &error)) {
    if (ok) ctx.Say(error);
    return kExitUnreadable;
  }
  // The log takes its final name last, so a run that failed in any step above leaves an earlier
  // log in place.
  if (!options.logFile.empty() && !log.Commit()) {
    ctx.Say(options.logFile + ": cannot write the log file");
    return kExitUnreadable;
  }
  return kExitOk;
}

}  // namespace

// CLI11 keeps references to the fields of sources and fills them when it parses, so sources must
// outlive the parsing.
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
    // An empty FILE is refused because InfoSources::Load takes an empty path for a source that was
    // not named.
    app->add_option(f.name, sources.*(f.field), f.help)
        ->type_name("FILE")
        ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
        ->check(NonEmptyValue)
        ->group("Sources (default: the live machine; given files alone otherwise)");
  }
}

void RegisterTreeCommand(ToolCli& cli) {
  // Static because the option bindings and the command's function use it after this function has
  // returned.
  static TreeOptions options;
  CLI::App& app = cli.app();
  cli.SetDefault(kSharedFormat | kSharedOutput | kSharedRegistry | kSharedMachine | kSharedDrive,
                 {"text", "json", "stored", "html"}, [&app](CommandContext& ctx) {
    // The count is asked because the value cannot tell: --width 80 given by the user looks the
    // same as the default.
    if (app.get_option("--width")->count() > 0 && ctx.common.format != "text") {
      ctx.Say("--width applies to --format text only");
      return kExitUsage;
    }
    if (app.get_option("--lang")->count() > 0 && ctx.common.format != "text") {
      ctx.Say("--lang applies to --format text only: JSON has both the name and the key");
      return kExitUsage;
    }
    if (!options.valuePath.empty() && ctx.common.format != "text") {
      ctx.Say("--value writes one value: --format does not apply");
      return kExitUsage;
    }
    // This object lives until ShowTree returns, which the server's handlers need, as they hold its
    // address.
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
        // The limit of six characters keeps std::stoi within int, as the largest value it can meet
        // is 999999. "0080" passes as 80; "+80", "80x" and "1234567" are refused.
        bool digits = !value.empty() && value.size() <= 6;
        for (char c : value) digits = digits && c >= '0' && c <= '9';
        const int v = digits ? std::stoi(value) : 0;
        return digits && v >= kMinWidth && v <= kMaxWidth
                   ? std::string()
                   : widthRule + ", not \"" + value + "\"";
      });
  std::string keys;
  // The list is joined here and captured by value in the check, since this local string is gone
  // when the check runs.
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
  // Without allow_extra_args(false) a list option would also take the words after its first value;
  // this way each --section takes one KEY. Repeating it adds to the list, so it lacks the Throw
  // policy of the others.
  app.add_option("--section", options.sections,
                 "show only the items of the key KEY and everything under them (repeatable; "
                 "bios_information, motherboard_information, ...)")
      ->type_name("KEY")
      ->allow_extra_args(false)
      ->check([](const std::string& value) { return CheckKeys("--section", value); });
  app.add_option("--value", options.valuePath,
                 "write only the value of the first item, in tree order, of the key path PATH "
                 "(a key, or keys joined by dots: motherboard_information.serial_number); "
                 "exit 1 when there is none")
      ->type_name("PATH")
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
      ->check([](const std::string& value) { return CheckKeys("--value", value); });
  app.add_flag("--sanitize", options.sanitize,
               "replace serial numbers, UUIDs, asset numbers and tags, user names, phone "
               "numbers and locations by " + std::string(kSanitizedMark) +
                   ", so that the report can be shown to others");
  app.add_option("--lang", options.lang,
                 "the language of the text report's names: ja (the plug-in's, default) or en")
      ->type_name("LANG")
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
      ->check([](const std::string& value) {
        return value == "ja" || value == "en" ? std::string()
                                              : "must be ja or en, not \"" + value + "\"";
      });
  // An empty FILE is refused since ShowTree reads an empty logFile as no log wanted.
  app.add_option("--log", options.logFile, "write the plug-in's debug-log lines to FILE")
      ->type_name("FILE")
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
      ->check(NonEmptyValue);
}
