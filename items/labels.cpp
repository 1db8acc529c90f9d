/*
 * Looks up label texts by id in a linear scan, where the first matching key wins; the other
 * functions build on FindLabel and differ in how they copy the text or answer a missing id.
 */
#include "items/labels.h"

#include <cstring>

#include "resources/cp932_text.h"

extern const Cp932Text kLabelTable[];
extern const int kLabelTable_count;

const char* FindLabel(int id, int* length) {
  for (int i = 0; i < kLabelTable_count; ++i) {
    if (kLabelTable[i].key == id) {
      if (length) *length = kLabelTable[i].length;
      return kLabelTable[i].text;
    }
  }
  return nullptr;
}

int LoadLabel(char* buffer, int size, int id) {
  int length = 0;
  const char* text = FindLabel(id, &length);
  if (!text) return 0;
  if (!buffer || size <= 0) return 1;
  // One byte is kept for the NUL: a 10-byte text with size 4 copies 3.
  int n = length < size - 1 ? length : size - 1;
  memcpy(buffer, text, static_cast<size_t>(n));
  buffer[n] = 0;
  return 1;
}

std::string LoadLabelText(int id) {
  char buffer[256] = {0};
  LoadLabel(buffer, sizeof buffer, id);
  return buffer;
}

std::string LabelText(int id) {
  int length = 0;
  const char* text = FindLabel(id, &length);
  return text ? std::string(text, static_cast<size_t>(length)) : std::string();
}

std::string LoadStringTableText(uint32_t id) {
  // Larger ids would turn negative in the cast.
  if (id > 0x7FFFFFFFu) return std::string();
  return LabelText(static_cast<int>(id));
}
