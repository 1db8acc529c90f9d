/*
 * Turns SMBIOS bytes from a file or the running machine into a list of structures that can be
 * looked up by type and instance. Each way of loading ends in LoadRaw, which takes over the bytes
 * and walks them once. A file that begins with an entry point first has its table cut out at the
 * address given there. The list holds offsets into the stored table, so the two are cleared and
 * rebuilt together. LoadRaw clears the version and warnings as well, so its callers set theirs
 * after it.
 */
#include "host/lib/smbios_source.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "collectors/smbios_reader.h"
#include "host/lib/entry_server.h"
#include "host/lib/input_file.h"

namespace {

constexpr uint8_t kEndOfTable = 127;
constexpr size_t kHeaderSize = 4;

// "_SM_" entry point: length at 0x05, version 0x06/0x07, "_DMI_" at 0x10, table length
// (16 bits) at 0x16, table address (32 bits) at 0x18; 0x1F bytes in all.
constexpr size_t kSmSize = 0x1F;
// "_SM3_" entry point: version 0x07/0x08/0x09, maximum table size (32 bits) at 0x0C, table
// address (64 bits) at 0x10; 0x18 bytes in all.
constexpr size_t kSm3Size = 0x18;

std::string Hex(uint64_t v) {
  char text[24];
  snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
  return text;
}

bool StartsWith(const std::vector<uint8_t>& bytes, const char* anchor, size_t at = 0) {
  size_t n = strlen(anchor);
  // The size test comes first, so that memcmp does not read past the end of a short input.
  return bytes.size() >= at + n && memcmp(bytes.data() + at, anchor, n) == 0;
}

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

// Gives "3.2.0" for an "_SM3_" entry point with 3, 2 and 0 at 0x07 to 0x09, and "2.8" for an
// "_SM_" one with 2 and 8 at 0x06 and 0x07. Unknown or short bytes give an empty text.
std::string SmbiosEntryPointVersion(const std::vector<uint8_t>& ep) {
  if (StartsWith(ep, "_SM3_") && ep.size() >= kSm3Size) {
    return std::to_string(ep[7]) + "." + std::to_string(ep[8]) + "." + std::to_string(ep[9]);
  }
  if (StartsWith(ep, "_SM_") && ep.size() >= kSmSize) {
    return std::to_string(ep[6]) + "." + std::to_string(ep[7]);
  }
  return std::string();
}

void SmbiosTable::Reset() {
  table_.clear();
  structures_.clear();
  warnings_.clear();
  version_.clear();
}

bool SmbiosTable::LoadFile(const std::string& path, std::string* error) {
  // Cleared before the read, so that a file that cannot be read does not leave the previous table
  // in place.
  Reset();
  std::vector<uint8_t> bytes;
  if (!ReadInputFile(path, &bytes, error)) return false;
  return LoadBytes(std::move(bytes), path, error);
}

bool SmbiosTable::LoadBytes(std::vector<uint8_t> bytes, const std::string& name,
                            std::string* error) {
  Reset();
  if (bytes.empty()) return Fail(error, name + ": empty file");
  uint64_t address = 0;
  uint64_t length = 0;
  bool lengthIsMaximum = false;
  if (StartsWith(bytes, "_SM3_")) {
    if (bytes.size() < kSm3Size) {
      return Fail(error, name + ": entry point \"_SM3_\" cut short (" +
                             std::to_string(bytes.size()) + " bytes)");
    }
    uint32_t maximum = 0;
    smbios::ByteView ep(bytes.data(), bytes.size());
    ep.Qword(0x10, &address);
    ep.Dword(0x0C, &maximum);
    length = maximum;
    lengthIsMaximum = true;
  } else if (StartsWith(bytes, "_SM_")) {
    if (bytes.size() < kSmSize) {
      return Fail(error, name + ": entry point \"_SM_\" cut short (" +
                             std::to_string(bytes.size()) + " bytes)");
    }
    if (!StartsWith(bytes, "_DMI_", 0x10)) {
      return Fail(error, name + ": entry point \"_SM_\" without \"_DMI_\" at 0x10");
    }
    uint32_t at = 0;
    uint16_t size = 0;
    smbios::ByteView ep(bytes.data(), bytes.size());
    ep.Dword(0x18, &at);
    ep.Word(0x16, &size);
    address = at;
    length = size;
  } else {
    // Without either anchor the bytes are taken as the table itself, and the version stays empty.
    return LoadRaw(std::move(bytes), error) ||
           Fail(error, name + ": " + (error ? *error : std::string("unusable table")));
  }

  // Read now, because cutting out the table below usually removes the entry point from bytes.
  std::string version = SmbiosEntryPointVersion(bytes);
  const uint64_t size = bytes.size();
  // This check must come before the length check: with address below size, size - address cannot
  // wrap, however large the 64-bit address is.
  if (address >= size) {
    return Fail(error, name + ": entry point places the table at " + Hex(address) +
                           ", outside the file (" + std::to_string(size) + " bytes)");
  }
  std::vector<std::string> notes;
  // With a file of 4096 bytes and the table at 32, 4064 bytes are present. An "_SM3_" maximum of
  // 8192 is then cut to 4064 with a note, while an "_SM_" length of 5000 is exact and is refused.
  if (length > size - address) {
    if (!lengthIsMaximum) {
      return Fail(error, name + ": entry point gives a table of " + std::to_string(length) +
                             " bytes at " + Hex(address) + ", past the end of the file (" +
                             std::to_string(size) + " bytes)");
    }
    // The 64-bit entry point gives a maximum size: the table may end before it.
    notes.push_back("table maximum size " + std::to_string(length) + " at " +
                    Hex(address) + " runs past the end of the file; reading the " +
                    std::to_string(size - address) + " bytes present");
    length = size - address;
  }
  // The table is cut out of the file's bytes in place.
  bytes.resize(static_cast<size_t>(address + length));
  // The tail went first, while address still counted from the start of the file. For a table of
  // 100 bytes at 32, the resize leaves 132 bytes and this leaves the 100.
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(address));
  // A table length of 0 leaves no bytes here, and LoadRaw refuses that as an empty table.
  if (!LoadRaw(std::move(bytes), error)) {
    return Fail(error, name + ": " + (error ? *error : std::string("unusable table")));
  }
  version_ = version;
  // The notes go in front, since they concern the entry point and the walk's own warnings come
  // after it.
  warnings_.insert(warnings_.begin(), notes.begin(), notes.end());
  return true;
}

