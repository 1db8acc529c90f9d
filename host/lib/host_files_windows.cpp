// The host's file calls on Windows: the ANSI calls, which take names in the ANSI code page
// as the system does (and are on every release from NT 4.0 and 95 on).
#include <vector>

#include "host/lib/host_files.h"
#include "host/lib/path_text.h"
#include "tav/platform.h"

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

size_t FileNameCharLength(const std::string& text, size_t at) {
  return IsDBCSLeadByte(static_cast<BYTE>(text[at])) && at + 1 < text.size() &&
                 text[at + 1] != '\0'
             ? 2
             : 1;
}

namespace {

// The system's text for the last error, on one line.
std::string LastErrorText() {
  const DWORD code = GetLastError();
  char* text = nullptr;
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string line = n && text ? std::string(text, n) : std::string();
  if (text) LocalFree(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ' ||
                           line.back() == '.'))
    line.pop_back();
  return line.empty() ? "error " + std::to_string(code) : line;
}

bool IsMissing(DWORD code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
         code == ERROR_INVALID_NAME || code == ERROR_BAD_NETPATH ||
         code == ERROR_INVALID_DRIVE || code == ERROR_BAD_PATHNAME;
}

HANDLE OpenForQuery(const std::string& path, DWORD access) {
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// path with a separator before the name.
std::string Join(const std::string& path, const std::string& name) {
  return path.empty() || EndsInPathSeparator(path) ? path + name : path + "\\" + name;
}

}  // namespace

FileKind KindOfFile(const std::string& path, bool followLinks, std::string* why) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (IsMissing(code)) return FileKind::kMissing;
    // A device (NUL, CON, COM1) has no attributes on some releases: it opens all the same.
    HANDLE handle = OpenForQuery(path, 0);
    if (handle != INVALID_HANDLE_VALUE) {
      CloseHandle(handle);
      return FileKind::kOther;
    }
    SetLastError(code);
    if (why) *why = LastErrorText();
    return FileKind::kError;
  }
  if (!followLinks && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return FileKind::kLink;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::kFolder;
  // A device or a pipe under a file's name: only a disk file is a file.
  HANDLE handle = OpenForQuery(path, 0);
  if (handle == INVALID_HANDLE_VALUE) return FileKind::kFile;
  const DWORD type = GetFileType(handle);
  CloseHandle(handle);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_UNKNOWN ? FileKind::kFile : FileKind::kOther;
}

bool SizeOfFile(const std::string& path, uint64_t* size, std::string* why) {
  *size = 0;
  HANDLE handle = OpenForQuery(path, 0);
  if (handle == INVALID_HANDLE_VALUE) {
    if (why) *why = LastErrorText();
    return false;
  }
  DWORD high = 0;
  SetLastError(NO_ERROR);
  const DWORD low = GetFileSize(handle, &high);
  const bool ok = low != INVALID_FILE_SIZE || GetLastError() == NO_ERROR;
  if (!ok && why) *why = LastErrorText();
  CloseHandle(handle);
  if (ok) *size = (static_cast<uint64_t>(high) << 32) | low;
  return ok;
}

bool ReadableFile::Open(const std::string& path) {
  Close();
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  handle_ = handle;
  return true;
}

bool ReadableFile::Seek(uint64_t offset) {
  if (!handle_) return false;
  LONG high = static_cast<LONG>(offset >> 32);
  SetLastError(NO_ERROR);
  const DWORD low = SetFilePointer(static_cast<HANDLE>(handle_),
                                   static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN);
  return low != INVALID_SET_FILE_POINTER || GetLastError() == NO_ERROR;
}

bool ReadableFile::Read(void* buffer, size_t count, size_t* got) {
  *got = 0;
  if (!handle_) return false;
  while (*got < count) {
    const size_t left = count - *got;
    const DWORD chunk = left > 0x10000000u ? 0x10000000u : static_cast<DWORD>(left);
    DWORD n = 0;
    if (!ReadFile(static_cast<HANDLE>(handle_), static_cast<char*>(buffer) + *got, chunk, &n,
                  nullptr))
      return false;
    if (n == 0) break;
    *got += n;
  }
  return true;
}

void ReadableFile::Close() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}

bool MakeFolder(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != 0; }

bool RemoveFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // A folder link (junction) goes as a folder does, without touching what it leads to.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryA(path.c_str()) != 0;
  if (attributes & FILE_ATTRIBUTE_READONLY)
    SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  return DeleteFileA(path.c_str()) != 0;
}

bool RemoveTree(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return IsMissing(GetLastError());
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return RemoveFile(path);
  // Depth first with a list of its own: the folders still to empty, each removed once
  // everything in it is gone.
  struct Pending {
    std::string path;
    bool listed;
  };
  std::vector<Pending> pending{{path, false}};
  bool ok = true;
  while (!pending.empty()) {
    if (pending.back().listed) {
      ok = RemoveDirectoryA(pending.back().path.c_str()) != 0 && ok;
      pending.pop_back();
      continue;
    }
    pending.back().listed = true;
    const std::string folder = pending.back().path;
    std::vector<std::string> names;
    if (!ListFolder(folder, &names, nullptr)) {
      ok = false;
      continue;
    }
    for (const std::string& name : names) {
      const std::string inside = Join(folder, name);
      const DWORD a = GetFileAttributesA(inside.c_str());
      if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) &&
          !(a & FILE_ATTRIBUTE_REPARSE_POINT)) {
        pending.push_back({inside, false});
      } else {
        ok = RemoveFile(inside) && ok;
      }
    }
  }
  return ok;
}

bool RenameFile(const std::string& from, const std::string& to, std::string* why) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  if (why) *why = LastErrorText();
  return false;
}

bool ListFolder(const std::string& path, std::vector<std::string>* names, std::string* why) {
  names->clear();
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(Join(path, "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) {
    // An empty root holds not even "." and "..".
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return true;
    if (why) *why = LastErrorText();
    return false;
  }
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names->push_back(name);
  } while (FindNextFileA(find, &found));
  const DWORD code = GetLastError();
  FindClose(find);
  if (code != ERROR_NO_MORE_FILES) {
    SetLastError(code);
    if (why) *why = LastErrorText();
    return false;
  }
  return true;
}

std::string AbsolutePath(const std::string& path) {
  char* part = nullptr;
  const DWORD need = GetFullPathNameA(path.c_str(), 0, nullptr, &part);
  if (need == 0) return path;
  // Some systems (Wine among them) count the characters of a double-byte text, not its
  // bytes: room for two bytes each, and the length taken from the text in the buffer.
  std::vector<char> buffer(2 * static_cast<size_t>(need) + 2, '\0');
  const DWORD n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size() - 1),
                                   buffer.data(), &part);
  if (n == 0 || n >= buffer.size() - 1) return path;
  return std::string(buffer.data());
}

std::string FileIdentity(const std::string& path) {
  // A folder opens only with the backup-semantics flag (every NT release has it).
  HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::string();
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!ok) return std::string();
  return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) +
         ":" + std::to_string(info.nFileIndexLow);
}

std::string TemporaryFolder() {
  char buffer[MAX_PATH + 1] = {0};
  const DWORD n = GetTempPathA(MAX_PATH, buffer);
  return n > 0 && n < MAX_PATH ? std::string(buffer) : std::string();
}
