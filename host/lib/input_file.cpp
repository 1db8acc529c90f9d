/*
 * Refuses a path that does not name a regular file before asking its size or opening it, then
 * reads the file either whole or in blocks. Both whole-file overloads share one template, which
 * clears the output first and clears it again when reading fails or passes the limit. The block
 * reader needs Open before Seek and Read, because Open sets the size that Seek checks against.
 */
#include "host/lib/input_file.h"

#include "host/lib/host_files.h"

namespace {

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

bool CheckInputFile(const std::string& path, std::string* error) {
  std::string why;
  switch (KindOfFile(path, true, &why)) {
    case FileKind::kMissing:
      return Fail(error, path + ": no such file");
    case FileKind::kError:
      return Fail(error, path + ": cannot be read (" + why + ")");
    case FileKind::kFolder:
      return Fail(error, path + ": is a folder, not a file");
    case FileKind::kFile:
      return true;
    case FileKind::kLink:
    case FileKind::kOther:
      break;
  }
  return Fail(error, path + ": not a regular file (a device, a pipe or a socket)");
}

namespace {

// Reads the whole file into bytes (a std::string or a byte vector) with one buffer the size
// the file reports, grown when the file has grown since, never beyond limit bytes.
template <class Bytes>
bool ReadWhole(const std::string& path, Bytes* bytes, std::string* error, size_t limit) {
  bytes->clear();
  if (!CheckInputFile(path, error)) return false;
  uint64_t size = 0;
  std::string why;
  if (!SizeOfFile(path, &size, &why)) return Fail(error, path + ": cannot be read (" + why + ")");
  const std::string tooLarge =
      path + ": larger than the input limit of " + std::to_string(limit) + " bytes";
  if (size > limit) return Fail(error, tooLarge);
  ReadableFile file;
  if (!file.Open(path)) return Fail(error, path + ": cannot open the file");
  // One byte more than the size asked tells whether the file has grown since.
  bytes->resize(static_cast<size_t>(size) + 1);
  size_t have = 0;
  bool grown = false;
  bool failed = false;
  for (;;) {
    size_t got = 0;
    failed = !file.Read(&(*bytes)[have], bytes->size() - have, &got);
    have += got;
    // A buffer left partly unfilled means the end of the file, so the loop goes on only when the
    // spare byte was filled too.
    if (failed || have < bytes->size()) break;  // the end of the file, or an error
    if (have > limit) {
      grown = true;
      break;
    }
    // Doubles the buffer but stops at limit + 1, the one byte more that shows a file is too large.
    // With a limit of 100, 41 bytes grow to 82, and 82 to 101. The subtraction cannot wrap, since
    // a full buffer above the limit has already left the loop.
    bytes->resize(bytes->size() > limit - bytes->size() ? limit + 1 : 2 * bytes->size());
  }
  file.Close();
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
  std::string why;
  uint64_t size = 0;
  if (!SizeOfFile(path, &size, &why)) return Fail(error, path + ": cannot be read (" + why + ")");
  if (!file_.Open(path)) return Fail(error, path + ": cannot open the file");
  size_ = size;
  return true;
}

// An offset equal to the size is accepted; a later Read of one byte or more then finds the end.
bool InputFileBlocks::Seek(uint64_t offset) { return offset <= size_ && file_.Seek(offset); }

bool InputFileBlocks::Read(void* buffer, size_t n) {
  size_t have = 0;
  // One read may deliver less than asked, so the loop collects until n bytes are there. Zero bytes
  // count as a premature end, and n of 0 succeeds without touching the file.
  while (have < n) {
    size_t got = 0;
    if (!file_.Read(static_cast<char*>(buffer) + have, n - have, &got) || got == 0) return false;
    have += got;
  }
  return true;
}
