#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ansi_text.h"
#include "env_lookup.h"
#include "tav/platform.h"

extern char** environ;

bool LookupEnvironment(const std::string& name, std::string* value, std::string* hostName) {
  if (name.empty()) return false;
  const std::string wanted = AnsiToUtf8(name);
  if (wanted.empty()) return false;
  for (char** entry = environ; entry && *entry; ++entry) {
    const char* text = *entry;
    // Names may start with '=' (the drive folders of Windows): the separator is the first
    // '=' after the first character.
    const char* eq = text[0] ? strchr(text + 1, '=') : nullptr;
    if (!eq) continue;
    const size_t length = static_cast<size_t>(eq - text);
    if (length == wanted.size() && strncasecmp(text, wanted.c_str(), length) == 0) {
      if (value) *value = Utf8ToAnsi(eq + 1);
      if (hostName) hostName->assign(text, length);
      return true;
    }
  }
  return false;
}

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  std::string value;
  if (!name || !LookupEnvironment(name, &value, nullptr)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  const size_t length = value.size();
  if (!buffer || length + 1 > size) return static_cast<DWORD>(length + 1);
  memcpy(buffer, value.c_str(), length + 1);
  if (length == 0) SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(length);
}

BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
  if (!name || !*name || strchr(name + 1, '=')) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string hostName;
  if (!LookupEnvironment(name, nullptr, &hostName)) hostName = AnsiToUtf8(name);
  int rc = value ? setenv(hostName.c_str(), AnsiToUtf8(value).c_str(), 1)
                 : unsetenv(hostName.c_str());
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
  const std::string text(source);
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find('%', at);
    if (open == std::string::npos) {
      out.append(text, at, std::string::npos);
      break;
    }
    out.append(text, at, open - at);
    const size_t close = text.find('%', open + 1);
    if (close == std::string::npos) {
      out.append(text, open, std::string::npos);
      break;
    }
    std::string value;
    const std::string name = text.substr(open + 1, close - open - 1);
    if (!name.empty() && LookupEnvironment(name, &value, nullptr)) {
      out += value;
    } else {
      out.append(text, open, close - open + 1);  // not a variable: kept with both %
    }
    at = close + 1;
  }
  const DWORD needed = static_cast<DWORD>(out.size() + 1);
  if (target && size >= needed) memcpy(target, out.c_str(), needed);
  return needed;
}
