/*
 * Turns the platform's own code page 932 behaviour into text: which bytes upper-casing alters, and
 * how bytes and UTF-16 units convert each way. Each public function walks its whole input range in
 * ascending order, so equal behaviour gives equal text. The upper-case survey folds neighbouring
 * outcomes into runs, the sums hash each block of 256 inputs into one line, and the listings spell
 * out each conversion. No state outlives a call.
 */
#include "tests/support/cp932_survey.h"

#include <cstdint>
#include <cstdio>

#include "tav/platform.h"

namespace {

// The width is a minimum: Hex(0x41, 4) gives "0041", while a wider value keeps all its digits.
std::string Hex(unsigned value, int digits) {
  char buffer[16];
  snprintf(buffer, sizeof buffer, "%0*X", digits, value);
  return buffer;
}

// 32-bit FNV-1a, with the xor before the multiply and unsigned wraparound. Wider values go in low
// byte first, so the sum doesn't depend on the host's byte order.
struct Fnv {
  uint32_t hash = 2166136261u;
  void Byte(unsigned b) {
    hash ^= b & 0xFF;
    hash *= 16777619u;
  }
  void Word(unsigned w) {
    Byte(w);
    Byte(w >> 8);
  }
  void Int(int v) {
    unsigned u = static_cast<unsigned>(v);
    Word(u);
    Word(u >> 16);
  }
};

// One outcome of CharUpperBuffA on an input of n bytes.
struct UpperOutcome {
  unsigned input;
  int digits;
  // Also true when the bytes stay as they were but the returned count differs from the length.
  bool changed;
  unsigned result;
  DWORD answer;
  DWORD length;
};

// Takes one or two bytes and packs them first byte highest, so 82 81 becomes 0x8281 and
// consecutive trail bytes give consecutive inputs.
UpperOutcome UpperOf(const unsigned char* bytes, int n) {
  char text[3] = {0, 0, 0};
  unsigned input = 0;
  for (int i = 0; i < n; ++i) {
    text[i] = static_cast<char>(bytes[i]);
    input = input << 8 | bytes[i];
  }
  DWORD answer = CharUpperBuffA(text, static_cast<DWORD>(n));
  unsigned result = 0;
  for (int i = 0; i < n; ++i) result = result << 8 | static_cast<unsigned char>(text[i]);
  return {input, n * 2, result != input || answer != static_cast<DWORD>(n), result, answer,
          static_cast<DWORD>(n)};
}

// Runs of consecutive inputs with the same outcome make one line.
class RunWriter {
 public:
  explicit RunWriter(std::string& out) : out_(out) {}
  // Writes the run still open at the end, so the writer must be destroyed before its string is
  // returned.
  ~RunWriter() { Flush(); }
  void Add(const UpperOutcome& o) {
    if (!o.changed) {
      Flush();
      return;
    }
    // A run goes on only while the inputs are consecutive and either all keep their bytes or all
    // give one result. 61 to 41 and 62 to 42 therefore make two lines.
    bool same = open_ && o.input == last_.input + 1 && o.digits == last_.digits &&
                o.answer == last_.answer && (o.result == o.input) == (last_.result == last_.input) &&
                (o.result == o.input || o.result == last_.result);
    if (!same) {
      Flush();
      first_ = o.input;
      open_ = true;
    }
    // Stored after the flush above, which still needs the previous run's last outcome.
    last_ = o;
  }
  void Flush() {
    if (!open_) return;
    open_ = false;
    out_ += Hex(first_, last_.digits);
    if (last_.input != first_) out_ += "-" + Hex(last_.input, last_.digits);
    out_ += " ";
    // "=" stands for unchanged bytes; the count follows only where it differs from the length.
    out_ += last_.result == last_.input ? std::string("=") : Hex(last_.result, last_.digits);
    if (last_.answer != last_.length) out_ += " " + std::to_string(last_.answer);
    out_ += "\n";
  }

 private:
  std::string& out_;
  bool open_ = false;
  unsigned first_ = 0;
  UpperOutcome last_{};
};

int Decode(const unsigned char* bytes, int n, WCHAR* wide, int size) {
  return MultiByteToWideChar(932, 0, reinterpret_cast<const char*>(bytes), n, wide, size);
}

// With flags 0 best-fit mappings are allowed; *used turns true when the default character was
// substituted.
int Encode(unsigned unit, char* bytes, int size, BOOL* used) {
  WCHAR w = static_cast<WCHAR>(unit);
  *used = FALSE;
  return WideCharToMultiByte(932, 0, &w, 1, bytes, size, nullptr, used);
}

}  // namespace

std::string Cp932UpperSurvey() {
  std::string out;
  {
    RunWriter runs(out);
    for (unsigned b = 0; b < 256; ++b) {
      unsigned char bytes[1] = {static_cast<unsigned char>(b)};
      runs.Add(UpperOf(bytes, 1));
    }
  }
  {
    RunWriter runs(out);
    for (unsigned lead = 0; lead < 256; ++lead) {
      if (!IsDBCSLeadByte(static_cast<BYTE>(lead))) continue;
      // Without this, 81FF and 8200 would count as consecutive and a run could cross lead bytes.
      runs.Flush();
      for (unsigned trail = 0; trail < 256; ++trail) {
        unsigned char bytes[2] = {static_cast<unsigned char>(lead),
                                  static_cast<unsigned char>(trail)};
        runs.Add(UpperOf(bytes, 2));
      }
    }
  }
  return out;
}

