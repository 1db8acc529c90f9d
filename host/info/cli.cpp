// The command line: CLI11 parses it; its errors are said in the tool's own words, one
// line, exit status 2.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "frame/version.h"
#include "host/info/commands.h"
#include "host/info/platform.h"
#include "host/lib/module_loader.h"
#include "tav/platform.h"

namespace {

// A CLI11 error as one line of ours.
std::string UsageLine(const CLI::ParseError& e) {
  const std::string what = e.what();
  std::smatch m;
  // The patterns must fit the whole text: "--format: 1 required FORMAT missing" becomes "--format
  // needs FORMAT". An error that fits none of them keeps CLI11's own wording.
  static const std::regex missing("^(-[-\\w]+): 1 required (.+) missing$");
  static const std::regex twice("^(-[-\\w]+): At Most 1 required but received \\d+$");
  static const std::regex invalid("^(-[-\\w]+): (.*)$");
  if (std::regex_match(what, m, missing)) return m[1].str() + " needs " + m[2].str();
  if (std::regex_match(what, m, twice)) return m[1].str() + " given twice";
  // This pattern fits almost any error that starts with an option's name, so it is kept to failed
  // checks. The checks set in AddShared answer texts that begin with a verb, so the line reads as
  // a sentence without the colon.
  if (dynamic_cast<const CLI::ValidationError*>(&e) && std::regex_match(what, m, invalid))
    return m[1].str() + " " + m[2].str();
  return what;
}

// The arguments an app did not take: an option it does not know, or a stray argument.
std::string ExtraLine(const std::vector<std::string>& extras, const CLI::App& app,
                      const CLI::App* parent) {
  const std::string& first = extras.front();
  if (first.size() > 1 && first[0] == '-') {
    // Cut at "=" so that "--format=xml" is looked up as "--format". With a parent, an option known
    // there is reported as misplaced rather than unknown.
    std::string name = first.substr(0, first.find('='));
    if (parent && parent->get_option_no_throw(name))
      return name + " does not apply to " + app.get_name();
    return "unknown option " + name;
  }
  return "unexpected argument \"" + first + "\"";
}

// --version: the tool's version, and on a second line what the plug-in's GetExtDLLVersion
// answers.
int ShowVersion() {
  printf("tavilon-info %s\n", TAVILON_VERSION_TEXT);
  TavilonModule module;
  std::string error;
  if (!module.Load(&error)) {
    fflush(stdout);
    SayLine("cannot load the plug-in: " + error);
    return kExitUnreadable;
  }
  const char* answer = module.GetExtDLLVersion ? module.GetExtDLLVersion() : nullptr;
  // Printed before Unload, since the text may lie in the plug-in's own memory; a missing export or
  // a null answer leaves an empty line.
  printf("%s\n", answer ? answer : "");
  module.Unload();
  return fflush(stdout) == 0 ? kExitOk : kExitUnreadable;
}

// The help's own forms: a positional is named once ("DIR", not "DIR DIR") and shown
// without brackets when the command needs it.
class ToolFormatter : public CLI::Formatter {
 public:
  // Keeps the pointer, not a copy: the set is still empty when the formatter is installed and
  // fills as commands call Needed.
  explicit ToolFormatter(const std::set<const CLI::Option*>* needed) : needed_(needed) {}
  std::string make_option_usage(const CLI::Option* opt) const override {
    std::string name = opt->get_name(true, false);
    if (opt->get_expected_max() >= CLI::detail::expected_max_vector_size) name += "...";
    return opt->get_required() || needed_->count(opt) ? name : "[" + name + "]";
  }
  std::string make_option_opts(const CLI::Option* opt) const override {
    return opt->get_positional() ? std::string() : CLI::Formatter::make_option_opts(opt);
  }

 private:
  const std::set<const CLI::Option*>* needed_;
};

int UsageError(const std::string& line) {
  SayLine(line);
  fputs("Try 'tavilon-info --help'.\n", stderr);
  return kExitUsage;
}

bool ValidDrive(const std::string& entry) {
  // The length test comes first, guarding entry[1], and asks for something after "=": "C=/mnt"
  // passes, "C=" and "1=/mnt" do not. Whether the folder exists is not looked at here.
  return entry.size() >= 3 && entry[1] == '=' &&
         ((entry[0] >= 'A' && entry[0] <= 'Z') || (entry[0] >= 'a' && entry[0] <= 'z'));
}

}  // namespace

void SayLine(const std::string& line) { fprintf(stderr, "tavilon-info: %s\n", line.c_str()); }

std::string NonEmptyValue(const std::string& value) {
  return value.empty() ? std::string("needs a non-empty value") : std::string();
}

void CommandContext::Say(const std::string& line) const { SayLine(line); }

