// CCodeNameTable: display texts for numeric codes (type codes, feature bit masks). A caller
// fills it with (code, text) pairs and asks for the text of one code, or for the texts of
// every entry that shares a bit with a bit set.
//
// The table and its entries are objects of the root object class, laid out as the item is
// (items/object.h), so that a host of the class library reads them in place:
//   table  table pointer; the entries, an embedded pointer array of CCodeNameEntry
//          pointers (its own table pointer, block, count, room, growth step)
//   entry  table pointer; code (32-bit int); text (counted text)
// 24 and 12 bytes in the Windows DLL. Their slots are the item's: slot 0 the inherited
// class query, slot 1 the deleting destructor, slot 2 the inherited Store, which writes
// nothing.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "items/object.h"

class CCodeNameEntry final : public CObject {
 public:
  // The text is copied (code page bytes, as they are given).
  CCodeNameEntry(int32_t code, std::string_view text) : code_(code) { text_.Assign(text); }
  ~CCodeNameEntry() = default;
  CCodeNameEntry(const CCodeNameEntry&) = delete;
  CCodeNameEntry& operator=(const CCodeNameEntry&) = delete;

  void* Destroy(unsigned flags) override;

  int32_t code() const { return code_; }
  std::string_view text() const { return text_.view(); }

 private:
  friend struct CodeNameLayout;

  int32_t code_;
  CCountedText text_;
};

class CCodeNameTable final : public CObject {
 public:
  CCodeNameTable() = default;
  // Destroys every entry through its slot 1.
  ~CCodeNameTable();
  CCodeNameTable(const CCodeNameTable&) = delete;
  CCodeNameTable& operator=(const CCodeNameTable&) = delete;

  void* Destroy(unsigned flags) override;

  // Appends an entry; duplicate codes are kept, lookups take the first. Raises
  // std::bad_alloc with the table as it was.
  void Add(int32_t code, std::string_view text);
  int32_t GetCount() const { return static_cast<int32_t>(entries_.size()); }
  // The entry at the index, which the table keeps; null outside 0 to GetCount() - 1.
  const CCodeNameEntry* GetAt(int32_t index) const;
  // The text of the first entry with the code, else the label text "unknown" (2030).
  std::string GetText(int32_t code) const;
  // The texts of the entries whose code shares a bit with bits, in order, joined by ", ";
  // the empty text when there is none.
  std::string GetBitTexts(int32_t bits) const;

 private:
  friend struct CodeNameLayout;

  CPointerArray entries_;
};
