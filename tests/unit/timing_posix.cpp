// The POSIX layer's thread priorities move the thread's own nice value, relative to the one
// it had before its first change.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include "tav/platform.h"

namespace {

int OwnNice() { return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); }

TEST(ThreadPriorityPosix, MovesTheThreadsNiceValue) {
  // A thread of its own, so that the test's scheduling is left alone.
  std::thread([] {
    const int base = OwnNice();
    ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(OwnNice(), base + 5 > 19 ? 19 : base + 5);
    ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE));
    EXPECT_EQ(OwnNice(), 19);
    // Back to normal: the nice value it had, where the system lets it go back up.
    ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
    if (geteuid() == 0) {
      EXPECT_EQ(OwnNice(), base);
      ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL));
      EXPECT_EQ(OwnNice(), -20);
      ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL));
      EXPECT_EQ(OwnNice(), base);
    } else {
      EXPECT_GE(OwnNice(), base);
    }
  }).join();
}

}  // namespace
