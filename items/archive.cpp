/*
 * Gathers written bytes in a buffer and hands them to the sink when room runs out, on Flush or at
 * destruction. Numbers go out low byte first on every machine.
 */
#include "items/archive.h"

#include <cstring>

bool CMemorySink::Write(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + size);
  return true;
}

CArchive::CArchive(IByteSink& sink, Mode mode, size_t bufferSize)
    : sink_(sink), mode_(mode), buffer_(bufferSize) {}

CArchive::~CArchive() {
  try {
    Flush();
  } catch (const CFileException&) {
  }
}

void CArchive::Flush() {
  if (used_ == 0) return;
  size_t n = used_;
  // Reset before the sink is called, so that after a refusal the destructor does not send the same
  // bytes again.
  used_ = 0;
  if (!sink_.Write(buffer_.data(), n)) throw CFileException();
}

void CArchive::Write(const void* data, size_t size) {
  if (!IsStoring() || size == 0) return;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (buffer_.empty()) {
    if (!sink_.Write(p, size)) throw CFileException();
    return;
  }
  while (size > 0) {
    // With a 4096-byte buffer, 5000 bytes go out as one full block and 904 stay buffered.
    if (used_ == buffer_.size()) Flush();
    size_t room = buffer_.size() - used_;
    size_t n = size < room ? size : room;
    memcpy(buffer_.data() + used_, p, n);
    used_ += n;
    p += n;
    size -= n;
  }
}

void CArchive::WriteWord(uint16_t v) {
  uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  Write(b, sizeof b);
}

void CArchive::WriteDword(uint32_t v) {
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                  static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  Write(b, sizeof b);
}

// Length 254 is the single byte FE, 255 becomes FF FF 00, and from 65534 on the marker FF FF FF
// precedes four length bytes.
void CArchive::WriteCount(size_t length) {
  if (length < 0xFF) {
    WriteByte(static_cast<uint8_t>(length));
  } else if (length < 0xFFFE) {
    WriteByte(0xFF);
    WriteWord(static_cast<uint16_t>(length));
  } else {
    WriteByte(0xFF);
    WriteWord(0xFFFF);
    WriteDword(static_cast<uint32_t>(length));
  }
}
