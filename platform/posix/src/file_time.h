// The system's file times from the host's: 100-ns intervals since 1601-01-01.
#pragma once
#include <ctime>

#include "tav/platform.h"

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr uint64_t kEpochDelta = 116444736000000000ULL;

// A time before 1601 becomes the earliest file time.
inline FILETIME ToFileTime(const struct timespec& t) {
  int64_t ticks = static_cast<int64_t>(t.tv_sec) * 10000000 + t.tv_nsec / 100 +
                  static_cast<int64_t>(kEpochDelta);
  if (ticks < 0) ticks = 0;
  const uint64_t u = static_cast<uint64_t>(ticks);
  return FILETIME{static_cast<DWORD>(u), static_cast<DWORD>(u >> 32)};
}
