// CCodeNameTable: display texts for numeric codes (type codes, feature bit masks). A caller
// fills it with (code, text) pairs and asks for the text of one code, or for the texts of
// every entry that shares a bit with a bit set.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchive;

// The base of the table and its entries: a virtual destructor and a storing operation
// that stores nothing.
class CItemObject {
 public:
  CItemObject() = default;
  CItemObject(const CItemObject&) = delete;
  CItemObject& operator=(const CItemObject&) = delete;
  virtual ~CItemObject() = default;
  virtual void Store(CArchive&) {}
};

class CCodeNameEntry : public CItemObject {
 public:
  CCodeNameEntry(int32_t code, std::string text) : code_(code), text_(std::move(text)) {}
  int32_t code() const { return code_; }
  const std::string& text() const { return text_; }

 private:
  int32_t code_;
  std::string text_;
};

class CCodeNameTable : public CItemObject {
 public:
  CCodeNameTable() = default;
  // Destroys every entry.
  ~CCodeNameTable() override;

  // Appends an entry; duplicate codes are kept, lookups take the first.
  void Add(int32_t code, std::string text);
  int32_t GetCount() const { return static_cast<int32_t>(entries_.size()); }
  // The entry at the index, which the table keeps; null outside 0 to GetCount() - 1.
  const CCodeNameEntry* GetAt(int32_t index) const;
  // The text of the first entry with the code, else the label text "unknown" (2030).
  std::string GetText(int32_t code) const;
  // The texts of the entries whose code shares a bit with bits, in order, joined by ", ";
  // the empty text when there is none.
  std::string GetBitTexts(int32_t bits) const;

 private:
  std::vector<CCodeNameEntry*> entries_;
};