ToolCli::ToolCli(CLI::App& app, int argc, char** argv, bool everyCommand)
    : app_(app),
      everyCommand_(everyCommand),
      arguments_(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0)) {
  // Unknown arguments are kept instead of thrown, so that Run can word them through ExtraLine.
  app_.allow_extras();
  app_.require_subcommand(0, 1);
  app_.formatter(std::make_shared<ToolFormatter>(&needed_));
}

CLI::Option* ToolCli::Needed(CLI::Option* positional) {
  needed_.insert(positional);
  return positional;
}

// The options of each app write to the same common_, so a shared option may stand before or after
// the command's name when both accept it.
void ToolCli::AddShared(CLI::App* app, unsigned shared, const std::vector<std::string>& formats) {
  if (shared & kSharedFormat) {
    std::string list;
    // Three formats json, html and stored give "json, html or stored"; two give "json or html".
    for (size_t i = 0; i < formats.size(); ++i)
      list += (i == 0 ? "" : i + 1 == formats.size() ? " or " : ", ") + formats[i];
    app->add_option("--format", common_.format, "output format: " + list)
        ->type_name("FORMAT")
        ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
        ->check([formats, list](const std::string& value) {
          for (const std::string& f : formats)
            if (f == value) return std::string();
          return "must be " + list + ", not \"" + value + "\"";
        });
    for (const std::string& f : formats)
      if (f == "json")
        app->add_flag("--compact", common_.compact,
                      "--format json on one line (pretty by default)");
  }
  const struct {
    SharedOption option;
    const char* names;
    std::string CommonOptions::*field;
    const char* type;
    const char* help;
  } texts[] = {
      {kSharedOutput, "-o,--output", &CommonOptions::outputFile, "FILE",
       "write to FILE instead of standard output"},
      {kSharedRegistry, "--registry", &CommonOptions::registryFile, "FILE",
       "registry values (.reg file); not on Windows, where the plug-in reads the system "
       "registry"},
      {kSharedMachine, "--machine", &CommonOptions::machineDir, "DIR",
       "a capture folder to replay"},
  };
  for (const auto& t : texts) {
    if (!(shared & t.option)) continue;
    // RunCommand reads an empty text as "not given", which is why an empty value is refused here.
    app->add_option(t.names, common_.*(t.field), t.help)
        ->type_name(t.type)
        ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
        ->check(NonEmptyValue);
  }
  if (shared & kSharedDrive) {
    // An option that collects several values would otherwise also take the arguments that follow;
    // this way each --drive takes one value and a DIR after it stays a positional.
    app->add_option("--drive", common_.drives,
                    "map the drive letter X to the folder DIR (repeatable; not on Windows)")
        ->type_name("X=DIR")
        ->allow_extra_args(false)
        ->check([](const std::string& value) {
          return ValidDrive(value) ? std::string()
                                   : "must be a drive letter, \"=\" and a folder, not \"" +
                                         value + "\"";
        });
  }
}

// Looks at the raw arguments, without parsing. The name may also match an option's value, as in
// "--output capture", so true does not prove that the command was chosen.
bool ToolCli::Named(const std::string& name) const {
  for (const std::string& argument : arguments_)
    if (argument == name) return true;
  return false;
}

void ToolCli::AddListed(const std::string& name, const std::string& description) {
  // A listed command shows up in the help but is not put in commands_, so this entry brings no run
  // and no shared options.
  if (everyCommand_) app_.add_subcommand(name, description)->allow_extras()->footer(
      CommandExitStatus(name));
}

int ToolCli::Usage(const std::string& line) const {
  // In the first pass nothing is said; kParseAgain makes main repeat the work with everyCommand
  // set, and that pass words the error.
  return everyCommand_ ? UsageError(line) : kParseAgain;
}

CLI::App* ToolCli::Add(const std::string& name, unsigned shared,
                       std::vector<std::string> formats, CommandRun run) {
  CLI::App* app = app_.add_subcommand(name, CommandDescription(name));
  app->allow_extras();
  app->footer(CommandExitStatus(name));
  // Has to come before the push_back below, which moves formats away.
  AddShared(app, shared, formats);
  commands_.push_back(Command{app, shared, std::move(formats), std::move(run)});
  return app;
}

void ToolCli::SetDefault(unsigned shared, std::vector<std::string> formats, CommandRun run) {
  AddShared(&app_, shared, formats);
  default_ = Command{&app_, shared, std::move(formats), std::move(run)};
}

