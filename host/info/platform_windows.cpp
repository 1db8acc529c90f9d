// tavilon-info on Windows: the plug-in reads the system registry; report text goes to a
// console in its own characters and anywhere else in UTF-8.
#include <fcntl.h>
#include <io.h>

#include <vector>

#include "host/info/platform.h"
#include "host/lib/text_convert.h"
#include "tav/platform.h"

void PrepareStandardStreams() {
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
  int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, 0666);
  if (fd < 0) return nullptr;
  FILE* file = _fdopen(fd, "wb");
  if (!file) _close(fd);
  return file;
}

bool DriveMapSupported() { return false; }

bool UseDriveMap(const std::vector<std::string>&, std::string*) { return false; }

bool WriteReportText(FILE* stream, const std::string& text) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    fflush(stream);
    const std::wstring wide = ItemTextToWide(text);
    size_t done = 0;
    while (done < wide.size()) {
      DWORD chunk = static_cast<DWORD>(wide.size() - done > 8192 ? 8192 : wide.size() - done);
      DWORD written = 0;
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
  SetEnvironmentVariableA(name, path);  // code page 932 both
}
