// The environment calls. Plain C memory here, no standard containers: a module that takes
// only these calls (the log module) stays free of the C++ runtime's string and exception
// objects, whose unique symbols would keep it from being unloaded.
#include <strings.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "tav/platform.h"

extern char** environ;

namespace {

// A growable byte buffer over malloc; a failed allocation leaves it marked failed.
struct Bytes {
  char* data = nullptr;
  size_t size = 0;
  size_t capacity = 0;
  bool failed = false;
  Bytes() = default;
  Bytes(const Bytes&) = delete;
  Bytes& operator=(const Bytes&) = delete;
  ~Bytes() { free(data); }
  void clear() { size = 0; }
  bool reserve(size_t n) {
    if (n <= capacity) return true;
    size_t grown = capacity ? capacity * 2 : 64;
    if (grown < n) grown = n;
    char* more = static_cast<char*>(realloc(data, grown));
    if (!more) {
      failed = true;
      return false;
    }
    data = more;
    capacity = grown;
    return true;
  }
  void append(const char* from, size_t n) {
    if (n == 0 || !reserve(size + n)) return;
    memcpy(data + size, from, n);
    size += n;
  }
  void push_back(char c) { append(&c, 1); }
};

// Converts between code pages through UTF-16; the result has no NUL. false when the text
// does not convert.
bool Convert(const char* text, size_t length, UINT from, UINT to, Bytes* out) {
  out->clear();
  if (length == 0) return true;
  if (length > INT_MAX / 4) return false;
  const int inLength = static_cast<int>(length);
  const int wide = MultiByteToWideChar(from, 0, text, inLength, nullptr, 0);
  if (wide <= 0) return false;
  WCHAR* units = static_cast<WCHAR*>(malloc(static_cast<size_t>(wide) * sizeof(WCHAR)));
  if (!units) return false;
  MultiByteToWideChar(from, 0, text, inLength, units, wide);
  const int bytes = WideCharToMultiByte(to, 0, units, wide, nullptr, 0, nullptr, nullptr);
  bool ok = bytes > 0 && out->reserve(static_cast<size_t>(bytes));
  if (ok) {
    WideCharToMultiByte(to, 0, units, wide, out->data, bytes, nullptr, nullptr);
    out->size = static_cast<size_t>(bytes);
  }
  free(units);
  return ok;
}

// The environment entry ("NAME=value", UTF-8) whose name equals the ANSI name without
// regard to ASCII case; nameLength gets the length of its name. Null when there is none.
const char* FindEntry(const char* name, size_t nameLength, size_t* hostNameLength) {
  Bytes wanted;
  if (nameLength == 0 || !Convert(name, nameLength, CP_ACP, CP_UTF8, &wanted)) return nullptr;
  for (char** entry = environ; entry && *entry; ++entry) {
    const char* text = *entry;
    // Names may start with '=' (the drive folders of Windows): the separator is the first
    // '=' after the first character.
    const char* eq = text[0] ? strchr(text + 1, '=') : nullptr;
    if (!eq) continue;
    const size_t length = static_cast<size_t>(eq - text);
    if (length == wanted.size && strncasecmp(text, wanted.data, length) == 0) {
      *hostNameLength = length;
      return text;
    }
  }
  return nullptr;
}

// The value of a variable in the ANSI code page; false when it is not set.
bool ValueOf(const char* name, size_t nameLength, Bytes* value) {
  size_t hostLength = 0;
  const char* entry = FindEntry(name, nameLength, &hostLength);
  if (!entry) return false;
  const char* utf8 = entry + hostLength + 1;
  return Convert(utf8, strlen(utf8), CP_UTF8, CP_ACP, value);
}

}  // namespace

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  Bytes value;
  if (!name || !ValueOf(name, strlen(name), &value)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  const size_t length = value.size;
  if (!buffer || length + 1 > size) return static_cast<DWORD>(length + 1);
  if (length) memcpy(buffer, value.data, length);
  buffer[length] = '\0';
  if (length == 0) SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(length);
}

BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
  if (!name || !*name || strchr(name + 1, '=')) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A variable that exists under another case keeps its own name.
  Bytes hostName;
  size_t hostLength = 0;
  if (const char* entry = FindEntry(name, strlen(name), &hostLength)) {
    hostName.append(entry, hostLength);
  } else if (!Convert(name, strlen(name), CP_ACP, CP_UTF8, &hostName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  hostName.push_back('\0');
  int rc = -1;
  if (hostName.failed) {
    rc = -1;
  } else if (value) {
    Bytes utf8;
    Convert(value, strlen(value), CP_ACP, CP_UTF8, &utf8);
    utf8.push_back('\0');
    if (!utf8.failed) rc = setenv(hostName.data, utf8.data, 1);
  } else {
    rc = unsetenv(hostName.data);
  }
  if (rc != 0) {
    SetLastError(value ? ERROR_NOT_ENOUGH_MEMORY : ERROR_ENVVAR_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR target, DWORD size) {
  if (!source) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Bytes out;
  const char* at = source;
  while (*at) {
    const char* open = strchr(at, '%');
    if (!open) {
      out.append(at, strlen(at));
      break;
    }
    out.append(at, static_cast<size_t>(open - at));
    const char* close = strchr(open + 1, '%');
    if (!close) {
      out.append(open, strlen(open));
      break;
    }
    Bytes value;
    const size_t nameLength = static_cast<size_t>(close - open - 1);
    if (nameLength > 0 && ValueOf(open + 1, nameLength, &value)) {
      out.append(value.data, value.size);
    } else {
      out.append(open, static_cast<size_t>(close - open) + 1);  // not a variable: kept
    }
    at = close + 1;
  }
  if (out.failed) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  // As the system answers: the count of characters with the NUL (a double-byte character
  // counts one), not of bytes. The expansion is cut to size - 1 characters and a NUL; when
  // those bytes do not fit, the whole characters that fit are written without a NUL.
  DWORD characters = 1;
  size_t cut = out.size;  // bytes of the first size - 1 characters
  for (size_t i = 0; i < out.size; ++characters) {
    if (size > 0 && characters == size && cut == out.size) cut = i;
    i += IsDBCSLeadByte(static_cast<BYTE>(out.data[i])) && i + 1 < out.size ? 2 : 1;
  }
  if (size == 0 || !target) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return characters;
  }
  if (cut + 1 <= size) {
    if (cut) memcpy(target, out.data, cut);
    target[cut] = '\0';
    if (characters > size) SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return characters;
  }
  size_t fits = 0;
  while (fits < cut) {
    const size_t n = IsDBCSLeadByte(static_cast<BYTE>(out.data[fits])) && fits + 1 < cut ? 2 : 1;
    if (fits + n > size) break;
    fits += n;
  }
  if (fits) memcpy(target, out.data, fits);
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return characters;
}
