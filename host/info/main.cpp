// tavilon-info: the host a person runs. Loads the plug-in through its exports as a host
// product does, serves its entries from the live machine or from files, and shows the
// machine-information tree it answers.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/lib/entry_server.h"
#include "host/info/capture.h"
#include "host/info/json.h"
#include "host/info/options.h"
#include "host/info/platform.h"
#include "host/info/sources.h"
#include "host/lib/module_loader.h"
#include "items/archive.h"
#include "items/info_item.h"
#include "tav/platform.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUnreadable = 1;
constexpr int kExitUsage = 2;

// The log module shipped beside the program.
const char kLogModuleFile[] = "PLOVCORE.DLL";

void Say(const std::string& line) { fprintf(stderr, "tavilon-info: %s\n", line.c_str()); }

int UsageError(const std::string& line) {
  Say(line);
  fputs("Try 'tavilon-info --help'.\n", stderr);
  return kExitUsage;
}

// A sink that remembers whether a write failed: the tree's Store swallows the archive's
// file errors, so the program asks the sink afterwards.
class CheckedFileSink : public IByteSink {
 public:
  explicit CheckedFileSink(FILE* file) : file_(file) {}
  bool Write(const void* data, size_t size) override {
    if (size != 0 && fwrite(data, 1, size, file_) != size) failed_ = true;
    return !failed_;
  }
  bool failed() const { return failed_; }

 private:
  FILE* file_;
  bool failed_ = false;
};

bool WriteStored(CInfoItem& root, FILE* out) {
  CheckedFileSink sink(out);
  try {
    CArchive archive(sink, CArchive::store);
    root.Store(archive);
    archive.Flush();
  } catch (const CFileException&) {
    return false;
  }
  return !sink.failed();
}

std::string ReportText(const CInfoItem& root, int width) {
  std::vector<std::string> lines;
  root.RenderLines(lines, width, 0);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

int Capture(const InfoOptions& options, const InfoSources& sources) {
  std::vector<std::string> written;
  std::string error;
  if (!WriteCapture(options.captureDir, sources, &written, &error)) {
    Say(error);
    return kExitUnreadable;
  }
  if (written.empty()) {
    Say("nothing to capture: the sources hold no SMBIOS table, WMI answers, "
        "BIOS-extension answers or registry keys of the product");
    return kExitUnreadable;
  }
  for (const std::string& path : written) printf("wrote %s\n", path.c_str());
  return fflush(stdout) == 0 ? kExitOk : kExitUnreadable;
}

int ShowTree(const InfoOptions& options, const InfoSources& sources) {
  if (!options.logFile.empty()) {
    FILE* log = fopen(options.logFile.c_str(), "wb");
    if (!log) {
      Say(options.logFile + ": cannot write the log file");
      return kExitUnreadable;
    }
    fclose(log);
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(options.logFile, ec);
    const std::string path = ec ? options.logFile : absolute.string();
    SetEnvironmentVariableA("TAVILON_LOG_FILE", path.c_str());
  }

  FILE* out = stdout;
  bool createdOutput = false;
  if (!options.outputFile.empty()) {
    std::error_code ec;
    createdOutput = !std::filesystem::exists(options.outputFile, ec) && !ec;
    out = fopen(options.outputFile.c_str(), "wb");
    if (!out) {
      Say(options.outputFile + ": cannot write the output file");
      return kExitUnreadable;
    }
  }
  auto finish = [&](int status) {
    if (out != stdout) {
      if (fclose(out) != 0 && status == kExitOk) {
        Say(options.outputFile + ": cannot write the output file");
        status = kExitUnreadable;
      }
      // No half-written output of ours is left behind; what was there before stays.
      if (status != kExitOk && createdOutput) remove(options.outputFile.c_str());
    } else if (fflush(stdout) != 0 && status == kExitOk) {
      Say("cannot write to standard output");
      status = kExitUnreadable;
    }
    return status;
  };

  // The host product's core module is part of the host: it stays loaded while the plug-in
  // runs, so that the plug-in's per-line loads of it find it in memory. Without it the
  // plug-in's lines are dropped, as in a host without one.
  HMODULE logModule = LoadLibraryA(kLogModuleFile);
  struct ReleaseLogModule {
    HMODULE module;
    ~ReleaseLogModule() {
      if (module) FreeLibrary(module);
    }
  } releaseLogModule{logModule};

  TavilonModule module;
  std::string error;
  if (!module.Load(&error)) {
    Say("cannot load the plug-in: " + error);
    return finish(kExitUnreadable);
  }
  EntryServer server;
  sources.Serve(server);
  module.SetCTEntryPoint(EntryServer::Entry1(), EntryServer::Entry2(), EntryServer::Entry3(),
                         EntryServer::Entry4(), EntryServer::Entry5(), EntryServer::Entry6());
  module.StartDLL();
  CInfoItem* root = module.GetComputerInfo();
  bool ok = root != nullptr;
  if (!root) {
    Say("the plug-in answered no tree");
  } else {
    switch (options.format) {
      case InfoFormat::text:
        ok = WriteReportText(out, ReportText(*root, options.width));
        break;
      case InfoFormat::json: {
        const std::string json = TreeToJson(*root, ItemTextToUtf8);
        ok = fwrite(json.data(), 1, json.size(), out) == json.size();
        break;
      }
      case InfoFormat::stored:
        ok = WriteStored(*root, out);
        break;
    }
    if (!ok) {
      Say(options.outputFile.empty() ? "cannot write to standard output"
                                     : options.outputFile + ": cannot write the output file");
    }
  }
  module.StopDLL();
  module.Unload();
  return finish(ok ? kExitOk : kExitUnreadable);
}

}  // namespace

int main(int argc, char** argv) {
  PrepareStandardStreams();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  InfoOptions options;
  std::string error;
  if (!ParseInfoArguments(args, &options, &error)) return UsageError(error);
  if (options.help) {
    fputs(InfoUsageText().c_str(), stdout);
    return fflush(stdout) == 0 ? kExitOk : kExitUnreadable;
  }

  InfoSources sources;
  std::vector<std::string> notes;
  switch (sources.Load(options, &notes, &error)) {
    case InfoSources::Result::ok: break;
    case InfoSources::Result::usage: return UsageError(error);
    case InfoSources::Result::unreadable: Say(error); return kExitUnreadable;
  }
  for (const std::string& note : notes) Say(note);

  return options.capture ? Capture(options, sources) : ShowTree(options, sources);
}
