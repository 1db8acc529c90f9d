#include <errno.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include "tav/platform.h"

namespace {

const LONGLONG kCounterFrequency = 10000000;  // 100 ns per count

// The pseudo-handle of the current thread, as Windows spells it.
HANDLE CurrentThreadHandle() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)); }

thread_local int g_priority = THREAD_PRIORITY_NORMAL;
// The thread's nice value before its first priority change: normal priority stands for it,
// so that going back to normal gives the thread back the scheduling it had.
thread_local bool g_baseKnown = false;
thread_local int g_baseNice = 0;

// The nice value that stands for a Win32 priority; false for a value Win32 refuses.
bool NiceOf(int priority, int base, int* nice) {
  int value = 0;
  switch (priority) {
    case THREAD_PRIORITY_TIME_CRITICAL: *nice = -20; return true;
    case THREAD_PRIORITY_IDLE: *nice = 19; return true;
    case THREAD_PRIORITY_HIGHEST: value = base - 10; break;
    case THREAD_PRIORITY_ABOVE_NORMAL: value = base - 5; break;
    case THREAD_PRIORITY_NORMAL: value = base; break;
    case THREAD_PRIORITY_BELOW_NORMAL: value = base + 5; break;
    case THREAD_PRIORITY_LOWEST: value = base + 10; break;
    default: return false;
  }
  *nice = value < -20 ? -20 : value > 19 ? 19 : value;
  return true;
}

}  // namespace

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  timespec now{};
#ifdef CLOCK_MONOTONIC_RAW
  if (clock_gettime(CLOCK_MONOTONIC_RAW, &now) != 0 && clock_gettime(CLOCK_MONOTONIC, &now) != 0)
#else
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
#endif
  {
    count->QuadPart = 0;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  count->QuadPart = static_cast<LONGLONG>(now.tv_sec) * kCounterFrequency + now.tv_nsec / 100;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  frequency->QuadPart = kCounterFrequency;
  return TRUE;
}

HANDLE GetCurrentThread() { return CurrentThreadHandle(); }

int GetThreadPriority(HANDLE thread) {
  if (thread != CurrentThreadHandle()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  return g_priority;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
  if (thread != CurrentThreadHandle()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // On Linux each thread has a nice value of its own, addressed by its thread id.
  const id_t self = static_cast<id_t>(GetCurrentThreadId());
  if (!g_baseKnown) {
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, self);
    g_baseNice = (current == -1 && errno != 0) ? 0 : current;
    g_baseKnown = true;
  }
  int nice = 0;
  if (!NiceOf(priority, g_baseNice, &nice)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  g_priority = priority;
  // A refusal (no privilege to raise) leaves the scheduling as it was.
  (void)setpriority(PRIO_PROCESS, self, nice);
  return TRUE;
}
