// The output of a command: standard output, or a file written beside its place and
// renamed into it when the command has succeeded.
#include <cstdio>

#include "host/info/commands.h"
#include "host/info/platform.h"
#include "host/lib/host_files.h"

CommandOutput::~CommandOutput() {
  if (file_ && file_ != stdout) {
    fclose(file_);
    if (!temporary_.empty()) RemoveFile(temporary_);
  }
}

bool CommandOutput::Open(const std::string& path, std::string* error) {
  // "-" names standard output, as for other tools.
  path_ = path == "-" ? std::string() : path;
  if (path_.empty()) {
    file_ = stdout;
    return true;
  }
  const FileKind kind = KindOfFile(path, true);
  if (kind == FileKind::kFolder) {
    *error = path + ": is a folder, not a file";
    return false;
  }
  if (kind == FileKind::kOther) {
    // A device or a pipe is written as it is: there is no file to keep.
    file_ = fopen(path.c_str(), "wb");
    if (!file_) {
      *error = path + ": cannot write the output file";
      return false;
    }
    return true;
  }
  // A new file in the same folder, so that the rename stays on one file system.
  for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
    const std::string candidate = path + ".tmp" + std::to_string(attempt);
    if (KindOfFile(candidate, false) != FileKind::kMissing) continue;
    temporary_ = candidate;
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
  if (!ok || !closed || failed_) {
    RemoveFile(temporary_);
    return ok ? failure() : false;
  }
  if (!RenameFile(temporary_, path_, nullptr)) {
    RemoveFile(temporary_);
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
