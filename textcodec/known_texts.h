// KnownTexts: the fixed table of well-known texts that occur again and again in system
// information. Entries 0 to 18 are the escape codec's dictionary; the index of an entry is
// its code number there, so the order of the table is part of the encoded form.
#pragma once
#include <string>

constexpr int kKnownTextCount = 49;
// Entries 0 to 18 form the escape codec's dictionary.
constexpr int kKnownTextCodeCount = 19;

class KnownTextTable {
 public:
  KnownTextTable();
  KnownTextTable(const KnownTextTable&) = delete;
  KnownTextTable& operator=(const KnownTextTable&) = delete;

  // Entry i (0 to 48), code page 932 bytes; the empty text for an index outside the table.
  const std::string& operator[](int i) const;
  int size() const { return kKnownTextCount; }

 private:
  std::string texts_[kKnownTextCount];
};

// Built when the library is loaded, before any of its operations can run; read-only after.
extern const KnownTextTable KnownTexts;
