#include "host/lib/input_file.h"

#include <cstdio>
#include <filesystem>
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

namespace {

// Reads the whole file into bytes (a std::string or a byte vector) with one buffer the size
// the file reports, grown when the file has grown since, never beyond limit bytes.
template <class Bytes>
bool ReadWhole(const std::string& path, Bytes* bytes, std::string* error, size_t limit) {
  bytes->clear();
  if (!CheckInputFile(path, error)) return false;
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) return Fail(error, path + ": cannot be read (" + ec.message() + ")");
  const std::string tooLarge =
      path + ": larger than the input limit of " + std::to_string(limit) + " bytes";
  if (size > limit) return Fail(error, tooLarge);
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return Fail(error, path + ": cannot open the file");
  // The reads go straight into the buffer: no stdio buffer in between.
  setvbuf(file, nullptr, _IONBF, 0);
  // One byte more than the size asked tells whether the file has grown since.
  bytes->resize(static_cast<size_t>(size) + 1);
  size_t have = 0;
  bool grown = false;
  for (;;) {
    have += fread(&(*bytes)[have], 1, bytes->size() - have, file);
    if (have < bytes->size()) break;  // the end of the file, or an error
    if (have > limit) {
      grown = true;
      break;
    }
    bytes->resize(bytes->size() > limit - bytes->size() ? limit + 1 : 2 * bytes->size());
  }
  const bool failed = ferror(file) != 0;
  fclose(file);
  if (grown || failed) {
    bytes->clear();
    return Fail(error, grown ? tooLarge : path + ": cannot read the file");
  }
  bytes->resize(have);
  return true;
}

}  // namespace

bool ReadInputFile(const std::string& path, std::string* bytes, std::string* error,
                   size_t limit) {
  return ReadWhole(path, bytes, error, limit);
}

bool ReadInputFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error,
                   size_t limit) {
  return ReadWhole(path, bytes, error, limit);
}

bool InputFileBlocks::Open(const std::string& path, std::string* error) {
  if (!CheckInputFile(path, error)) return false;
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) return Fail(error, path + ": cannot be read (" + ec.message() + ")");
  in_.open(path, std::ios::binary);
  if (!in_) return Fail(error, path + ": cannot open the file");
  size_ = size;
  return true;
}

bool InputFileBlocks::Seek(uint64_t offset) {
  if (offset > size_) return false;
  in_.seekg(static_cast<std::streamoff>(offset));
  return static_cast<bool>(in_);
}

bool InputFileBlocks::Read(void* buffer, size_t n) {
  in_.read(static_cast<char*>(buffer), static_cast<std::streamsize>(n));
  return in_ && static_cast<size_t>(in_.gcount()) == n;
}