int ToolCli::Run(int argc, char** argv) {
  // "--name=" with nothing after it: CLI11 would call the value missing.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") break;
    // "--output=" stops here, while "--drive=X=" goes on to the parser because its first "=" is
    // not the last character. The answer needs no knowledge of the commands, so it is given in
    // either pass.
    if (arg.size() > 3 && arg.compare(0, 2, "--") == 0 && arg.back() == '=' &&
        arg.find('=') == arg.size() - 1)
      return UsageError(arg.substr(0, arg.size() - 1) + " needs a non-empty value");
  }
  try {
    app_.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    if (!everyCommand_) return kParseAgain;
    // The help of the command named, or the tool's.
    const CLI::App* shown = &app_;
    for (const Command& c : commands_)
      if (c.app->parsed()) shown = c.app;
    const std::string text = shown->help(shown == &app_ ? "" : "tavilon-info");
    fputs(text.c_str(), stdout);
    return fflush(stdout) == 0 ? kExitOk : kExitUnreadable;
  } catch (const CLI::CallForVersion&) {
    return ShowVersion();
  } catch (const CLI::ParseError& e) {
    return everyCommand_ ? UsageError(UsageLine(e)) : kParseAgain;
  }
  for (const Command& c : commands_) {
    if (!c.app->parsed()) continue;
    // The tool's app is passed as parent, so an option belonging to the tree gets "does not apply
    // to" instead of "unknown option".
    if (!c.app->remaining().empty()) return Usage(ExtraLine(c.app->remaining(), *c.app, &app_));
    if (!app_.remaining().empty()) return Usage(ExtraLine(app_.remaining(), app_, nullptr));
    // Options of the tree given before the command's name do not apply to it.
    for (const CLI::Option* o : app_.get_options()) {
      // With a command that has no --format, "--format json" ahead of its name would otherwise be
      // accepted and have no effect on it.
      if (o->count() > 0 && !c.app->get_option_no_throw(o->get_name()))
        return Usage(o->get_name() + " does not apply to " + c.app->get_name());
    }
    return RunCommand(c);
  }
  if (!app_.remaining().empty()) return Usage(ExtraLine(app_.remaining(), app_, nullptr));
  return RunCommand(default_);
}

int ToolCli::RunCommand(const Command& command) {
  // The order of the list matters: its first format is the default. Filling it in before the
  // --compact test lets --compact stand alone where json comes first.
  if (command.shared & kSharedFormat && common_.format.empty() && !command.formats.empty())
    common_.format = command.formats.front();
  if (!common_.registryFile.empty() && !RegistryFileSupported())
    return UsageError("--registry is not available on Windows: the plug-in reads the system "
                      "registry");
  if (!common_.drives.empty() && !DriveMapSupported())
    return UsageError("--drive is not available on Windows: the system has its own drives");
  if (common_.compact && common_.format != "json")
    return UsageError("--compact applies to --format json only");
  if (common_.format == "stored" && common_.outputFile.empty()) {
    SayLine("--format stored writes binary data: give --output FILE");
    return kExitUsage;
  }
  std::string driveError;
  // The form of the entries was checked during parsing, so a failure here concerns the mapping
  // itself and is not answered as a usage error.
  if (!common_.drives.empty() && !UseDriveMap(common_.drives, &driveError)) {
    SayLine(driveError);
    return kExitUnreadable;
  }
  // Both end with this call, also when the run throws, so a run must not keep references to them.
  CommandOutput out;
  CommandContext context{common_, out};
  return command.run(context);
}

namespace {

int RunTool(int argc, char** argv, bool everyCommand) {
  CLI::App app("", "tavilon-info");
  app.footer(
      "Without a subcommand: loads the TAVILON plug-in through its exports, serves its host\n"
      "entries from the sources and shows the machine-information tree it answers (--format\n"
      "json: the document tavilon-info/tree/1, each item with its name, label, key, value\n"
      "and children, texts in UTF-8; --format html: one page that stands alone, the tree\n"
      "as sections that open and close with a filter field (#q=TEXT in the address fills\n"
      "it) and a print layout; --format stored: the tree's stored form, needs --output).\n"
      "Each subcommand has its own --help.\n"
      "\n" +
      CommandExitStatus(""));
  // The version text is empty because the flag serves to raise CallForVersion, which Run answers
  // through ShowVersion.
  app.set_version_flag("--version", std::string(),
                       "show the tool's version and the plug-in's answer to GetExtDLLVersion");
  ToolCli cli(app, argc, argv, everyCommand);
  RegisterCommands(cli);
  return cli.Run(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  PrepareStandardStreams();
  // An exception that reaches this far ends the run as a failed one; caught here, it
  // unwinds the command first, so an output file begun beside its name goes again.
  try {
    const int status = RunTool(argc, argv, false);
    // A new App and ToolCli are built for the second pass, which can word help and usage errors
    // with the full command list. Run returns kParseAgain before it reaches RunCommand, so no
    // command has run by then.
    return status != kParseAgain ? status : RunTool(argc, argv, true);
  } catch (const std::exception& e) {
    SayLine(std::string("cannot go on: ") + e.what());
    return kExitUnreadable;
  }
}
