// The message pump over the calling thread's queue, and the queue calls it relies on.
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "tav/platform.h"
#include "textutil/message_pump.h"

namespace {

// What is left in the queue, taken off in order: message numbers with their first
// parameter.
std::vector<std::pair<UINT, WPARAM>> Drain() {
  std::vector<std::pair<UINT, WPARAM>> left;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) left.push_back({msg.message, msg.wParam});
  return left;
}

class MessagePump : public ::testing::Test {
 protected:
  void SetUp() override {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue
    Drain();
    self_ = GetCurrentThreadId();
  }
  void Post(UINT message, WPARAM w) {
    ASSERT_TRUE(PostThreadMessageA(self_, message, w, 0)) << GetLastError();
  }
  DWORD self_ = 0;
};

using Left = std::vector<std::pair<UINT, WPARAM>>;

TEST_F(MessagePump, HandlesWhatWaitsAndLeavesTheQuitForTheCaller) {
  EXPECT_EQ(PumpPendingMessages(), 0) << "an empty queue";

  Post(WM_USER + 1, 1);
  Post(WM_USER + 2, 2);
  EXPECT_EQ(PumpPendingMessages(), 0);
  EXPECT_EQ(Drain(), Left{}) << "both messages were handled";

  // A quit posted between two messages: the first is handled, the quit stops the pump and
  // waits again with its exit code, after the message that was still waiting.
  Post(WM_USER + 1, 1);
  Post(WM_QUIT, 7);
  Post(WM_USER + 3, 3);
  EXPECT_EQ(PumpPendingMessages(), 0);
  EXPECT_EQ(Drain(), (Left{{WM_USER + 3, 3}, {WM_QUIT, 7}}));

  // The quit that PostQuitMessage asks for comes after every posted message.
  PostQuitMessage(3);
  Post(WM_USER + 4, 4);
  EXPECT_EQ(PumpPendingMessages(), 0);
  EXPECT_EQ(Drain(), (Left{{WM_QUIT, 3}}));
}

TEST_F(MessagePump, QueuesBelongToTheirThreads) {
  std::promise<DWORD> id;
  std::promise<void> done;
  std::promise<bool> got;
  std::thread other([&] {
    id.set_value(GetCurrentThreadId());
    done.get_future().wait();
    MSG msg;
    got.set_value(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) != 0);
  });
  const DWORD otherId = id.get_future().get();
  // The other thread has made no queue yet: posting to it is refused.
  SetLastError(0);
  EXPECT_FALSE(PostThreadMessageA(otherId, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
  done.set_value();
  EXPECT_FALSE(got.get_future().get()) << "nothing reached it";
  other.join();

  Post(WM_USER + 5, 5);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_USER + 6, WM_USER + 9, PM_REMOVE)) << "filtered";
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER + 5, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 5));
  EXPECT_EQ(Drain(), (Left{{WM_USER + 5, 5}}));
}

}  // namespace
