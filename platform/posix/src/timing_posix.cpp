#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "tav/platform.h"

namespace {

const LONGLONG kCounterFrequency = 10000000;  // 100 ns per count

// The pseudo-handle of the current thread, as Windows spells it.
HANDLE CurrentThreadHandle() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)); }

thread_local int g_priority = THREAD_PRIORITY_NORMAL;

// The nice value that stands for a Win32 priority; false for a value Win32 refuses.
bool NiceOf(int priority, int* nice) {
  switch (priority) {
    case THREAD_PRIORITY_TIME_CRITICAL: *nice = -20; return true;
    case THREAD_PRIORITY_HIGHEST: *nice = -10; return true;
    case THREAD_PRIORITY_ABOVE_NORMAL: *nice = -5; return true;
    case THREAD_PRIORITY_NORMAL: *nice = 0; return true;
    case THREAD_PRIORITY_BELOW_NORMAL: *nice = 5; return true;
    case THREAD_PRIORITY_LOWEST: *nice = 10; return true;
    case THREAD_PRIORITY_IDLE: *nice = 19; return true;
    default: return false;
  }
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
  int nice = 0;
  if (!NiceOf(priority, &nice)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  g_priority = priority;
  // On Linux each thread has a nice value of its own, addressed by its thread id. A
  // refusal (no privilege to raise) leaves the scheduling as it was.
  const id_t self = static_cast<id_t>(syscall(SYS_gettid));
  (void)setpriority(PRIO_PROCESS, self, nice);
  return TRUE;
}
