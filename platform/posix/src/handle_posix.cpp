#include <map>
#include <mutex>

#include "handle_table.h"
#include "tav/platform.h"

namespace {

std::mutex g_lock;
// Handle values step by 4 as on Windows; 0 and -1 never occur.
uintptr_t g_next = 0x100;

std::map<uintptr_t, std::unique_ptr<KernelObject>>& Table() {
  static auto* table = new std::map<uintptr_t, std::unique_ptr<KernelObject>>();
  return *table;
}

}  // namespace

HANDLE AddHandle(std::unique_ptr<KernelObject> object) {
  std::lock_guard<std::mutex> hold(g_lock);
  uintptr_t value = g_next;
  g_next += 4;
  Table()[value] = std::move(object);
  return reinterpret_cast<HANDLE>(value);
}

KernelObject* FindHandle(HANDLE handle, KernelObject::Kind kind) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = Table().find(reinterpret_cast<uintptr_t>(handle));
  if (it == Table().end() || it->second->kind() != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second.get();
}

namespace {

// Closes the handle when it is open and its kind is one the caller takes.
template <class Takes>
bool Remove(HANDLE handle, Takes takes) {
  std::unique_ptr<KernelObject> object;  // destroyed after the lock is released
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = Table().find(reinterpret_cast<uintptr_t>(handle));
  if (it == Table().end() || !takes(it->second->kind())) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  object = std::move(it->second);
  Table().erase(it);
  return true;
}

}  // namespace

bool RemoveHandle(HANDLE handle, KernelObject::Kind kind) {
  return Remove(handle, [kind](KernelObject::Kind k) { return k == kind; });
}

BOOL CloseHandle(HANDLE handle) {
  return Remove(handle, [](KernelObject::Kind k) { return k != KernelObject::kSearch; });
}

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }
