// tavilon-info on Windows: the plug-in reads the system registry; report text goes to a
// console in its own characters and anywhere else in UTF-8.
#include <fcntl.h>
#include <io.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/info/platform.h"
#include "host/lib/text_convert.h"
#include "tav/platform.h"

void PrepareStandardStreams() {
  // In text mode the C runtime would write each 0A as 0D 0A, so the same JSON would differ in
  // bytes from that written to a file opened as binary.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

bool RegistryFileSupported() { return false; }

bool UseRegistryFiles(const std::vector<std::string>& paths, std::string* error) {
  if (paths.empty()) return true;
  *error = paths.front() + ": registry files are not used on Windows";
  return false;
}


char PreferredPathSeparator() { return '\\'; }

FILE* CreateNewFile(const std::string& path) {
  // With _O_EXCL the check for an existing file and the creation are one step: a file that appears
  // after CommandOutput::Open looked for the name makes this fail instead of being overwritten.
  int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, 0666);
  if (fd < 0) return nullptr;
  FILE* file = _fdopen(fd, "wb");
  // Once _fdopen succeeds, fclose on the stream closes the descriptor too; only on failure is it
  // still ours to close.
  if (!file) _close(fd);
  return file;
}

bool DriveMapSupported() { return false; }

bool UseDriveMap(const std::vector<std::string>&, std::string*) { return false; }

bool WriteReportText(FILE* stream, const std::string& text) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  // GetConsoleMode succeeds only for a console handle, which makes it the test here; a file or
  // pipe fails it and takes the UTF-8 path below.
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    // WriteConsoleW bypasses the stream's buffer, so text still waiting there must go out first to
    // keep its place.
    fflush(stream);
    const std::wstring wide = ItemTextToWide(text);
    size_t done = 0;
    while (done < wide.size()) {
      // Goes out in pieces of at most 8192 UTF-16 units: 20000 units become 8192, 8192 and 3616.
      DWORD chunk = static_cast<DWORD>(wide.size() - done > 8192 ? 8192 : wide.size() - done);
      DWORD written = 0;
      // A call that succeeds but writes nothing counts as a failure, or the loop would never end.
      if (!WriteConsoleW(handle, wide.data() + done, chunk, &written, nullptr) || written == 0)
        return false;
      done += written;
    }
    return true;
  }
  const std::string utf8 = ItemTextToUtf8(text);
  return fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
}

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

std::string CommandLineTextToAnsi(const std::string& text) { return text; }

void SetHostPathVariable(const char* name, const char* path) {
  // A null path deletes the variable. This changes the process environment, which programs started
  // by StartProgram inherit, but not the copy that getenv reads.
  SetEnvironmentVariableA(name, path);  // code page 932 both
}

std::string SelfPath() {
  char path[MAX_PATH + 1] = {0};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A path too long for the buffer is cut and answered as n equal to MAX_PATH, so that case gives
  // an empty text rather than a wrong path.
  return n > 0 && n < MAX_PATH ? std::string(path, n) : std::string();
}

namespace {

// One argument as the C runtime's command-line parser reads it back: in quotes, with the
// backslashes before a quote (and before the closing quote) doubled. The argument is a
// code-page text, walked by characters as the parser walks it: the second byte of a
// double-byte character (5C in ソ or 表) is no backslash.
void AppendQuoted(std::string& line, const std::string& argument) {
  // Quotes are put around every argument, so an empty one or one with spaces stays a single
  // argument.
  line += '"';
  size_t backslashes = 0;
  for (size_t i = 0; i < argument.size(); ++i) {
    const char c = argument[i];
    // Backslashes held back before a double-byte character are written undoubled, as no quote
    // follows them, and both bytes are copied together so the second is never examined alone.
    if (IsDBCSLeadByte(static_cast<BYTE>(c)) && i + 1 < argument.size()) {
      line.append(backslashes, '\\');
      backslashes = 0;
      line += c;
      line += argument[++i];
      continue;
    }
    if (c == '\\') {
      // Held back, because how many to write depends on the character that follows.
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes three (1 * 2 + 1): two read back as one backslash, the
    // third escapes the quote. Before another character the count is unchanged.
    line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, '\\');
  line += '"';
}

}  // namespace

intptr_t StartProgram(const std::string& path, const std::vector<std::string>& arguments,
                      const std::string& errorFile, std::string* error) {
  // TRUE makes the handles opened with it inheritable; the child can use them as its standard
  // streams only with this and the TRUE passed to CreateProcessA.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE errors = CreateFileA(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE null = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            &inherit, OPEN_EXISTING, 0, nullptr);
  if (errors == INVALID_HANDLE_VALUE || null == INVALID_HANDLE_VALUE) {
    if (errors != INVALID_HANDLE_VALUE) CloseHandle(errors);
    if (null != INVALID_HANDLE_VALUE) CloseHandle(null);
    *error = errorFile + ": cannot be written";
    return 0;
  }
  std::string line;
  for (const std::string& a : arguments) {
    if (!line.empty()) line += ' ';
    AppendQuoted(line, a);
  }
  STARTUPINFOA startup;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null;
  startup.hStdOutput = null;
  startup.hStdError = errors;
  PROCESS_INFORMATION process;
  memset(&process, 0, sizeof process);
  // CreateProcessA takes a pointer to non-const text, so it gets a writable, terminated copy of
  // the line.
  std::vector<char> commandLine(line.begin(), line.end());
  commandLine.push_back('\0');
  const BOOL started = CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, nullptr, &startup, &process);
  // The child holds its own inherited copies, so ours are closed whether or not it started.
  CloseHandle(errors);
  CloseHandle(null);
  if (!started) {
    *error = path + ": cannot be started (error " + std::to_string(GetLastError()) + ")";
    return 0;
  }
  CloseHandle(process.hThread);
  // The process handle stays open as the caller's token for the run, until WaitForProgram closes
  // it.
  return reinterpret_cast<intptr_t>(process.hProcess);
}

intptr_t WaitForProgram(const std::vector<intptr_t>& running, int* status) {
  if (running.empty()) return 0;
  std::vector<HANDLE> handles;
  for (intptr_t r : running) handles.push_back(reinterpret_cast<HANDLE>(r));
  // At most 64 handles at once: the runs are started no more than that many at a time.
  const DWORD count = static_cast<DWORD>(handles.size() > MAXIMUM_WAIT_OBJECTS
                                             ? MAXIMUM_WAIT_OBJECTS : handles.size());
  // FALSE waits for any one run; if several have ended, the lowest index is answered and the
  // others are left for later calls.
  const DWORD which = WaitForMultipleObjects(count, handles.data(), FALSE, INFINITE);
  if (which >= WAIT_OBJECT_0 + count) return 0;
  HANDLE done = handles[which - WAIT_OBJECT_0];
  DWORD code = 0;
  *status = GetExitCodeProcess(done, &code) ? static_cast<int>(code) : -1;
  // The value returned is already closed: it only tells the caller which entry to take out of its
  // running list and must not be waited on again.
  CloseHandle(done);
  return reinterpret_cast<intptr_t>(done);
}

std::string OsIdentityOf(const std::string&) { return std::string(); }

unsigned ProcessorCount() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1u;
}
