/*
 * Serves read-only file access under the Win32 calls on top of POSIX descriptors. An open turns a
 * path into a descriptor, wraps it in a kernel object and hands out a handle; the later calls look
 * that handle up again to reach the descriptor. The read position lives in the descriptor itself,
 * so reads and seeks through one handle affect each other. The time conversions at the end need no
 * handle and work on 100-ns tick counts alone.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "drive_map.h"
#include "file_time.h"
#include "handle_table.h"
#include "tav/platform.h"

namespace {

// Owns its descriptor: destroying the object closes it, so no other code may close the number that
// fd() returns.
class FileObject : public KernelObject {
 public:
  explicit FileObject(int fd) : KernelObject(kFile), fd_(fd) {}
  ~FileObject() override { close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Yields -1 when no file object is found. The downcast relies on kFile marking FileObject
// instances only.
int FileDescriptor(HANDLE handle) {
  KernelObject* object = FindHandle(handle, KernelObject::kFile);
  return object ? static_cast<FileObject*>(object)->fd() : -1;
}

// The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
uint64_t Ticks(const FILETIME& t) {
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

}  // namespace

DWORD GetFileAttributesA(LPCSTR path) {
  ResolvedPath resolved;
  if (!ResolveWin32Path(path, &resolved)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (stat(resolved.host.c_str(), &st) != 0) {
    SetLastError(Win32ErrorFor(errno, resolved));
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  // Looks at the owner's write bit alone, not at whether this process may write.
  if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flags, HANDLE templateFile) {
  (void)share;
  (void)security;
  (void)flags;
  (void)templateFile;
  // An access of 0 passes too and still opens the file for reading.
  if (access & ~GENERIC_READ) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  if (disposition != OPEN_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // Only a regular file opens: a folder, a device or a FIFO answers ERROR_ACCESS_DENIED.
  const int fd = OpenWin32PathForReading(path);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  SetLastError(ERROR_SUCCESS);
  return AddHandle(std::make_unique<FileObject>(fd));
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
  // Cleared before any check, so a failed call reports zero bytes.
  if (read) *read = 0;
  const int fd = FileDescriptor(file);
  if (fd < 0) return FALSE;
  if (overlapped || (!buffer && toRead)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD done = 0;
  char* out = static_cast<char*>(buffer);
  // A host read may return fewer bytes than asked, so it repeats until the request is filled or
  // the file ends. With 30 bytes left, a request for 100 succeeds with a count of 30, and the next
  // one succeeds with 0.
  while (done < toRead) {
    ssize_t n = ::read(fd, out + done, toRead - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  if (read) *read = done;
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG high, DWORD method) {
  const int fd = FileDescriptor(file);
  if (fd < 0) return INVALID_SET_FILE_POINTER;
  // With a high word, the two halves form one signed 64-bit distance and the low half is unsigned:
  // high -1 and low -10 give -10, while high 0 and low -1 give 4294967295. Without it, the low
  // word is sign-extended.
  int64_t move =
      high ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*high)) << 32) |
                                  static_cast<uint32_t>(distance))
           : static_cast<int64_t>(distance);
  int64_t base = 0;
  struct stat st;
  switch (method) {
    case FILE_BEGIN:
      break;
    case FILE_CURRENT:
      base = lseek(fd, 0, SEEK_CUR);
      break;
    case FILE_END:
      if (fstat(fd, &st) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_SET_FILE_POINTER;
      }
      base = st.st_size;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
  }
  // The sum is formed only for a negative move on a non-negative base, so it cannot overflow here.
  if (base < 0 || (move < 0 && base + move < 0)) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  const int64_t target = base + move;
  if (lseek(fd, static_cast<off_t>(target), SEEK_SET) < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (high) *high = static_cast<LONG>(static_cast<uint64_t>(target) >> 32);
  // A low word that happens to be 0xFFFFFFFF is told apart by the last error.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(static_cast<uint64_t>(target));
}

DWORD GetFileSize(HANDLE file, LPDWORD high) {
  const int fd = FileDescriptor(file);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return INVALID_FILE_SIZE;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  // Without a high word the caller gets the size modulo 4 GiB: a 5 GiB file answers 1 GiB.
  if (high) *high = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME access, LPFILETIME write) {
  const int fd = FileDescriptor(file);
  if (fd < 0) return FALSE;
  struct statx sx;
  // The empty path with AT_EMPTY_PATH queries the descriptor itself. Not every file system records
  // a birth time, so the returned mask decides whether the status-change time stands in for it.
  if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  auto timespecOf = [](const struct statx_timestamp& t) {
    struct timespec s;
    s.tv_sec = static_cast<time_t>(t.tv_sec);
    s.tv_nsec = static_cast<long>(t.tv_nsec);
    return s;
  };
  if (creation)
    *creation = ToFileTime(timespecOf((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime));
  if (access) *access = ToFileTime(timespecOf(sx.stx_atime));
  if (write) *write = ToFileTime(timespecOf(sx.stx_mtime));
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local) {
  if (!utc || !local) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  time_t now = time(nullptr);
  struct tm parts;
  localtime_r(&now, &parts);
  // The offset is the one in force now, not at the given time, so a winter time converted in
  // summer moves by the summer offset. Two hours east is 7200 seconds, or 72000000000 ticks. A
  // negative offset subtracts through unsigned wraparound.
  const int64_t bias = static_cast<int64_t>(parts.tm_gmtoff) * 10000000;
  const uint64_t shifted = Ticks(*utc) + static_cast<uint64_t>(bias);
  *local = FILETIME{static_cast<DWORD>(shifted), static_cast<DWORD>(shifted >> 32)};
  return TRUE;
}

BOOL FileTimeToDosDateTime(const FILETIME* time, LPWORD date, LPWORD dosTime) {
  if (!time || !date || !dosTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const uint64_t ticks = Ticks(*time);
  const uint64_t seconds = ticks / 10000000;
  // Days since 1601-01-01, then the civil date (proleptic Gregorian).
  const int64_t days = static_cast<int64_t>(seconds / 86400);
  // Two-second steps are all the packed time can hold: 13:45:31 is second 49531 and packs as 13,
  // 45 and 15.
  const int64_t secondOfDay = static_cast<int64_t>(seconds % 86400);
  // Days since 0000-03-01 for the civil-from-days computation (1601-01-01 is day 584694).
  const int64_t z = days + 584694;
  // The Gregorian calendar repeats every 400 years, which is 146097 days. 1980-01-01 has z 723120,
  // giving era 4 and day 138732 within it.
  const int64_t era = z / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days so that division by 365 gives the year of the era: here 379, hence
  // 1979 counted from March.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t year = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Years start in March, which puts the leap day last and lets a 153-day cycle of five months
  // locate the month. Day 306 gives mp 10, day 1, month 1.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the following calendar year, so 1979 becomes 1980.
  if (month <= 2) ++year;
  // The packed date has seven bits for the year, 0 to 127 counted from 1980.
  if (year < 1980 || year > 2107) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *date = static_cast<WORD>(((year - 1980) << 9) | (month << 5) | day);
  *dosTime = static_cast<WORD>(((secondOfDay / 3600) << 11) | (((secondOfDay / 60) % 60) << 5) |
                               ((secondOfDay % 60) / 2));
  return TRUE;
}
