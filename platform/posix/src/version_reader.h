// The version resource of PE (32- and 64-bit) and NE files, read from bytes the way the
// system's version library finds it, and the version-information block it hands out.
//
// Every read goes through a ByteSource and is checked against the bytes it delivers: no
// offset, RVA, section or size is trusted before it has been compared with the source's
// size; the PE resource directory is walked exactly three levels (type, name, language);
// entry counts are bounded by the bytes present; version-block nodes are at least their
// header long and lie inside their parent, keys are terminated inside their node.
#pragma once
#include <cstddef>
#include <cstdint>

#include "tav/platform.h"

namespace tav {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly n bytes at offset; false (and nothing promised about out) otherwise.
  virtual bool ReadAt(uint64_t offset, void* out, size_t n) = 0;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* out, size_t n) override;

 private:
  const uint8_t* data_;
  size_t size_;
};

enum class VersionFormat { kNone, kPe, kNe };

// Where the version resource (type 16, id 1) lies in the file.
struct VersionSpot {
  VersionFormat format = VersionFormat::kNone;
  uint64_t offset = 0;
  uint32_t length = 0;
};

// The languages tried, in order, before the first language entry of the version resource:
// the neutral language, the user's language, its neutral sublanguage, then US English.
// Here the user's language is Japanese, the language of code page 932.
extern const uint16_t kVersionLanguages[];
extern const size_t kVersionLanguageCount;

// Finds the version resource: a valid PE image's resource directory first, then the
// resource table of an NE file. The PE language is the first of `languages` present, else
// the first language entry. Answers false when there is none or it does not lie wholly in
// the source.
bool FindVersionResource(ByteSource& source, const uint16_t* languages, size_t count,
                         VersionSpot* spot);

// The size GetFileVersionInfoSizeA announces for the resource: twice its length plus 4 for
// a PE file (room for the ANSI copies of its texts), (length - 52) * 4 for an NE file.
// 0 when the resource is too short to hold a block header (and, for NE, the fixed part).
uint32_t AnnouncedBlockSize(const VersionSpot& spot);

// Makes the first `copied` bytes of a buffer of `capacity` bytes, read from the resource,
// the block GetFileVersionInfoA hands out: a Unicode block gets the mark "FE2X" after its
// root node when it comes from a PE file and the buffer has room for the mark. A root node
// longer than what the buffer holds (its bytes and, for a Unicode block, the ANSI copies
// after them) is shortened to fit, so that VerQueryValueA never leaves the buffer.
void PrepareBlock(uint8_t* block, size_t copied, size_t capacity, bool markUnicode);

// VerQueryValueA over a block PrepareBlock made.
BOOL QueryVersionValue(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length);

}  // namespace tav
