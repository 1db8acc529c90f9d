/*
 * Tells how the process is run, finds the Windows folder and fetches system and label texts. The
 * remote-client check compares two environment variables, while the terminal server check combines
 * the version predicates with a registry value. GetWindowsDir builds on that check and on
 * ExpandEnvironmentText. The error-text functions share MessageText, whose buffer comes from the
 * system and must be released with LocalFree; LoadResourceText uses one static buffer instead.
 */
#include "osquery/session.h"

#include <cstring>
#include <string>
#include <vector>

#include "items/labels.h"
#include "osquery/os_version.h"
#include "osquery/registry_text.h"
#include "tav/platform.h"

namespace {

// An environment text read into a 256-character buffer; false when unset or too long
// (the text is then empty).
bool ReadEnvironment(const char* name, std::string* value) {
  value->clear();
  char buffer[256];
  // A set but empty variable also gives length 0. Clearing the last error first keeps an old code
  // from being taken for the answer of this call.
  SetLastError(ERROR_SUCCESS);
  DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
  // When the buffer is too small, the answer is the size needed with its NUL, so 255 characters is
  // the longest value that fits.
  if (n >= sizeof buffer) return false;
  if (n == 0) return GetLastError() != ERROR_ENVVAR_NOT_FOUND;
  value->assign(buffer, n);
  return true;
}

// Drops blanks at the end only and upper-cases the rest; blanks at the start still count in a
// comparison.
std::string Normalised(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n' || text.back() == '\v' || text.back() == '\f')) {
    text.pop_back();
  }
  if (!text.empty()) CharUpperBuffA(&text[0], static_cast<DWORD>(text.size()));
  return text;
}

char* MessageText(DWORD code) {
  char* text = nullptr;
  // With ALLOCATE_BUFFER the system writes the address of its own buffer into text, hence the
  // address of the pointer cast to a string.
  DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPSTR>(&text), 0,
      nullptr);
  if (n == 0) return nullptr;
  return text;
}

char g_resourceText[1024];

}  // namespace

int IsRemoteClient() {
  std::string client, computer;
  if (!ReadEnvironment("CLIENTNAME", &client)) return 0;
  // The result is not needed: a failed read leaves computer empty, and any client name that is not
  // blank then counts as remote.
  ReadEnvironment("COMPUTERNAME", &computer);
  return Normalised(client) == Normalised(computer) ? 0 : 1;
}

int IsRemoteSession() { return GetSystemMetrics(SM_REMOTESESSION); }

int IsTerminalServer() {
  if (!IsWinNTMajor(4) || !IsNTServer()) return 0;
  std::string suite;
  if (ReadRegistryTextValue(HKEY_LOCAL_MACHINE, kProductOptions, "ProductSuite", 512, &suite) !=
      RegistryRead::kRead) {
    return 0;
  }
  return suite == "Terminal Server";
}

uint32_t GetWindowsDir(char* buffer, uint32_t size) {
  if (!buffer || size == 0) return GetWindowsDirectoryA(nullptr, 0);
  UINT result = GetWindowsDirectoryA(buffer, size);
  // A result of at least size is the size needed, not a length, so it goes back to the caller
  // before any expansion is tried.
  if (result == 0 || result >= size || !IsTerminalServer()) return result;
  std::string expanded;
  // Only a real expansion replaces the folder: an unset variable stays "%windir%".
  if (!ExpandEnvironmentText("%windir%", &expanded) || expanded.empty() ||
      expanded[0] == '%' || expanded.size() > MAX_PATH || expanded.size() + 1 > size) {
    return result;
  }
  // The length checked above leaves room for the NUL, which is copied along.
  memcpy(buffer, expanded.c_str(), expanded.size() + 1);
  return static_cast<uint32_t>(expanded.size());
}

bool ExpandEnvironmentText(const char* source, std::string* text) {
  // With no buffer the call only reports the size needed.
  DWORD n = ExpandEnvironmentStringsA(source, nullptr, 0);
  // A second look when the environment grew in between; the environment is bounded.
  for (int attempt = 0; attempt < 2 && n > 0 && n < 0x10000000u; ++attempt) {
    // Two bytes for every character counted: room whichever way the answer counts.
    std::vector<char> buffer(static_cast<size_t>(n) * 2 + 1, '\0');
    const DWORD m = ExpandEnvironmentStringsA(source, buffer.data(),
                                              static_cast<DWORD>(buffer.size()));
    if (m == 0) return false;
    const size_t length = strnlen(buffer.data(), buffer.size());
    // An answer above n means the text has outgrown the first count, so the loop goes round with
    // the new one.
    if (m <= n && length < buffer.size()) {
      text->assign(buffer.data(), length);
      return true;
    }
    n = m;
  }
  return false;
}

char* FormatLastError(char* buffer, uint32_t size) {
  // Read before anything else, since later system calls may change the thread's last error.
  const DWORD code = GetLastError();
  if (!buffer || size == 0) return buffer;
  buffer[0] = '\0';
  char* text = MessageText(code);
  if (!text) return buffer;
  const size_t length = strlen(text);
  // With size 8 at most 7 bytes are copied, and with size 1 only the NUL is written.
  const size_t n = length < size - 1 ? length : size - 1;
  memcpy(buffer, text, n);
  buffer[n] = '\0';
  LocalFree(text);
  return buffer;
}

char* AllocLastErrorText() { return MessageText(GetLastError()); }

char* AllocErrorText(uint32_t code) { return MessageText(code); }

const char* LoadResourceText(int id) {
  // Clearing the whole buffer also ends the text: at most 1023 bytes are copied below, without a
  // NUL of their own.
  memset(g_resourceText, 0, sizeof g_resourceText);
  int length = 0;
  const char* text = FindLabel(id, &length);
  if (text && length > 0) {
    const size_t n = static_cast<size_t>(length) < sizeof g_resourceText - 1
                         ? static_cast<size_t>(length)
                         : sizeof g_resourceText - 1;
    memcpy(g_resourceText, text, n);
  }
  return g_resourceText;
}
