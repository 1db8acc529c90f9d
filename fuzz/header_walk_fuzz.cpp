// Fuzzes the file services over arbitrary file contents: the header walk (kind, link time
// stamp, checksum), the version readers on top of the system's version calls, and
// GetFileInformation, all through a real file that each input is written to.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fileinfo/file_header.h"
#include "fileinfo/version_info.h"

namespace {

// The file each input is written to, removed when the run ends.
const std::string& InputPath() {
  static const std::string path = "/tmp/tavilon-header-fuzz-" + std::to_string(getpid());
  static const int removed = atexit([] { remove(InputPath().c_str()); });
  (void)removed;
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = InputPath().c_str();
  FILE* f = fopen(path, "wb");
  if (!f) return 0;
  if (size) fwrite(data, 1, size, f);
  fclose(f);

  const int kind = GetExecutableKind(path);
  if (kind < -1 || kind > 3) abort();
  uint32_t stamp = 0, checksum = 0;
  if (GetLinkTimeStamp(path, &stamp) && kind != 3) abort();
  if (GetExecutableChecksum(path, &checksum) && kind != 3) abort();
  int a, b, c, d;
  GetFixedFileVersion(path, &a, &b, &c, &d);
  GetFileVersionNumbers(path, &a, &b, &c, &d);
  char text[16];
  if (GetVersionCompanyName(path, text, sizeof text) && !memchr(text, 0, sizeof text)) abort();

  std::vector<std::vector<char>> buffers(11, std::vector<char>(8, 'x'));
  FileInformation info;
  for (int i = 0; i < 11; ++i) info.texts[i] = TextDestination{buffers[i].data(), 8};
  const int flags = GetFileInformation(path, &info);
  if (flags != -1 && (flags & ~0x3FFFF)) abort();
  for (const std::vector<char>& buffer : buffers)
    if (buffer[7] != 'x' && buffer[7] != 0) abort();
  return 0;
}
