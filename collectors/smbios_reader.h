// Bounded reading of SMBIOS data. A ByteView reads little-endian fields of a byte range;
// a StructureView reads one structure: its formatted area, as long as its length byte
// says, and its string set. Every read answers whether it lay inside, so nothing past the
// structure (or past the bytes that may be read) is ever looked at. The host's table walk
// and the collectors read through the same views. Header only: the host library takes it
// without linking the plug-in's core.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace smbios {

class ByteView {
 public:
  ByteView(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  // True when width bytes at offset lie inside the range.
  bool Inside(size_t offset, size_t width) const {
    return offset <= size_ && width <= size_ - offset;
  }
  bool Byte(size_t offset, uint8_t* out) const { return Read(offset, out); }
  bool Word(size_t offset, uint16_t* out) const { return Read(offset, out); }
  bool Dword(size_t offset, uint32_t* out) const { return Read(offset, out); }
  bool Qword(size_t offset, uint64_t* out) const { return Read(offset, out); }

 private:
  template <typename T>
  bool Read(size_t offset, T* out) const {
    if (!Inside(offset, sizeof(T))) return false;
    uint64_t v = 0;
    for (size_t i = sizeof(T); i-- > 0;) v = v << 8 | data_[offset + i];
    *out = static_cast<T>(v);
    return true;
  }

  const uint8_t* data_;
  size_t size_;
};

class StructureView {
 public:
  // Structures from host entry 1 come as a bare pointer: the host ends their string sets,
  // so only the formatted area bounds the reads.
  static constexpr size_t kUnbounded = SIZE_MAX;
  static constexpr size_t kHeaderSize = 4;

  // The structure at data, of which at most available bytes may be read.
  explicit StructureView(const uint8_t* data, size_t available = kUnbounded)
      : data_(data), available_(available) {}

  // True when the four header bytes can be read.
  bool HasHeader() const { return available_ >= kHeaderSize; }
  uint8_t type() const { return HasHeader() ? data_[0] : 0; }
  uint8_t length() const { return HasHeader() ? data_[1] : 0; }
  // The formatted area: length bytes, or what may be read of them.
  ByteView formatted() const {
    size_t n = length();
    return ByteView(data_, n < available_ ? n : available_);
  }
  bool Byte(size_t offset, uint8_t* out) const { return formatted().Byte(offset, out); }
  bool Word(size_t offset, uint16_t* out) const { return formatted().Word(offset, out); }
  bool Dword(size_t offset, uint32_t* out) const { return formatted().Dword(offset, out); }
  bool Has(size_t offset, size_t width = 1) const { return formatted().Inside(offset, width); }

  // The text of the string field at offset: false, with "" in out, when the field lies
  // outside the formatted area, holds string number 0 or a number past the string set.
  bool String(size_t offset, std::string* out) const {
    out->clear();
    uint8_t number = 0;
    if (!Byte(offset, &number) || number == 0 || length() < kHeaderSize) return false;
    size_t at = length();
    for (uint8_t n = 1;; ++n) {
      size_t end = at;
      while (end < available_ && data_[end] != 0) ++end;
      if (end >= available_) return false;    // not ended before the end of what may be read
      if (end == at) return false;            // the set's closing zero: no such string
      if (n == number) {
        out->assign(reinterpret_cast<const char*>(data_ + at), end - at);
        return true;
      }
      at = end + 1;
    }
  }

  // Bytes of the formatted area and its string set (up to and with its two closing
  // zeros), or 0 when the header, the area or the ended set does not fit in what may be
  // read.
  size_t TotalSize() const {
    size_t n = length();
    if (!HasHeader() || n < kHeaderSize || n > available_) return 0;
    // From one NUL to the next (each with a byte after it) until two come together.
    for (size_t p = n; available_ - p >= 2;) {
      const void* nul = memchr(data_ + p, 0, available_ - p - 1);
      if (!nul) return 0;
      p = static_cast<size_t>(static_cast<const uint8_t*>(nul) - data_);
      if (data_[p + 1] == 0) return p + 2;
      p += 2;  // the byte after the NUL starts a string: no pair begins there
    }
    return 0;
  }

 private:
  const uint8_t* data_;
  size_t available_;
};

}  // namespace smbios
