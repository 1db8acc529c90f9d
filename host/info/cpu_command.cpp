/*
 * Reports what the processor says about itself, as labelled lines or as one JSON object.
 * RunCpuCommand loads any registry file, installs a recorded dump or leaves the live processor as
 * the source, fills one CpuReport and hands it to the writer for the format. The clock is a
 * separate, later step, taken only for the live processor. RegisterCpuCommand connects this to the
 * command line: it copies the shared options in when the command runs and passes the finished text
 * on to the command's output.
 */
#include "host/info/cpu_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <sstream>

#include "host/info/commands.h"
#include "host/info/json.h"
#include "host/info/platform.h"
#include "host/lib/input_file.h"
#include "host/lib/text_convert.h"
#include "processor/clock.h"
#include "processor/cpuid.h"
#include "processor/processor_name.h"
#include "processor/recorded_cpuid.h"

namespace {

struct CpuReport {
  WORD type = 0, family = 0, model = 0, stepping = 0;
  char vendorId[17] = {};
  DWORD features = 0;
  char vendor[512] = {};
  char name[512] = {};
  char remark[512] = {};
  std::string l2Cache;
  char brandHead[17] = {};
  // While this is false, clock and clockRaw stay 0 and neither writer prints them: the text form
  // says "not measured" and JSON writes null.
  bool measured = false;
  int clock = 0;
  int clockRaw = 0;
};

// Fills everything but the clock fields. The calls take no source argument, so RunCpuCommand must
// have its ScopedCpuidSource in place before this runs and until it returns.
void Collect(CpuReport* r) {
  GetProcessorSignature(&r->type, &r->family, &r->model, &r->stepping, r->vendorId, &r->features);
  GetProcessorName(r->vendor, r->name, r->remark);
  r->l2Cache = GetL2CacheText(static_cast<int>(GetL2CacheDescriptor()));
  GetBrandStringHead(r->brandHead);
}

std::string Hex8(DWORD value) {
  // Prefix, eight digits and terminator take 11 of the 16 bytes; 0x1F comes out as 0x0000001F.
  char text[16];
  snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

void WriteText(const CpuReport& r, std::ostream& out) {
  // Each label passed in is padded to 20 characters so that the values line up; a new label must
  // keep that width.
  auto line = [&out](const char* label, const std::string& value) {
    out << label << value << "\n";
  };
  line("Signature:          ", "type " + std::to_string(r.type) + ", family " +
                                   std::to_string(r.family) + ", model " +
                                   std::to_string(r.model) + ", stepping " +
                                   std::to_string(r.stepping));
  line("Vendor ID:          ", ItemTextToUtf8(r.vendorId));
  line("Features:           ", Hex8(r.features));
  line("Vendor:             ", ItemTextToUtf8(r.vendor));
  line("Name:               ", ItemTextToUtf8(r.name));
  line("Remark:             ", ItemTextToUtf8(r.remark));
  line("L2 cache:           ", ItemTextToUtf8(r.l2Cache));
  line("Brand string head:  ", ItemTextToUtf8(r.brandHead));
  if (r.measured) {
    line("Clock:              ", std::to_string(r.clock) + " MHz (raw " +
                                     std::to_string(r.clockRaw) + " MHz)");
  } else {
    line("Clock:              ", "not measured");
  }
}

void WriteJson(const CpuReport& r, bool compact, std::ostream& out) {
  JsonWriter json(!compact);
  // Here features is a decimal number, not the text form's hexadecimal. Widening the unsigned
  // value to 64 bits keeps it positive when the top bit is set: 0x80000000 becomes 2147483648.
  json.BeginObject()
      .Member("vendor_id", ItemTextToUtf8(r.vendorId))
      .Member("type", static_cast<int64_t>(r.type))
      .Member("family", static_cast<int64_t>(r.family))
      .Member("model", static_cast<int64_t>(r.model))
      .Member("stepping", static_cast<int64_t>(r.stepping))
      .Member("features", static_cast<int64_t>(r.features))
      .Member("vendor", ItemTextToUtf8(r.vendor))
      .Member("name", ItemTextToUtf8(r.name))
      .Member("remark", ItemTextToUtf8(r.remark))
      .Member("l2_cache", ItemTextToUtf8(r.l2Cache))
      .Member("brand_string_head", ItemTextToUtf8(r.brandHead));
  for (const auto& clock : {std::make_pair("clock_mhz", r.clock),
                            std::make_pair("clock_raw_mhz", r.clockRaw)}) {
    // The key is written in both cases, so a reader finds the same fields whether or not the clock
    // was measured.
    json.Key(clock.first);
    if (r.measured) {
      json.Number(clock.second);
    } else {
      json.Null();
    }
  }
  out << json.EndObject().Finish();
}

}  // namespace

int RunCpuCommand(const CpuOptions& options, std::ostream& out, std::ostream& err) {
  // Comes before anything is collected, because override values from the registry apply to the
  // report.
  if (!options.registryFile.empty()) {
    std::string error;
    if (!UseRegistryFiles({options.registryFile}, &error)) {
      err << "tavilon-info: " << error << "\n";
      return kExitUnreadable;
    }
  }
  // Declared before scoped and so destroyed after it: the source stays alive for as long as it is
  // installed.
  RecordedCpuid recorded;
  CpuidSource* source = nullptr;
  if (!options.cpuidFile.empty()) {
    // Read as every input file is: a regular file within the input limit.
    std::string text, error;
    if (!ReadInputFile(options.cpuidFile, &text, &error)) {
      err << "tavilon-info: " << error << "\n";
      return kExitUnreadable;
    }
    if (!recorded.Parse(text, &error)) {
      // The path is put in front of Parse's message here, while ReadInputFile's message is printed
      // as it comes.
      err << "tavilon-info: " << options.cpuidFile << ": " << error << "\n";
      return kExitUnreadable;
    }
    source = &recorded;
  }
  ScopedCpuidSource scoped(source);
  CpuReport report;
  Collect(&report);
  // A measurement would time the machine the tool runs on, not the one a dump was recorded on, so
  // a dump leaves the clock unmeasured.
  if (options.cpuidFile.empty() && !options.noClock) {
    if (options.progress && options.format == "text") {
      err << "Measuring the clock rate...\n" << std::flush;
    }
    report.measured = true;
    // One measurement, shown raw and snapped (what GetProcessorClock answers for it).
    report.clockRaw = GetProcessorClockRaw();
    report.clock = SnapClock(report.clockRaw);
  }
  // Any format other than "json", an empty one included, gives the text form.
  if (options.format == "json") {
    WriteJson(report, options.compact, out);
  } else {
    WriteText(report, out);
  }
  // Flushing first lets a failed write show in the stream's state, from which the status is taken.
  out.flush();
  return out ? kExitOk : kExitUnreadable;
}

void RegisterCpuCommand(ToolCli& cli) {
  // Static because CLI11 keeps references to its fields and fills them during the parse, after
  // this function has returned; the run function reads them later still.
  static CpuOptions options;
  CLI::App* app = cli.Add(
      "cpu",
      kSharedFormat | kSharedOutput | kSharedRegistry, {"text", "json"},
      [](CommandContext& ctx) {
        options.format = ctx.common.format;
        options.compact = ctx.common.compact;
        options.registryFile = ctx.common.registryFile;
        options.progress = StandardErrorIsTerminal();
        return ctx.WithOutput([&] {
          // The report is gathered in memory and reaches ctx.out only when the run succeeded;
          // error lines go straight to standard error.
          std::ostringstream text;
          const int status = RunCpuCommand(options, text, std::cerr);
          if (status == kExitOk) ctx.out.Write(text.str());
          return status;
        });
      });
  // With the Throw policy a second --cpuid is an error, instead of one value quietly winning.
  app->add_option("--cpuid", options.cpuidFile,
                  "a recorded CPUID dump (lines LEAF EAX EBX ECX EDX in hexadecimal) instead "
                  "of the live processor; the clock is then not measured")
      ->type_name("FILE")
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  app->add_flag("--no-clock", options.noClock, "do not measure the clock rate");
  app->footer(
      "JSON: {\"vendor_id\", \"type\", \"family\", \"model\", \"stepping\", \"features\",\n"
      "\"vendor\", \"name\", \"remark\", \"l2_cache\", \"brand_string_head\", \"clock_mhz\",\n"
      "\"clock_raw_mhz\"}, the clock fields null when not measured. The override values of\n"
      "HKLM\\SOFTWARE\\Veltran\\NOLDATA apply (with --registry, from the file).\n\n" +
      CommandExitStatus("cpu"));
}