std::string Cp932ConversionSums() {
  std::string out;
  Fnv singles;
  for (unsigned b = 0; b < 256; ++b) {
    unsigned char bytes[1] = {static_cast<unsigned char>(b)};
    WCHAR wide[4] = {0, 0, 0, 0};
    int n = Decode(bytes, 1, wide, 4);
    // The count goes in before the units, so a failed conversion, which yields 0, still alters the
    // sum.
    singles.Int(n);
    for (int i = 0; i < n; ++i) singles.Word(wide[i]);
  }
  out += "MB -- " + Hex(singles.hash, 8) + "\n";
  for (unsigned lead = 0; lead < 256; ++lead) {
    if (!IsDBCSLeadByte(static_cast<BYTE>(lead))) continue;
    Fnv sum;
    for (unsigned trail = 0; trail < 256; ++trail) {
      unsigned char bytes[2] = {static_cast<unsigned char>(lead),
                                static_cast<unsigned char>(trail)};
      WCHAR wide[4] = {0, 0, 0, 0};
      int n = Decode(bytes, 2, wide, 4);
      sum.Int(n);
      for (int i = 0; i < n; ++i) sum.Word(wide[i]);
    }
    out += "MB " + Hex(lead, 2) + " " + Hex(sum.hash, 8) + "\n";
  }
  for (unsigned high = 0; high < 256; ++high) {
    Fnv sum;
    for (unsigned low = 0; low < 256; ++low) {
      char bytes[4] = {0, 0, 0, 0};
      BOOL used = FALSE;
      int n = Encode(high << 8 | low, bytes, 4, &used);
      sum.Int(n);
      // Tells a genuine "?" from one substituted for an unmappable unit.
      sum.Byte(used ? 1 : 0);
      for (int i = 0; i < n; ++i) sum.Byte(static_cast<unsigned char>(bytes[i]));
    }
    out += "WC " + Hex(high, 2) + " " + Hex(sum.hash, 8) + "\n";
  }
  return out;
}

std::string Cp932BestFitSurvey() {
  std::string out;
  for (unsigned u = 1; u < 0x10000; ++u) {
    char bytes[4] = {0, 0, 0, 0};
    BOOL used = FALSE;
    int n = Encode(u, bytes, 4, &used);
    if (n <= 0 || used) continue;
    WCHAR back[4] = {0, 0, 0, 0};
    int m = Decode(reinterpret_cast<const unsigned char*>(bytes), n, back, 4);
    // Round trips are dropped, leaving one-way mappings: U+00A5 encodes to 5C, which decodes to
    // U+005C, giving "00A5 5C".
    if (m == 1 && back[0] == u) continue;
    unsigned code = 0;
    for (int i = 0; i < n; ++i) code = code << 8 | static_cast<unsigned char>(bytes[i]);
    out += Hex(u, 4) + " " + Hex(code, n * 2) + "\n";
  }
  return out;
}

std::string Cp932DecodeListing() {
  std::string out;
  for (unsigned b = 0; b < 256; ++b) {
    unsigned char bytes[2] = {static_cast<unsigned char>(b), 0};
    WCHAR wide[4] = {0, 0, 0, 0};
    int n = Decode(bytes, 1, wide, 4);
    out += Hex(b, 2) + " " + std::to_string(n);
    for (int i = 0; i < n; ++i) out += " " + Hex(wide[i], 4);
    out += "\n";
    // A lead byte gets its line as a lone byte first, then 256 lines for its pairs, such as "8140
    // 1 3000".
    if (!IsDBCSLeadByte(static_cast<BYTE>(b))) continue;
    for (unsigned trail = 0; trail < 256; ++trail) {
      bytes[1] = static_cast<unsigned char>(trail);
      n = Decode(bytes, 2, wide, 4);
      out += Hex(b << 8 | trail, 4) + " " + std::to_string(n);
      for (int i = 0; i < n; ++i) out += " " + Hex(wide[i], 4);
      out += "\n";
    }
  }
  return out;
}

std::string Cp932EncodeListing() {
  std::string out;
  for (unsigned u = 0; u < 0x10000; ++u) {
    char bytes[4] = {0, 0, 0, 0};
    BOOL used = FALSE;
    int n = Encode(u, bytes, 4, &used);
    out += Hex(u, 4) + " " + std::to_string(n) + " " + (used ? "1" : "0");
    // The cast prevents sign extension where char is signed: 81 would otherwise print as FFFFFF81.
    // U+3000 gives "3000 2 0 81 40".
    for (int i = 0; i < n; ++i) out += " " + Hex(static_cast<unsigned char>(bytes[i]), 2);
    out += "\n";
  }
  return out;
}
