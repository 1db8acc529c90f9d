#include <algorithm>
#include <cstring>
#include <vector>

#include "cp932_map.h"
#include "tav/platform.h"

UINT GetACP() { return 932; }

// Shift-JIS lead bytes of code page 932.
BOOL IsDBCSLeadByte(BYTE b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

namespace {

constexpr WCHAR kReplacement = 0xFFFD;  // UTF-8: what an invalid sequence decodes to
constexpr WCHAR kDefault932 = 0x30FB;   // code page 932: an invalid byte pair or lone lead

enum class Page { k932, kUtf8, kNone };

Page PageOf(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_THREAD_ACP:
    case 932:
      return Page::k932;
    case CP_UTF8:
      return Page::kUtf8;
    default:
      return Page::kNone;
  }
}

// Collects output units into a caller buffer of a given size, or only counts them.
template <typename Unit>
class Output {
 public:
  Output(Unit* target, int size) : target_(target), size_(size) {}
  // Puts n units as one character: all of them or, when they do not fit, none.
  bool PutWhole(const Unit* units, int n) {
    if (target_) {
      if (size_ - count_ < n) return false;
      std::copy(units, units + n, target_ + count_);
    }
    count_ += n;
    return true;
  }
  // Puts the units one by one, as many as fit.
  bool PutEach(const Unit* units, int n) {
    for (int i = 0; i < n; ++i)
      if (!PutWhole(units + i, 1)) return false;
    return true;
  }
  int count() const { return count_; }

 private:
  Unit* target_;
  int size_;
  int count_ = 0;
};

// One character of code page 932 from [p, end); p moves past it.
WCHAR Decode932(const unsigned char*& p, const unsigned char* end) {
  unsigned char b = *p++;
  int lead = Cp932LeadIndex(b);
  if (lead < 0) return kCp932SingleToWide[b];
  if (p == end || *p == 0) return kDefault932;  // a lead byte without its trail byte
  return kCp932DoubleToWide[lead][*p++];
}

// Bytes that follow a UTF-8 first byte of 0x80 and above; 0 for a byte that cannot begin
// a sequence (a continuation byte, the overlong 0xC0 and 0xC1, and 0xF5 up).
int Utf8Followers(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 1;
  if (b >= 0xE0 && b <= 0xEF) return 2;
  if (b >= 0xF0 && b <= 0xF4) return 3;
  return 0;
}

constexpr unsigned kInvalid = ~0u;

// The code point of the sequence whose first byte b was just read, p at the byte after
// it. A sequence cut off by the end of the input consumes the rest of the input; a
// sequence broken by a wrong byte consumes the bytes before that byte; an overlong form,
// a surrogate or a value above U+10FFFF consumes the bytes up to where it shows.
unsigned DecodeUtf8(unsigned char b, const unsigned char*& p, const unsigned char* end) {
  static const unsigned char kMask[4] = {0x7F, 0x1F, 0x0F, 0x07};
  int n = Utf8Followers(b);
  if (n == 0) return kInvalid;
  if (end - p < n) {
    p = end;
    return kInvalid;
  }
  unsigned value = b & kMask[n];
  const unsigned char* last = p + n;  // one past the sequence
  unsigned c;
  switch (n) {
    case 3:
      if ((c = static_cast<unsigned>(last[-3] ^ 0x80)) >= 0x40) return kInvalid;
      value = (value << 6) | c;
      ++p;
      if (value < 0x10) return kInvalid;  // overlong four-byte form
      [[fallthrough]];
    case 2:
      if ((c = static_cast<unsigned>(last[-2] ^ 0x80)) >= 0x40) return kInvalid;
      value = (value << 6) | c;
      if (value >= (0x110000 >> 6)) return kInvalid;
      ++p;
      if (value < 0x20) return kInvalid;  // overlong three-byte form
      if (value >= (0xD800 >> 6) && value <= (0xDFFF >> 6)) return kInvalid;
      [[fallthrough]];
    default:
      if ((c = static_cast<unsigned>(last[-1] ^ 0x80)) >= 0x40) return kInvalid;
      value = (value << 6) | c;
      ++p;
      if (value < 0x80) return kInvalid;
      return value;
  }
}

bool ValidArguments(const void* source, int sourceLength, const void* target, int targetSize) {
  return source && sourceLength != 0 && targetSize >= 0 && (target || targetSize == 0);
}

// The checks both conversions make first, in the system's order: the buffers, the code
// page, the flags. Answers Page::kNone, with the last error set, when a check fails.
Page CheckedPage(UINT codePage, bool flagsSupported, const void* source, int sourceLength,
                 const void* target, int targetSize) {
  if (!ValidArguments(source, sourceLength, target, targetSize)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return Page::kNone;
  }
  Page page = PageOf(codePage);
  if (page == Page::kNone) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return Page::kNone;
  }
  if (!flagsSupported) {
    SetLastError(ERROR_INVALID_FLAGS);
    return Page::kNone;
  }
  return page;
}

