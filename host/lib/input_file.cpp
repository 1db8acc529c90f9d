#include "host/lib/input_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

bool CheckInputFile(const std::string& path, std::string* error) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) return Fail(error, path + ": no such file");
  if (ec) return Fail(error, path + ": cannot be read (" + ec.message() + ")");
  if (fs::is_directory(status)) return Fail(error, path + ": is a folder, not a file");
  if (!fs::is_regular_file(status))
    return Fail(error, path + ": not a regular file (a device, a pipe or a socket)");
  return true;
}

bool ReadInputFile(const std::string& path, std::string* bytes, std::string* error,
                   size_t limit) {
  bytes->clear();
  if (!CheckInputFile(path, error)) return false;
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) return Fail(error, path + ": cannot be read (" + ec.message() + ")");
  const std::string tooLarge =
      path + ": larger than the input limit of " + std::to_string(limit) + " bytes";
  if (size > limit) return Fail(error, tooLarge);
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, path + ": cannot open the file");
  // Read in blocks up to the limit: the file may have grown since its size was asked.
  char block[65536];
  while (in) {
    in.read(block, sizeof block);
    const size_t got = static_cast<size_t>(in.gcount());
    if (got > limit - bytes->size()) {
      bytes->clear();
      return Fail(error, tooLarge);
    }
    bytes->append(block, got);
  }
  if (in.bad()) {
    bytes->clear();
    return Fail(error, path + ": cannot read the file");
  }
  return true;
}
