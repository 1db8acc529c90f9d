/*
 * Registers the os and expand commands and runs them. Each callback feeds the registry from the
 * given sources first, because the queries and macros must find it in place, then lets its Run
 * function write into string streams. Error text is said through the context, and only a
 * successful run reaches Finish, which opens the real output. JSON is built in UTF-8 and written
 * unchanged, while text stays in the ANSI code page until WriteReport converts it.
 */
#include "host/info/os_command.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <sstream>

#include "host/info/commands.h"
#include "host/info/json.h"
#include "host/info/options.h"
#include "host/info/platform.h"
#include "host/info/sources.h"
#include "host/lib/text_convert.h"
#include "osquery/os_version.h"
#include "osquery/session.h"
#include "tav/platform.h"
#include "textcodec/path_macros.h"

namespace {

struct Predicate {
  const char* name;
  int (*answer)();
};

// The order here is the order of the output in both formats, and each name doubles as JSON key and
// text label, so renaming an entry changes what readers of the JSON see.
const Predicate kPredicates[] = {
    {"IsWin32s", IsWin32s},
    {"IsWin9x", IsWin9x},
    {"IsWin95", IsWin95},
    {"IsWin95BuildAbove950", IsWin95BuildAbove950},
    {"IsWin95BuildAbove1111", IsWin95BuildAbove1111},
    {"IsWin98", IsWin98},
    {"IsWin98Build2222", IsWin98Build2222},
    {"IsWinMe", IsWinMe},
    {"IsWinMillennium", IsWinMillennium},
    {"IsWinNT", IsWinNT},
    {"IsWinNT4", IsWinNT4},
    {"IsWin2000", IsWin2000},
    {"IsWin2000OrLater", IsWin2000OrLater},
    {"IsWinXP", IsWinXP},
    {"IsWinXPHome", IsWinXPHome},
    {"IsWinXPProfessional", IsWinXPProfessional},
    {"IsNTWorkstation", IsNTWorkstation},
    {"IsNTServer", IsNTServer},
    {"IsAdministrator", IsAdministrator},
    {"IsRemoteClient", IsRemoteClient},
    {"IsRemoteSession", IsRemoteSession},
    {"IsTerminalServer", IsTerminalServer},
};

// For calls that take the buffer first and the size second. They answer the length without the
// terminator, 10 for C:\Windows, but the size needed when the buffer is too small, so an n of
// sizeof buffer or more means nothing usable was written. That and 0, a failure, both give an
// empty text.
template <typename Call>
std::string FolderText(Call call) {
  char buffer[MAX_PATH + 1];
  const auto n = call(buffer, static_cast<UINT>(sizeof buffer));
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

// GetTempPathA takes the size before the buffer, so it cannot go through FolderText; the checks on
// n are the same.
std::string TempText() {
  char buffer[MAX_PATH + 1];
  const DWORD n = GetTempPathA(sizeof buffer, buffer);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

// The digits are a minimum width, filled with zeros: 0x100 with 4 digits gives 0x0100, and a
// larger value is not cut.
std::string Hex(uint32_t value, int digits) {
  char text[16];
  snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
  return text;
}

// --registry and --machine feed the registry before anything asks it; without them the
// system's own (on Linux: what TAVILON_REGISTRY names), and no live source is read.
int LoadRegistrySources(CommandContext& ctx) {
  if (ctx.common.registryFile.empty() && ctx.common.machineDir.empty()) return kExitOk;
  // Only the status is passed on; the loaded sources themselves are dropped on return, as these
  // commands need just the registry.
  InfoSources loaded;
  return LoadCommandSources(ctx, InfoOptions(), &loaded);
}

int Finish(CommandContext& ctx, const std::string& format, const std::string& bytes) {
  // The results of the writes can be ignored here: CommandOutput remembers a failed write, and
  // WithOutput turns it into an error status when it finishes the output.
  return ctx.WithOutput([&] {
    if (format == "json") {
      ctx.out.Write(bytes);
    } else {
      ctx.out.WriteReport(bytes);
    }
    return kExitOk;
  });
}

}  // namespace

int RunOsCommand(const OsCommandOptions& options, std::ostream& out, std::ostream& err) {
  (void)err;
  uint32_t platform = 0, major = 0, minor = 0, build = 0;
  char servicePack[128] = {0};
  GetOSVersionNumbers(&platform, &major, &minor, &build, servicePack);
  // Asked in addition to the call above because the product type and suite mask are not among the
  // numbers that one fills in.
  const OsVersion v = QueryOsVersion();
  // The text branch pairs these entries with its labels by index, so both lists must keep the same
  // order and length.
  const struct {
    const char* name;
    std::string text;
  } folders[] = {
      {"windows_directory", FolderText(GetWindowsDirectoryA)},
      {"system_directory", FolderText(GetSystemDirectoryA)},
      {"temp_directory", TempText()},
      {"install_path", GetInstallPath()},
  };
  if (options.format == "json") {
    JsonWriter json(!options.compact);
    json.BeginObject().Key("version").BeginObject();
    json.Key("platform").Unsigned(platform).Key("major").Unsigned(major);
    json.Key("minor").Unsigned(minor).Key("build").Unsigned(build);
    json.Member("service_pack", ItemTextToUtf8(servicePack));
    json.Key("product_type").Unsigned(v.productType).Key("suite_mask").Unsigned(v.suiteMask);
    json.EndObject().Key("predicates").BeginObject();
    // JSON gets true or false, whereas the text report prints the integer the predicate answered.
    for (const Predicate& p : kPredicates) json.Member(p.name, p.answer() != 0);
    json.EndObject();
    for (const auto& f : folders) json.Member(f.name, ItemTextToUtf8(f.text));
    out << json.EndObject().Finish();
    return kExitOk;
  }
  out << "Version\n"
      << "  platform      " << platform << "\n"
      << "  major         " << major << "\n"
      << "  minor         " << minor << "\n"
      << "  build         " << build << "\n"
      << "  service pack  " << servicePack << "\n"
      << "  product type  " << static_cast<unsigned>(v.productType) << "\n"
      << "  suite mask    " << Hex(v.suiteMask, 4) << "\n"
      << "Predicates\n";
  for (const Predicate& p : kPredicates) {
    std::string name = p.name;
    // Pads the name to a fixed column. resize would also cut a name longer than 24 characters; the
    // longest now, IsWin95BuildAbove1111, has 21 and gets three spaces.
    name.resize(24, ' ');
    out << "  " << name << p.answer() << "\n";
  }
  const char* labels[] = {"Windows folder    ", "System folder     ", "Temporary folder  ",
                          "Install path      "};
  for (size_t i = 0; i < 4; ++i) out << labels[i] << folders[i].text << "\n";
  return kExitOk;
}

int RunExpandCommand(const ExpandCommandOptions& options, std::ostream& out, std::ostream& err) {
  std::vector<std::string> expanded;
  // Every text is expanded before anything is written, so a text that fails leaves out empty even
  // when earlier ones succeeded. It also keeps expanded[i] matched to texts[i] for the JSON below.
  for (size_t i = 0; i < options.texts.size(); ++i) {
    bool complete = false;
    expanded.push_back(ExpandMacros(options.texts[i], &complete));
    if (!complete) {
      err << "\"" << ShownText(ItemTextToUtf8(options.texts[i])) << "\": the expansion was "
          << "stopped after " << MacroRoundBound(options.texts[i])
          << " rounds (a value expands to a text holding its own macro)";
      return kExitUnreadable;
    }
  }
  if (options.format == "json") {
    JsonWriter json(!options.compact);
    json.BeginArray();
    for (size_t i = 0; i < options.texts.size(); ++i) {
      json.BeginObject()
          .Member("text", ItemTextToUtf8(options.texts[i]))
          .Member("expanded", ItemTextToUtf8(expanded[i]))
          .EndObject();
    }
    out << json.EndArray().Finish();
    return kExitOk;
  }
  for (const std::string& text : expanded) out << text << "\n";
  return kExitOk;
}

void RegisterOsCommand(ToolCli& cli) {
  cli.Add("os",
          kSharedFormat | kSharedOutput | kSharedRegistry | kSharedMachine | kSharedDrive,
          {"text", "json"}, [](CommandContext& ctx) {
            const int loaded = LoadRegistrySources(ctx);
            if (loaded != kExitOk) return loaded;
            OsCommandOptions options;
            options.format = ctx.common.format;
            options.compact = ctx.common.compact;
            // Collected in memory first, so a failing run never opens or replaces the output file.
            std::ostringstream out, err;
            const int rc = RunOsCommand(options, out, err);
            if (!err.str().empty()) ctx.Say(err.str());
            return rc != kExitOk ? rc : Finish(ctx, options.format, out.str());
          });
}

void RegisterExpandCommand(ToolCli& cli) {
  // Static because the option parser keeps a reference to it and fills it after this function has
  // returned. The callback, which captures nothing, reads it later still.
  static std::vector<std::string> texts;
  CLI::App* app = cli.Add(
      "expand",
      kSharedFormat | kSharedOutput | kSharedRegistry | kSharedMachine | kSharedDrive,
      {"text", "json"}, [](CommandContext& ctx) {
        if (texts.empty()) {
          ctx.Say("expand needs TEXT, one or more texts to expand");
          return kExitUsage;
        }
        const int loaded = LoadRegistrySources(ctx);
        if (loaded != kExitOk) return loaded;
        ExpandCommandOptions options;
        options.format = ctx.common.format;
        options.compact = ctx.common.compact;
        // Converted only now, since the parser stores the arguments as the program received them,
        // while ExpandMacros works on code-page text.
        for (const std::string& t : texts) options.texts.push_back(CommandLineTextToAnsi(t));
        std::ostringstream out, err;
        const int rc = RunExpandCommand(options, out, err);
        if (!err.str().empty()) ctx.Say(err.str());
        return rc != kExitOk ? rc : Finish(ctx, options.format, out.str());
      });
  cli.Needed(app->add_option("TEXT", texts, "a text holding macros")->type_name("TEXT"));
}
