// Fuzzes the POSIX layer's version-resource reader over arbitrary file bytes: finding the
// resource of a PE or NE image, the block GetFileVersionInfoA makes of it, and the
// queries VerQueryValueA answers; the input is also taken as a block itself. Every value
// handed out must lie inside the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/src/version_reader.h"

namespace {

void Query(std::vector<uint8_t>& block, const char* path) {
  void* value = nullptr;
  UINT length = 0;
  if (!tav::QueryVersionValue(block.data(), path, &value, &length)) return;
  const uint8_t* p = static_cast<const uint8_t*>(value);
  if (p < block.data() || p + length > block.data() + block.size()) abort();
  volatile uint8_t sink = 0;
  for (UINT i = 0; i < length; ++i) sink = sink ^ p[i];
  (void)sink;
}

void Queries(std::vector<uint8_t>& block) {
  static const char* const kPaths[] = {
      "\\", "", "\\VarFileInfo\\Translation", "\\StringFileInfo",
      "\\StringFileInfo\\040904b0\\CompanyName", "\\\\stringfileinfo\\\\040904B0\\FileVersion\\",
      "\\StringFileInfo\\041104b0\\FileDescription", "VarFileInfo"};
  for (const char* path : kPaths) Query(block, path);
}

// The block of `size` bytes GetFileVersionInfoA would hand out for these resource bytes.
void AsBlock(const uint8_t* data, size_t copied, size_t capacity, bool unicode) {
  std::vector<uint8_t> block(capacity, 0);
  if (copied > capacity) copied = capacity;
  if (copied) memcpy(block.data(), data, copied);
  tav::PrepareBlock(block.data(), copied, capacity, unicode);
  Queries(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tav::MemorySource source(data, size);
  tav::VersionSpot spot;
  if (tav::FindVersionResource(source, tav::kVersionLanguages, tav::kVersionLanguageCount,
                               &spot)) {
    if (spot.offset > size || spot.length > size - spot.offset) abort();
    const uint32_t announced = tav::AnnouncedBlockSize(spot);
    if (announced && announced <= (1u << 20))
      AsBlock(data + spot.offset, spot.length, announced,
              spot.format == tav::VersionFormat::kPe);
  }
  // The bytes as a block, in a buffer of the announced size and in a tight one.
  if (size >= 6 && size <= 0x10000) {
    AsBlock(data, size, size * 2 + 4, true);
    AsBlock(data, size, size, false);
  }
  return 0;
}
