// The performance counter and thread priorities as the system answers them; the POSIX
// layer must answer as Windows (under Wine) does.
#include <gtest/gtest.h>

#include <thread>

#include "tav/platform.h"

namespace {

// Checks the timing and priority calls of the platform header against fixed answers, calling them
// straight from the test's own thread. The priority tests share two pieces of that thread's state,
// its priority and its last-error code. Each therefore expects to start at normal priority and
// leaves it there, and clears the last error before a call whose error code it checks.
TEST(PerformanceCounter, TenMegahertzAndMonotonic) {
  LARGE_INTEGER f;
  f.QuadPart = 0;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  EXPECT_EQ(f.QuadPart, 10000000);
  LARGE_INTEGER previous;
  ASSERT_TRUE(QueryPerformanceCounter(&previous));
  EXPECT_GT(previous.QuadPart, 0);
  for (int i = 0; i < 100000; ++i) {
    LARGE_INTEGER now;
    ASSERT_TRUE(QueryPerformanceCounter(&now));
    ASSERT_GE(now.QuadPart, previous.QuadPart);
    previous = now;
  }
  // It moves: 20 ms of sleep are at least 150000 counts (allowing for a coarse sleep).
  LARGE_INTEGER before, after;
  // At 10 MHz, 20 ms are 200000 counts, so the lower bound leaves 5 ms of slack.
  QueryPerformanceCounter(&before);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  QueryPerformanceCounter(&after);
  EXPECT_GE(after.QuadPart - before.QuadPart, 150000);
  EXPECT_LT(after.QuadPart - before.QuadPart, 100000000) << "under ten seconds";
}

TEST(ThreadPriority, KeptPerThread) {
  const HANDLE self = GetCurrentThread();
  // The handle is a constant that means whichever thread uses it, not a handle to one particular
  // thread.
  EXPECT_EQ(self, reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)));
  const int original = GetThreadPriority(self);
  EXPECT_EQ(original, THREAD_PRIORITY_NORMAL);
  for (int p : {THREAD_PRIORITY_TIME_CRITICAL, THREAD_PRIORITY_HIGHEST,
                THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_BELOW_NORMAL,
                THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_IDLE, THREAD_PRIORITY_NORMAL}) {
    EXPECT_TRUE(SetThreadPriority(self, p)) << p;
    EXPECT_EQ(GetThreadPriority(self), p);
  }
  ASSERT_TRUE(SetThreadPriority(self, THREAD_PRIORITY_TIME_CRITICAL));
  int other = 99;
  // The lambda must call GetCurrentThread itself, since the handle names its user. 99 is no
  // priority, so a result left unwritten would show.
  std::thread([&other] { other = GetThreadPriority(GetCurrentThread()); }).join();
  EXPECT_EQ(other, THREAD_PRIORITY_NORMAL) << "another thread keeps its own";
  EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_TIME_CRITICAL);
  EXPECT_TRUE(SetThreadPriority(self, original));
}

TEST(ThreadPriority, RefusesValuesOutsideTheClass) {
  const HANDLE self = GetCurrentThread();
  // These values lie beside or between the accepted ones, which are -15, -2 to 2, and 15.
  for (int p : {3, -3, 4, 14, 16, -16, 31}) {
    SetLastError(0);
    EXPECT_FALSE(SetThreadPriority(self, p)) << p;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << p;
    EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_NORMAL);
  }
}

TEST(ThreadPriority, ErrorValueForABadHandle) {
  // Clearing the code first keeps an earlier failure from passing as this one.
  SetLastError(0);
  EXPECT_EQ(GetThreadPriority(nullptr), THREAD_PRIORITY_ERROR_RETURN);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  SetLastError(0);
  EXPECT_FALSE(SetThreadPriority(nullptr, THREAD_PRIORITY_NORMAL));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
