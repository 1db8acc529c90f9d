// Fuzzes the field parsers, the number readers, the string services and the hex dump over
// random texts, separators, indexes and buffer sizes. Every buffer is a heap block of
// exactly the size passed, so a byte written or read outside it is caught.
//
// Input: 4 bytes of parameters (index, buffer size in 16 bits, flags), then NUL-separated
// parts: text, separator, quote, replacement.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "textutil/fields.h"
#include "textutil/hex_dump.h"
#include "textutil/numbers.h"
#include "textutil/string_services.h"

namespace {

struct Buffer {
  explicit Buffer(size_t n) : size(n), bytes(new char[n]) { memset(bytes.get(), 'Q', n); }
  size_t size;
  std::unique_ptr<char[]> bytes;
};

bool HasBlank(const std::string& t) {
  for (unsigned char c : t)
    if (c == ' ' || (c >= '\t' && c <= '\r')) return true;
  return false;
}

// Without white space nothing is trimmed, so the fields joined by the separator give the
// text, less a separator at its end.
void CheckFieldsJoin(const std::string& text, const std::string& sep) {
  if (text.empty() || sep.empty() || HasBlank(text) || text.size() > 512) return;
  const int count = GetField(text.c_str(), sep.c_str(), -1, nullptr, 0);
  if (count < 1) abort();
  std::string joined;
  std::vector<char> field(text.size() + 1);
  for (int i = 0; i < count; ++i) {
    if (GetField(text.c_str(), sep.c_str(), i, field.data(), static_cast<int>(field.size())) !=
        count)
      abort();
    if (i) joined += sep;
    joined += field.data();
  }
  if (joined != text && joined + sep != text) abort();
}

void CheckHexDump(const uint8_t* data, size_t n, uint32_t size, int crlf, const char* prefix,
                  int header) {
  Buffer buffer(size);
  const uint32_t count = static_cast<uint32_t>(n);
  const uint32_t answer =
      FormatHexDumpEx(buffer.bytes.get(), size, data, 0, count, crlf, prefix, header);
  if (answer == 0) {
    if (size == 0 || !memchr(buffer.bytes.get(), 0, size)) abort();
    return;
  }
  // The answer is the size that takes the whole dump.
  Buffer whole(answer);
  if (FormatHexDumpEx(whole.bytes.get(), answer, data, 0, count, crlf, prefix, header) != 0)
    abort();
  if (strlen(whole.bytes.get()) != answer - 1) abort();
  // What the small buffer got is the start of it, in whole lines.
  if (const char* end = static_cast<const char*>(memchr(buffer.bytes.get(), 0, size))) {
    const size_t got = static_cast<size_t>(end - buffer.bytes.get());
    if (memcmp(buffer.bytes.get(), whole.bytes.get(), got) != 0) abort();
    if (got > 0 && buffer.bytes[got - 1] != '\n') abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
  if (n < 4) return 0;
  const int index = static_cast<int8_t>(data[0]);
  const uint32_t size = data[1] | uint32_t{data[2]} << 8;
  const uint8_t flags = data[3];
  const char* rest = reinterpret_cast<const char*>(data + 4);
  const size_t restSize = n - 4;
  std::vector<std::string> parts(4);
  size_t part = 0;
  for (size_t i = 0; i < restSize; ++i) {
    if (rest[i] == '\0') {
      if (++part == parts.size()) break;
    } else {
      parts[part].push_back(rest[i]);
    }
  }
  const std::string& text = parts[0];
  const std::string& sep = parts[1];
  const std::string& quote = parts[2];
  const std::string& replacement = parts[3];
  const int isize = static_cast<int>(size);

  {
    Buffer b(size);
    GetField(text.c_str(), sep.c_str(), index, b.bytes.get(), isize);
  }
  {
    Buffer b(size);
    GetQuotedField(text.c_str(), sep.c_str(), quote.c_str(), index, b.bytes.get(), isize);
  }
  {
    Buffer b(size);
    GetQuotedText(text.c_str(), index, b.bytes.get(), isize);
  }
  {
    Buffer b(size);
    if (ReplaceAllToBuffer(text.c_str(), sep.c_str(), replacement.c_str(), b.bytes.get(),
                           isize) != (size > 0 ? 1 : 0))
      abort();
    if (size > 0 && !memchr(b.bytes.get(), 0, size)) abort();
  }
  CheckFieldsJoin(text, sep);
  FindLastBackslash(text.c_str());

  HexToByte(text.c_str());
  HexToWord(text.c_str());
  HexToDWord(text.c_str());
  ParseNumber(text.c_str());
  {
    Buffer b(size);
    HexToBytes(text.c_str(), reinterpret_cast<uint8_t*>(b.bytes.get()), isize);
    uint8_t four[4];
    HexToDWordBytes(text.c_str(), four);
  }
  {
    Buffer b(size);
    CenterText(text.c_str(), b.bytes.get(), isize);
  }
  {
    Buffer b(size);
    EscapeMarkup(text.c_str(), b.bytes.get(), isize);
    if (size > 0 && b.bytes[size - 1] != '\0') abort();
  }
  MatchPattern(text.c_str(), sep.c_str());
  {
    // The string set is a copy of the raw bytes, exactly as long as the size given.
    std::unique_ptr<char[]> set(new char[restSize]);
    if (restSize) memcpy(set.get(), rest, restSize);
    GetNthStringBounded(set.get(), index, restSize);
    if (!sep.empty() && sep.size() <= restSize) {
      const size_t positions = restSize - sep.size() + 1;
      const uint8_t* found =
          FindBytes(reinterpret_cast<const uint8_t*>(set.get()),
                    reinterpret_cast<const uint8_t*>(sep.data()), positions, sep.size());
      if (found && memcmp(found, sep.data(), sep.size()) != 0) abort();
    }
  }
  CheckHexDump(reinterpret_cast<const uint8_t*>(rest), restSize, size % 4096, flags & 1,
               quote.c_str(), flags & 2);
  return 0;
}
