/*
 * Turns the command line into an InfoOptions in two passes. The loop reads the arguments one by
 * one, checks each value by itself and collects the positional ones; the checks after it judge
 * combinations, so the order of options does not matter to them. Everything gathers in a local
 * copy that reaches the caller only on success, and the first problem met ends the parse with one
 * error line.
 */
#include "host/info/options.h"

#include <cstddef>

namespace {

// Ties an option's name to the InfoOptions string it fills, through a member pointer, so a further
// option of this kind needs only a row in the table below.
struct ValueOption {
  const char* name;
  std::string InfoOptions::*field;
  const char* what;  // for "--smbios needs FILE"
};

const ValueOption kValueOptions[] = {
    {"--smbios", &InfoOptions::smbiosFile, "FILE"},
    {"--wmi", &InfoOptions::wmiFile, "FILE"},
    {"--bios-ext", &InfoOptions::biosExtFile, "FILE"},
    {"--registry", &InfoOptions::registryFile, "FILE"},
    {"--machine", &InfoOptions::machineDir, "DIR"},
    {"--output", &InfoOptions::outputFile, "FILE"},
    {"--log", &InfoOptions::logFile, "FILE"},
};

// Leaves *width alone unless the whole text is valid. Signs, blanks and an empty text are refused,
// while leading zeros pass: "000080" reads as 80.
bool ParseWidth(const std::string& text, int* width) {
  // Six digits give at most 999999, so the sum below cannot overflow an int.
  if (text.empty() || text.size() > 6) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < kInfoMinWidth || v > kInfoMaxWidth) return false;
  *width = v;
  return true;
}

}  // namespace

bool ParseInfoArguments(const std::vector<std::string>& args, InfoOptions* options,
                        std::string* error) {
  InfoOptions o;
  // Remember that the option was given, not its value: even "--format text", the default, is
  // refused with capture.
  bool formatGiven = false;
  bool widthGiven = false;
  std::vector<std::string> positional;
  std::vector<std::string> seen;

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Does not end the loop, so a bad option before or after --help is still an error. Help may be
    // repeated, as it never enters seen.
    if (arg == "--help" || arg == "-h") {
      o.help = true;
      continue;
    }
    // An empty argument, a lone "-" and words without a dash are positional. "--" is not: it goes
    // on and fails as an unknown option.
    if (arg.size() < 2 || arg[0] != '-' || arg == "-") {
      positional.push_back(arg);
      continue;
    }
    // --name=value or --name value
    std::string name = arg;
    std::string value;
    bool inlineValue = false;
    size_t eq = arg.find('=');
    // Splits at the first "=", so "--output=a=b" gives the value "a=b". A single-dash argument is
    // not split.
    if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    bool known = name == "--format" || name == "--width";
    for (const ValueOption& v : kValueOptions) known = known || name == v.name;
    if (!known) {
      *error = "unknown option " + name;
      return false;
    }
    // Compares names after the split, so "--width=80 --width 90" counts as given twice.
    for (const std::string& s : seen) {
      if (s == name) {
        *error = name + " given twice";
        return false;
      }
    }
    seen.push_back(name);
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        // The null is replaced by the table loop below: a known name that is neither --format nor
        // --width has a row there.
        const char* what = name == "--format" ? "text, json or stored"
                           : name == "--width" ? "a number"
                                               : nullptr;
        for (const ValueOption& v : kValueOptions)
          if (name == v.name) what = v.what;
        *error = name + " needs " + what;
        return false;
      }
      // Takes the next argument as it is, even one that starts with a dash: "--output --help"
      // names a file "--help". The increment keeps the loop from reading it again.
      value = args[++i];
    }
    if (name == "--format") {
      formatGiven = true;
      if (value == "text") {
        o.format = InfoFormat::text;
      } else if (value == "json") {
        o.format = InfoFormat::json;
      } else if (value == "stored") {
        o.format = InfoFormat::stored;
      } else {
        *error = "--format must be text, json or stored, not \"" + value + "\"";
        return false;
      }
      continue;
    }
    if (name == "--width") {
      widthGiven = true;
      if (!ParseWidth(value, &o.width)) {
        *error = "--width must be a whole number from " + std::to_string(kInfoMinWidth) +
                 " to " + std::to_string(kInfoMaxWidth) + ", not \"" + value + "\"";
        return false;
      }
      continue;
    }
    // Reached by "--output=" or an empty next argument. An empty string in InfoOptions means the
    // option was not given, so it cannot be accepted as a value.
    if (value.empty()) {
      *error = name + " needs a non-empty value";
      return false;
    }
    for (const ValueOption& v : kValueOptions)
      if (name == v.name) o.*(v.field) = value;
  }

  // Help skips the checks on combinations, so "--help --format stored" succeeds without --output.
  if (o.help) {
    *options = o;
    return true;
  }

  // Positional arguments are counted apart from options, so sources may stand before, between or
  // after "capture" and DIR.
  if (!positional.empty()) {
    if (positional[0] != "capture") {
      *error = "unexpected argument \"" + positional[0] + "\"";
      return false;
    }
    if (positional.size() < 2) {
      *error = "capture needs DIR, the folder to write";
      return false;
    }
    if (positional.size() > 2) {
      *error = "unexpected argument \"" + positional[2] + "\"";
      return false;
    }
    o.capture = true;
    o.captureDir = positional[1];
    // Names just the first option that does not fit, in this fixed order rather than in the order
    // typed.
    const char* notForCapture = formatGiven          ? "--format"
                                : widthGiven         ? "--width"
                                : !o.outputFile.empty() ? "--output"
                                : !o.logFile.empty()    ? "--log"
                                                        : nullptr;
    if (notForCapture) {
      *error = std::string(notForCapture) + " does not apply to capture";
      return false;
    }
  }

  // Capture needs neither check, having refused --format and --width above.
  if (!o.capture) {
    if (o.format == InfoFormat::stored && o.outputFile.empty()) {
      *error = "--format stored writes binary data: give --output FILE";
      return false;
    }
    // Judged only now, since --format may follow --width on the command line.
    if (widthGiven && o.format != InfoFormat::text) {
      *error = "--width applies to --format text only";
      return false;
    }
  }
  *options = o;
  return true;
}

