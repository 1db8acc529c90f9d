// Thread message queues. Each thread's queue lives from its first message call to the end
// of the thread; a lock guards them all, so other threads can post.
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <map>
#include <mutex>

#include "tav/platform.h"

namespace {

struct Queue {
  std::deque<MSG> posted;
  bool quit = false;
  int quitCode = 0;
};

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::map<DWORD, Queue>& Queues() {
  static std::map<DWORD, Queue> queues;
  return queues;
}

// Takes the thread's queue away when the thread ends.
struct QueueOwner {
  DWORD thread = 0;
  ~QueueOwner() {
    if (!thread) return;
    std::lock_guard<std::mutex> guard(Lock());
    Queues().erase(thread);
  }
};

// The calling thread's queue, made at its first use; the caller holds the lock.
Queue& OwnQueue() {
  thread_local QueueOwner owner;
  const DWORD self = GetCurrentThreadId();
  owner.thread = self;
  return Queues()[self];
}

DWORD Now() {
  using namespace std::chrono;
  return static_cast<DWORD>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool InRange(UINT message, UINT filterMin, UINT filterMax) {
  if (filterMin == 0 && filterMax == 0) return true;
  return message >= filterMin && message <= filterMax;
}

// A window filter: null takes every message, (HWND)-1 the thread messages (no window),
// and any other handle names a window, which this layer never has.
bool WindowMatches(HWND filter, HWND window) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) return window == nullptr;
  return filter == window;
}

BOOL Post(DWORD thread, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> guard(Lock());
  auto it = Queues().find(thread);
  if (it == Queues().end()) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  it->second.posted.push_back(MSG{window, message, wParam, lParam, Now(), POINT{0, 0}});
  return TRUE;
}

}  // namespace

DWORD GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }

BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
  std::lock_guard<std::mutex> guard(Lock());
  Queue& q = OwnQueue();
  if (!msg) return FALSE;
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!WindowMatches(window, it->hwnd) || !InRange(it->message, filterMin, filterMax))
      continue;
    *msg = *it;
    if (remove & PM_REMOVE) q.posted.erase(it);
    return TRUE;
  }
  if (q.quit && InRange(WM_QUIT, filterMin, filterMax)) {
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, Now(), POINT{0, 0}};
    if (remove & PM_REMOVE) q.quit = false;
    return TRUE;
  }
  return FALSE;
}

BOOL PostThreadMessageA(DWORD thread, UINT message, WPARAM wParam, LPARAM lParam) {
  return Post(thread, nullptr, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  std::lock_guard<std::mutex> guard(Lock());
  Queue& q = OwnQueue();
  q.quit = true;
  q.quitCode = exitCode;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }  // no key messages to translate

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg && msg->hwnd) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}
