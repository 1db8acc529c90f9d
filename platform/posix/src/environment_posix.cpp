#include <cstdlib>
#include <cstring>

#include "tav/platform.h"

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  const char* value = name ? getenv(name) : nullptr;
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  size_t length = strlen(value);
  if (!buffer || length + 1 > size) return static_cast<DWORD>(length + 1);
  memcpy(buffer, value, length + 1);
  return static_cast<DWORD>(length);
}

BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
  if (!name || !*name || strchr(name, '=')) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int rc = value ? setenv(name, value, 1) : unsetenv(name);
  if (rc != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
  static const char kSystem[] = "/usr/lib";
  const UINT length = sizeof kSystem - 1;
  if (!buffer || size < length + 1) return length + 1;
  memcpy(buffer, kSystem, length + 1);
  return length;
}
