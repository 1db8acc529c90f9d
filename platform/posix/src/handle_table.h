// Handles of the POSIX layer: files and access tokens share one table, as they share
// CloseHandle on Windows, and file searches take their numbers from it too (closed by
// FindClose only), so no two open handles ever have the same value. A handle is an opaque number, never a pointer into our memory, so
// a stale or made-up handle is recognised and refused with ERROR_INVALID_HANDLE.
#pragma once
#include <memory>

#include "tav/win/types.h"

class KernelObject {
 public:
  enum Kind { kFile, kToken, kSearch };
  explicit KernelObject(Kind kind) : kind_(kind) {}
  virtual ~KernelObject() = default;
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// Takes the object and answers its new handle (never null, never INVALID_HANDLE_VALUE).
HANDLE AddHandle(std::unique_ptr<KernelObject> object);
// The object of a handle when it is open and of the kind; otherwise null with
// ERROR_INVALID_HANDLE set. The pointer stays valid until the handle is closed.
KernelObject* FindHandle(HANDLE handle, KernelObject::Kind kind);
// Closes the handle when it is open and of the kind; otherwise false with
// ERROR_INVALID_HANDLE set. (CloseHandle closes files and tokens, not searches.)
bool RemoveHandle(HANDLE handle, KernelObject::Kind kind);
