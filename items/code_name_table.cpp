/*
 * Keeps code and text pairs in the order they were added and finds them by scanning from the
 * start, for one code or for a set of bits. The table owns its entries: Add allocates them and the
 * destructor destroys them. Compile-time checks pin the layout of both classes.
 */
#include "items/code_name_table.h"

#include <cstddef>

#include "items/labels.h"

// The layout a host reads in place (see the header).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct CodeNameLayout {
  // Counting in pointer sizes lets the same checks hold for 32 and 64 bits; with 8-byte pointers
  // the 4-byte code is padded to fill its slot.
  static constexpr size_t P = sizeof(void*);
  static_assert(offsetof(CCodeNameEntry, code_) == P, "after the table pointer");
  static_assert(offsetof(CCodeNameEntry, text_) == 2 * P, "");
  static_assert(sizeof(CCodeNameEntry) == 3 * P, "");
  static_assert(offsetof(CCodeNameTable, entries_) == P, "after the table pointer");
  static_assert(sizeof(CCodeNameTable) == 6 * P, "");
};
#pragma GCC diagnostic pop

void* CCodeNameEntry::Destroy(unsigned flags) { return DestroyObject(this, flags); }

CCodeNameTable::~CCodeNameTable() {
  for (intptr_t i = 0; i < entries_.size(); ++i)
    static_cast<CCodeNameEntry*>(entries_.at(i))->Destroy(1);
  entries_.Clear();
}

void* CCodeNameTable::Destroy(unsigned flags) { return DestroyObject(this, flags); }

void CCodeNameTable::Add(int32_t code, std::string_view text) {
  // Room first: once the entry is made, nothing can fail and lose it.
  entries_.Reserve(entries_.size() + 1);
  entries_.Add(new CCodeNameEntry(code, text));
}

const CCodeNameEntry* CCodeNameTable::GetAt(int32_t index) const {
  if (index < 0 || index >= entries_.size()) return nullptr;
  return static_cast<const CCodeNameEntry*>(entries_.at(index));
}

std::string CCodeNameTable::GetText(int32_t code) const {
  for (int32_t i = 0; i < GetCount(); ++i)
    if (GetAt(i)->code() == code) return std::string(GetAt(i)->text());
  return LabelText(kLabelUnknown);
}

std::string CCodeNameTable::GetBitTexts(int32_t bits) const {
  std::string joined;
  for (int32_t i = 0; i < GetCount(); ++i) {
    const CCodeNameEntry* entry = GetAt(i);
    // One shared bit is enough: code 6 matches bits 2. An entry with code 0 never matches.
    if ((entry->code() & bits) == 0) continue;
    joined += ", ";
    joined += entry->text();
  }
  // Every matching entry brought its separator, the first one too.
  return joined.empty() ? joined : joined.substr(2);
}
