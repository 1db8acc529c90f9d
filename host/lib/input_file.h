// Input files the host reads whole (SMBIOS tables and dumps, answer files): regular files
// only, and no larger than kInputFileLimit, so that a device, a pipe or a huge sparse
// file is refused with a message instead of blocking the program or exhausting memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/lib/host_files.h"

// 64 MiB: far above any real SMBIOS table, dump or answer file (the largest tables seen
// are some tens of kilobytes).
constexpr size_t kInputFileLimit = 64u << 20;

// Whether the path names a regular file that can be read; false with error, one line
// naming the file and what is wrong ("no such file", "is a folder, not a file", "not a
// regular file", a symbolic-link loop, ...).
bool CheckInputFile(const std::string& path, std::string* error);

// The whole file into bytes, after the check above; a file longer than limit bytes is
// refused. false with error naming the file.
bool ReadInputFile(const std::string& path, std::string* bytes, std::string* error,
                   size_t limit = kInputFileLimit);
bool ReadInputFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error,
                   size_t limit = kInputFileLimit);

// A regular file read in order a block at a time, for inputs of any size that are never
// held whole (a file's hex dump).
class InputFileBlocks {
 public:
  // After the check above; size() is then the file's size. false with error naming the
  // file.
  bool Open(const std::string& path, std::string* error);
  uint64_t size() const { return size_; }
  // Moves to offset, at most size(). false when the file cannot be positioned there.
  bool Seek(uint64_t offset);
  // Reads n bytes into buffer: false when the file ends before them or cannot be read.
  bool Read(void* buffer, size_t n);

 private:
  ReadableFile file_;
  uint64_t size_ = 0;
};
