// Timing: the performance counter and the calling thread's priority.
//
// The performance counter counts at 10 MHz (what current Windows answers) from the
// system's monotonic clock that no time adjustment slews (CLOCK_MONOTONIC_RAW where the
// system has it), so that its intervals are the hardware's own.
//
// Thread priorities keep their Win32 values per thread: GetThreadPriority answers what
// SetThreadPriority last stored for the calling thread (THREAD_PRIORITY_NORMAL at first).
// Setting a priority also moves the thread's nice value where the system permits it:
// normal is the nice value the thread had before its first change, highest and above
// normal 10 and 5 below it, below normal and lowest 5 and 10 above it (within -20 to 19),
// time-critical -20, idle 19. Where the system does not permit it (raising needs the
// privilege to), the stored value still changes and the call still succeeds; the thread
// then simply runs at its old scheduling. Only the
// current-thread pseudo-handle that GetCurrentThread answers is taken; any other handle
// fails with ERROR_INVALID_HANDLE.
#pragma once
#include "tav/win/types.h"

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

HANDLE GetCurrentThread();
int GetThreadPriority(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);
