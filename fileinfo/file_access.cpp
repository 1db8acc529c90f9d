/*
 * Opens files for reading and takes facts straight from the open handle: the kind, stamp and
 * checksum of an executable header, the last write time, and whether the version resource fits in
 * the file. WalkHeader and LastWriteFields borrow the caller's handle and leave closing to it,
 * while VersionResourceLiesInFile opens and closes its own. WalkHeader moves the file position, so
 * a later read on the same handle must seek first.
 */
#include "fileinfo/file_access.h"

#include <cstring>
#include <string>

#include "fileinfo/file_header.h"
#include "frame/log_bridge.h"
#include "tav/version_resource.h"

HANDLE OpenForReading(const char* path) {
  if (!path) return INVALID_HANDLE_VALUE;
  return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

namespace {

// Up to size bytes from the current position; answers the count read.
DWORD ReadUpTo(HANDLE file, unsigned char* buffer, DWORD size) {
  DWORD total = 0;
  // One ReadFile may deliver less than asked, so the loop goes on until the buffer is full. A
  // failure and the end of the file both end it, and callers see only a short count.
  while (total < size) {
    DWORD got = 0;
    if (!ReadFile(file, buffer + total, size - total, &got, nullptr) || got == 0) break;
    total += got;
  }
  return total;
}

uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

HeaderFields WalkHeader(HANDLE file, const char* path) {
  HeaderFields h;
  unsigned char buffer[1024];
  if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return h;
  DWORD n = ReadUpTo(file, buffer, sizeof buffer);
  if (n < 2 || buffer[0] != 'M' || buffer[1] != 'Z') return h;
  h.kind = kExecutableDos;
  // A file too short to hold the new-header offset has no new header.
  if (n < 0x40) return h;
  // Read as signed: 0x80000000 and above turn negative, and a move before the file's start is
  // refused. An offset beyond the end is accepted, but then nothing is read and the kind stays
  // kExecutableDos.
  const LONG offset = static_cast<LONG>(Le32(buffer + 0x3C));
  if (SetFilePointer(file, offset, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
    std::string line = "  File " + std::string(path) + " is invalid file";
    LogDebug(line.c_str());
    h.kind = kExecutableUnreadable;
    h.offsetRefused = true;
    return h;
  }
  n = ReadUpTo(file, buffer, sizeof buffer);
  if (n >= 4 && memcmp(buffer, "PE\0\0", 4) == 0) {
    h.kind = kExecutablePe;
    // The stamp lies at 8, after the 4-byte signature and 4 bytes of the file header, so 12 bytes
    // must have been read. The checksum at 0x58 needs 0x5C in the same way.
    if (n >= 12) {
      h.hasStamp = true;
      h.stamp = Le32(buffer + 8);
    }
    if (n >= 0x5C) {
      h.hasChecksum = true;
      h.checksum = Le32(buffer + 0x58);
    }
  } else if (n >= 2 && buffer[0] == 'N' && buffer[1] == 'E') {
    h.kind = kExecutableNe;
  } else if (n >= 2 && buffer[0] == 'L' && buffer[1] == 'E') {
    h.kind = kExecutableLe;
  }
  return h;
}

bool LastWriteFields(HANDLE file, CalendarFields* f) {
  FILETIME write, local;
  WORD date = 0, time = 0;
  if (!GetFileTime(file, nullptr, nullptr, &write)) return false;
  if (!FileTimeToLocalFileTime(&write, &local)) return false;
  if (!FileTimeToDosDateTime(&local, &date, &time)) return false;
  // The date word packs seven bits of years since 1980, four of month and five of day: 0x5821
  // gives 44, 1 and 1, which is 2024/1/1.
  f->year = ((date >> 9) & 0x7F) + 1980;
  f->month = (date >> 5) & 0x0F;
  f->day = date & 0x1F;
  f->hour = (time >> 11) & 0x1F;
  f->minute = (time >> 5) & 0x3F;
  // Seconds are stored in units of two, so the result is always even.
  f->second = (time & 0x1F) * 2;
  return true;
}

namespace {

// A file opened with the file calls, read at offsets.
class HandleSource : public tav::ByteSource {
 public:
  explicit HandleSource(HANDLE file) : file_(file) {
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    // 0xFFFFFFFF can also be the low half of a real size, so only the last error tells a failure.
    // After one, size_ stays 0 and ReadAt refuses any read of one byte or more.
    if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return;
    size_ = (static_cast<uint64_t>(high) << 32) | low;
  }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* out, size_t n) override {
    // Testing offset first keeps size_ - offset from wrapping below zero.
    if (offset > size_ || n > size_ - offset || n > 0xFFFFFFFFu) return false;
    LONG high = static_cast<LONG>(offset >> 32);
    if (SetFilePointer(file_, static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER &&
        GetLastError() != ERROR_SUCCESS)
      return false;
    return ReadUpTo(file_, static_cast<unsigned char*>(out), static_cast<DWORD>(n)) == n;
  }

 private:
  HANDLE file_;
  uint64_t size_ = 0;
};

}  // namespace

bool VersionResourceLiesInFile(const char* path) {
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  HandleSource source(file);
  tav::VersionSpot spot;
  // The && keeps spot from being used unless the search filled it. The source does not own the
  // handle, which must stay open until both calls are done.
  const bool whole = tav::FindVersionResource(source, tav::kVersionLanguages,
                                              tav::kVersionLanguageCount, &spot) &&
                     tav::VersionResourceIsWhole(source, spot);
  CloseHandle(file);
  return whole;
}
