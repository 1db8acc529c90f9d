// The output of a command: standard output, or a file written beside its place and
// renamed into it when the command has succeeded.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/info/commands.h"
#include "host/info/platform.h"

namespace fs = std::filesystem;

CommandOutput::~CommandOutput() {
  if (file_ && file_ != stdout) {
    fclose(file_);
    std::error_code ec;
    if (!temporary_.empty()) fs::remove(temporary_, ec);
  }
}

bool CommandOutput::Open(const std::string& path, std::string* error) {
  // "-" names standard output, as for other tools.
  path_ = path == "-" ? std::string() : path;
  if (path_.empty()) {
    file_ = stdout;
    return true;
  }
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (fs::is_directory(status)) {
    *error = path + ": is a folder, not a file";
    return false;
  }
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    // A device or a pipe is written as it is: there is no file to keep.
    file_ = fopen(path.c_str(), "wb");
    if (!file_) {
      *error = path + ": cannot write the output file";
      return false;
    }
    return true;
  }
  // A new file in the same folder, so that the rename stays on one file system.
  const fs::path target(path);
  for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
    fs::path candidate = target;
    candidate += ".tmp" + std::to_string(attempt);
    if (fs::exists(candidate, ec)) continue;
    temporary_ = candidate.string();
    file_ = CreateNewFile(temporary_);
  }
  if (!file_) {
    temporary_.clear();
    *error = path + ": cannot write the output file";
    return false;
  }
  return true;
}

bool CommandOutput::WriteReport(const std::string& text) {
  if (!WriteReportText(file_, text)) failed_ = true;
  return !failed_;
}

bool CommandOutput::Write(const std::string& bytes) {
  if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
    failed_ = true;
  return !failed_;
}

std::string CommandOutput::Name() const { return path_.empty() ? "standard output" : path_; }

bool CommandOutput::Finish(bool ok, std::string* error) {
  if (!file_) return ok;
  auto failure = [&] {
    *error = path_.empty() ? "cannot write to standard output"
                           : path_ + ": cannot write the output file";
    return false;
  };
  if (file_ == stdout) {
    file_ = nullptr;
    if (fflush(stdout) != 0 || failed_) return ok ? failure() : false;
    return ok;
  }
  const bool closed = fclose(file_) == 0;
  file_ = nullptr;
  if (temporary_.empty()) return ok && closed && !failed_ ? true : (ok ? failure() : false);
  std::error_code ec;
  if (!ok || !closed || failed_) {
    fs::remove(temporary_, ec);
    return ok ? failure() : false;
  }
  fs::rename(temporary_, path_, ec);
  if (ec) {
    fs::remove(temporary_, ec);
    return failure();
  }
  return true;
}

int CommandContext::WithOutput(const std::function<int()>& write) {
  std::string error;
  if (!out.Open(common.outputFile, &error)) {
    Say(error);
    return kExitUnreadable;
  }
  const int status = write();
  if (!out.Finish(status == kExitOk, &error) && status == kExitOk) {
    Say(error);
    return kExitUnreadable;
  }
  return status;
}
