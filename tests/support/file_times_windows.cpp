/*
 * Converts Unix seconds to the 100-nanosecond ticks since 1601 that SetFileTime takes; second 0
 * becomes 116444736000000000.
 */
#include "tests/support/file_times.h"
#include "tav/platform.h"

bool SetLastWriteSeconds(const std::string& path, int64_t seconds) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const uint64_t ticks =
      static_cast<uint64_t>(seconds * 10000000LL) + 116444736000000000ULL;
  FILETIME t{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  // The null creation time leaves that one unchanged; access and write time both change.
  BOOL ok = SetFileTime(file, nullptr, &t, &t);
  CloseHandle(file);
  return ok != FALSE;
}
