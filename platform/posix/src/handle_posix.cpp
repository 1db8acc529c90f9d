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

BOOL CloseHandle(HANDLE handle) {
  std::unique_ptr<KernelObject> object;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = Table().find(reinterpret_cast<uintptr_t>(handle));
    if (it == Table().end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    object = std::move(it->second);
    Table().erase(it);
  }
  return TRUE;
}

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }
