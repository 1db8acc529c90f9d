// Fuzzes the BIOS-extension answer-file reader over arbitrary file bytes and serves the
// requests the plug-in makes from what it accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/lib/answer_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  BiosExtAnswers ext;
  if (!ext.LoadText(text, "bios-ext.json", &error)) {
    if (error.empty() || error.find('\n') != std::string::npos) abort();  // one line
    return 0;
  }
  static const uint32_t kCodes[] = {0x80000000u, 0x80000001u, 0x80000002u};
  static const uint32_t kLengths[] = {128, 7, 2, 1};
  for (uint32_t code : kCodes) {
    for (uint32_t index = 0; index < 5; ++index) {
      for (uint32_t length : kLengths) {
        uint32_t status = 0;
        char buffer[128];
        memset(buffer, 'x', sizeof buffer);
        ext.Request(code, index, &status, buffer, length);
        // Nothing past the buffer; a text written is terminated inside it.
        for (size_t k = length; k < sizeof buffer; ++k)
          if (buffer[k] != 'x') abort();
        const void* nul = memchr(buffer, 0, length);
        if (!nul) {
          for (size_t k = 0; k < length; ++k)
            if (buffer[k] != 'x') abort();
        }
      }
    }
  }
  return 0;
}
