#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "drive_map.h"
#include "tav/platform.h"
#include "version_reader.h"

namespace {

// A file read at offsets, found through the drive map, opened for reading and closed
// with the object. A folder cannot be opened, as on Windows.
class FileSource : public tav::ByteSource {
 public:
  explicit FileSource(LPCSTR path) {
    if (!path) {
      error_ = ERROR_INVALID_PARAMETER;
      return;
    }
    fd_ = OpenWin32PathForReading(path);
    if (fd_ < 0) {
      error_ = GetLastError();
      return;
    }
    Accept();
  }
  ~FileSource() override {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  DWORD error() const { return error_; }
  uint64_t Size() const override { return size_; }
  // Reads through a few cached pages: the header walk and the resource search make many
  // small reads close to each other.
  bool ReadAt(uint64_t offset, void* out, size_t n) override {
    if (offset > size_ || n > size_ - offset) return false;
    char* p = static_cast<char*>(out);
    while (n) {
      const uint64_t index = offset / kPage;
      const Page* page = Load(index);
      if (!page) return false;
      const size_t within = static_cast<size_t>(offset - index * kPage);
      if (within >= page->bytes.size()) return false;
      const size_t take = std::min(n, page->bytes.size() - within);
      memcpy(p, page->bytes.data() + within, take);
      p += take;
      n -= take;
      offset += take;
    }
    return true;
  }

 private:
  // A regular file is taken; anything else cannot be opened, as on Windows.
  void Accept() {
    struct stat st;
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd_);
      fd_ = -1;
      error_ = ERROR_ACCESS_DENIED;
      return;
    }
    size_ = static_cast<uint64_t>(st.st_size);
  }

  static constexpr uint64_t kPage = 4096;
  static constexpr size_t kPages = 16;
  struct Page {
    uint64_t index;
    std::vector<uint8_t> bytes;
  };

  // The page, read when it is not cached (the oldest cached page makes room).
  const Page* Load(uint64_t index) {
    for (const Page& page : pages_)
      if (page.index == index) return &page;
    Page page{index, std::vector<uint8_t>(static_cast<size_t>(
                         std::min<uint64_t>(kPage, size_ - index * kPage)))};
    size_t done = 0;
    while (done < page.bytes.size()) {
      ssize_t got = pread(fd_, page.bytes.data() + done, page.bytes.size() - done,
                          static_cast<off_t>(index * kPage + done));
      if (got <= 0) return nullptr;
      done += static_cast<size_t>(got);
    }
    if (pages_.size() == kPages) pages_.erase(pages_.begin());
    pages_.push_back(std::move(page));
    return &pages_.back();
  }

  int fd_ = -1;
  uint64_t size_ = 0;
  DWORD error_ = 0;
  std::vector<Page> pages_;
};

// Finds the version resource of the file; on failure sets the error the system sets.
bool Locate(FileSource& source, tav::VersionSpot* spot) {
  if (!source.ok()) {
    SetLastError(source.error());
    return false;
  }
  if (!tav::FindVersionResource(source, tav::kVersionLanguages, tav::kVersionLanguageCount,
                                spot) ||
      tav::AnnouncedBlockSize(*spot) == 0) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return false;
  }
  return true;
}

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR path, LPDWORD handle) {
  if (handle) *handle = 0;
  FileSource source(path);
  tav::VersionSpot spot;
  if (!Locate(source, &spot)) return 0;
  SetLastError(0);
  return tav::AnnouncedBlockSize(spot);
}

BOOL GetFileVersionInfoA(LPCSTR path, DWORD, DWORD size, LPVOID data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FileSource source(path);
  tav::VersionSpot spot;
  if (!Locate(source, &spot)) return FALSE;
  size_t copied = spot.length < size ? spot.length : size;
  uint8_t* block = static_cast<uint8_t*>(data);
  if (copied && !source.ReadAt(spot.offset, block, copied)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return FALSE;
  }
  tav::PrepareBlock(block, copied, size, spot.format == tav::VersionFormat::kPe);
  SetLastError(0);
  return TRUE;
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length) {
  return tav::QueryVersionValue(block, subBlock, buffer, length);
}
