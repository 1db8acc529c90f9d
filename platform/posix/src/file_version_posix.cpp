#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "drive_map.h"
#include "tav/platform.h"
#include "version_reader.h"

namespace {

// A file read at offsets, found through the drive map, opened for reading and closed
// with the object. A folder cannot be opened, as on Windows.
class FileSource : public tav::ByteSource {
 public:
  explicit FileSource(LPCSTR path) {
    ResolvedPath resolved;
    if (!path || !ResolveWin32Path(path, &resolved)) {
      error_ = path ? GetLastError() : ERROR_INVALID_PARAMETER;
      return;
    }
    fd_ = open(resolved.host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
      error_ = static_cast<DWORD>(Win32ErrorFor(errno, resolved));
      return;
    }
    struct stat st;
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd_);
      fd_ = -1;
      error_ = ERROR_ACCESS_DENIED;
      return;
    }
    size_ = static_cast<uint64_t>(st.st_size);
  }
  ~FileSource() override {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  DWORD error() const { return error_; }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* out, size_t n) override {
    if (offset > size_ || n > size_ - offset) return false;
    char* p = static_cast<char*>(out);
    while (n) {
      ssize_t got = pread(fd_, p, n, static_cast<off_t>(offset));
      if (got <= 0) return false;
      p += got;
      n -= static_cast<size_t>(got);
      offset += static_cast<uint64_t>(got);
    }
    return true;
  }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  DWORD error_ = 0;
};

// Finds the version resource of the file; on failure sets the error the system sets.
bool Locate(LPCSTR path, FileSource& source, tav::VersionSpot* spot) {
  if (!source.ok()) {
    SetLastError(source.error());
    return false;
  }
  if (!tav::FindVersionResource(source, tav::kVersionLanguages, tav::kVersionLanguageCount,
                                spot) ||
      tav::AnnouncedBlockSize(*spot) == 0) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return false;
  }
  (void)path;
  return true;
}

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR path, LPDWORD handle) {
  if (handle) *handle = 0;
  FileSource source(path);
  tav::VersionSpot spot;
  if (!Locate(path, source, &spot)) return 0;
  SetLastError(0);
  return tav::AnnouncedBlockSize(spot);
}

BOOL GetFileVersionInfoA(LPCSTR path, DWORD, DWORD size, LPVOID data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FileSource source(path);
  tav::VersionSpot spot;
  if (!Locate(path, source, &spot)) return FALSE;
  size_t copied = spot.length < size ? spot.length : size;
  uint8_t* block = static_cast<uint8_t*>(data);
  if (copied && !source.ReadAt(spot.offset, block, copied)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return FALSE;
  }
  tav::PrepareBlock(block, copied, size, spot.format == tav::VersionFormat::kPe);
  SetLastError(0);
  return TRUE;
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length) {
  return tav::QueryVersionValue(block, subBlock, buffer, length);
}