// Fails only for an empty table. Damage met in the walk becomes a warning, and the structures
// before it stay usable, so success does not mean that the whole table was read.
bool SmbiosTable::LoadRaw(std::vector<uint8_t> table, std::string* error) {
  Reset();
  if (table.empty()) return Fail(error, "empty table");
  table_ = std::move(table);
  Walk();
  return true;
}

// Records structures in table order and stops at the first that does not fit, since the next one's
// place follows from this one's size. Sizes of 26 and 50 put the structures at 0, 26 and 76. A
// size of 0 ends the walk, so offset grows on each round.
void SmbiosTable::Walk() {
  const uint8_t* base = table_.data();
  size_t offset = 0;
  // Room for structures of 16 bytes on average (real tables average twice that), so that
  // the list is seldom copied while it grows.
  structures_.reserve(table_.size() / 16 + 1);
  while (offset < table_.size()) {
    size_t left = table_.size() - offset;
    if (left < kHeaderSize) {
      warnings_.push_back("structure header at offset " + Hex(offset) + " cut short (" +
                          std::to_string(left) + " bytes left); walk stopped");
      return;
    }
    const smbios::StructureView structure(base + offset, left);
    const uint8_t type = structure.type();
    const size_t length = structure.length();
    if (length < kHeaderSize) {
      warnings_.push_back("structure at offset " + Hex(offset) + " (type " +
                          std::to_string(type) + ") has length " + std::to_string(length) +
                          ", less than 4; walk stopped");
      return;
    }
    // At offset 90 of a 100-byte table 10 bytes are left, so a length of 24 stops the walk before
    // the structure's size is asked for.
    if (length > left) {
      warnings_.push_back("structure at offset " + Hex(offset) + " (type " +
                          std::to_string(type) + ", length " + std::to_string(length) +
                          ") runs past the end of the table; walk stopped");
      return;
    }
    const size_t size = structure.TotalSize();
    if (size == 0) {
      // An end-of-table structure may close the table without its string set.
      if (type == kEndOfTable) return;
      warnings_.push_back("structure at offset " + Hex(offset) + " (type " +
                          std::to_string(type) + ") has no terminated string set before "
                          "the end of the table; walk stopped");
      return;
    }
    structures_.push_back(Structure{offset, size, type});
    // Bytes after the end-of-table structure are ignored without a warning.
    if (type == kEndOfTable) return;
    offset += size;
  }
}

// Tells a table with content from one where the walk recorded nothing or just the end marker,
// which LoadRaw accepts too.
bool SmbiosTable::HoldsStructures() const {
  for (const Structure& s : structures_)
    if (s.type != kEndOfTable) return true;
  return false;
}

// Instances count from 0 among structures of the same type, in table order: with types 17, 4, 17,
// Find(17, 1) gives the third structure. The pointer leads into the stored table, so it must not
// be used after another load.
const uint8_t* SmbiosTable::Find(uint8_t type, int instance) const {
  if (instance < 0) return nullptr;
  int seen = 0;
  for (const Structure& s : structures_) {
    if (s.type != type) continue;
    if (seen++ == instance) return table_.data() + s.offset;
  }
  return nullptr;
}

bool SmbiosTable::LoadLive(std::string* error) {
  Reset();
  std::vector<uint8_t> table;
  std::string version;
  if (!ReadLiveSmbiosTable(&table, &version, error)) return false;
  if (!LoadRaw(std::move(table), error)) return false;
  // Set after LoadRaw, which would clear it.
  version_ = version;
  return true;
}

void ServeSmbiosTable(EntryServer& server, const SmbiosTable& table) {
  const SmbiosTable* t = &table;
  // The handler keeps a pointer, not a copy, so table must outlive the handler's use. A table
  // loaded into the same object later is the one that later calls search.
  server.onEntry1 = [t](uint8_t type, int32_t instance) { return t->Find(type, instance); };
}
