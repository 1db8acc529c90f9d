// The version resource of PE (32- and 64-bit) and NE files, found in bytes the way the
// system's version library finds it. Portable: the Linux layer's version calls read with
// it, and the file services of both builds check a file with it before they hand it to
// the system's version calls.
//
// Every read goes through a ByteSource and is checked against the bytes it delivers: no
// offset, RVA, section or size is trusted before it has been compared with the source's
// size; the PE resource directory is walked exactly three levels (type, name, language);
// entry counts are bounded by the bytes present; version-block nodes are at least their
// header long and lie inside their parent, keys are terminated inside their node.
#pragma once
#include <cstddef>
#include <cstdint>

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

// Whether the resource FindVersionResource found can be handed to the system's version
// calls, which trust it: a PE resource must hold at least a block header and its root
// node must not be longer than the resource (the system's version library walks the block
// by that length, past its copy). An NE resource, cut to the file's end by the finder, is
// taken. Only a found resource lies wholly inside the source.
bool VersionResourceIsWhole(ByteSource& source, const VersionSpot& spot);

}  // namespace tav