// The width limits come from the constants ParseWidth checks, so help and parser agree on them;
// the default of 80 is plain text here and must be kept in step by hand.
std::string InfoUsageText() {
  return
      "Usage: tavilon-info [SOURCES] [--format text|json|stored] [--width N]\n"
      "                    [--output FILE] [--log FILE]\n"
      "       tavilon-info capture DIR [SOURCES]\n"
      "\n"
      "Loads the TAVILON plug-in through its exports, serves its host entries from the\n"
      "sources and shows the machine-information tree it answers.\n"
      "\n"
      "Sources (default: the live machine: its SMBIOS table, and on Windows its WMI and\n"
      "registry). When any of these is given only the given files are used:\n"
      "  --smbios FILE     SMBIOS table: a raw table (as /sys/firmware/dmi/tables/DMI)\n"
      "                    or a dump file with its entry point at offset 0\n"
      "  --wmi FILE        WMI answers (JSON)\n"
      "  --bios-ext FILE   BIOS-extension answers (JSON)\n"
      "  --registry FILE   registry values (.reg file); not on Windows, where the\n"
      "                    plug-in reads the system registry\n"
      "  --machine DIR     a capture folder holding any of smbios.bin, wmi.json,\n"
      "                    bios-ext.json, registry.reg (a file option given as well\n"
      "                    takes the place of the folder's file)\n"
      "\n"
      "Output:\n"
      "  --format text     the indented report (default), in the terminal's encoding\n"
      "                    (UTF-8 when the output is not a Windows console)\n"
      "  --format json     each item as {\"name\", \"value\", \"attributes\", \"children\"},\n"
      "                    texts in UTF-8\n"
      "  --format stored   the tree's stored form (binary); needs --output\n"
      "  --width N         line width of the text report (default 80, " +
      std::to_string(kInfoMinWidth) + " to " + std::to_string(kInfoMaxWidth) +
      ")\n"
      "  --output FILE     write to FILE instead of standard output\n"
      "  --log FILE        write the plug-in's debug-log lines to FILE\n"
      "\n"
      "capture DIR writes the sources (the live machine by default) to the folder DIR,\n"
      "which --machine DIR replays on any machine.\n"
      "\n"
      "Exit status: 0 done, 1 an input could not be read or an output not written,\n"
      "2 wrong usage.\n";
}
