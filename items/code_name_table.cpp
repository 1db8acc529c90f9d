#include "items/code_name_table.h"

#include <memory>

#include "items/labels.h"

CCodeNameTable::~CCodeNameTable() {
  for (CCodeNameEntry* entry : entries_) delete entry;
  entries_.clear();
}

void CCodeNameTable::Add(int32_t code, std::string text) {
  // A failed allocation leaves the table as it was and loses no entry.
  auto entry = std::make_unique<CCodeNameEntry>(code, std::move(text));
  entries_.push_back(entry.get());
  entry.release();
}

const CCodeNameEntry* CCodeNameTable::GetAt(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return nullptr;
  return entries_[static_cast<size_t>(index)];
}

std::string CCodeNameTable::GetText(int32_t code) const {
  for (const CCodeNameEntry* entry : entries_)
    if (entry->code() == code) return entry->text();
  return LabelText(kLabelUnknown);
}

std::string CCodeNameTable::GetBitTexts(int32_t bits) const {
  std::string joined;
  for (const CCodeNameEntry* entry : entries_) {
    if ((entry->code() & bits) == 0) continue;
    joined += ", ";
    joined += entry->text();
  }
  // Every matching entry brought its separator, the first one too.
  return joined.empty() ? joined : joined.substr(2);
}