int Finish(int count, bool complete) {
  if (!complete) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return count;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength,
                        LPWSTR target, int targetSize) {
  Page page = CheckedPage(codePage, (flags & ~static_cast<DWORD>(MB_PRECOMPOSED)) == 0, source,
                          sourceLength, target, targetSize);
  if (page == Page::kNone) return 0;
  size_t length = sourceLength < 0 ? strlen(source) + 1 : static_cast<size_t>(sourceLength);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(source);
  const unsigned char* end = p + length;
  Output<WCHAR> out(target, targetSize);
  while (p < end) {
    WCHAR units[2];
    int n = 1;
    if (page == Page::k932) {
      units[0] = Decode932(p, end);
    } else {
      unsigned char b = *p++;
      unsigned value = b < 0x80 ? b : DecodeUtf8(b, p, end);
      if (value == kInvalid) {
        units[0] = kReplacement;
      } else if (value >= 0x10000) {
        value -= 0x10000;
        units[0] = static_cast<WCHAR>(0xD800 | (value >> 10));
        units[1] = static_cast<WCHAR>(0xDC00 | (value & 0x3FF));
        n = 2;
      } else {
        units[0] = static_cast<WCHAR>(value);
      }
    }
    if (!out.PutEach(units, n)) return Finish(0, false);
  }
  return Finish(out.count(), true);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength,
                        LPSTR target, int targetSize, LPCSTR defaultChar,
                        LPBOOL usedDefaultChar) {
  Page page = CheckedPage(codePage, flags == 0, source, sourceLength, target, targetSize);
  if (page == Page::kNone) return 0;
  size_t length = 0;
  if (sourceLength >= 0) {
    length = static_cast<size_t>(sourceLength);
  } else {
    while (source[length]) ++length;
    ++length;
  }
  // The default character: one byte, or a lead byte and its trail byte.
  char fallback[2] = {'?', 0};
  int fallbackLength = 1;
  if (page == Page::k932 && defaultChar) {
    fallback[0] = defaultChar[0];
    if (IsDBCSLeadByte(static_cast<BYTE>(defaultChar[0])) && defaultChar[1]) {
      fallback[1] = defaultChar[1];
      fallbackLength = 2;
    }
  }
  bool used = false;
  Output<char> out(target, targetSize);
  for (size_t i = 0; i < length; ++i) {
    unsigned u = source[i];
    char bytes[4];
    int n = 0;
    if (page == Page::k932) {
      unsigned code = kCp932FromWide[u];
      if (code == 0 && u != 0) {
        std::copy(fallback, fallback + fallbackLength, bytes);
        n = fallbackLength;
        used = true;
      } else if (code < 0x100) {
        bytes[n++] = static_cast<char>(code);
      } else {
        bytes[n++] = static_cast<char>(code >> 8);
        bytes[n++] = static_cast<char>(code & 0xFF);
      }
    } else {
      if (u >= 0xD800 && u <= 0xDBFF && i + 1 < length && source[i + 1] >= 0xDC00 &&
          source[i + 1] <= 0xDFFF) {
        u = 0x10000 + ((u - 0xD800) << 10) + (source[++i] - 0xDC00u);
      } else if (u >= 0xD800 && u <= 0xDFFF) {
        u = kReplacement;
        used = true;
      }
      if (u < 0x80) {
        bytes[n++] = static_cast<char>(u);
      } else if (u < 0x800) {
        bytes[n++] = static_cast<char>(0xC0 | (u >> 6));
        bytes[n++] = static_cast<char>(0x80 | (u & 0x3F));
      } else if (u < 0x10000) {
        bytes[n++] = static_cast<char>(0xE0 | (u >> 12));
        bytes[n++] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        bytes[n++] = static_cast<char>(0x80 | (u & 0x3F));
      } else {
        bytes[n++] = static_cast<char>(0xF0 | (u >> 18));
        bytes[n++] = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        bytes[n++] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        bytes[n++] = static_cast<char>(0x80 | (u & 0x3F));
      }
    }
    if (!out.PutWhole(bytes, n)) {
      if (usedDefaultChar) *usedDefaultChar = used ? TRUE : FALSE;
      return Finish(0, false);
    }
  }
  if (usedDefaultChar) *usedDefaultChar = used ? TRUE : FALSE;
  return Finish(out.count(), true);
}

DWORD CharUpperBuffA(LPSTR text, DWORD length) {
  if (!text || length == 0) return 0;
  int size = static_cast<int>(std::min<DWORD>(length, 0x7FFFFFFF));
  int wideLength = MultiByteToWideChar(CP_ACP, 0, text, size, nullptr, 0);
  if (wideLength <= 0) return 0;
  std::vector<WCHAR> wide(static_cast<size_t>(wideLength));
  MultiByteToWideChar(CP_ACP, 0, text, size, wide.data(), wideLength);
  for (WCHAR& w : wide) {
    const Cp932CasePair* first = kCp932Upper;
    const Cp932CasePair* last = kCp932Upper + kCp932UpperCount;
    const Cp932CasePair* hit = std::lower_bound(
        first, last, w, [](const Cp932CasePair& pair, WCHAR key) { return pair.from < key; });
    if (hit != last && hit->from == w) w = hit->to;
  }
  int written =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, text, size, nullptr, nullptr);
  return written > 0 ? static_cast<DWORD>(written) : 0;
}

LPSTR CharUpperA(LPSTR text) {
  uintptr_t bits = reinterpret_cast<uintptr_t>(text);
  if ((bits >> 16) == 0) {
    char c = static_cast<char>(bits & 0xFF);
    CharUpperBuffA(&c, 1);
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<unsigned char>(c)));
  }
  CharUpperBuffA(text, static_cast<DWORD>(strlen(text)));
  return text;
}
