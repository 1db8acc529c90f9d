// The host's file calls: what the programs open, list, rename and measure goes through
// here (host_files_posix.cpp, host_files_windows.cpp). Every path is in the system's
// file-name encoding: on Windows the ANSI code page, as its ANSI calls take it (a
// double-byte character may end in the byte of '\\'); elsewhere the bytes the system takes
// (UTF-8 on Linux).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Whether the character separates folder names in a path: '/' everywhere, '\\' on
// Windows too (elsewhere a backslash is part of a name). Only for a whole character, as
// FileNameCharLength steps.
bool IsPathSeparator(char c);

// The length in bytes of the character that starts at text[at] (at < text.size()): one,
// or two for a double-byte character of the ANSI code page on Windows. Elsewhere one:
// a name's bytes never hide a '/' there.
size_t FileNameCharLength(const std::string& text, size_t at);

enum class FileKind { kMissing, kFile, kFolder, kLink, kOther, kError };

// What is at the path: a regular file, a folder, a symbolic link or junction (only when
// followLinks is false; otherwise what it leads to), something else (a device, a pipe),
// nothing, or kError with why (one line) when it cannot be told.
FileKind KindOfFile(const std::string& path, bool followLinks, std::string* why = nullptr);

// The size of the file in bytes; false with why.
bool SizeOfFile(const std::string& path, uint64_t* size, std::string* why);

// A file opened for reading, read in order from a place; closed when it goes.
class ReadableFile {
 public:
  ReadableFile() = default;
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;
  ~ReadableFile() { Close(); }
  bool Open(const std::string& path);
  // The next read starts at the offset.
  bool Seek(uint64_t offset);
  // Up to count bytes into buffer; *got 0 at the end of the file. false on an error.
  bool Read(void* buffer, size_t count, size_t* got);
  void Close();

 private:
  void* handle_ = nullptr;
};

// A new folder; false when there is something at the path or it cannot be made.
bool MakeFolder(const std::string& path);

// Removes a file, a link (never what it leads to) or an empty folder.
bool RemoveFile(const std::string& path);

// Removes the path and, for a folder, everything in it; a link inside is removed, never
// followed.
bool RemoveTree(const std::string& path);

// Renames from to to, replacing a file at to; false with why.
bool RenameFile(const std::string& from, const std::string& to, std::string* why);

// The names in a folder (without "." and ".."); false with why.
bool ListFolder(const std::string& path, std::vector<std::string>* names, std::string* why);

// The path made absolute against the current folder; the path itself when it cannot.
std::string AbsolutePath(const std::string& path);

// What tells one file or folder from every other on the machine, links resolved (the
// device and file numbers), so that a walk enters a folder reached twice only once; "" when
// it cannot be told.
std::string FileIdentity(const std::string& path);

// The folder for temporary files (with its closing separator where the system gives one);
// "" when there is none.
std::string TemporaryFolder();
