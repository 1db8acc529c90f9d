/*
 * Copies a resource table into texts addressed by key, so the order of its rows does not matter.
 */
#include "textcodec/known_texts.h"

#include "resources/cp932_text.h"

extern const Cp932Text kKnownTextTable[];
extern const int kKnownTextTable_count;

KnownTextTable::KnownTextTable() {
  for (int i = 0; i < kKnownTextTable_count; ++i) {
    const Cp932Text& entry = kKnownTextTable[i];
    // Keys outside 0 to 48 are skipped; a key without a row keeps its empty text.
    if (entry.key >= 0 && entry.key < kKnownTextCount)
      texts_[entry.key].assign(entry.text, static_cast<size_t>(entry.length));
  }
}

const std::string& KnownTextTable::operator[](int i) const {
  static const std::string kNone;
  return i >= 0 && i < kKnownTextCount ? texts_[i] : kNone;
}

const KnownTextTable KnownTexts;
