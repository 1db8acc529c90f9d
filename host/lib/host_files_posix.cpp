// The host's file calls on POSIX systems: names are the system's bytes.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "host/lib/host_files.h"

namespace fs = std::filesystem;

bool IsPathSeparator(char c) { return c == '/'; }

size_t FileNameCharLength(const std::string&, size_t) { return 1; }

FileKind KindOfFile(const std::string& path, bool followLinks, std::string* why) {
  std::error_code ec;
  const fs::file_status status = followLinks ? fs::status(path, ec) : fs::symlink_status(path, ec);
  // Tested before ec, because the library can report a missing path through ec as well, and that
  // must not become kError. With followLinks, a link whose target is gone also counts as missing.
  if (status.type() == fs::file_type::not_found) return FileKind::kMissing;
  if (ec) {
    if (why) *why = ec.message();
    return FileKind::kError;
  }
  if (fs::is_symlink(status)) return FileKind::kLink;
  if (fs::is_directory(status)) return FileKind::kFolder;
  if (fs::is_regular_file(status)) return FileKind::kFile;
  return FileKind::kOther;
}

bool SizeOfFile(const std::string& path, uint64_t* size, std::string* why) {
  std::error_code ec;
  *size = fs::file_size(path, ec);
  // On failure file_size returns the largest uintmax_t value, so *size is meaningful only when the
  // result is true.
  if (ec && why) *why = ec.message();
  return !ec;
}

bool ReadableFile::Open(const std::string& path) {
  // Releases any earlier file first, so a failed open leaves the object closed.
  Close();
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return false;
  // The reads go straight into the caller's buffer: no stdio buffer in between.
  setvbuf(file, nullptr, _IONBF, 0);
  handle_ = file;
  return true;
}

bool ReadableFile::Seek(uint64_t offset) {
  // off_t is signed: an offset above INT64_MAX would turn negative in the cast.
  return handle_ && offset <= static_cast<uint64_t>(INT64_MAX) &&
         fseeko(static_cast<FILE*>(handle_), static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool ReadableFile::Read(void* buffer, size_t count, size_t* got) {
  *got = 0;
  if (!handle_) return false;
  FILE* file = static_cast<FILE*>(handle_);
  // Reads until count is reached or nothing more comes. With count 100 and 30 bytes left, the
  // first pass gets 30, the second 0, and the call succeeds with *got at 30.
  while (*got < count) {
    const size_t n = fread(static_cast<char*>(buffer) + *got, 1, count - *got, file);
    *got += n;
    if (n == 0) break;
  }
  return ferror(file) == 0;
}

void ReadableFile::Close() {
  if (handle_) fclose(static_cast<FILE*>(handle_));
  handle_ = nullptr;
}

bool MakeFolder(const std::string& path) {
  std::error_code ec;
  // create_directory returns false without an error for a folder that already exists, so both
  // results are needed.
  return fs::create_directory(path, ec) && !ec;
}

bool RemoveFile(const std::string& path) {
  std::error_code ec;
  // Removing a missing path fails here, whereas RemoveTree treats it as success.
  return fs::remove(path, ec) && !ec;
}

bool RemoveTree(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);  // links inside are removed, not followed
  return !ec;
}

bool RenameFile(const std::string& from, const std::string& to, std::string* why) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec && why) *why = ec.message();
  return !ec;
}

bool ListFolder(const std::string& path, std::vector<std::string>* names, std::string* why) {
  names->clear();
  std::error_code ec;
  fs::directory_iterator listing(path, ec);
  // ec is checked before each entry is used, since a failed increment also ends the listing; names
  // found until then stay in the list.
  for (; !ec && listing != fs::directory_iterator(); listing.increment(ec))
    names->push_back(listing->path().filename().string());
  if (ec && why) *why = ec.message();
  return !ec;
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  return ec ? path : absolute.string();
}

std::string FileIdentity(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::string();
  // Inode numbers repeat across devices, so both go in. The colon keeps pairs apart: 1 and 23 give
  // "1:23", 12 and 3 give "12:3".
  return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
         std::to_string(static_cast<unsigned long long>(st.st_ino));
}

std::string TemporaryFolder() {
  const char* dir = getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return dir && *dir ? std::string(dir) : std::string("/tmp");
}
